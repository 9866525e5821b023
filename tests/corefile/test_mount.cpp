// Mounting packed, appended and directory-tree roots, hashes, and damaged images.
#include "corefile_fixture.h"

#include "coremem.h"

TEST(CorefileHash, SumsSignedBytes)
{
    // The hash is the plain sum of the characters: 97 + 98 + 99 = 294. Bytes count as signed, so
    // 0xE9 adds 233 - 256 = -23.
    EXPECT_EQ(corefile_gethash("abc"), 294);
    EXPECT_EQ(corefile_gethash("\xE9"), -23);
    EXPECT_EQ(corefile_gethash(""), 0);
    char lower[6];
    // Only the letters A to Z change; the byte 0xC9 passes through. The comparison takes exactly 5
    // bytes and does not depend on a terminator.
    file_downcase(lower, "AbZ\xC9!", 5);
    EXPECT_EQ(std::string(lower, 5), "abz\xC9!");
}

TEST_F(CorefileTest, PackedImageMountsWithItsDirectory)
{
    fixture_write(root + "/tree/background1.tga", fixture_bytes(1000, 1));
    fixture_write(root + "/tree/sfx/Boom.wav", fixture_bytes(77, 2));
    fixture_pack(root + "/tree", root + "/game.img");

    ASSERT_EQ(mount(root + "/game.img", 0), 1);
    // The total is the 12-byte header, two directory entries of 12 bytes plus a name of 15 and 12
    // characters, and 1000 + 77 bytes of data: 1140.
    EXPECT_EQ(output, "Loading resource image: " + root + "/game.img\nloading from file\nnumfiles: 2\n" +
                          "romsize: " + std::to_string(12 + 12 + 15 + 12 + 12 + 1077) + "\n");
    EXPECT_EQ(corefile_mounttype, 0);
    ASSERT_EQ(corefile_image.numfiles, 2u);
    EXPECT_STREQ(corefile_image.names[0], "background1.tga");
    // The file was written as Boom.wav, but the packed directory holds it in lower case, which is
    // what lets lower-cased lookups match.
    EXPECT_STREQ(corefile_image.names[1], "sfx/boom.wav");
    EXPECT_EQ(corefile_image.hashes[1], corefile_gethash("sfx/boom.wav"));
    EXPECT_EQ(corefile_entrysize(0), 1000);
    EXPECT_EQ(corefile_entrysize(1), 77);
    EXPECT_STREQ(corefile_getpath(), "/");
}

TEST_F(CorefileTest, EmptyImageMountsAndFindsNothing)
{
    // The smallest valid image is the magic, a count of 0 and a total size of 12, which covers
    // just the header.
    std::string img = "CORE";
    fixture_put32(img, 0);
    fixture_put32(img, 12);
    fixture_write(root + "/empty.img", img);
    ASSERT_EQ(mount(root + "/empty.img", 0), 1);
    s_corefile f;
    testing::internal::CaptureStdout();
    EXPECT_EQ(corefile_open("a.tga", &f, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "couldn't find file: a.tga\n");
}

TEST_F(CorefileTest, AnyWrongMagicByteFailsSilently)
{
    fixture_write(root + "/t/a.bin", "xyz");
    fixture_pack(root + "/t", root + "/good.img");
    std::string good = fixture_read(root + "/good.img");
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        std::string bad = good;
        // Flipping this bit changes a letter's case, so the check has to compare each of the four
        // bytes exactly. A wrong magic gives no "damaged image" line, unlike the damage cases
        // further down.
        bad[i] ^= 0x20;
        fixture_write(root + "/bad.img", bad);
        EXPECT_EQ(mount(root + "/bad.img", 0), 0);
        EXPECT_EQ(output, "Loading resource image: " + root + "/bad.img\nloading from file\n");
        corefile_closeimage();
    }
}

TEST_F(CorefileTest, MissingImageAndUnknownTypeFail)
{
    EXPECT_EQ(mount(root + "/none.img", 0), 0);
    EXPECT_EQ(output,
              "Loading resource image: " + root + "/none.img\ncould not open image: " + root + "/none.img\n");
    // An unknown type fails before any attempt to open the file, so the "could not open" line is
    // absent.
    EXPECT_EQ(mount(root + "/none.img", 5), 0);
    EXPECT_EQ(output, "Loading resource image: " + root + "/none.img\n");
}

TEST_F(CorefileTest, EntrySizesFollowTheNextOffset)
{
    // Three entries: the middle one shares its offset with the last, so it is empty.
    std::string img = "CORE";
    fixture_put32(img, 3);
    std::string dir;
    const char *names[3] = {"a", "b", "c"};
    // Each entry takes 13 bytes: length 4, hash 4, a one-letter name and offset 4. The data starts
    // at 12 + 39 = 51, and the offsets are 51, 56 and 56.
    uint32_t data_start = 12 + 3 * 13;
    uint32_t offsets[3] = {data_start, data_start + 5, data_start + 5};
    for (int i = 0; i < 3; i++) {
        fixture_put32(dir, 1);
        fixture_put32(dir, (uint32_t)corefile_gethash(names[i]));
        dir += names[i];
        fixture_put32(dir, offsets[i]);
    }
    // The total size, 59, closes the last entry, which has no next offset: the sizes are 56 - 51 =
    // 5, 56 - 56 = 0 and 59 - 56 = 3. An index past the end gives 0.
    fixture_put32(img, data_start + 8);
    img += dir + "AAAAACCC";
    fixture_write(root + "/sizes.img", img);
    ASSERT_EQ(mount(root + "/sizes.img", 0), 1);
    EXPECT_EQ(corefile_entrysize(0), 5);
    EXPECT_EQ(corefile_entrysize(1), 0);
    EXPECT_EQ(corefile_entrysize(2), 3);
    EXPECT_EQ(corefile_entrysize(3), 0);
}

