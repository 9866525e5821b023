// ZEB_LoadBitmap and LoadImageTGA through the resource root: names, console lines and pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "image_fixture.h"
#include "video_local.h"
#include "video_null.h"

using namespace imagetest;

namespace
{

const uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, MAGENTA = 0xFFFF00FF, BLUE = 0x800000FF;

TEST(LoadBitmap, NamesWithoutTgaExtensionAreRefused)
{
    writeFile("pic.tga", tga32(2, 1, {RED, GREEN}));
    struct Case {
        const char *name;
        bool accepted;
    };
    const Case cases[] = {{"pic", false},    {".tga", false},   {"pic.png", false}, {"pic.tgax", false},
                          {"pic.tga", true}, {"pic.Tga", true}, {"PIC.TGA", true},  {"a.b/pic.tga", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s_bitmap b = {};
        b.width = 77;
        std::string name = c.name;
        std::string out = printed([&] { ZEB_LoadBitmap(&name[0], &b); });
        EXPECT_EQ(name, c.name); // the name itself is not changed
        if (c.accepted) {
            EXPECT_EQ(out, "Loading TGA image.width: 2, height: 1, bpp: 32\n");
            EXPECT_EQ(ZEB_GetPixel(1, 0, b), GREEN);
        } else if (name.find('/') == std::string::npos) {
            EXPECT_EQ(out, "File format not supported.\n");
            EXPECT_EQ(b.width, 77); // the record is not touched
        } else {
            EXPECT_NE(out.find("- ERROR: Image a.b/pic.tga not loaded.\n"), std::string::npos) << out;
        }
        printed([] { ZEB_FlushGraphics(); }); // while the record still exists
    }
}

// A picture only drawn keeps its store by what the renderer reads of it: for every draw, only for the upload
// (given back after it), or nothing (never filled). Its lines, its texture and the flush's deletion stay.
TEST(LoadPicture, StoreIsKeptOnlyWhileTheRendererReadsIt)
{
    writeFile("pic.tga", tga32(2, 1, {RED, GREEN}));
    struct Case {
        int storeuse;
        bool kept;
        int uploads;
    };
    const Case cases[] = {
        {VIDEO_STORES_KEEP, true, 1}, {VIDEO_STORES_UPLOAD, false, 1}, {VIDEO_STORES_NONE, false, 0}};
    const int storeuse = video_storeuse;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.storeuse);
        video_storeuse = c.storeuse;
        video_null_reset();
        int failures = ZEB_PictureFailures(nullptr, nullptr);
        s_bitmap b = {};
        char name[] = "pic.tga";
        std::string out = printed([&] { ZEB_LoadPicture(name, &b); });
        EXPECT_EQ(out, "Loading TGA image.width: 2, height: 1, bpp: 32\n");
        EXPECT_EQ(ZEB_PictureFailures(nullptr, nullptr), failures);
        EXPECT_EQ(b.pixels != nullptr, c.kept);
        EXPECT_EQ(ZEB_GetPixel(1, 0, b), c.kept ? GREEN : 0u);
        EXPECT_EQ(zeb_nulluploads, c.uploads);
        EXPECT_EQ(b.width, 2);
        EXPECT_NE(b.texture, 0);
        EXPECT_EQ(printed([] { ZEB_FlushGraphics(); }),
                  "[0 sprites deleted]\ndeleting bitmap\n[1 bitmaps deleted]\n");
        EXPECT_EQ(b.pixels, nullptr);
        EXPECT_EQ(printed([&] { ZEB_DeleteBitmap(&b); }), ""); // deleted once
    }
    video_storeuse = storeuse;
}

