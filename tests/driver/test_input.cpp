// The key mask through a key-state source and the null backend's gamepad, and the mouse words, on the null
// platform backend.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "controllers_local.h"
#include "driver_local.h"
#include "driver_null.h"
#include "input_local.h"

namespace
{

std::set<int> held;

// Codes missing from held read as released, so an empty set is a keyboard with nothing pressed.
int heldKey(int vkey) { return held.count(vkey) != 0; }

class KeyMask : public ::testing::Test {
  protected:
    void SetUp() override
    {
        held.clear();
        // ZEB_GetKeys compares against this mask, which outlives a test; at 0, the keys held in a
        // test's first call all count as new.
        zeb_input_prevkey = 0;
        ZEB_SetKeyStateSource(heldKey);
    }
    // Null returns to the platform's own keys, so later tests do not go on reading held.
    void TearDown() override { ZEB_SetKeyStateSource(nullptr); }
    static int keys(int *pressed) { return ZEB_GetKeys(nullptr, pressed); }
};

// The unnamed namespace keeps this struct apart from the KeyCase of the controller tests, which
// has other fields.
struct KeyCase {
    std::set<int> vkeys;
    int mask;
};

class KeyFolding : public KeyMask, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyFolding, HeldKeysFoldIntoTheMask)
{
    // The mask comes back three ways, as the return value, through the output and in ZEB_joykey,
    // and the three have to agree.
    held = GetParam().vkeys;
    int mask = -1, pressed = -1;
    EXPECT_EQ(ZEB_GetKeys(&mask, &pressed), GetParam().mask);
    EXPECT_EQ(mask, GetParam().mask);
    EXPECT_EQ(pressed, GetParam().mask); // the first call reports every held key as new
    EXPECT_EQ(ZEB_joykey, GetParam().mask);
    for (int vkey : GetParam().vkeys)
        EXPECT_EQ(ZEB_keys[vkey], 0x8000);
}

// '1' and '2' are second keys for enter and back. 'V' and 'B' have no bit here, although the
// cursor table of the key controllers gives them one. Codes 0 and 255 are recorded in ZEB_keys
// without touching the mask.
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
    // Presses are found by comparing masks and not keys: enter was set before and is set now, so
    // nothing is new.
    held = {13, '1'}; // the second key of the same bit is no new press
    keys(&pressed);
    EXPECT_EQ(pressed, 0);
    held = {};
    EXPECT_EQ(keys(&pressed), 0);
    EXPECT_EQ(pressed, 0);
    // After a call that saw the bit clear, either of its keys counts as a press again.
    held = {'1'};
    keys(&pressed);
    EXPECT_EQ(pressed, ZEB_KEY_ENTER);
}

TEST_F(KeyMask, APressSeenWithoutThePressedOutputIsGone)
{
    held = {32};
    // The previous mask is updated even when nobody asks for presses, so the next caller finds
    // space already held.
    EXPECT_EQ(ZEB_GetKeys(nullptr, nullptr), ZEB_KEY_SPACE);
    int mask, pressed;
    ZEB_GetKeys(&mask, &pressed);
    EXPECT_EQ(mask, ZEB_KEY_SPACE);
    EXPECT_EQ(pressed, 0);
}

