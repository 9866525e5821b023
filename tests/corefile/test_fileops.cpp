// File operations behave alike in both kinds of root, apart from the positioning rules that differ.
#include "corefile_fixture.h"

#include <cstdlib>

#include "coremem.h"

// Each case runs on a packed image and on a directory tree holding the same files.
class FileOpsTest : public CorefileTest, public testing::WithParamInterface<int> {
  protected:
    void SetUp() override
    {
        // The base set-up comes first because it creates the folder that root names. The tree is
        // written in both runs, since the packed run builds its image from it.
        CorefileTest::SetUp();
        fixture_write(root + "/res/background1.tga", fixture_bytes(1000, 3));
        fixture_write(root + "/res/text.txt", "line one\nline two\n");
        fixture_write(root + "/res/sfx/boom.wav", fixture_bytes(300, 4));
        fixture_pack(root + "/res", root + "/res.img");
        ASSERT_EQ(mount(packed() ? root + "/res.img" : root + "/res", packed() ? 0 : 2), 1);
    }
    bool packed() const { return GetParam() == 0; }
    s_corefile open(const char *name, int mode = 0)
    {
        s_corefile f = {};
        // Opening can print a line, such as the offset found in a packed image; capturing it keeps
        // the test log quiet.
        testing::internal::CaptureStdout();
        EXPECT_EQ(corefile_open(name, &f, mode), 1) << name;
        testing::internal::GetCapturedStdout();
        return f;
    }
};

INSTANTIATE_TEST_SUITE_P(Roots, FileOpsTest, testing::Values(0, 2), [](const testing::TestParamInfo<int> &p) {
    return p.param == 0 ? "Packed" : "Tree";
});

TEST_P(FileOpsTest, OpensByLowerCasedNameAndReadsWhole)
{
    s_corefile f = open("BackGround1.TGA");
    ASSERT_EQ(corefile_fsize(&f), 1000);
    std::string buf(1000, 0);
    corefile_read(&buf[0], 1, corefile_fsize(&f), &f);
    EXPECT_EQ(buf, fixture_bytes(1000, 3));
    EXPECT_EQ(corefile_tell(&f), 1000);
    // Only the packed image knows its end by position; a stream flags it after running into it.
    EXPECT_EQ(corefile_feof(&f) != 0, packed());
    corefile_close(&f);
}

TEST_P(FileOpsTest, SeekTellAndRewind)
{
    s_corefile f = open("sfx/boom.wav");
    corefile_seek(&f, 10, 0);
    EXPECT_EQ(corefile_tell(&f), 10);
    corefile_seek(&f, 5, 1);
    EXPECT_EQ(corefile_tell(&f), 15);
    // The third argument selects the origin: 0 is the start and 1 the current position. With 2 the
    // position has to stay at 15 in both kinds of root.
    corefile_seek(&f, 99, 2);
    EXPECT_EQ(corefile_tell(&f), 15);
    char c;
    corefile_read(&c, 1, 1, &f);
    EXPECT_EQ(c, fixture_bytes(300, 4)[15]);
    corefile_rewind(&f);
    EXPECT_EQ(corefile_tell(&f), 0);
    EXPECT_EQ(corefile_feof(&f), 0);
    // A read advances by what was asked, even past the end.
    corefile_seek(&f, 296, 0);
    char tail[12];
    // Three items of 4 bytes ask for 12 while 4 remain of the 300, so the position becomes 296 +
    // 12 = 308. The buffer has room for the full request.
    corefile_read(tail, 4, 3, &f);
    EXPECT_EQ(corefile_tell(&f), 308);
    corefile_close(&f);
}

TEST_P(FileOpsTest, TwoHandlesReadAlternately)
{
    s_corefile a = open("background1.tga");
    s_corefile b = open("sfx/boom.wav");
    const std::string da = fixture_bytes(1000, 3), db = fixture_bytes(300, 4);
    // The reads are interleaved so that a position shared between the two handles would show at
    // once as a wrong byte.
    for (int i = 0; i < 10; i++) {
        char ca, cb;
        corefile_read(&ca, 1, 1, &a);
        corefile_read(&cb, 1, 1, &b);
        EXPECT_EQ(ca, da[i]);
        EXPECT_EQ(cb, db[i]);
    }
    corefile_close(&a);
    corefile_close(&b);
}

TEST_P(FileOpsTest, GetsReadsLineByLine)
{
    s_corefile f = open("text.txt");
    char line[32];
    corefile_gets(line, sizeof line, &f);
    EXPECT_STREQ(line, "line one\n");
    // A limit of 5 leaves room for 4 characters and the terminator. The first line took 9 bytes,
    // so the position ends at 9 + 4 = 13.
    corefile_gets(line, 5, &f);
    EXPECT_STREQ(line, "line");
    EXPECT_EQ(corefile_tell(&f), 13);
    corefile_close(&f);
}

