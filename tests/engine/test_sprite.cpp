// Sprites: creators, texture coordinates and pixel copies, collision and transparency tests, the quads of
// the drawing calls on the null backend, the list limit and the flush.
#include <gtest/gtest.h>

#include <cstring>

#include "image_fixture.h"
#include "video_null.h"

using namespace imagetest;

namespace
{

// Colours are 0xAARRGGBB, alpha in the top byte.
const uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, WHITE = 0xFFFFFFFF;

// Gives the float that has exactly these bits, so a test can compare with == and not lean on how a
// decimal literal rounds. The copy goes through memcpy because reading a uint32_t through a float
// pointer breaks the aliasing rule.
float FloatBits(uint32_t bits)
{
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

TEST_F(SpriteTest, LoadedSpriteCoversItsWholeFile)
{
    writeFile("s32.tga", tga32(32, 32, std::vector<uint32_t>(32 * 32, GREEN)));
    char name[] = "s32.tga";
    // Read before the load, which takes this slot and moves the count on. The sprite's own bitmap
    // and its list entry are both found under the same index.
    int index = zeb_numsprites;
    printed([&] { ZEB_LoadSprite(name, &s); });
    EXPECT_EQ(s.width, 32);
    EXPECT_EQ(s.height, 32);
    EXPECT_EQ(s.tx1, 0.0f);
    EXPECT_EQ(s.ty1, 0.0f);
    EXPECT_EQ(s.tx2, 1.0f);
    EXPECT_EQ(s.ty2, 1.0f);
    EXPECT_EQ((std::vector<int>{s.colx1, s.coly1, s.colx2, s.coly2}), (std::vector<int>{0, 0, 32, 32}));
    EXPECT_EQ(s.originx, 0);
    EXPECT_EQ(s.originy, 0);
    EXPECT_EQ(s.bitmap, &zeb_spritebmp[index]);
    EXPECT_EQ(s.texture, zeb_spritebmp[index].texture);
    EXPECT_EQ(zeb_spritelist[index], &s);
    EXPECT_EQ(s.pixels[32 * 32 - 1], GREEN);
}

TEST_F(SpriteTest, CutFromSheetHasQuotientCoordinatesAndPixelCopy)
{
    ZEB_CreateBitmap(798, 618, &sheet);
    for (int y = 0; y < 618; y++) {
        // The colour encodes the position, so a copy from a wrong place shows up. Both x (at most
        // 797) and y (at most 617) fit in 10 bits, which keeps the pixels distinct and leaves the
        // alpha byte alone.
        for (int x = 0; x < 798; x++)
            ZEB_DrawPixel(x, y, (int)(0xFF000000u | (x << 10) | y), sheet);
    }
    s.reserved = 5;
    // The middle third of the sheet: x runs from 266 to 532 of 798. The edges are compared
    // exactly, so they must come from one float division each; multiplying by a rounded 1/798
    // could differ in the last bit.
    ZEB_GetSprite(266, 0, 266, 618, sheet, &s);
    EXPECT_EQ(s.tx1, 266.0f / 798.0f);
    EXPECT_EQ(s.tx2, 532.0f / 798.0f);
    EXPECT_EQ(s.ty1, 0.0f);
    EXPECT_EQ(s.ty2, 1.0f);
    // The texture is shared with the sheet, while the pixels are a copy packed to the sprite's own
    // width, hence the row step of 266 below.
    EXPECT_EQ(s.texture, sheet.texture);
    EXPECT_EQ(s.reserved, 5); // not touched
    for (int j = 0; j < 618; j++) {
        for (int i = 0; i < 266; i++)
            ASSERT_EQ(s.pixels[j * 266 + i], ZEB_GetPixel(266 + i, j, sheet)) << i << "," << j;
    }
    // The view points at the sprite's pixels and does not copy them. Its size is in bytes, four
    // per pixel.
    s_bitmap view = ZEB_GetBitmapFromSprite(s);
    EXPECT_EQ(view.pixels, s.pixels);
    EXPECT_EQ(view.numpixels, 266 * 618);
    EXPECT_EQ(view.size, 266 * 618 * 4);
    EXPECT_EQ(view.tx2, s.tx2);
}

TEST_F(SpriteTest, RectangleOutsideTheBitmapCopiesNothing)
{
    ZEB_CreateBitmap(4, 4, &sheet);
    ZEB_ClearColorBitmap(sheet, (int)WHITE);
    // Columns and rows 2 to 5 of a 4 x 4 bitmap. The coordinates are not clamped, so the right
    // edge is 6 / 4 = 1.5, and not even the white 2 x 2 part that lies inside is copied.
    ZEB_GetSprite(2, 2, 4, 4, sheet, &s);
    EXPECT_EQ(s.tx2, 1.5f);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(s.pixels[i], 0u);
}

TEST_F(SpriteTest, CreatedSpriteIsClearAndWithoutTexture)
{
    ZEB_CreateSprite(3, 2, &s);
    EXPECT_EQ(s.texture, 0);
    // These bits are a float just under 1, about 0.9999, so the far edge stops short of the full
    // texture, unlike the 1.0 of a loaded sprite.
    EXPECT_EQ(s.tx2, FloatBits(0x3F7FF972));
    EXPECT_EQ(s.ty2, FloatBits(0x3F7FF972));
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(s.pixels[i], 0u);
    s.pixels[4] = RED;
    ZEB_ClearSprite(s);
    EXPECT_EQ(s.pixels[4], 0u);
    // Deleting nulls the pixel pointer, which is what lets the second clear and the second delete
    // below pass over an already empty sprite.
    ZEB_DeleteSprite(&s);
    EXPECT_EQ(s.pixels, nullptr);
    ZEB_ClearSprite(s); // nothing to clear
    ZEB_DeleteSprite(&s);
}

TEST_F(SpriteTest, CollisionBoxesOverlapButDoNotTouch)
{
    ZEB_CreateSprite(32, 32, &a);
    ZEB_CreateSprite(32, 32, &b);
    struct Case {
        int x1, y1, x2, y2, hit;
    };
    // Boxes are half open: a at x 0 covers 0 to 31, so b at 31 shares one column and hits, while b
    // at 32 only touches. The negative offsets check the same limit from the other side.
    const Case cases[] = {{0, 0, 32, 0, 0},  {0, 0, 31, 0, 1},  {0, 0, 0, 32, 0},    {0, 0, 0, 31, 1},
                          {0, 0, -32, 0, 0}, {0, 0, -31, 5, 1}, {10, 10, 41, 41, 1}, {10, 10, 42, 10, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(ZEB_CheckSpriteCollision(c.x1, c.y1, a, c.x2, c.y2, b), c.hit)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
    // The box is relative to the sprite's position. With b at x 23 its left edge is 23 + 8 = 31,
    // one column inside a.
    EXPECT_EQ(ZEB_SetSpriteCollisionBox(&b, 8, 8, 24, 24), 1);
    EXPECT_EQ(ZEB_CheckSpriteCollision(0, 0, a, 23, 0, b), 1);
    EXPECT_EQ(ZEB_CheckSpriteCollision(0, 0, a, 24, 0, b), 0); // b's box starts at 32: touching
    // Were the origin subtracted, a would end at x 16 and miss b's edge at 31, so the next check
    // would fail.
    ZEB_SetSpriteOrigin(&a, 16, 16);                           // the origin plays no part
    EXPECT_EQ(ZEB_CheckSpriteCollision(0, 0, a, 23, 0, b), 1);
    EXPECT_EQ(a.originx, 16);
}

TEST_F(SpriteTest, BoxCollision)
{
    struct Case {
        int x2, y2, hit;
    };
    const Case cases[] = {{10, 0, 0}, {9, 0, 1}, {-10, 0, 0}, {-9, 9, 1}, {0, 10, 0}, {0, -10, 0}, {5, 5, 1}};
    for (const Case &c : cases) {
        EXPECT_EQ(ZEB_CheckBoxCollision(0, 0, 10, 10, c.x2, c.y2, 10, 10), c.hit) << c.x2 << "," << c.y2;
    }
    // The boxes lie at opposite ends of the int range. In 32 bits the difference of their x values
    // wraps to 96, less than the width of 100, and would pass for an overlap; the sum 2147483600 +
    // 100 does not fit either.
    EXPECT_EQ(ZEB_CheckBoxCollision(2147483600, 0, 100, 10, -2147483600, 0, 100, 10), 0);
}

TEST_F(SpriteTest, TransparencyIsTheMagentaKey)
{
    struct Case {
        uint32_t colour;
        int keyed;
    };
    // The key is a range, not one colour: red and blue must be above 0xF0 and green below 0x10,
    // with alpha ignored. So 0x00F10FF1 is just inside, and 0xFFF000FF, with red at 0xF0, is just
    // outside.
    const Case cases[] = {{0xFFFF00FF, 1}, {0xFFFF10FF, 0}, {0x00F10FF1, 1}, {0xFFF000FF, 0},
                          {0xFFFF00F0, 0}, {0xFF00FF00, 0}, {0x80FF0FFF, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(ZEB_CheckSpriteTransparency((int)c.colour), c.keyed) << std::hex << c.colour;
}

TEST_F(SpriteTest, SpritesSwitchTheAlphaTestOnAndBitmapsOff)
{
    s = FourColours();
    ZEB_CreateBitmap(2, 2, &bmp);
    // The render state outlives each call, so the order matters: the bitmap has to clear the flag
    // the first sprite left, and the rotated sprite has to set it again.
    ZEB_DrawSprite(0, 0, s);
    EXPECT_NE(ZEB_renderstate & ZEB_RS_ALPHATEST, 0);
    ZEB_DrawBitmap(0, 0, bmp);
    EXPECT_EQ(ZEB_renderstate & ZEB_RS_ALPHATEST, 0);
    ZEB_DrawRotatedSprite(0, 0, s, 45);
    EXPECT_NE(ZEB_renderstate & ZEB_RS_ALPHATEST, 0);
}

TEST_F(SpriteTest, EachDrawingCallDrawsOneQuadOfTheSprite)
{
    ZEB_CreateBitmap(8, 4, &sheet);
    // The edges are 2/8 and 6/8 across, 1/4 and 3/4 down. These are exact in binary, so the quads
    // can be compared with ==.
    ZEB_GetSprite(2, 1, 4, 2, sheet, &s); // texture edges 0.25 and 0.75 both ways
    typedef void (*Draw)(const s_sprite &);
    // The lambdas capture nothing, which is what allows them to convert to the plain function
    // pointer Draw.
    const Draw plain = [](const s_sprite &t) { ZEB_DrawSprite(10, 20, t); };
    const Draw mirrored = [](const s_sprite &t) { ZEB_DrawMirroredSprite(10, 20, t); };
    const Draw scaled = [](const s_sprite &t) { ZEB_DrawScaledSprite(10, 20, 8, 6, t); };
    const Draw rotated = [](const s_sprite &t) { ZEB_DrawRotatedSprite(10, 20, t, 45); };
    const Draw blended = [](const s_sprite &t) { ZEB_DrawBlendSprite(10, 20, t, 2); };
    struct Case {
        const char *call;
        Draw draw;
        std::vector<float> quad; // x, y, w, h, tx1, ty1, tx2, ty2, angle
        int rotated, renderstate;
    };
    const int A = ZEB_RS_ALPHATEST;
    // Mirroring swaps tx1 and tx2 and leaves the position alone; scaling changes only the width
    // and height.
    const Case cases[] = {
        {"plain", plain, {10, 20, 4, 2, 0.25f, 0.25f, 0.75f, 0.75f, 0}, 0, A},
        {"mirrored", mirrored, {10, 20, 4, 2, 0.75f, 0.25f, 0.25f, 0.75f, 0}, 0, A},
        {"scaled", scaled, {10, 20, 8, 6, 0.25f, 0.25f, 0.75f, 0.75f, 0}, 0, A},
        {"rotated", rotated, {10, 20, 4, 2, 0.25f, 0.25f, 0.75f, 0.75f, 45}, 1, A},
        {"blended", blended, {10, 20, 4, 2, 0.25f, 0.25f, 0.75f, 0.75f, 0}, 0, A | ZEB_RS_BLEND},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        // Cleared for each case, so a call cannot pass on the flag left by the one before.
        ZEB_DisableRenderState(ZEB_RS_ALPHATEST);
        video_null_reset();
        c.draw(s);
        ASSERT_EQ(zeb_numnullquads, 1);
        const s_nullquad &q = zeb_nullquads[0];
        EXPECT_EQ(q.texture, sheet.texture);
        EXPECT_EQ((std::vector<float>{q.x, q.y, q.w, q.h, q.tx1, q.ty1, q.tx2, q.ty2, q.angle}), c.quad);
        EXPECT_EQ(q.rotated, c.rotated);
        // The state is the one recorded with the quad, not the one left after the call. The mask
        // ignores flags this test does not control.
        EXPECT_EQ(q.renderstate & (ZEB_RS_ALPHATEST | ZEB_RS_BLEND), c.renderstate);
        EXPECT_EQ(q.target, ZEB_FrameBuffer->slot);
    }
}

TEST_F(SpriteTest, MissingFileGivesAnEmptySprite)
{
    char name[] = "none.tga";
    // The loader reports the failure only in its output, so the caller recognises it by the empty
    // record.
    std::string out = printed([&] { ZEB_LoadSprite(name, &s); });
    EXPECT_NE(out.find("- ERROR: Image none.tga not loaded."), std::string::npos);
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(s.height, 0);
    EXPECT_EQ(s.texture, 0);
    EXPECT_EQ(s.pixels, nullptr);
}

TEST_F(SpriteTest, ListRefusesThe1025thAndFlushFreesAll)
{
    // Static, so the lambdas below can use it without a capture.
    static s_sprite many[ZEB_MAXSPRITES + 1];
    // Sprites left by earlier tests would take up slots, and the count would reach the limit too
    // soon.
    printed([] { ZEB_FlushGraphics(); });
    for (int i = 0; i < ZEB_MAXSPRITES; i++)
        ZEB_CreateSprite(2, 2, &many[i]);
    EXPECT_EQ(zeb_numsprites, ZEB_MAXSPRITES);
    std::string out = printed([] { ZEB_CreateSprite(2, 2, &many[ZEB_MAXSPRITES]); });
    EXPECT_EQ(out, "ZEB_CreateSprite: sprite list full (1024), sprite not made\n");
    EXPECT_EQ(many[ZEB_MAXSPRITES].pixels, nullptr);
    EXPECT_EQ(many[ZEB_MAXSPRITES].width, 0);
    // The whole output is compared: with the list full, the load prints this one line and nothing
    // about the file.
    out = printed([&] { ZEB_LoadSprite((char *)"four.tga", &loaded); });
    EXPECT_EQ(out, "ZEB_LoadSprite: sprite list full (1024), sprite not made\n");
    EXPECT_EQ(zeb_numsprites, ZEB_MAXSPRITES);
    out = printed([] { ZEB_FlushGraphics(); });
    // rfind from position 0 tests for a prefix, since the flush may print more after the sprite
    // line.
    EXPECT_EQ(out.rfind("[1024 sprites deleted]\n", 0), 0u) << out;
    EXPECT_EQ(zeb_numsprites, 0);
    // The flush reaches the callers' own records through the list, so each must still exist when
    // it runs.
    for (int i = 0; i < ZEB_MAXSPRITES; i++)
        ASSERT_EQ(many[i].pixels, nullptr) << i;
}

} // namespace