TEST_F(KeyMask, TwoCallersInOneFrameShareThePreviousMask)
{
    // There is one previous mask for all callers. The first call in a frame takes the presses, and
    // a second one sees the same keys as merely held.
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

// Alt+Enter is the window switch: a Return that goes down while Alt is held is never ENTER, however the two
// are let go; a Return held before Alt stays ENTER, digit 1 with Alt is still ENTER, Alt+F4 is no key.
TEST_F(KeyMask, ReturnPressedWithAltIsNoEnterUntilItIsReleased)
{
    const struct {
        std::set<int> vkeys;
        int mask, pressed;
    } steps[] = {
        {{ZEB_VK_MENU}, 0, 0},
        {{ZEB_VK_MENU, ZEB_VK_RETURN}, 0, 0},
        {{ZEB_VK_RETURN}, 0, 0}, // Alt let go first: the Return still held is no ENTER
        {{}, 0, 0},
        {{ZEB_VK_MENU, ZEB_VK_RETURN}, 0, 0}, // both in one sample
        {{ZEB_VK_MENU}, 0, 0},
        {{}, 0, 0},
        {{ZEB_VK_MENU}, 0, 0},
        {{ZEB_VK_RETURN}, 0, 0}, // the chord between two samples: Alt gone, its Return still no ENTER
        {{}, 0, 0},
        {{ZEB_VK_RETURN}, ZEB_KEY_ENTER, ZEB_KEY_ENTER},
        {{ZEB_VK_RETURN, ZEB_VK_MENU}, ZEB_KEY_ENTER, 0}, // Alt added to a held Return: ENTER stays held
        {{ZEB_VK_RETURN}, ZEB_KEY_ENTER, 0},
        {{}, 0, 0},
        {{ZEB_VK_MENU, '1'}, ZEB_KEY_ENTER, ZEB_KEY_ENTER},
        {{}, 0, 0},
        {{ZEB_VK_MENU, 115}, 0, 0}, // Alt+F4 is the window's close and nothing of the game's
        {{}, 0, 0},
        {{ZEB_VK_RETURN}, ZEB_KEY_ENTER, ZEB_KEY_ENTER}, // a plain Return after all of it is ENTER again
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(&step - steps);
        held = step.vkeys;
        int pressed = -1;
        EXPECT_EQ(keys(&pressed), step.mask);
        EXPECT_EQ(pressed, step.pressed);
        EXPECT_EQ(ZEB_keys[ZEB_VK_RETURN] != 0, step.vkeys.count(ZEB_VK_RETURN) != 0)
            << "the key itself reads";
    }
}

// The event handler's report of an Alt+Return press counts where the samples miss the chord: Alt let go
// before the sample that first sees Return, or the whole chord between two samples.
TEST_F(KeyMask, AnAltReturnEventMakesTheChordTheSamplesMiss)
{
    const struct {
        bool event; // the event handler reports the press before this sample
        std::set<int> vkeys;
        int mask, started;
    } steps[] = {
        {false, {}, 0, 0},
        {true, {ZEB_VK_RETURN}, 0, 1}, // Alt already up: only the event tells
        {false, {ZEB_VK_RETURN}, 0, 0},
        {false, {}, 0, 0},
        {true, {}, 0, 1}, // pressed and let go between the samples
        {false, {}, 0, 0},
        {false, {ZEB_VK_RETURN}, ZEB_KEY_ENTER, 0}, // a plain Return
        {true, {ZEB_VK_RETURN}, ZEB_KEY_ENTER, 0},  // a report while Return is held starts nothing
        {false, {}, 0, 0},
        {false, {ZEB_VK_MENU, ZEB_VK_RETURN}, 0, 1}, // seen by the sample, then reported: one start
        {true, {ZEB_VK_MENU, ZEB_VK_RETURN}, 0, 0},
        {false, {}, 0, 0},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(&step - steps);
        if (step.event)
            input_altreturn();
        held = step.vkeys;
        int pressed = -1;
        EXPECT_EQ(keys(&pressed), step.mask);
        EXPECT_EQ(ZEB_AltEnterStarted(), step.started);
    }
}

// ---- gamepad ----

// A gamepad with SDL's ranges: sticks -32768 ... 32767, triggers 0 ... 32767, all at rest unless given.
struct PadCase {
    const char *what;
    unsigned int buttons; // 1 << ZEB_PAD_*
    // This order suits the table below and differs from the axis order of s_padstate; padState
    // sorts the values into place.
    int leftx, lefty, ltrigger, rtrigger, rightx;
    int mask;
};

s_padstate padState(const PadCase &c)
{
    s_padstate state;
    // Axis order: left stick, right stick, then the two triggers. The right stick's vertical axis
    // has no field in PadCase and stays at rest.
    const int sdl[ZEB_PADAXES] = {c.leftx, c.lefty, c.rightx, 0, c.ltrigger, c.rtrigger};
    // Shifts SDL's signed range to the joystick's 0 ... 65535. A stick at 16639 becomes 49407 and
    // scales to 65, just past the dead zone. A trigger at rest becomes 32768, which scales to 0,
    // so triggers use only the upper half.
    for (int i = 0; i < ZEB_PADAXES; i++)
        state.axes[i] = sdl[i] + 32768;
    state.buttons = c.buttons;
    return state;
}

s_padstate padHolding(unsigned int buttons) { return padState(PadCase{"", buttons, 0, 0, 0, 0, 0, 0}); }

class Gamepad : public KeyMask {
  protected:
    void TearDown() override
    {
        // The null backend keeps its pad from one test to the next, so it is unplugged here;
        // otherwise its buttons would show up in later masks.
        driver_null_setpad(nullptr);
        KeyMask::TearDown();
    }
};

class GamepadMap : public Gamepad, public ::testing::WithParamInterface<PadCase> {};

// Button numbers are bit positions in the button word, so several pressed buttons combine with OR.
constexpr unsigned int bit(int button) { return 1u << button; }

// Axes go through the joystick scale (raw - 32767 floored by 256) and count beyond -64 ... 64: from SDL's
// 16639 on to the right, down and for a trigger, from -16386 on to the left and up.
const PadCase padCases[] = {
    {"rest", 0, 0, 0, 0, 0, 0, 0},
    {"A", bit(ZEB_PAD_A), 0, 0, 0, 0, 0, ZEB_KEY_ENTER},
    {"B", bit(ZEB_PAD_B), 0, 0, 0, 0, 0, ZEB_KEY_ESC},
    {"start", bit(ZEB_PAD_START), 0, 0, 0, 0, 0, ZEB_KEY_ESC},
    {"X", bit(ZEB_PAD_X), 0, 0, 0, 0, 0, ZEB_KEY_CTRL},
    {"right shoulder", bit(ZEB_PAD_RIGHTSHOULDER), 0, 0, 0, 0, 0, ZEB_KEY_CTRL},
    {"X and right shoulder", bit(ZEB_PAD_X) | bit(ZEB_PAD_RIGHTSHOULDER), 0, 0, 0, 0, 0, ZEB_KEY_CTRL},
    {"d-pad up", bit(ZEB_PAD_UP), 0, 0, 0, 0, 0, ZEB_KEY_UP},
    {"d-pad down", bit(ZEB_PAD_DOWN), 0, 0, 0, 0, 0, ZEB_KEY_DOWN},
    {"d-pad left", bit(ZEB_PAD_LEFT), 0, 0, 0, 0, 0, ZEB_KEY_LEFT},
    {"d-pad right", bit(ZEB_PAD_RIGHT), 0, 0, 0, 0, 0, ZEB_KEY_RIGHT},
    {"unmapped buttons",
     bit(ZEB_PAD_Y) | bit(ZEB_PAD_BACK) | bit(ZEB_PAD_GUIDE) | bit(ZEB_PAD_LEFTSTICK) |
         bit(ZEB_PAD_RIGHTSTICK) | bit(ZEB_PAD_LEFTSHOULDER),
     0, 0, 0, 0, 0, 0},
    {"stick right inside the dead zone", 0, 16638, 0, 0, 0, 0, 0},
    {"stick right past it", 0, 16639, 0, 0, 0, 0, ZEB_KEY_RIGHT},
    {"stick right full", 0, 32767, 0, 0, 0, 0, ZEB_KEY_RIGHT},
    {"stick left inside", 0, -16385, 0, 0, 0, 0, 0},
    {"stick left past", 0, -16386, 0, 0, 0, 0, ZEB_KEY_LEFT},
    {"stick left full", 0, -32768, 0, 0, 0, 0, ZEB_KEY_LEFT},
    {"stick up inside", 0, 0, -16385, 0, 0, 0, 0},
    {"stick up past", 0, 0, -16386, 0, 0, 0, ZEB_KEY_UP},
    {"stick down inside", 0, 0, 16638, 0, 0, 0, 0},
    {"stick down past", 0, 0, 16639, 0, 0, 0, ZEB_KEY_DOWN},
    {"stick diagonal", 0, 32767, -32768, 0, 0, 0, ZEB_KEY_RIGHT | ZEB_KEY_UP},
    {"stick and d-pad the same way", bit(ZEB_PAD_LEFT), -32768, 0, 0, 0, 0, ZEB_KEY_LEFT},
    {"right trigger below the threshold", 0, 0, 0, 0, 16638, 0, 0},
    {"right trigger at it", 0, 0, 0, 0, 16639, 0, ZEB_KEY_UP},
    {"right trigger full", 0, 0, 0, 0, 32767, 0, ZEB_KEY_UP},
    {"left trigger below the threshold", 0, 0, 0, 16638, 0, 0, 0},
    {"left trigger at it", 0, 0, 0, 16639, 0, 0, ZEB_KEY_DOWN},
    {"both triggers", 0, 0, 0, 32767, 32767, 0, ZEB_KEY_UP | ZEB_KEY_DOWN},
    {"right stick", 0, 0, 0, 0, 0, 32767, 0},
};

TEST_P(GamepadMap, ButtonsSticksAndTriggersFoldIntoTheMask)
{
    // SetUp emptied held, so whatever the mask contains comes from the pad.
    s_padstate state = padState(GetParam());
    driver_null_setpad(&state);
    int mask = -1, pressed = -1;
    EXPECT_EQ(ZEB_GetKeys(&mask, &pressed), GetParam().mask);
    EXPECT_EQ(mask, GetParam().mask);
    EXPECT_EQ(pressed, GetParam().mask);
    EXPECT_EQ(ZEB_joykey, GetParam().mask);
    // Asked directly, without keys or previous mask, the pad's own bits are the same as the folded
    // mask.
    EXPECT_EQ(controllers_padbits(&state), GetParam().mask);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, so two descriptions must differ in more than spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Pad, GamepadMap, ::testing::ValuesIn(padCases),
                         [](const ::testing::TestParamInfo<PadCase> &info) {
                             std::string name;
                             // The cast to unsigned char matters because isalnum is undefined for
                             // negative char values other than EOF.
                             for (const char *c = info.param.what; *c; c++)
                                 name += isalnum((unsigned char)*c) ? *c : '_';
                             return name;
                         });

TEST_F(Gamepad, KeysAndPadShareTheMaskAndItsPresses)
{
    held = {38};
    s_padstate a = padHolding(bit(ZEB_PAD_A));
    driver_null_setpad(&a);
    int pressed;
    EXPECT_EQ(keys(&pressed), ZEB_KEY_UP | ZEB_KEY_ENTER);
    EXPECT_EQ(pressed, ZEB_KEY_UP | ZEB_KEY_ENTER);
    EXPECT_EQ(keys(&pressed), ZEB_KEY_UP | ZEB_KEY_ENTER); // held: no new press
    EXPECT_EQ(pressed, 0);
    held = {38, 13}; // return while A holds ENTER is no new press either
    keys(&pressed);
    EXPECT_EQ(pressed, 0);
    s_padstate x = padHolding(bit(ZEB_PAD_X));
    driver_null_setpad(&x); // A let go, X pressed: one shot
    // Enter stays in the mask although A has been let go, because key 13 still holds it; only the
    // bit that X adds is new.
    EXPECT_EQ(keys(&pressed), ZEB_KEY_UP | ZEB_KEY_ENTER | ZEB_KEY_CTRL);
    EXPECT_EQ(pressed, ZEB_KEY_CTRL);
    EXPECT_EQ(keys(&pressed), ZEB_KEY_UP | ZEB_KEY_ENTER | ZEB_KEY_CTRL);
    EXPECT_EQ(pressed, 0);
}

TEST_F(Gamepad, UnpluggingLeavesNoKeyHeldAndPluggingBackPressesAgain)
{
    // The stick fully left gives left, the right trigger gives up and X gives control, so buttons,
    // stick and trigger all have to disappear together.
    s_padstate state = padState(PadCase{"", bit(ZEB_PAD_X), -32768, 0, 0, 32767, 0, 0});
    driver_null_setpad(&state);
    int pressed;
    EXPECT_EQ(keys(&pressed), ZEB_KEY_LEFT | ZEB_KEY_UP | ZEB_KEY_CTRL);
    driver_null_setpad(nullptr);
    EXPECT_EQ(keys(&pressed), 0);
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(ZEB_joykey, 0);
    // The call without a pad stored an empty previous mask, so inputs that are still held count as
    // new presses after plugging back in.
    driver_null_setpad(&state);
    EXPECT_EQ(keys(&pressed), ZEB_KEY_LEFT | ZEB_KEY_UP | ZEB_KEY_CTRL);
    EXPECT_EQ(pressed, ZEB_KEY_LEFT | ZEB_KEY_UP | ZEB_KEY_CTRL);
    EXPECT_EQ(controllers_padbits(nullptr), 0);
}

TEST_F(Gamepad, AJoystickSourceLeavesThePlatformsPadUnasked)
{
    s_padstate a = padHolding(bit(ZEB_PAD_A));
    driver_null_setpad(&a);
    // A source that knows of no joystick at all. Its mere presence keeps the platform's pad out of
    // the mask, which is how a test or a replay stays free of real devices.
    const s_joysticksource none = {[](int) { return 0; }, [](int) { return -1; },
                                   [](int, s_joystate *) { return 0; }};
    ZEB_SetJoystickSource(&none);
    EXPECT_EQ(keys(nullptr), 0);
    // Put back by hand, since the fixture's TearDown does not touch the joystick source.
    ZEB_SetJoystickSource(nullptr);
    EXPECT_EQ(keys(nullptr), ZEB_KEY_ENTER);
}

// Keys and the pad belong to the focused window: without the focus the platform's keys and pad read
// released, and the loss is reported by the first call that sees it.
TEST(Focus, WithoutFocusThePadReadsReleasedAndTheLossShowsOnce)
{
    // The focus only matters for the platform's own keys and pad, so no key-state source may be
    // installed here.
    ZEB_SetKeyStateSource(nullptr);
    s_padstate a = padHolding(bit(ZEB_PAD_A));
    driver_null_setpad(&a);
    // One step is one frame. On losing focus the mask goes to 0, so the button that is still down
    // counts as pressed again when the focus returns in the fourth step. The last step shows that
    // a second loss is reported anew.
    const struct {
        int focused, mask, pressed, lost;
    } steps[] = {{1, ZEB_KEY_ENTER, ZEB_KEY_ENTER, 0},
                 {0, 0, 0, 1},
                 {0, 0, 0, 0},
                 {1, ZEB_KEY_ENTER, ZEB_KEY_ENTER, 0},
                 {1, ZEB_KEY_ENTER, 0, 0},
                 {0, 0, 0, 1}};
    // This test has no fixture to do it, and a leftover mask would hide the press in the first
    // step.
    zeb_input_prevkey = 0;
    for (auto &step : steps) {
        SCOPED_TRACE(&step - steps);
        driver_null_setfocus(step.focused);
        int pressed = -1;
        EXPECT_EQ(ZEB_GetKeys(nullptr, &pressed), step.mask);
        EXPECT_EQ(pressed, step.pressed);
        EXPECT_EQ(ZEB_LostFocus(), step.lost);
    }
    // Focus and pad live in the null backend and outlast the test, so both are restored before the
    // next one runs.
    driver_null_setfocus(1);
    driver_null_setpad(nullptr);
    ZEB_GetKeys(nullptr, nullptr);
}

TEST_F(Gamepad, AKeyStateSourcePlaysWhateverTheFocus)
{
    held = {38};
    s_padstate a = padHolding(bit(ZEB_PAD_A));
    driver_null_setpad(&a);
    // With a key-state source installed the focus is ignored, for the pad as well as for the keys,
    // and no loss is reported.
    driver_null_setfocus(0);
    EXPECT_EQ(keys(nullptr), ZEB_KEY_UP | ZEB_KEY_ENTER);
    EXPECT_EQ(ZEB_LostFocus(), 0);
    driver_null_setfocus(1);
}

TEST(Mouse, WheelNotchesCountAndTheDirectionClearsWhenRead)
{
    int counter, direction;
    // The counter runs on across tests, so the checks are relative to this reading; it also clears
    // any direction left from before.
    ZEB_GetMouseWheel(&counter, &direction);
    int start = counter;
    // Only the sign counts, one notch per call: -120, 3 and 1 move the counter by -1 + 1 + 1 = 1,
    // and the direction is that of the last call.
    input_mousewheel(-120);
    input_mousewheel(3);
    input_mousewheel(1);
    ZEB_GetMouseWheel(&counter, &direction);
    EXPECT_EQ(counter, start + 1);
    EXPECT_EQ(direction, 1);
    ZEB_GetMouseWheel(&counter, &direction);
    EXPECT_EQ(direction, 0);
    input_mousewheel(-1);
    // Two more notches down take the counter from start + 1 to start - 1, however large the
    // amount.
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
    // Releasing clears only the bits passed in, so the other button stays down.
    input_mousebutton(0x2, 0);
    EXPECT_EQ(zeb_mouse_buttons, 0x1);
    input_mousebutton(0x4, 1);
    input_mousebutton(0x1, 0);
    EXPECT_EQ(zeb_mouse_buttons, 0x4);
    input_mousebutton(0x4, 0);
    EXPECT_EQ(zeb_mouse_buttons, 0);
}

TEST(Mouse, TheBackendReportsThroughTheTableTheShellOpensWith)
{
    ASSERT_EQ(driver_openwindow(), 1);
    zeb_mouse_buttons = 0;
    driver_null_mousebutton(0x2, 1);
    EXPECT_EQ(zeb_mouse_buttons, 0x2);
    driver_null_mousebutton(0x2, 0);
    EXPECT_EQ(zeb_mouse_buttons, 0);
    int before, after, direction;
    ZEB_GetMouseWheel(&before, &direction);
    driver_null_mousewheel(-3);
    ZEB_GetMouseWheel(&after, &direction);
    EXPECT_EQ(after, before - 1);
    EXPECT_EQ(direction, -1);
}

// ---- the key-mask hooks of recordings ----

std::vector<int> tapped;
// The hooks are plain functions with no context argument, so what they record or feed has to sit
// in variables outside them.
void tapMask(int mask) { tapped.push_back(mask); }
int fedMask = 0;
int feedMask() { return fedMask; }

class MaskHooks : public Gamepad {
  protected:
    void SetUp() override
    {
        Gamepad::SetUp();
        tapped.clear();
    }
    void TearDown() override
    {
        // The hooks go first: a mask source left installed would override keyboard and pad in the
        // tests that follow.
        ZEB_SetKeyMaskTap(nullptr);
        ZEB_SetKeyMaskSource(nullptr);
        Gamepad::TearDown();
    }
};

TEST_F(MaskHooks, TheTapSeesTheMaskWithTheGamepadFoldedIn)
{
    ZEB_SetKeyMaskTap(tapMask);
    held = {38};
    s_padstate a = padHolding(bit(ZEB_PAD_A));
    driver_null_setpad(&a);
    ZEB_GetKeys(nullptr, nullptr);
    held.clear();
    driver_null_setpad(nullptr);
    ZEB_GetKeys(nullptr, nullptr);
    // The tap runs once per ZEB_GetKeys, even when both outputs are null and when the mask is 0.
    EXPECT_EQ(tapped, (std::vector<int>{ZEB_KEY_UP | ZEB_KEY_ENTER, 0}));
}

TEST_F(MaskHooks, TheSourceReplacesKeyboardAndGamepad)
{
    ZEB_SetKeyMaskSource(feedMask);
    ZEB_SetKeyMaskTap(tapMask);
    // Keys and a pad button are held throughout, so any trace of them in the fed masks would show.
    held = {38, 27};
    s_padstate a = padHolding(bit(ZEB_PAD_A));
    driver_null_setpad(&a);
    const int fed[][3] = {
        // mask fed, held, newly pressed
        {ZEB_KEY_LEFT, ZEB_KEY_LEFT, ZEB_KEY_LEFT},
        {ZEB_KEY_LEFT | ZEB_KEY_CTRL, ZEB_KEY_LEFT | ZEB_KEY_CTRL, ZEB_KEY_CTRL},
        {0x1FFFF, 0xFFFF, 0xFFFF & ~(ZEB_KEY_LEFT | ZEB_KEY_CTRL)}, // only 16 bits are a mask
        {0, 0, 0},
    };
    // Presses are worked out on the fed mask as on a real one: when control joins left, only
    // control is new. 0x1FFFF is cut to 0xFFFF first, and the two bits already held are then left
    // out of its presses.
    for (const auto &c : fed) {
        fedMask = c[0];
        int mask = -1, pressed = -1;
        EXPECT_EQ(ZEB_GetKeys(&mask, &pressed), c[1]);
        EXPECT_EQ(mask, c[1]);
        EXPECT_EQ(pressed, c[2]);
        EXPECT_EQ(ZEB_joykey, c[1]);
    }
    // The tap gets the mask after the cut to 16 bits, so it sees 0xFFFF and not 0x1FFFF.
    EXPECT_EQ(tapped, (std::vector<int>{ZEB_KEY_LEFT, ZEB_KEY_LEFT | ZEB_KEY_CTRL, 0xFFFF, 0}));
    // Null gives the keyboard and gamepad back.
    ZEB_SetKeyMaskSource(nullptr);
    EXPECT_EQ(ZEB_GetKeys(nullptr, nullptr), ZEB_KEY_UP | ZEB_KEY_ESC | ZEB_KEY_ENTER);
}

TEST_F(MaskHooks, ResetKeysForgetsThePreviousMask)
{
    held = {13};
    ZEB_GetKeys(nullptr, nullptr);
    int pressed = -1;
    ZEB_GetKeys(nullptr, &pressed);
    EXPECT_EQ(pressed, 0);
    // Clears the published mask and the previous one, so a key held right through the reset is
    // reported as a new press by the next call.
    ZEB_ResetKeys();
    EXPECT_EQ(ZEB_joykey, 0);
    ZEB_GetKeys(nullptr, &pressed);
    EXPECT_EQ(pressed, ZEB_KEY_ENTER);
}

TEST_F(MaskHooks, KeyDownAsksOneCodeAndLeavesTheMaskAlone)
{
    held = {'Q', 38};
    EXPECT_EQ(ZEB_KeyDown('Q'), 1);
    EXPECT_EQ(ZEB_KeyDown('W'), 0);
    // Codes on either side of the keyboard's range read as released.
    EXPECT_EQ(ZEB_KeyDown(-1), 0);
    EXPECT_EQ(ZEB_KeyDown(256), 0);
    int pressed = -1;
    // Up was already held while single codes were being asked, and it is still new here:
    // ZEB_KeyDown does not update the previous mask.
    ZEB_GetKeys(nullptr, &pressed);
    EXPECT_EQ(pressed, ZEB_KEY_UP) << "a code asked alone is no press of the mask";
}

} // namespace
