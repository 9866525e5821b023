// Tiled textures on the null renderer with a small largest texture: a picture over it is made of tiles,
// each uploaded, and a quad over it draws one piece per tile that covers exactly what the untiled quad
// covers, with texture coordinates that land on the same picture pixels. The loader's limits follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "image_fixture.h"
#include "video_null.h"
#include "video_tiles.h"

using namespace imagetest;

namespace
{

// Pictures are sized around this: 300 needs two tiles (256 and 44), 600 needs three (256, 256 and
// 88).
const int kSide = 256; // the faked largest texture

// make() fixes how a bitmap is split by faking the limit while it is created, and drawn() returns
// the quads that a draw call leaves in the null renderer's record.
class Tiles : public ::testing::Test {
  protected:
    void SetUp() override
    {
        printed([] { ZEB_FlushGraphics(); });
        ZEB_SetFramebuffer(1);
        ZEB_DisableRenderState(0xF);
    }
    void TearDown() override
    {
        // The limit is a global that outlives the test, so it is put back here for whatever runs
        // next.
        zeb_nulllargesttexture = ZEB_NULLMAXTEXTURE;
        printed([] { ZEB_FlushGraphics(); });
    }
    // A width x height bitmap whose texture is made under a largest texture of side.
    void make(s_bitmap *b, int width, int height, int side)
    {
        // The limit matters when the texture is made, so it is changed just for the creation. It
        // ends at kSide whatever side was, so an untiled 600 x 300 bitmap is later drawn under the
        // small limit too.
        zeb_nulllargesttexture = side;
        ZEB_CreateBitmap(width, height, b);
        zeb_nulllargesttexture = kSide;
    }
    std::vector<s_nullquad> drawn(const std::function<void()> &draw)
    {
        video_null_reset();
        draw();
        // The count is capped at ZEB_NULLMAXQUADS so that the copy cannot run past the array.
        return std::vector<s_nullquad>(zeb_nullquads,
                                       zeb_nullquads + std::min(zeb_numnullquads, ZEB_NULLMAXQUADS));
    }
    s_bitmap rec[4];
};

// The corners' edges of a quad: left, top, right, bottom in model space.
struct Edges {
    float left, top, right, bottom;
};
// corners holds x, y pairs: entries 0 and 1 are the left top corner, 2 is the x of the right side
// and 5 the y of the bottom. The turn is kept apart in angle, so this holds for rotated quads as
// well.
Edges edgesOf(const s_nullquad &q) { return {q.corners[0], q.corners[1], q.corners[2], q.corners[5]}; }

TEST_F(Tiles, PictureOverTheLargestTextureIsATileGridEachUploaded)
{
    // Must be read before the limit is lowered: at the default limit the largest picture is no
    // larger than one texture, while at 256 it is 8 * 256 = 2048.
    EXPECT_EQ(tiles_largestpicture(), ZEB_NULLMAXTEXTURE);
    zeb_nulllargesttexture = kSide;
    EXPECT_EQ(tiles_largestpicture(), 8 * kSide);
    int before = zeb_nulltextures;
    make(&rec[0], 600, 300, kSide);
    EXPECT_EQ(zeb_nulltextures - before, 3 * 2); // columns of 256, 256, 88; rows of 256, 44
    // Tile names follow on from the first, which the quad test below relies on to get a tile's
    // column and row from its name.
    EXPECT_EQ(rec[0].texture, before + 1);       // the name is the first tile's
    video_null_reset();
    ZEB_UpdateBitmap(rec[0]);
    EXPECT_EQ(zeb_nulluploads, 6);
    make(&rec[1], 256, 256, kSide);
    // before still dates from the start of the test, so this is the six tiles plus one.
    EXPECT_EQ(zeb_nulltextures - before, 7); // a picture of the largest side is one texture
}

struct DrawCase {
    const char *what;
    std::function<void(const s_bitmap &)> draw;
};

TEST_F(Tiles, QuadsCoverWhatTheWholeTextureCoversWithTheSamePicturePixels)
{
    const DrawCase cases[] = {
        {"bitmap", [](const s_bitmap &b) { ZEB_DrawBitmap(10, 20, b); }},
        {"scaled", [](const s_bitmap &b) { ZEB_DrawScaledBitmap(-7, 3, 1001, 451, b); }},
        {"rotated", [](const s_bitmap &b) { ZEB_DrawRotatedBitmap(300, 200, b, 30); }},
        {"part",
         [](const s_bitmap &b) {
             ZEB_BindTexture(b.texture);
             ZEB_DrawQuad(5.5f, 6.25f, 333.0f, 77.0f, 0.3f, 0.1f, 0.7f, 0.9f);
         }},
        {"flipped",
         [](const s_bitmap &b) {
             ZEB_BindTexture(b.texture);
             ZEB_DrawQuad(0.0f, 0.0f, 1920.0f, 1200.0f, 1.0f, 1.0f, 0.0f, 0.0f);
         }},
        {"one column",
         [](const s_bitmap &b) {
             ZEB_BindTexture(b.texture);
             // Both horizontal coordinates are 0.5, picture column 300, so the pieces have to come
             // from the middle tiles, at (300 - 256) / 256 = 0.171875.
             ZEB_DrawQuad(100.0f, 100.0f, 50.0f, 50.0f, 0.5f, 0.0f, 0.5f, 1.0f);
         }},
        {"half off the target", [](const s_bitmap &b) { ZEB_DrawBitmap(-400, 1100, b); }},
    };
    make(&rec[0], 600, 300, ZEB_NULLMAXTEXTURE);
    make(&rec[1], 600, 300, kSide);
    const s_bitmap &whole = rec[0], &tiled = rec[1];
    for (const DrawCase &c : cases) {
        SCOPED_TRACE(c.what);
        ZEB_SwapBuffers(); // the bind cache starts empty
        std::vector<s_nullquad> one = drawn([&] { c.draw(whole); });
        ZEB_SwapBuffers();
        std::vector<s_nullquad> pieces = drawn([&] { c.draw(tiled); });
        ASSERT_EQ(one.size(), 1u);
        ASSERT_FALSE(pieces.empty());
        const s_nullquad &q = one[0];
        Edges e = edgesOf(q);
        float area = 0.0f;
        for (const s_nullquad &p : pieces) {
            Edges f = edgesOf(p);
            EXPECT_EQ(p.angle, q.angle);
            EXPECT_EQ(p.rotated, q.rotated);
            EXPECT_EQ(p.renderstate, q.renderstate);
            // Each edge is the quad's own or exactly another piece's opposite edge.
            auto shared = [&](float Edges::*mine, float Edges::*theirs, float Edges::*quads) {
                // Compared exactly, not nearly: neighbouring pieces must get the very same float
                // for their common edge, or a seam could open between them.
                if (f.*mine == e.*quads)
                    return true;
                for (const s_nullquad &o : pieces)
                    if (edgesOf(o).*theirs == f.*mine)
                        return true;
                return false;
            };
            EXPECT_TRUE(shared(&Edges::left, &Edges::right, &Edges::left));
            EXPECT_TRUE(shared(&Edges::right, &Edges::left, &Edges::right));
            EXPECT_TRUE(shared(&Edges::top, &Edges::bottom, &Edges::top));
            EXPECT_TRUE(shared(&Edges::bottom, &Edges::top, &Edges::bottom));
            // Matching edges alone would not notice a missing or doubled piece, so the areas are
            // summed and compared with the whole quad's after the loop.
            area += (f.right - f.left) * (f.bottom - f.top);
            // The piece's tile coordinates, taken back to the whole picture, are the quad's at its edges.
            int tile = p.texture - tiled.texture, column = tile % 3, row = tile / 3;
            // Tiles are numbered row by row, three to a row: tile 4 is column 1, row 1.
            ASSERT_TRUE(tile >= 0 && tile < 6) << p.texture;
            float tw = column < 2 ? 256.0f : 88.0f, th = row < 1 ? 256.0f : 44.0f;
            // Linear interpolation of a texture coordinate at position at between edges a and b; a
            // quad without extent gives t1 instead of dividing by zero.
            auto along = [](float t1, float t2, float a, float b, float at) {
                return b == a ? t1 : t1 + (t2 - t1) * (at - a) / (b - a);
            };
            // For the plain bitmap at x 10, a piece from column 1 starts at 266: (256 + 0 * 256) /
            // 600 and (266 - 10) / 600 are both 0.4267.
            EXPECT_NEAR((column * 256 + p.tx1 * tw) / 600.0f, along(q.tx1, q.tx2, e.left, e.right, f.left),
                        1e-5);
            EXPECT_NEAR((column * 256 + p.tx2 * tw) / 600.0f, along(q.tx1, q.tx2, e.left, e.right, f.right),
                        1e-5);
            EXPECT_NEAR((row * 256 + p.ty1 * th) / 300.0f, along(q.ty1, q.ty2, e.top, e.bottom, f.top), 1e-5);
            EXPECT_NEAR((row * 256 + p.ty2 * th) / 300.0f, along(q.ty1, q.ty2, e.top, e.bottom, f.bottom),
                        1e-5);
            for (float t : {p.tx1, p.tx2, p.ty1, p.ty2})
                EXPECT_TRUE(t >= 0.0f && t <= 1.0f) << t;
        }
        // The tolerance is relative, as the sum is made in floats: 600 x 300 may be off by 180.
        EXPECT_NEAR(area, (e.right - e.left) * (e.bottom - e.top),
                    1e-3 * (e.right - e.left) * (e.bottom - e.top));
    }
}

TEST_F(Tiles, TheLoaderTakesTiledPicturesAndRefusesOnlyBeyondEightTilesASide)
{
    zeb_nulllargesttexture = kSide;
    writeFile("tiled.tga", tga32(600, 300, std::vector<uint32_t>(600 * 300, 0xFF336699)));
    s_bitmap &b = rec[0];
    std::string out = printed([&] {
        char name[] = "tiled.tga";
        ZEB_LoadBitmap(name, &b);
    });
    EXPECT_EQ(out, "Loading TGA image.width: 600, height: 300, bpp: 32\n");
    EXPECT_NE(b.pixels, nullptr);

    // One pixel wider than 8 * 256. The header is turned into uncompressed grey (type 3) at 8
    // bits, and one byte per pixel is added, so the file is complete and its width is what gets it
    // refused.
    std::vector<uint8_t> wide = tga32(2049, 1, {});
    wide[2] = 3;
    wide[16] = 8;
    wide.resize(wide.size() + 2049, 200);
    writeFile("wide.tga", wide);
    out = printed([&] {
        char name[] = "wide.tga";
        ZEB_LoadBitmap(name, &rec[1]);
    });
    // The text up to the first line break is skipped, and the rest must match in full.
    EXPECT_EQ(out.substr(out.find('\n') + 1), "TGA picture of 2049 x 1 is over the largest texture (2048 x "
                                              "2048).\n- ERROR: Image wide.tga not loaded.\n");
    EXPECT_EQ(rec[1].pixels, nullptr);
}

TEST_F(Tiles, TheTableIsFreedByTheFlushAndAFullTableMakesOneTexture)
{
    std::vector<s_bitmap> many(ZEB_MAXTILEDTEXTURES + 1);
    // The second round can fill the table again only if the flush at the end of the first released
    // every entry.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        for (int i = 0; i < ZEB_MAXTILEDTEXTURES; i++)
            make(&many[i], 300, 10, kSide);
        // Counted after the table is full, so the difference is the last bitmap's alone: one
        // texture, where a tiled 300 x 10 would take two.
        int before = zeb_nulltextures;
        std::string out = printed([&] { make(&many[ZEB_MAXTILEDTEXTURES], 300, 10, kSide); });
        EXPECT_EQ(out, "textures: all 32 tiled textures in use, 300 x 10 not tiled\n");
        EXPECT_EQ(zeb_nulltextures - before, 1);
        printed([] { ZEB_FlushGraphics(); });
    }
}

} // namespace
