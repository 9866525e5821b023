// The key mask through a key-state source and the mouse words, on the null platform backend.
#include <gtest/gtest.h>

#include <set>

#include "input_local.h"

namespace
{

std::set<int> held;

int heldKey(int vkey) { return held.count(vkey) != 0; }

class KeyMask : public ::testing::Test {
  protected:
    void SetUp() override
    {
        held.clear();
        zeb_input_prevkey = 0;
        ZEB_SetKeyStateSource(heldKey);
    }
    void TearDown() override { ZEB_SetKeyStateSource(nullptr); }
    static int keys(int *pressed) { return ZEB_GetKeys(nullptr, pressed); }
};

struct KeyCase {
    std::set<int> vkeys;
    int mask;
};

class KeyFolding : public KeyMask, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyFolding, HeldKeysFoldIntoTheMask)
{
    held = GetParam().vkeys;
    int mask = -1, pressed = -1;
    EXPECT_EQ(ZEB_GetKeys(&mask, &pressed), GetParam().mask);
    EXPECT_EQ(mask, GetParam().mask);
    EXPECT_EQ(pressed, GetParam().mask); // the first call reports every held key as new
    EXPECT_EQ(ZEB_joykey, GetParam().mask);
    for (int vkey : GetParam().vkeys)
        EXPECT_EQ(ZEB_keys[vkey], 0x8000);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyFolding,
    ::testing::Values(KeyCase{{38}, ZEB_KEY_UP}, KeyCase{{40}, ZEB_KEY_DOWN}, KeyCase{{37}, ZEB_KEY_LEFT},
                      KeyCase{{39}, ZEB_KEY_RIGHT}, KeyCase{{32}, ZEB_KEY_SPACE}, KeyCase{{17}, ZEB_KEY_CTRL},
                      KeyCase{{16}, ZEB_KEY_SHIFT}, KeyCase{{'Z'}, ZEB_KEY_Z}, KeyCase{{'X'}, ZEB_KEY_X},
                      KeyCase{{'C'}, ZEB_KEY_C}, KeyCase{{13}, ZEB_KEY_ENTER}, KeyCase{{'1'}, ZEB_KEY_ENTER},
                      KeyCase{{13, '1'}, ZEB_KEY_ENTER}, KeyCase{{8}, ZEB_KEY_BACK},
                      KeyCase{{'2'}, ZEB_KEY_BACK}, KeyCase{{27}, ZEB_KEY_ESC},
                      KeyCase{{38, 40}, ZEB_KEY_UP | ZEB_KEY_DOWN}, KeyCase{{'V'}, 0}, KeyCase{{'B'}, 0},
                      KeyCase{{'A', '3', 9, 255, 0}, 0}, KeyCase{{}, 0}));

TEST_F(KeyMask, AHeldKeyIsNewlyPressedOnlyInTheFirstCall)
{
    int pressed;
    held = {13};
    keys(&pressed);
    EXPECT_EQ(pressed, ZEB_KEY_ENTER);
    keys(&pressed);
    EXPECT_EQ(pressed, 0);
    held = {13, '1'}; // the second key of the same bit is no new press
    keys(&pressed);
    EXPECT_EQ(pressed, 0);
    held = {};
    EXPECT_EQ(keys(&pressed), 0);
    EXPECT_EQ(pressed, 0);
    held = {'1'};
    keys(&pressed);
    EXPECT_EQ(pressed, ZEB_KEY_ENTER);
}

TEST_F(KeyMask, APressSeenWithoutThePressedOutputIsGone)
{
    held = {32};
    EXPECT_EQ(ZEB_GetKeys(nullptr, nullptr), ZEB_KEY_SPACE);
    int mask, pressed;
    ZEB_GetKeys(&mask, &pressed);
    EXPECT_EQ(mask, ZEB_KEY_SPACE);
    EXPECT_EQ(pressed, 0);
}

TEST_F(KeyMask, TwoCallersInOneFrameShareThePreviousMask)
{
    held = {17, 38};
    int first, second;
    keys(&first);
    keys(&second);
    EXPECT_EQ(first, ZEB_KEY_CTRL | ZEB_KEY_UP);
    EXPECT_EQ(second, 0);
    held = {17, 38, 27};
    keys(&first);
    EXPECT_EQ(first, ZEB_KEY_ESC);
}

TEST(Mouse, WheelNotchesCountAndTheDirectionClearsWhenRead)
{
    int counter, direction;
    ZEB_GetMouseWheel(&counter, &direction);
    int start = counter;
    input_mousewheel(-120);
    input_mousewheel(3);
    input_mousewheel(1);
    ZEB_GetMouseWheel(&counter, &direction);
    EXPECT_EQ(counter, start + 1);
    EXPECT_EQ(direction, 1);
    ZEB_GetMouseWheel(&counter, &direction);
    EXPECT_EQ(direction, 0);
    input_mousewheel(-1);
    input_mousewheel(-500);
    ZEB_GetMouseWheel(&counter, &direction);
    EXPECT_EQ(counter, start - 1);
    EXPECT_EQ(direction, -1);
}

TEST(Mouse, ButtonsKeepTheirBitsUntilReleased)
{
    zeb_mouse_buttons = 0;
    input_mousebutton(0x1, 1);
    input_mousebutton(0x2, 1);
    EXPECT_EQ(zeb_mouse_buttons, 0x3);
    input_mousebutton(0x2, 0);
    EXPECT_EQ(zeb_mouse_buttons, 0x1);
    input_mousebutton(0x4, 1);
    input_mousebutton(0x1, 0);
    EXPECT_EQ(zeb_mouse_buttons, 0x4);
    input_mousebutton(0x4, 0);
    EXPECT_EQ(zeb_mouse_buttons, 0);
}

} // namespace