TEST_P(FileOpsTest, WritesOnlyReachATree)
{
    // Mode 1 opens for writing. In a tree this empties the 18-byte file first, so just "NEW"
    // remains; in a packed image the write is dropped and the position stays at 0.
    s_corefile f = open("text.txt", 1);
    corefile_write("NEW", 1, 3, &f);
    EXPECT_EQ(corefile_tell(&f), packed() ? 0 : 3);
    corefile_close(&f);
    EXPECT_EQ(fixture_read(root + "/res/text.txt"), packed() ? "line one\nline two\n" : "NEW");
}

TEST_P(FileOpsTest, LoadAndSaveBufferUseTheCurrentDirectory)
{
    uint32_t before = g_mem_in_use;
    int size = -1;
    char *buf = (char *)corefile_loadbuffer("text.txt", &size);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(size, 18);
    EXPECT_EQ(std::string(buf, 18), "line one\nline two\n");
    // The buffer is counted by the accounting wrappers, so it has to go back through wrap_free for
    // the counter to return to its old value.
    wrap_free(buf);
    EXPECT_EQ(g_mem_in_use, before);

    testing::internal::CaptureStdout();
    EXPECT_EQ(corefile_loadbuffer("missing.txt"), nullptr);
    // From here on, plain names resolve below sfx, for loading and for saving alike.
    corefile_chdir("sfx");
    char *wav = (char *)corefile_loadbuffer("boom.wav");
    corefile_savebuffer("saved.bin", "12345", 5);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(std::string(wav, 300), fixture_bytes(300, 4));
    wrap_free(wav);
    // The source tree is on disk in the packed run too, so the empty result there shows that
    // saving did not fall through to the disk.
    EXPECT_EQ(fixture_read(root + "/res/sfx/saved.bin"), packed() ? "" : "12345");
}

TEST_P(FileOpsTest, ReadAllTakesTheNameAsGivenOntoThePlainHeap)
{
    uint32_t before = g_mem_in_use;
    int size = 0;
    testing::internal::CaptureStdout();
    corefile_chdir("sfx");
    // The current directory is sfx at this point. Were it put in front, the lookup would go to
    // sfx/sfx/boom.wav and fail.
    char *wav = (char *)corefile_readall("SFX/Boom.WAV", &size);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(wav, nullptr);
    EXPECT_EQ(size, 300);
    // Compares 301 bytes: the 300 of the file and the zero terminator that follows them, which the
    // reported size leaves out.
    EXPECT_EQ(std::string(wav, 301), fixture_bytes(300, 4) + '\0');
    EXPECT_EQ(g_mem_in_use, before);
    // This buffer comes from the plain heap and was never counted, so it is released with free and
    // not with wrap_free.
    free(wav);

    // The current directory takes no part: "boom.wav" alone names nothing at the root.
    testing::internal::CaptureStdout();
    EXPECT_EQ(corefile_readall("boom.wav", &size), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), packed() ? "couldn't find file: boom.wav\n" : "");
    // A failed read sets the size to -1, replacing the 300 left from the first call.
    EXPECT_EQ(size, -1);
}

TEST_F(CorefileTest, PackedLookupReportsOffsetAndMisses)
{
    fixture_write(root + "/res/a.tga", "A");
    fixture_pack(root + "/res", root + "/res.img");
    ASSERT_EQ(mount(root + "/res.img", 0), 1);
    s_corefile f;
    testing::internal::CaptureStdout();
    // The offset 29 is the 12-byte header plus one directory entry of 17 bytes: name length 4,
    // hash 4, the name "a.tga" 5, and data offset 4.
    EXPECT_EQ(corefile_open("A.TGA", &f, 1), 1);
    EXPECT_EQ(corefile_open("B.TGA", &f, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "found file at offset: 29\ncouldn't find file: b.tga\n");
    // A failed lookup still leaves the hash of the lower-cased name in the handle.
    EXPECT_EQ(f.hash, corefile_gethash("b.tga"));
}

TEST_F(CorefileTest, TreeOpensUnderTheRootAsGiven)
{
    // The folder has a capital letter on purpose: the root must be used as given, while the name
    // passed to open is lower-cased before it is joined to it.
    fixture_write(root + "/Res/background1.tga", "pic");
    ASSERT_EQ(mount(root + "/Res", 2), 1);
    s_corefile f;
    ASSERT_EQ(corefile_open("BACKGROUND1.tga", &f, 0), 1);
    EXPECT_EQ(corefile_fsize(&f), 3);
    corefile_close(&f);
    // Closes the same handle a second time; the call must cope with one that is already closed.
    corefile_close(&f);
    EXPECT_EQ(corefile_open("absent.tga", &f, 0), 0);
}
