// TGA decoder core: files written by ImageMagick compared with ImageMagick's own reading of them, hand-made
// files for what it does not write, the magenta key, and truncated files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "bitmap_tga_local.h"

namespace
{

typedef std::vector<uint8_t> Bytes;
typedef std::vector<uint32_t> Colours;

const uint32_t UNTOUCHED = 0x12345678;

uint32_t StoreToColour(uint32_t s) { return (s & 0xFF00FF00u) | ((s >> 16) & 0xFF) | ((s & 0xFF) << 16); }

// Decodes a file into 0xAARRGGBB colours, rows from the top, with the decoder's result; pixels never
// written stay UNTOUCHED.
Colours Decode(const Bytes &file, s_tgaheader *header = nullptr, int *complete = nullptr)
{
    s_tgaheader h;
    EXPECT_EQ(tga_readheader(file.data(), file.size(), &h), 1);
    Colours store((size_t)h.width * h.height, UNTOUCHED);
    int result = tga_decode(file.data(), file.size(), &h, store.data());
    for (uint32_t &s : store)
        s = s == UNTOUCHED ? s : StoreToColour(s);
    if (header)
        *header = h;
    if (complete)
        *complete = result;
    return store;
}

// An 18-byte header followed by the given body.
Bytes Tga(int imagetype, int width, int height, int bpp, int descriptor, const Bytes &body, int cmapfirst = 0,
          int cmaplength = 0, int cmapbits = 0)
{
    Bytes f = {0,
               (uint8_t)(cmaplength > 0),
               (uint8_t)imagetype,
               (uint8_t)cmapfirst,
               (uint8_t)(cmapfirst >> 8),
               (uint8_t)cmaplength,
               (uint8_t)(cmaplength >> 8),
               (uint8_t)cmapbits,
               0,
               0,
               0,
               0,
               (uint8_t)width,
               (uint8_t)(width >> 8),
               (uint8_t)height,
               (uint8_t)(height >> 8),
               (uint8_t)bpp,
               (uint8_t)descriptor};
    f.resize(f.size() + body.size());
    std::copy(body.begin(), body.end(), f.end() - body.size());
    return f;
}

void Append32(Bytes *b, uint32_t colour)
{
    b->insert(b->end(),
              {(uint8_t)colour, (uint8_t)(colour >> 8), (uint8_t)(colour >> 16), (uint8_t)(colour >> 24)});
}

void Append16(Bytes *b, uint16_t w) { b->insert(b->end(), {(uint8_t)w, (uint8_t)(w >> 8)}); }

Bytes ReadFile(const std::string &name)
{
    Bytes b;
    FILE *f = fopen(name.c_str(), "rb");
    if (!f)
        return b;
    int c;
    while ((c = fgetc(f)) != EOF)
        b.push_back((uint8_t)c);
    fclose(f);
    return b;
}

// ---- files written by ImageMagick ----

const int SRC_W = 37, SRC_H = 23;

// A picture with gradients, flat runs longer than a row, magenta and near-magenta pixels and varied alpha,
// as a PAM file ImageMagick reads.
void WriteSource(const std::string &name)
{
    FILE *f = fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fprintf(f, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", SRC_W, SRC_H);
    for (int y = 0; y < SRC_H; y++) {
        for (int x = 0; x < SRC_W; x++) {
            uint8_t p[4] = {(uint8_t)(x * 7), (uint8_t)(y * 11), (uint8_t)(x * y), (uint8_t)(255 - x * 3)};
            if (y >= 5 && y < 9)
                p[0] = 40, p[1] = 200, p[2] = 90, p[3] = 255; // flat rows
            if (x >= 10 && x < 16 && y >= 12)
                p[0] = 255, p[1] = 0, p[2] = 255; // magenta block
            if (x == 20)
                p[0] = 240, p[1] = 0, p[2] = 255; // red not above 240
            if (x == 21)
                p[0] = 255, p[1] = 16, p[2] = 255; // green not below 16
            if (x == 22 && y < 8)
                p[0] = 250, p[1] = 10, p[2] = 245, p[3] = 0x80; // keyed, half alpha
            fwrite(p, 1, 4, f);
        }
    }
    fclose(f);
}

struct ImType {
    const char *name;
    const char *options;
    int bpp;       // pixel depth ImageMagick should write
    int imagetype; // image type it should write
    int fivebit;   // 5-bit channels: the decoder scales by 8, ImageMagick by 255 / 31
};

const ImType IM_TYPES[] = {
    {"rgb24", "-type TrueColor", 24, 2, 0},
    {"rgb24_rle", "-type TrueColor -compress RLE", 24, 10, 0},
    {"rgba32", "-type TrueColorAlpha", 32, 2, 0},
    {"rgba32_rle", "-type TrueColorAlpha -compress RLE", 32, 10, 0},
    {"grey", "-type Grayscale", 8, 3, 0},
    {"grey_rle", "-type Grayscale -compress RLE", 8, 11, 0},
    {"mapped24", "-type Palette", 8, 1, 0},
    {"mapped24_rle", "-type Palette -compress RLE", 8, 9, 0},
    {"rgb16", "-type TrueColor -depth 5", 16, 2, 1},
    {"rgb16_rle", "-type TrueColor -depth 5 -compress RLE", 16, 10, 1},
    {"mapped16", "-type Palette -depth 5", 8, 1, 1},
};

struct ImOrientation {
    const char *name;
    int descriptorbits;
};

const ImOrientation IM_ORIENTATIONS[] = {
    {"BottomLeft", 0x00}, {"BottomRight", 0x10}, {"TopLeft", 0x20}, {"TopRight", 0x30}};

bool HaveImageMagick() { return std::system("convert -version >/dev/null 2>&1") == 0; }

uint32_t FiveBit(uint32_t v8) { return (v8 * 31 + 127) / 255 * 8; }

class ImageMagickTga : public ::testing::TestWithParam<std::tuple<ImType, ImOrientation>> {};

TEST_P(ImageMagickTga, DecodesLikeImageMagickReadsBack)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick's convert is missing";
    const ImType &type = std::get<0>(GetParam());
    const ImOrientation &orient = std::get<1>(GetParam());
    std::string base =
        ::testing::TempDir() + "zeb_tga_" + std::to_string(getpid()) + "_" + type.name + "_" + orient.name;
    WriteSource(base + ".pam");
    std::string write =
        "convert " + base + ".pam " + type.options + " -orient " + orient.name + " " + base + ".tga";
    // ImageMagick keeps the stored row order and notes the orientation; -auto-orient turns it upright.
    std::string read = "convert " + base + ".tga -auto-orient -depth 8 rgba:" + base + ".rgba";
    ASSERT_EQ(std::system(write.c_str()), 0) << write;
    ASSERT_EQ(std::system(read.c_str()), 0) << read;

    s_tgaheader h;
    Colours got = Decode(ReadFile(base + ".tga"), &h);
    Bytes ref = ReadFile(base + ".rgba");
    ASSERT_EQ(h.width, SRC_W);
    ASSERT_EQ(h.height, SRC_H);
    EXPECT_EQ(h.bpp, type.bpp);
    EXPECT_EQ(h.imagetype, type.imagetype);
    EXPECT_EQ(h.descriptor & 0x30, orient.descriptorbits);
    for (const char *ext : {".pam", ".tga", ".rgba"})
        std::remove((base + ext).c_str());
    ASSERT_EQ(ref.size(), got.size() * 4);
    for (size_t i = 0; i < got.size(); i++) {
        uint32_t r = ref[4 * i], g = ref[4 * i + 1], b = ref[4 * i + 2], a = ref[4 * i + 3];
        if (type.fivebit)
            r = FiveBit(r), g = FiveBit(g), b = FiveBit(b), a = 255;
        uint32_t expect = (uint32_t)ConvertTransp((int)(a << 24 | r << 16 | g << 8 | b));
        ASSERT_EQ(got[i], expect) << "pixel " << i % SRC_W << ", " << i / SRC_W;
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ImageMagickTga,
                         ::testing::Combine(::testing::ValuesIn(IM_TYPES),
                                            ::testing::ValuesIn(IM_ORIENTATIONS)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// ---- hand-made files ----

const uint32_t A = 0xFF102030, B = 0x80405060, C = 0xFFA0B0C0;

TEST(TgaRle, RunOf128CrossesTheRowEnd)
{
    Bytes body = {0xFF};
    Append32(&body, A);
    body.push_back(71); // raw packet of the 72 pixels left
    for (int i = 0; i < 72; i++)
        Append32(&body, i % 2 ? B : C);
    Colours got = Decode(Tga(10, 100, 2, 32, 0x20, body));
    for (int i = 0; i < 200; i++) {
        uint32_t expect = i < 128 ? A : ((i - 128) % 2 ? B : C);
        ASSERT_EQ(got[i], expect) << i;
    }
}

TEST(TgaRle, LastPacketOfOnePixel)
{
    Bytes body = {0x81};
    Append32(&body, A);
    body.push_back(0x00);
    Append32(&body, B);
    EXPECT_EQ(Decode(Tga(10, 3, 1, 32, 0x20, body)), (Colours{A, A, B}));
}

TEST(TgaRle, PacketPastTheLastPixelIsFinishedAndDropped)
{
    Bytes body = {0x84}; // five pixels for a picture of four
    Append32(&body, C);
    EXPECT_EQ(Decode(Tga(10, 2, 2, 32, 0x00, body)), (Colours{C, C, C, C}));
}

TEST(TgaRle, MirroredRowsRunFromTheRight)
{
    // Bottom-right origin: the first stored pixels fill the bottom row from its right end.
    Bytes body = {0x02};
    Append32(&body, A);
    Append32(&body, B);
    Append32(&body, C);
    body.push_back(0x82);
    Append32(&body, B);
    EXPECT_EQ(Decode(Tga(10, 3, 2, 32, 0x10, body)), (Colours{B, B, B, C, B, A}));
}

TEST(TgaRle, GreyMatchesUncompressedGrey)
{
    Bytes raw = {10, 10, 10, 200, 0, 255};
    Bytes rle = {0x82, 10, 0x02, 200, 0, 255};
    Colours got = Decode(Tga(11, 3, 2, 8, 0x20, rle));
    EXPECT_EQ(got, Decode(Tga(3, 3, 2, 8, 0x20, raw)));
    EXPECT_EQ(got, (Colours{0xFF0A0A0A, 0xFF0A0A0A, 0xFF0A0A0A, 0xFFC8C8C8, 0xFF000000, 0xFFFFFFFF}));
}

// Rows of a 1 x 8 picture whose stored row k holds grey k; interleaved rows are stored pass by pass.
TEST(TgaRaw, InterleavedRowsGoPassByPass)
{
    struct Case {
        int descriptor;
        std::vector<int> rowofstored; // the picture row each stored row lands on
    };
    const Case cases[] = {
        {0x20, {0, 1, 2, 3, 4, 5, 6, 7}}, {0x60, {0, 2, 4, 6, 1, 3, 5, 7}},
        {0xA0, {0, 4, 1, 5, 2, 6, 3, 7}}, {0xE0, {0, 4, 1, 5, 2, 6, 3, 7}}, // bit 7 wins
        {0x40, {7, 5, 3, 1, 6, 4, 2, 0}},                                   // bottom-up, two passes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.descriptor);
        Colours got = Decode(Tga(3, 1, 8, 8, c.descriptor, {0, 1, 2, 3, 4, 5, 6, 7}));
        for (int k = 0; k < 8; k++)
            EXPECT_EQ(got[c.rowofstored[k]], 0xFF000000u | k * 0x010101u) << k;
    }
}

TEST(TgaRaw, OrientationsPlaceTheFirstStoredPixel)
{
    const uint32_t P = 0xFF010203, Q = 0xFF040506, R = 0xFF070809, S = 0xFF0A0B0C;
    Bytes body;
    for (uint32_t c : {P, Q, R, S})
        body.insert(body.end(), {(uint8_t)c, (uint8_t)(c >> 8), (uint8_t)(c >> 16)});
    struct Case {
        int descriptor;
        Colours picture;
    };
    const Case cases[] = {
        {0x00, {R, S, P, Q}}, {0x10, {S, R, Q, P}}, {0x20, {P, Q, R, S}}, {0x30, {Q, P, S, R}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.descriptor);
        EXPECT_EQ(Decode(Tga(2, 2, 2, 24, c.descriptor, body)), c.picture);
    }
}

// 16-bit colour-map entries from index 5 on: the same colours as 16-bit pixels; unsupplied indexes are 0.
TEST(TgaColourMap, SixteenBitEntriesWithFirstIndex)
{
    const uint16_t words[] = {0x7C00, 0x03E0, 0x801F, 0x7C1F}; // red, green, blue (bit 15 ignored), magenta
    Bytes map, direct;
    for (uint16_t w : words)
        Append16(&map, w), Append16(&direct, w);
    for (int bits : {15, 16}) {
        SCOPED_TRACE(bits);
        Bytes body = map;
        body.insert(body.end(), {5, 6, 7, 8, 0});
        Colours got = Decode(Tga(1, 5, 1, 8, 0x20, body, 5, 4, bits));
        EXPECT_EQ(got, (Colours{0xFFF80000, 0xFF00F800, 0xFF0000F8, 0, 0}));
        Colours asPixels = Decode(Tga(2, 4, 1, bits, 0x20, direct));
        EXPECT_EQ(Colours(got.begin(), got.begin() + 4), asPixels);
    }
}

TEST(TgaColourMap, EntriesBeyond255AreDroppedAndSkipped)
{
    Bytes body;
    for (uint32_t c : {A, B, C, 0xFF00FF00u})
        Append32(&body, c); // entries for indexes 254 ... 257
    body.insert(body.end(), {254, 255, 0, 1});
    EXPECT_EQ(Decode(Tga(1, 4, 1, 8, 0x20, body, 254, 4, 32)), (Colours{A, B, 0, 0}));
}

TEST(TgaColourMap, RunLengthIndexesAnd24BitEntries)
{
    Bytes body = {0x30, 0x20, 0x10, 0xC0, 0xB0, 0xA0}; // entries 0 and 1, blue green red
    body.insert(body.end(), {0x81, 1, 0x00, 0});
    EXPECT_EQ(Decode(Tga(9, 3, 1, 8, 0x20, body, 0, 2, 24)), (Colours{C, C, 0xFF102030}));
}

TEST(TgaKey, MagentaIsTransparentWhateverItsAlpha)
{
    struct Case {
        uint32_t in, out;
    };
    const Case cases[] = {
        {0x80FF00FF, 0},          {0xFFF10FF1, 0},          {0x00FF00FF, 0},
        {0xFFF000FF, 0xFFF000FF}, {0xFFFF10FF, 0xFFFF10FF}, {0xFFFF00F0, 0xFFFF00F0},
        {0xFF102030, 0xFF102030},
    };
    Bytes body;
    for (const Case &c : cases) {
        EXPECT_EQ((uint32_t)ConvertTransp((int)c.in), c.out) << std::hex << c.in;
        Append32(&body, c.in);
    }
    // The vector path of 32-bit rows takes four pixels at a time; seven pixels use it and the tail.
    Colours got = Decode(Tga(2, 7, 1, 32, 0x20, body));
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_EQ(got[i], cases[i].out) << i;
}

TEST(TgaKey, SixteenBitMagentaIsKeyed)
{
    Bytes body;
    Append16(&body, 0x7C1F); // red 248, blue 248
    Append16(&body, 0x7C3F); // green 8: still keyed
    Append16(&body, 0x7C5F); // green 16
    EXPECT_EQ(Decode(Tga(2, 3, 1, 16, 0x20, body)), (Colours{0, 0, 0xFFF810F8}));
}

TEST(TgaHeader, ShortHeaderIsRefused)
{
    Bytes f = Tga(2, 1, 1, 24, 0, {});
    s_tgaheader h;
    EXPECT_EQ(tga_readheader(f.data(), 17, &h), 0);
    EXPECT_EQ(tga_readheader(f.data(), 18, &h), 1);
}

TEST(TgaHeader, UnsupportedDepthGivesTransparentBlack)
{
    int complete;
    EXPECT_EQ(Decode(Tga(2, 2, 1, 12, 0x20, {1, 2, 3, 4}), nullptr, &complete), (Colours{0, 0}));
    EXPECT_EQ(complete, 0);
}

// Every cut of a file decodes what its data holds and leaves every other pixel transparent black.
TEST(TgaTruncated, StopsAtTheEndOfTheData)
{
    Bytes rle = {0x83};
    Append32(&rle, A);
    rle.push_back(0x03);
    for (uint32_t c : {B, C, A, B})
        Append32(&rle, c);
    Bytes raw;
    for (int i = 0; i < 8; i++)
        raw.insert(raw.end(), {(uint8_t)i, (uint8_t)(i * 3), 200});
    Bytes mapped = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    mapped.insert(mapped.end(), {0, 1, 2, 1, 0, 2, 1, 1});
    const Bytes files[] = {Tga(10, 4, 2, 32, 0x20, rle), Tga(2, 4, 2, 24, 0x00, raw),
                           Tga(1, 4, 2, 8, 0x30, mapped, 0, 3, 24)};
    for (const Bytes &whole : files) {
        int complete;
        Colours full = Decode(whole, nullptr, &complete);
        EXPECT_EQ(complete, 1);
        for (size_t cut = 18; cut < whole.size(); cut++) {
            SCOPED_TRACE(cut);
            Bytes part(whole.begin(), whole.begin() + cut); // exactly sized, so ASan sees any overread
            Colours got = Decode(part, nullptr, &complete);
            EXPECT_EQ(complete, 0);
            size_t reached = 0;
            for (size_t i = 0; i < got.size(); i++) {
                if (got[i] != 0) {
                    EXPECT_EQ(got[i], full[i]) << i;
                    reached++;
                }
            }
            EXPECT_LT(reached, got.size());
        }
    }
}

TEST(TgaTruncated, ColourMapCutShortLeavesNoPixelData)
{
    Bytes body = {0x30, 0x20, 0x10, 0xC0}; // entry 0 whole, entry 1 cut
    int complete;
    EXPECT_EQ(Decode(Tga(1, 2, 1, 8, 0x20, body, 0, 2, 24), nullptr, &complete), (Colours{0, 0}));
    EXPECT_EQ(complete, 0);
}

TEST(TgaNames, UpcaseRaisesOnlyLetters)
{
    char text[] = "car_01.Tga~z{";
    EXPECT_EQ(upcase(text), text);
    EXPECT_STREQ(text, "CAR_01.TGA~Z{");
}

// ---- bands of rows and streams ----

// A file read in pieces of at most piece bytes per read.
struct Pieces {
    const Bytes *file;
    size_t at, piece;
};

size_t ReadPiece(void *context, uint8_t *to, size_t n)
{
    Pieces *p = (Pieces *)context;
    size_t k = std::min({n, p->piece, p->file->size() - p->at});
    std::copy(p->file->begin() + p->at, p->file->begin() + p->at + k, to);
    p->at += k;
    return k;
}

// The bands as they arrive: put together into the picture, each row counted.
struct Assembly {
    int width, rows;
    Colours picture;
    std::vector<int> seen;
    std::vector<int> firsts; // each band's first row, in order
};

void TakeBand(void *context, int y, int count, const uint32_t *pixels)
{
    Assembly *a = (Assembly *)context;
    ASSERT_GE(y, 0);
    ASSERT_GE(count, 1);
    ASSERT_LE(count, a->rows);
    ASSERT_LE((size_t)(y + count), a->seen.size());
    for (int r = 0; r < count; r++) {
        a->seen[y + r]++;
        for (int x = 0; x < a->width; x++)
            a->picture[(size_t)(y + r) * a->width + x] = StoreToColour(pixels[(size_t)r * a->width + x]);
    }
    a->firsts.push_back(y);
}

// Decodes a file in bands of rows rows, from memory (piece 0) or read piece bytes at a time; every row must
// arrive once, in bands of at most rows rows.
Colours DecodeInBands(const Bytes &file, int rows, size_t piece, int *complete, std::vector<int> *firsts)
{
    s_tgaheader h;
    EXPECT_EQ(tga_readheader(file.data(), file.size(), &h), 1);
    Assembly a = {
        h.width, rows, Colours((size_t)h.width * h.height, UNTOUCHED), std::vector<int>(h.height), {}};
    Colours band((size_t)rows * std::max(h.width, 1), UNTOUCHED);
    s_tgabands bands = {band.data(), rows, TakeBand, &a};
    if (piece == 0) {
        *complete = tga_decodebands(file.data(), file.size(), &h, &bands);
    } else {
        Pieces p = {&file, 0, piece};
        Bytes buffer(TGA_STREAMBYTES);
        s_tgastream stream = {ReadPiece, &p, buffer.data(), buffer.size(), 0};
        EXPECT_GE(tga_fill(&stream, 18), std::min<size_t>(18, file.size()));
        *complete = tga_decodestream(&stream, &h, &bands);
    }
    if (h.width > 0) {
        for (int y = 0; y < h.height; y++)
            EXPECT_EQ(a.seen[y], 1) << "row " << y;
    }
    if (firsts)
        *firsts = a.firsts;
    return a.picture;
}

// Every band height and every way of reading gives what the whole store holds, and the same result.
void ExpectBandsAsWhole(const Bytes &file, const std::vector<int> &rowcounts,
                        const std::vector<size_t> &pieces)
{
    int whole;
    Colours expect = Decode(file, nullptr, &whole);
    for (int rows : rowcounts) {
        for (size_t piece : pieces) {
            SCOPED_TRACE("rows " + std::to_string(rows) + ", piece " + std::to_string(piece));
            int complete = -1;
            EXPECT_EQ(DecodeInBands(file, rows, piece, &complete, nullptr), expect);
            EXPECT_EQ(complete, whole);
        }
    }
}

// The hand-made files of the tests above, every cut of the truncated ones included, with an ID and an
// unknown colour-map entry size besides.
std::vector<Bytes> SmallFiles()
{
    Bytes rle = {0xFF};
    Append32(&rle, A);
    rle.push_back(71);
    for (int i = 0; i < 72; i++)
        Append32(&rle, i % 2 ? B : C);
    Bytes mirrored = {0x02};
    for (uint32_t c : {A, B, C})
        Append32(&mirrored, c);
    mirrored.push_back(0x82);
    Append32(&mirrored, B);
    Bytes raw24;
    for (int i = 0; i < 12; i++)
        raw24.insert(raw24.end(), {(uint8_t)i, (uint8_t)(i * 3), 200});
    Bytes map16;
    for (uint16_t w : {0x7C00, 0x03E0, 0x801F, 0x7C1F})
        Append16(&map16, w);
    map16.insert(map16.end(), {5, 6, 7, 8, 0, 6});
    std::vector<Bytes> files = {Tga(10, 100, 2, 32, 0x20, rle), Tga(10, 3, 2, 32, 0x10, mirrored),
                                Tga(11, 3, 2, 8, 0x20, {0x82, 10, 0x02, 200, 0, 255}),
                                Tga(1, 3, 2, 8, 0x00, map16, 5, 4, 16), Tga(2, 2, 2, 12, 0x20, {1, 2, 3, 4}),
                                Tga(1, 2, 1, 8, 0x20, {0x30, 0x20, 0x10, 0xC0}, 0, 2, 24),
                                // 48-bit map entries are skipped unread.
                                Tga(1, 2, 2, 8, 0x20, Bytes(12 + 4, 7), 0, 2, 48)};
    for (int descriptor : {0x00, 0x10, 0x20, 0x30, 0x40, 0x60, 0x80, 0xA0})
        files.push_back(Tga(2, 3, 4, 24, descriptor, raw24));
    Bytes withid = Tga(2, 3, 4, 24, 0x20, raw24);
    withid[0] = 5;
    withid.insert(withid.begin() + 18, {'n', 'a', 'm', 'e', 0});
    files.push_back(withid);
    for (const Bytes &whole : {files[0], files[1], files[3], files[8]})
        for (size_t cut = 18; cut < whole.size(); cut++)
            files.push_back(Bytes(whole.begin(), whole.begin() + cut));
    return files;
}

TEST(TgaBands, SmallFilesDecodeAsTheWholeStore)
{
    std::vector<Bytes> files = SmallFiles();
    for (size_t i = 0; i < files.size(); i++) {
        SCOPED_TRACE("file " + std::to_string(i));
        s_tgaheader h;
        ASSERT_EQ(tga_readheader(files[i].data(), files[i].size(), &h), 1);
        ExpectBandsAsWhole(files[i], {1, 2, 3, h.height}, {0, 1, 5, 64});
    }
}

// Files longer than the smallest stream buffer: the stream moves what it still needs to the buffer's start
// and reads on, across rows and run-length packets.
TEST(TgaBands, FilesLongerThanTheStreamBufferDecodeAsTheWholeStore)
{
    const int w = 300, h = 300;
    Bytes raw;
    for (int i = 0; i < w * h; i++)
        Append32(&raw, 0xFF000000u | (uint32_t)i * 2654435761u >> 8);
    Bytes rle;
    for (int i = 0; i < 700 * 200;) {
        int n = 1 + (i * 7) % 128;
        n = std::min(n, 700 * 200 - i);
        rle.push_back((uint8_t)(i % 3 ? n - 1 : 0x80 | (n - 1)));
        for (int k = 0; k < (i % 3 ? n : 1); k++)
            rle.insert(rle.end(), {(uint8_t)(i + k), (uint8_t)(k * 5), (uint8_t)(i >> 4)});
        i += n;
    }
    // A grey picture behind a colour map of 50000 entries of unknown size, which the stream reads past.
    Bytes greybehindmap(50000 * 6, 9);
    greybehindmap.insert(greybehindmap.end(), {10, 20, 30, 40, 50, 60, 70, 80});
    for (const Bytes &file : {Tga(2, w, h, 32, 0x20, raw), Tga(10, 700, 200, 24, 0x00, rle),
                              Tga(3, 4, 2, 8, 0x20, greybehindmap, 0, 50000, 48)}) {
        ASSERT_GT(file.size(), (size_t)TGA_STREAMBYTES);
        ExpectBandsAsWhole(file, {1, 7, 200}, {0, 4096, 100000});
    }
}

// Bands come in the file's row order: a bottom-up picture's bottom band first.
TEST(TgaBands, BottomUpBandsComeFromTheBottom)
{
    Bytes raw24;
    for (int i = 0; i < 5; i++)
        raw24.insert(raw24.end(), {(uint8_t)i, 0, 0});
    for (int descriptor : {0x00, 0x20}) {
        SCOPED_TRACE(descriptor);
        int complete;
        std::vector<int> firsts;
        DecodeInBands(Tga(2, 1, 5, 24, descriptor, raw24), 2, 0, &complete, &firsts);
        EXPECT_EQ(firsts, descriptor ? std::vector<int>({0, 2, 4}) : std::vector<int>({3, 1, 0}));
    }
}

} // namespace