// Never filled, a picture is still checked: a missing file and one over the largest texture fail as with
// ZEB_LoadBitmap.
TEST(LoadPicture, UnfilledPictureFailsAsALoadedOne)
{
    // 40 pixels wide: over the 8 tiles of 4 a side a picture may take.
    writeFile("wide.tga", tga32(40, 1, std::vector<uint32_t>(40, RED)));
    const int storeuse = video_storeuse, largest = zeb_nulllargesttexture;
    video_storeuse = VIDEO_STORES_NONE;
    zeb_nulllargesttexture = 4;
    struct Case {
        const char *name, *line;
    };
    const Case cases[] = {{"nothere.tga", "- ERROR: Image nothere.tga not loaded.\n"},
                          {"wide.tga", "TGA picture of 40 x 1 is over the largest texture (32 x 32).\n- "
                                       "ERROR: Image wide.tga not loaded.\n"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int failures = ZEB_PictureFailures(nullptr, nullptr);
        s_bitmap b = {};
        std::string name = c.name;
        std::string out = printed([&] { ZEB_LoadPicture(&name[0], &b); });
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        EXPECT_EQ(ZEB_PictureFailures(nullptr, nullptr), failures + 1);
        printed([] { ZEB_FlushGraphics(); });
    }
    zeb_nulllargesttexture = largest;
    video_storeuse = storeuse;
}

TEST(LoadBitmap, MissingFileIsNotLoaded)
{
    s_bitmap b = {};
    char name[] = "nothere.tga";
    std::string out = printed([&] { ZEB_LoadBitmap(name, &b); });
    EXPECT_EQ(out.rfind("Loading TGA image.", 0), 0u) << out;
    EXPECT_NE(out.find("- ERROR: Image nothere.tga not loaded.\n"), std::string::npos) << out;
    EXPECT_EQ(b.pixels, nullptr);
}

// A run-length file holds enough bytes for its fewest packets but ends inside a raw packet.
TEST(LoadBitmap, TruncatedFileSaysSoAndLoads)
{
    std::vector<uint8_t> f = tga32(3, 1, {BLUE, MAGENTA, RED});
    f[2] = 10;
    f.insert(f.begin() + 18, 0x02); // one raw packet of the three pixels
    f.resize(f.size() - 2);
    writeFile("cut.tga", f);
    s_bitmap b = {};
    char name[] = "cut.tga";
    std::string out = printed([&] { ZEB_LoadBitmap(name, &b); });
    EXPECT_EQ(out, "Loading TGA image.width: 3, height: 1, bpp: 32\nTGA is RLE packed."
                   "TGA data ends before the last pixel: the rest is transparent.\n");
    EXPECT_EQ(ZEB_GetPixel(0, 0, b), BLUE);
    EXPECT_EQ(ZEB_GetPixel(1, 0, b), 0u);
    EXPECT_EQ(ZEB_GetPixel(2, 0, b), 0u);
    printed([] { ZEB_FlushGraphics(); });
}

// A header claiming more pixels than the file's data can fill is refused before a bitmap, store or texture
// exists: an 18-byte file of 23170 x 23170 would otherwise take a 2 GiB store.
TEST(LoadBitmap, FileThatCannotHoldItsPixelsIsRefusedBeforeAnyStore)
{
    auto header = [](int type, int width, int height, int bpp) {
        std::vector<uint8_t> f = tga32(width, height, {});
        f[2] = (uint8_t)type;
        f[16] = (uint8_t)bpp;
        return f;
    };
    std::vector<uint8_t> cut = tga32(3, 1, {BLUE, MAGENTA, RED});
    cut.resize(cut.size() - 2);
    std::vector<uint8_t> mapped = header(1, 2, 2, 8); // 3 colour-map entries of 24 bits, 3 of 4 pixels
    mapped[1] = 1;
    mapped[5] = 3;
    mapped[7] = 24;
    mapped.insert(mapped.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2});
    std::vector<uint8_t> runs = header(11, 300, 1, 8); // 3 packets needed, 2 given
    runs.insert(runs.end(), {0xFF, 9, 0xFF, 9, 0xFF});
    struct Case {
        const char *what;
        std::vector<uint8_t> file;
        const char *line;
    } cases[] = {
        {"huge raw", header(2, 23170, 23170, 24),
         "TGA data too short for 23170 x 23170: 0 bytes, at least 1610546700 needed.\n"},
        {"huge run-length", header(10, 23170, 23170, 24),
         "TGA data too short for 23170 x 23170: 0 bytes, at least 16776532 needed.\n"},
        {"unknown depth", header(2, 1000, 1000, 12),
         "TGA data too short for 1000 x 1000: 0 bytes, at least 2000000 needed.\n"},
        {"raw cut short", cut, "TGA data too short for 3 x 1: 10 bytes, at least 12 needed.\n"},
        {"colour-mapped", mapped, "TGA data too short for 2 x 2: 3 bytes, at least 4 needed.\n"},
        {"too few packets", runs, "TGA data too short for 300 x 1: 5 bytes, at least 6 needed.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("claim.tga", c.file);
        s_bitmap b = {};
        int bitmaps = zeb_numbitmaps;
        char name[] = "claim.tga";
        std::string out = printed([&] { ZEB_LoadBitmap(name, &b); });
        std::string size = std::to_string(c.file[12] | c.file[13] << 8);
        size += ", height: " + std::to_string(c.file[14] | c.file[15] << 8);
        EXPECT_EQ(out, "Loading TGA image.width: " + size + ", bpp: " + std::to_string(c.file[16]) + "\n" +
                           c.line + "- ERROR: Image claim.tga not loaded.\n");
        EXPECT_EQ(b.pixels, nullptr);
        EXPECT_EQ(zeb_numbitmaps, bitmaps);
    }
}

// A header of more pixels than the largest texture holds is refused before a bitmap or store exists, even
// when the file holds enough run packets: 8 MB of them would otherwise take a 2 GiB store. A picture of one
// side over the largest texture but few pixels is refused the same way (the test below).
TEST(LoadBitmap, PictureOfMorePixelsThanTheLargestTextureIsRefusedBeforeAnyStore)
{
    const int side = ZEB_NULLMAXTEXTURE;
    struct Case {
        int width, height, bpp;
    } cases[] = {{65535, 8191, 8}, {side + 1, side, 8}, {65535, 8191, 32}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::vector<uint8_t> f = tga32(c.width, c.height, {});
        f[2] = c.bpp == 8 ? 11 : 10;
        f[16] = (uint8_t)c.bpp;
        uint64_t packets = ((uint64_t)c.width * c.height + 127) / 128;
        std::vector<uint8_t> packet(1 + c.bpp / 8, 200);
        packet[0] = 0xFF;
        f.reserve(f.size() + packets * packet.size());
        for (uint64_t i = 0; i < packets; i++)
            f.insert(f.end(), packet.begin(), packet.end());
        writeFile("huge.tga", f);
        s_bitmap b = {};
        int bitmaps = zeb_numbitmaps;
        char name[] = "huge.tga";
        std::string out = printed([&] { ZEB_LoadBitmap(name, &b); });
        std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
        EXPECT_EQ(out, "Loading TGA image.width: " + std::to_string(c.width) +
                           ", height: " + std::to_string(c.height) + ", bpp: " + std::to_string(c.bpp) +
                           "\nTGA picture of " + size +
                           " is more pixels than the largest texture (16384 x 16384) holds.\n" +
                           "- ERROR: Image huge.tga not loaded.\n");
        EXPECT_EQ(b.pixels, nullptr);
        EXPECT_EQ(zeb_numbitmaps, bitmaps);
    }
}

// A side over the largest texture, tiles counted, is refused before a bitmap or store exists, though the
// pixels would fit: a 65535 x 4096 picture of run packets would otherwise take a 1 GiB store first.
TEST(LoadBitmap, PictureWithASideOverTheLargestTextureIsRefusedBeforeAnyStore)
{
    const int side = ZEB_NULLMAXTEXTURE;
    struct Case {
        int width, height;
    } cases[] = {{65535, 4096}, {side + 1, 1}, {1, side + 1}};
    for (const Case &c : cases) {
        std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
        SCOPED_TRACE(size);
        std::vector<uint8_t> f = tga32(c.width, c.height, {});
        f[2] = 11;
        f[16] = 8;
        uint64_t packets = ((uint64_t)c.width * c.height + 127) / 128;
        for (uint64_t i = 0; i < packets; i++)
            f.insert(f.end(), {0xFF, 200});
        writeFile("wide.tga", f);
        s_bitmap b = {};
        int bitmaps = zeb_numbitmaps;
        char name[] = "wide.tga";
        std::string out = printed([&] { ZEB_LoadBitmap(name, &b); });
        EXPECT_EQ(out,
                  "Loading TGA image.width: " + std::to_string(c.width) +
                      ", height: " + std::to_string(c.height) + ", bpp: 8\nTGA picture of " + size +
                      " is over the largest texture (16384 x 16384).\n- ERROR: Image wide.tga not loaded.\n");
        EXPECT_EQ(b.pixels, nullptr);
        EXPECT_EQ(zeb_numbitmaps, bitmaps);
        const char *failed = nullptr, *why = nullptr;
        ZEB_PictureFailures(&failed, &why);
        EXPECT_STREQ(why, "over the largest texture");
    }
}

// Run packets of 128 pixels each are the fewest bytes a run-length picture needs: such a file loads whole.
TEST(LoadBitmap, FewestRunPacketsFillThePicture)
{
    std::vector<uint8_t> f = tga32(300, 1, {});
    f[2] = 10;
    for (int n : {128, 128, 44})
        f.insert(f.end(), {(uint8_t)(0x80 | (n - 1)), 0, 0xFF, 0, 0xFF});
    writeFile("runs.tga", f);
    s_bitmap b = {};
    char name[] = "runs.tga";
    std::string out = printed([&] { ZEB_LoadBitmap(name, &b); });
    EXPECT_EQ(out, "Loading TGA image.width: 300, height: 1, bpp: 32\nTGA is RLE packed.");
    EXPECT_EQ(ZEB_GetPixel(0, 0, b), GREEN);
    EXPECT_EQ(ZEB_GetPixel(299, 0, b), GREEN);
    printed([] { ZEB_FlushGraphics(); });
}

// A picture whose store is large enough to be first written by several threads, and decoded while its
// texture is made, loads every pixel in place with the same lines as a small one.
TEST(LoadBitmap, LargePictureLoadsWholeWhileItsTextureIsMade)
{
    const int w = 2400, h = 1000; // 9.6 MB of store
    std::vector<uint32_t> colours((size_t)w * h);
    for (size_t i = 0; i < colours.size(); i++)
        colours[i] = 0xFF008000u | (uint32_t)(i * 2654435761u >> 8); // green over half: never the key
    writeFile("large.tga", tga32(w, h, colours));
    s_bitmap b = {};
    char name[] = "large.tga";
    std::string out = printed([&] { ZEB_LoadBitmap(name, &b); });
    EXPECT_EQ(out, "Loading TGA image.width: 2400, height: 1000, bpp: 32\n");
    EXPECT_NE(b.texture, 0);
    size_t differ = 0;
    for (int y = 0; b.pixels && y < h; y++)
        for (int x = 0; x < w; x++)
            differ += ZEB_GetPixel(x, y, b) != colours[(size_t)y * w + x];
    EXPECT_NE(b.pixels, nullptr);
    EXPECT_EQ(differ, 0u);
    printed([] { ZEB_FlushGraphics(); });
}

// A picture the renderer cannot take as a texture keeps its pixels, and one line names it; one wider than
// the largest texture is named and gets no store.
TEST(LoadBitmap, TextureTheRendererRefusesIsNamed)
{
    std::vector<uint8_t> wide = tga32(ZEB_NULLMAXTEXTURE + 1, 1, {});
    wide[2] = 3;
    wide[16] = 8;
    wide.resize(wide.size() + ZEB_NULLMAXTEXTURE + 1, 200);
    writeFile("wide.tga", wide);
    writeFile("pic.tga", tga32(2, 1, {RED, GREEN}));
    struct Case {
        const char *name;
        int refuse;
        const char *line;
        bool kept;
    } cases[] = {
        {"wide.tga", 0,
         "TGA picture of 16385 x 1 is over the largest texture (16384 x 16384).\n- ERROR: Image wide.tga not "
         "loaded.\n",
         false},
        {"pic.tga", 1, "- ERROR: Image pic.tga: texture upload failed.\n", true},
        {"pic.tga", 0, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        zeb_nullrefuseuploads = c.refuse;
        s_bitmap b = {};
        std::string name = c.name;
        std::string out = printed([&] { ZEB_LoadBitmap(&name[0], &b); });
        zeb_nullrefuseuploads = 0;
        EXPECT_EQ(out.substr(out.find('\n') + 1), c.line);
        EXPECT_EQ(b.pixels != nullptr, c.kept);
        printed([] { ZEB_FlushGraphics(); });
    }
}

TEST(LoadBitmap, HeaderCutShortIsNotLoaded)
{
    writeFile("short.tga", {0, 0, 2, 0, 0});
    s_bitmap b = {};
    char name[] = "short.tga";
    std::string out = printed([&] { ZEB_LoadBitmap(name, &b); });
    EXPECT_EQ(out,
              "Loading TGA image.TGA header cut short: 5 bytes.\n- ERROR: Image short.tga not loaded.\n");
    EXPECT_EQ(b.pixels, nullptr);
}

// Each picture that ends without pixels or texture is counted, with its name and why, for a caller that
// cannot go on without it; a picture that loads leaves the count and the last failure as they were.
TEST(LoadBitmap, FailedPicturesAreCountedWithTheirReason)
{
    writeFile("pic.tga", tga32(2, 1, {RED, GREEN}));
    writeFile("short.tga", {0, 0, 2, 0, 0});
    struct Case {
        const char *name;
        int refuse;      // the backend refuses the upload
        const char *why; // null: the picture loads
    } cases[] = {
        {"missing.tga", 0, "the file cannot be opened: No such file or directory"},
        {"pic.tga", 0, nullptr},
        {"short.tga", 0, "the file is not a picture the loader takes"},
        {"pic.tga", 1, "the texture cannot be made"},
        {"pic.png", 0, "not a .tga file"},
        {"pic.tga", 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const char *name = nullptr, *why = nullptr;
        int before = ZEB_PictureFailures(&name, &why);
        std::string lastname = name, lastwhy = why;
        zeb_nullrefuseuploads = c.refuse;
        s_bitmap b = {};
        std::string file = c.name;
        printed([&] { ZEB_LoadBitmap(&file[0], &b); });
        zeb_nullrefuseuploads = 0;
        EXPECT_EQ(ZEB_PictureFailures(&name, &why), before + (c.why ? 1 : 0));
        EXPECT_EQ(std::string(name), c.why ? std::string(c.name) : lastname);
        EXPECT_EQ(std::string(why), c.why ? std::string(c.why) : lastwhy);
        printed([] { ZEB_FlushGraphics(); });
    }
}

// ---- pictures decoded in bands straight into their textures ----

const uint32_t UNSET = 0x12345678;

// What each texture holds, kept by a renderer that passes every call on to the null one.
struct Held {
    int width, height;
    std::vector<uint32_t> pixels;
};
std::map<int, Held> held;
const s_renderer *passedon = nullptr;

int holdCreated(int width, int height, const uint32_t *pixels, int edges)
{
    int name = passedon->createtexture(width, height, pixels, edges);
    held[name] = {width, height, std::vector<uint32_t>((size_t)width * height, UNSET)};
    if (pixels)
        std::copy(pixels, pixels + (size_t)width * height, held[name].pixels.begin());
    return name;
}

int holdBlock(int texture, int x, int y, int w, int h, const uint32_t *pixels, int rowlength)
{
    EXPECT_EQ(held.count(texture), 1u) << texture;
    Held &t = held[texture];
    EXPECT_TRUE(x >= 0 && y >= 0 && w >= 1 && h >= 1 && x + w <= t.width && y + h <= t.height &&
                rowlength >= w)
        << x << "," << y << " " << w << " x " << h << " of " << t.width << " x " << t.height;
    for (int r = 0; r < h && y + r < t.height; r++)
        for (int c = 0; c < w && x + c < t.width; c++)
            t.pixels[(size_t)(y + r) * t.width + x + c] = pixels[(size_t)r * rowlength + c];
    return passedon->uploadblock(texture, x, y, w, h, pixels, rowlength);
}

// A 32-bit run-length TGA of colours 0xAARRGGBB, rows from the top, stored bottom-up when bottomup: a run
// packet for every run of two or more, raw packets between.
std::vector<uint8_t> tgaRle32(int width, int height, const std::vector<uint32_t> &colours, bool bottomup)
{
    std::vector<uint8_t> f = tga32(width, height, {});
    f[2] = 10;
    f[17] = bottomup ? 0x08 : 0x28;
    f.resize(18);
    auto put = [&](uint32_t c) {
        f.insert(f.end(), {(uint8_t)c, (uint8_t)(c >> 8), (uint8_t)(c >> 16), (uint8_t)(c >> 24)});
    };
    for (int k = 0; k < height; k++) {
        const uint32_t *row = &colours[(size_t)(bottomup ? height - 1 - k : k) * width];
        for (int x = 0; x < width;) {
            int n = 1;
            while (x + n < width && n < 128 && row[x + n] == row[x])
                n++;
            if (n >= 2) {
                f.push_back((uint8_t)(0x80 | (n - 1)));
                put(row[x]);
            } else {
                while (x + n < width && n < 128 && row[x + n] != row[x + n - 1])
                    n++;
                f.push_back((uint8_t)(n - 1));
                for (int i = 0; i < n; i++)
                    put(row[x + i]);
            }
            x += n;
        }
    }
    return f;
}

// On a renderer that reads a store only while uploading it, a picture only drawn is read in pieces and
// decoded in bands straight into its texture or tiles: no store, every texel what the whole store would
// hold, across bands, tile edges and a file longer than the loader's read buffer.
TEST(LoadPicture, BandsReachTheTextureAndItsTilesWithoutAStore)
{
    auto colour = [](int x, int y) { return 0xFF008000u | (uint32_t)(x / 50) << 16 | (uint32_t)(y & 0xFF); };
    // The store word of a colour: red and blue change places.
    auto stored = [](uint32_t c) { return (c & 0xFF00FF00u) | (c >> 16 & 0xFF) | (c & 0xFF) << 16; };
    auto picture = [&](int w, int h) {
        std::vector<uint32_t> c((size_t)w * h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                c[(size_t)y * w + x] = colour(x, y);
        return c;
    };
    writeFile("raw.tga", tga32(1000, 400, picture(1000, 400))); // 1.6 MB of file
    writeFile("rle.tga", tgaRle32(2000, 1000, picture(2000, 1000), true));
    struct Case {
        const char *name;
        int width, height, side; // side: the largest texture
        const char *lines;
    };
    const Case cases[] = {
        {"raw.tga", 1000, 400, ZEB_NULLMAXTEXTURE, "Loading TGA image.width: 1000, height: 400, bpp: 32\n"},
        {"rle.tga", 2000, 1000, ZEB_NULLMAXTEXTURE,
         "Loading TGA image.width: 2000, height: 1000, bpp: 32\nTGA is RLE packed."},
        {"rle.tga", 2000, 1000, 256,
         "Loading TGA image.width: 2000, height: 1000, bpp: 32\nTGA is RLE packed."},
    };
    const int storeuse = video_storeuse;
    passedon = video_r();
    s_renderer holding = *passedon;
    holding.createtexture = holdCreated;
    holding.uploadblock = holdBlock;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " side " + std::to_string(c.side));
        held.clear();
        video_renderer = &holding;
        video_storeuse = VIDEO_STORES_UPLOAD;
        zeb_nulllargesttexture = c.side;
        int failures = ZEB_PictureFailures(nullptr, nullptr);
        s_bitmap b = {};
        std::string name = c.name;
        std::string out = printed([&] { ZEB_LoadPicture(&name[0], &b); });
        zeb_nulllargesttexture = ZEB_NULLMAXTEXTURE;
        video_renderer = passedon;
        video_storeuse = storeuse;
        EXPECT_EQ(out, c.lines);
        EXPECT_EQ(ZEB_PictureFailures(nullptr, nullptr), failures);
        EXPECT_EQ(b.pixels, nullptr);
        EXPECT_EQ(b.width, c.width);
        // The tiles are numbered row by row from the picture's first texture on.
        int columns = (c.width + c.side - 1) / c.side, rows = (c.height + c.side - 1) / c.side;
        EXPECT_EQ(held.size(), (size_t)(columns * rows));
        size_t wrong = 0;
        for (int r = 0; r < rows; r++) {
            for (int k = 0; k < columns; k++) {
                const Held &t = held[b.texture + r * columns + k];
                for (int y = 0; y < t.height; y++)
                    for (int x = 0; x < t.width; x++)
                        wrong += t.pixels[(size_t)y * t.width + x] !=
                                 stored(colour(k * c.side + x, r * c.side + y));
            }
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(printed([] { ZEB_FlushGraphics(); }),
                  "[0 sprites deleted]\ndeleting bitmap\n[1 bitmaps deleted]\n");
    }
}

// A band the renderer refuses names the picture once and fails it; the bands after it are not offered.
TEST(LoadPicture, RefusedBandFailsThePictureOnce)
{
    std::vector<uint32_t> colours((size_t)2000 * 1000, GREEN);
    writeFile("bands.tga", tgaRle32(2000, 1000, colours, false));
    const int storeuse = video_storeuse;
    video_storeuse = VIDEO_STORES_UPLOAD;
    video_null_reset();
    zeb_nullrefuseuploads = 1;
    const char *failed = nullptr, *why = nullptr;
    int failures = ZEB_PictureFailures(nullptr, nullptr);
    s_bitmap b = {};
    char name[] = "bands.tga";
    std::string out = printed([&] { ZEB_LoadPicture(name, &b); });
    zeb_nullrefuseuploads = 0;
    video_storeuse = storeuse;
    EXPECT_EQ(out.substr(out.find("packed.") + 7), "- ERROR: Image bands.tga: texture upload failed.\n");
    EXPECT_EQ(zeb_nulluploads, 1);
    EXPECT_EQ(ZEB_PictureFailures(&failed, &why), failures + 1);
    EXPECT_STREQ(failed, "bands.tga");
    EXPECT_STREQ(why, "the texture cannot be made");
    EXPECT_NE(printed([] { ZEB_FlushGraphics(); }).find("deleting bitmap\n"), std::string::npos);
}

} // namespace