TEST_F(CorefileTest, AppendedImageIsFoundFromTheHostsLastBytes)
{
    std::string host = fixture_bytes(4321, 9);
    fixture_write(root + "/host.bin", host);
    fixture_write(root + "/t/one.txt", "first entry");
    fixture_write(root + "/t/two.txt", "second");
    fixture_pack(root + "/t", root + "/host.bin", true);

    ASSERT_EQ(mount(root + "/host.bin", 1), 1);
    EXPECT_NE(output.find("loading from executable\n"), std::string::npos);
    // The appended image was mounted as type 1, but once found it is handled as an ordinary packed
    // one, type 0.
    EXPECT_EQ(corefile_mounttype, 0);
    ASSERT_EQ(corefile_image.numfiles, 2u);
    // Offsets count from the host's first byte.
    EXPECT_GT(corefile_image.offsets[0], 4321);
    s_corefile f;
    testing::internal::CaptureStdout();
    ASSERT_EQ(corefile_open("TWO.txt", &f, 0), 1);
    testing::internal::GetCapturedStdout();
    // The seventh byte stays zero and ends the string after the 6 bytes read.
    char buf[7] = {};
    corefile_read(buf, 1, corefile_fsize(&f), &f);
    EXPECT_STREQ(buf, "second");
}

TEST_F(CorefileTest, MissingTreeMountsEmpty)
{
    // A missing folder is not a mount failure: both passes report the error, and the mount
    // succeeds with an empty table.
    ASSERT_EQ(mount(root + "/nothere", 2), 1);
    EXPECT_EQ(output, "Loading resource image: " + root +
                          "/nothere\nerror reading directory\nFound 0 files\nerror reading directory\n");
    EXPECT_EQ(corefile_image.numfiles, 0u);
    // Opens still go to the disk below the root.
    fixture_write(root + "/nothere/late.txt", "x");
    s_corefile f;
    EXPECT_EQ(corefile_open("late.txt", &f, 0), 1);
    corefile_close(&f);
}

TEST_F(CorefileTest, MountAndCloseGiveBackEveryCountedByte)
{
    fixture_write(root + "/t/a.tga", "a");
    fixture_write(root + "/t/d/b.tga", "bb");
    fixture_pack(root + "/t", root + "/g.img");
    // The baseline is taken before the mount, and a listing is made as well, so closing has to
    // give back what both of them allocated.
    uint32_t before = g_mem_in_use;
    for (int type : {0, 2}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(mount(type == 0 ? root + "/g.img" : root + "/t", type), 1);
        testing::internal::CaptureStdout();
        corefile_readdir("*.*");
        testing::internal::GetCapturedStdout();
        EXPECT_GT(g_mem_in_use, before);
        corefile_closeimage();
        EXPECT_EQ(g_mem_in_use, before);
    }
}

// A valid two-entry image, then one damage per case: each must fail the mount without a leak.
struct Damage {
    const char *what;
    size_t at;      // byte to overwrite (or cut position)
    // The value ~0u is reserved as the mark for a cut, so no case can write it as damage.
    uint32_t value; // 32-bit value written there; cut when ~0u
};

TEST_F(CorefileTest, DamagedImagesFailCleanly)
{
    fixture_write(root + "/t/aa.bin", "0123456789");
    fixture_write(root + "/t/bb.bin", "abcdef");
    fixture_pack(root + "/t", root + "/g.img");
    const std::string good = fixture_read(root + "/g.img");
    // Layout: header 12, entry aa at 12 (namelen, hash, name 6, offset at 26), entry bb at 30 (offset at 44).
    const Damage cases[] = {
        {"cut inside the header", 9, ~0u},    {"cut inside the directory", 33, ~0u},
        {"huge entry count", 4, 0x7FFFFFFF},  {"count beyond the file", 4, 5},
        {"huge name length", 12, 0xFFFFFFF0}, {"name length past the end", 30, 40},
        {"romsize past the end", 8, 100000},  {"offset past romsize", 26, 90000},
        {"offsets going backwards", 44, 20},
    };
    uint32_t before = g_mem_in_use;
    for (const Damage &d : cases) {
        SCOPED_TRACE(d.what);
        std::string bad = good;
        if (d.value == ~0u)
            bad.resize(d.at);
        else
            for (int i = 0; i < 4; i++)
                bad[d.at + i] = (char)(d.value >> (8 * i));
        fixture_write(root + "/bad.img", bad);
        EXPECT_EQ(mount(root + "/bad.img", 0), 0);
        EXPECT_NE(output.find("damaged image: "), std::string::npos) << output;
        // A failed mount must leave no entries behind, even when the damage is found after part of
        // the directory has been read.
        EXPECT_EQ(corefile_image.numfiles, 0u);
        corefile_closeimage();
        EXPECT_EQ(g_mem_in_use, before);
    }
    // A host whose last 4 bytes point past its end.
    std::string host = "tiny";
    // The file is 8 bytes long and its last 4 hold 999, so the place where the image should begin
    // does not exist.
    fixture_put32(host, 999);
    fixture_write(root + "/host.bin", host);
    EXPECT_EQ(mount(root + "/host.bin", 1), 0);
    EXPECT_NE(output.find("damaged image: "), std::string::npos);
}
