// The controller layer with the keyboard from a key-state source and joysticks from a joystick source: the
// joystick mapping, key controllers, the default list, polling, the merge with its dead zone, a joystick
// that drops out and the refusals at the table bounds. No display, no joystick, SDL's joystick subsystem
// never started.
#include <gtest/gtest.h>

#include <SDL.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "controllers_local.h"
#include "driver.h"
#include "input_local.h"

namespace
{

// ---- fake devices ----

std::set<int> held;

// A code is down exactly when the test has put it into held, so a test changes the keyboard by
// assigning the set between calls.
int heldKey(int vkey) { return held.count(vkey) != 0; }

// The three flags are separate so that a test can have a joystick that is connected but fails its
// state query, or one whose capability query fails (numbuttons -1) while its state still reads.
struct FakeJoystick {
    int connected;
    int numbuttons;
    int readable;
    s_joystate state;
    int queries;
};

// The fakes below index this without a check, so a joystick number has to lie in 0 ...
// ZEB_MAXJOYSTICKS - 1 by the time it reaches them.
FakeJoystick joys[ZEB_MAXJOYSTICKS];

// 32767 is the raw value that scales to exactly 0, and a hat of 65535 gives no direction, so this
// state adds nothing to a key mask.
const s_joystate centred = {{32767, 32767, 32767, 32767}, 0, 65535};

int joyConnected(int joy) { return joys[joy].connected; }
int joyButtons(int joy) { return joys[joy].numbuttons; }
int joyState(int joy, s_joystate *state)
{
    // Counted before the readable check, so failed queries count too; a test can then tell "asked
    // and failed" from "not asked at all".
    joys[joy].queries++;
    if (!joys[joy].readable)
        return 0;
    *state = joys[joy].state;
    return 1;
}

// The order is connected, button count, state; the source is used through these three pointers
// instead of SDL.
const s_joysticksource fakeSource = {joyConnected, joyButtons, joyState};

// Plugs in joystick joy, readable, centred, with no button down.
void plug(int joy, int numbuttons) { joys[joy] = FakeJoystick{1, numbuttons, 1, centred, 0}; }

class Controllers : public ::testing::Test {
  protected:
    // The fakes have to be in place before ZEB_InitControllers, which builds its list from the
    // joysticks it finds. Here none is connected, so each test starts with the four default
    // records; a test that plugs one in must call init() afterwards to get a record for it.
    void SetUp() override
    {
        held.clear();
        for (FakeJoystick &joy : joys)
            joy = FakeJoystick{0, 0, 0, centred, 0};
        zeb_mouse_buttons = 0;
        // Clears the whole table and not only the counted records, so slots that an earlier test
        // filled past the default four are empty again.
        memset(ZEB_controller, 0, sizeof ZEB_controller); // as at program start
        ZEB_SetKeyStateSource(heldKey);
        ZEB_SetJoystickSource(&fakeSource);
        ZEB_InitControllers();
        // The previous merged mask outlives a test. Left over, it would hide the first press of a
        // key that the test before had held.
        zeb_input_prevcontrollerkey = 0;
    }
    void TearDown() override
    {
        ZEB_SetKeyStateSource(nullptr);
        ZEB_SetJoystickSource(nullptr);
        zeb_mouse_buttons = 0;
        // SDL_WasInit returns the flags of the started subsystems among those asked for, so 0
        // shows that the test went through the fake source alone.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
    }
    // ZEB_InitControllers again, returning what it printed.
    static std::string init()
    {
        // The found joysticks are announced on stdout, so the capture has to start before the call
        // and end right after it.
        testing::internal::CaptureStdout();
        ZEB_InitControllers();
        return testing::internal::GetCapturedStdout();
    }
    // Both results start at -1, a value that no mask has, so an output left unwritten shows up as
    // a failure.
    static int merged(int *pressed = nullptr)
    {
        int mask = -1, newly = -1;
        ZEB_GetAllControllers(&mask, &newly);
        if (pressed)
            *pressed = newly;
        return mask;
    }
};

// ---- joystick mapping ----

TEST(JoystickMapping, AxesAreFloorDividedAroundTheCentre)
{
    // Pairs of raw value and result of (raw - 32767) / 256, rounded down. 32510 gives -257 / 256
    // and so -2, where C's own division would give -1. The range is lopsided: 0 gives -128 and
    // 65535 gives 128.
    const int cases[][2] = {{0, -128},   {65535, 128}, {32767, 0},  {32766, -1}, {32768, 0},
                            {33022, 0},  {33023, 1},   {32511, -1}, {32510, -2}, {49151, 64},
                            {49407, 65}, {16383, -64}, {16382, -65}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(controllers_axis(c[0]), c[1]);
    }
}

TEST(JoystickMapping, HatAnglesGiveDirections)
{
    // Pairs of angle in hundredths of a degree, clockwise from up, and key bits. Diagonals belong
    // to one whole degree only: 31500 is 315 degrees and gives left and up, while 31600 already
    // gives up alone.
    const unsigned int cases[][2] = {
        {0, ZEB_KEY_UP},
        {4499, ZEB_KEY_UP},
        {4500, ZEB_KEY_UP | ZEB_KEY_RIGHT},
        {4599, ZEB_KEY_UP | ZEB_KEY_RIGHT}, // 45 degrees after the integer division
        {4600, ZEB_KEY_RIGHT},
        {9000, ZEB_KEY_RIGHT},
        {13500, ZEB_KEY_RIGHT | ZEB_KEY_DOWN},
        {18000, ZEB_KEY_DOWN},
        {22500, ZEB_KEY_DOWN | ZEB_KEY_LEFT},
        {27000, ZEB_KEY_LEFT},
        {31500, ZEB_KEY_LEFT | ZEB_KEY_UP},
        {31600, ZEB_KEY_UP},
        {36099, ZEB_KEY_UP}, // 360 degrees still counts
        {36100, 0},
        {65535, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(controllers_hatbits(c[0]), (int)c[1]);
    }
}

struct MapCase {
    std::vector<int> counts; // button counts that choose the map; -1 is a failed capability query
    int bits[14];            // key mask bit of buttons 1 ... 14
};

TEST(JoystickMapping, ButtonCountsChooseTheirMaps)
{
    // Ten and fourteen buttons have maps of their own; the other counts tried here, the failed
    // query's -1 among them, share the third. Two buttons may lead to the same bit, such as
    // buttons 9 and 10 of the first map.
    const MapCase cases[] = {
        {{10}, {0x10, 0x20, 0x40, 0x80, 0x100, 0x400, 0x2000, 0x1000, 0x4000, 0x4000, 0, 0, 0, 0}},
        {{14},
         {0x40, 0x10, 0x20, 0x80, 0x100, 0x400, 0x200, 0x800, 0x1000, 0x2000, 0x4000, 0x4000, 0x8000,
          0x1000}},
        {{12, -1, 0, 1, 9, 11, 13, 15, 32},
         {0x80, 0x20, 0x10, 0x40, 0x200, 0x800, 0x100, 0x400, 0x1000, 0x2000, 0x4000, 0x4000, 0, 0}},
    };
    for (const MapCase &c : cases) {
        for (int count : c.counts) {
            const int *map = controllers_buttonmap(count);
            for (int button = 1; button <= 14; button++) {
                SCOPED_TRACE(testing::Message() << count << " buttons, button " << button);
                // Button n is bit n - 1 of the raw button word, so button 1 is 0x1 and button 14
                // is 0x2000.
                EXPECT_EQ(controllers_buttonbits(map, 1u << (button - 1)), c.bits[button - 1]);
            }
            // Buttons beyond the map are ignored; a full set is the OR of the map.
            EXPECT_EQ(controllers_buttonbits(map, 0xFFFFC000u), 0);
            // Built with OR and not by adding, because bits repeat within a map: two buttons on
            // 0x4000 must still give 0x4000.
            int all = 0;
            for (int bit : c.bits)
                all |= bit;
            EXPECT_EQ(controllers_buttonbits(map, 0xFFFFFFFFu), all);
        }
    }
}

// ---- the default list ----

TEST_F(Controllers, WithoutJoysticksFourRecordsAreMade)
{
    // SetUp has built the list once already, so a count of 4 after this second call also shows
    // that the list is started over and not appended to.
    EXPECT_EQ(init(), "");
    ASSERT_EQ(ZEB_numcontrollers, 4);
    const int types[] = {ZEB_CONTROLLER_KEYS, ZEB_CONTROLLER_KEYS, ZEB_CONTROLLER_MOUSE,
                         ZEB_CONTROLLER_KEYCODE};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        const s_controller &c = ZEB_controller[i];
        EXPECT_EQ(c.type, types[i]);
        EXPECT_EQ(c.active, 1);
        // The OR is 0 only if each of the fields is 0.
        EXPECT_EQ(c.id | c.x | c.y | c.z | c.r | c.buttons | c.prevbuttons, 0);
    }
    // Slots 0 to 3 are up, down, left and right, 4 to 6 space, control and shift, 12 enter, 13
    // back and 15 escape. The letter table puts other codes into the same slots, so 'U' in slot 4
    // acts as space.
    const int cursor[16] = {38, 40, 37, 39, 32, 17, 16, 'Z', 'X', 'C', 'V', 'B', 13, 8, 27, 27};
    const int letters[16] = {'W', 'S', 'A', 'D', 'U', 'I', 'O', 'P', 'K', 'L', 'H', 'J', 13, 8, 27, 27};
    EXPECT_EQ(memcmp(ZEB_controllerkeys[0], cursor, sizeof cursor), 0);
    EXPECT_EQ(memcmp(ZEB_controllerkeys[1], letters, sizeof letters), 0);
}

TEST_F(Controllers, ConnectedJoysticksComeFirstAndAreAnnounced)
{
    plug(1, 12);
    plug(3, 10);
    EXPECT_EQ(init(), "joystick 1 found\njoystick 3 found\n");
    EXPECT_EQ(controllers_numjoysticks(), 2);
    ASSERT_EQ(ZEB_numcontrollers, 6);
    EXPECT_EQ(ZEB_controller[0].type, ZEB_CONTROLLER_JOYSTICK);
    EXPECT_EQ(ZEB_controller[0].id, 1);
    EXPECT_EQ(ZEB_controller[1].type, ZEB_CONTROLLER_JOYSTICK);
    EXPECT_EQ(ZEB_controller[1].id, 3);
    EXPECT_EQ(ZEB_controller[1].active, 1);
    EXPECT_EQ(ZEB_controller[2].type, ZEB_CONTROLLER_KEYS);
    EXPECT_EQ(ZEB_controller[5].type, ZEB_CONTROLLER_KEYCODE);
    // The cursor table belongs to the first key controller, wherever it stands.
    EXPECT_EQ(ZEB_controllerkeys[2][0], 38);
    EXPECT_EQ(ZEB_controllerkeys[3][0], 'W');
}

// ---- key controllers ----

struct KeyCase {
    // Index into ZEB_controller; with no joystick connected 0 is the cursor table and 1 the letter
    // table.
    int slot;
    std::set<int> vkeys;
    int mask;
    int x, y;
};

// Inherits the Controllers set-up, so each case starts from the default tables with no earlier
// press recorded.
class KeyTables : public Controllers, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTables, HeldKeysGiveTheirSlotBitsAndAxes)
{
    const KeyCase &c = GetParam();
    held = c.vkeys;
    int mask = -1, pressed = -1;
    ZEB_GetControllerKeys(c.slot, &mask, &pressed);
    EXPECT_EQ(mask, c.mask);
    // SetUp left prevbuttons at 0, so a key held in this first update counts as new.
    EXPECT_EQ(pressed, c.mask);
    EXPECT_EQ(ZEB_controller[c.slot].buttons, c.mask);
    EXPECT_EQ(ZEB_controller[c.slot].x, c.x);
    EXPECT_EQ(ZEB_controller[c.slot].y, c.y);
}

// With opposite keys held both bits stay in the mask, but the axis takes 127, the down or right
// value. '1', '2' and 'W' give nothing in slot 0: the digits have no place in these tables, and
// 'W' belongs to slot 1 alone.
INSTANTIATE_TEST_SUITE_P(
    DefaultTables, KeyTables,
    ::testing::Values(KeyCase{0, {'V'}, ZEB_KEY_V, 0, 0}, KeyCase{0, {'B'}, ZEB_KEY_B, 0, 0},
                      KeyCase{0, {'C'}, ZEB_KEY_C, 0, 0}, KeyCase{0, {'Z', 'X'}, ZEB_KEY_Z | ZEB_KEY_X, 0, 0},
                      KeyCase{0, {32, 17, 16}, ZEB_KEY_SPACE | ZEB_KEY_CTRL | ZEB_KEY_SHIFT, 0, 0},
                      KeyCase{0, {13, 8}, ZEB_KEY_ENTER | ZEB_KEY_BACK, 0, 0},
                      KeyCase{0, {27}, ZEB_KEY_ESC, 0, 0}, KeyCase{0, {'1', '2', 'W'}, 0, 0, 0},
                      KeyCase{0, {38}, ZEB_KEY_UP, 0, -127}, KeyCase{0, {40}, ZEB_KEY_DOWN, 0, 127},
                      KeyCase{0, {38, 40}, ZEB_KEY_UP | ZEB_KEY_DOWN, 0, 127},
                      KeyCase{0, {37, 39}, ZEB_KEY_LEFT | ZEB_KEY_RIGHT, 127, 0},
                      KeyCase{0, {37, 38}, ZEB_KEY_LEFT | ZEB_KEY_UP, -127, -127},
                      KeyCase{1, {'W', 'A'}, ZEB_KEY_UP | ZEB_KEY_LEFT, -127, -127},
                      KeyCase{1, {'S', 'D'}, ZEB_KEY_DOWN | ZEB_KEY_RIGHT, 127, 127},
                      KeyCase{1, {'U', 'I', 'O', 'P'}, 0xF0, 0, 0}, KeyCase{1, {'K', 'L'}, 0x500, 0, 0},
                      KeyCase{1, {'H', 'J'}, ZEB_KEY_V | ZEB_KEY_B, 0, 0}, KeyCase{1, {38, 'C'}, 0, 0, 0}));

TEST_F(Controllers, SlotFourteenIsNeverRead)
{
    // The other slots stay at code 0, which is not in held, so a bit in the mask could only come
    // from 'Q'.
    int keys[16] = {};
    keys[14] = 'Q';
    ZEB_SetKeyController(0, keys);
    held = {'Q'};
    int mask = -1;
    ZEB_GetControllerKeys(0, &mask, nullptr);
    EXPECT_EQ(mask, 0);
    EXPECT_EQ(merged(), 0);
    // The same held key in slot 15 does give its bit, which shows that the 0 above was down to the
    // slot and not to the key.
    keys[15] = 'Q';
    ZEB_SetKeyController(0, keys);
    ZEB_GetControllerKeys(0, &mask, nullptr);
    EXPECT_EQ(mask, ZEB_KEY_ESC);
}

TEST_F(Controllers, AKeyIsNewlyPressedAgainstTheLastUpdate)
{
    int mask, pressed;
    held = {'V'};
    ZEB_GetControllerKeys(0, &mask, &pressed);
    EXPECT_EQ(pressed, ZEB_KEY_V);
    held = {'V', 'B'};
    // Either output may be null; the update of the record takes place all the same.
    ZEB_GetControllerKeys(0, nullptr, &pressed);
    EXPECT_EQ(pressed, ZEB_KEY_B);
    ZEB_GetControllerKeys(0, nullptr, nullptr); // still counts as an update
    held = {};
    ZEB_GetControllerKeys(0, &mask, &pressed);
    EXPECT_EQ(mask, 0);
    EXPECT_EQ(pressed, 0);
    held = {'B'};
    ZEB_GetControllerKeys(0, &mask, &pressed);
    EXPECT_EQ(pressed, ZEB_KEY_B);
}

TEST_F(Controllers, APollMovesTheDirectionBitsIntoTheAxes)
{
    s_controller &c = ZEB_controller[0];
    // Values left in the two axes that keys cannot drive, to show that the poll sets them to 0.
    c.z = 5;
    c.r = -5;
    held = {38, 40, 39, 32, 'V'};
    ZEB_PollControllers();
    // Up, down and right have left the button word: up with down gives y 127 and right gives x
    // 127. The non-direction keys stay behind as bits.
    EXPECT_EQ(c.buttons, ZEB_KEY_SPACE | ZEB_KEY_V);
    EXPECT_EQ(c.prevbuttons, ZEB_KEY_UP | ZEB_KEY_DOWN | ZEB_KEY_RIGHT);
    EXPECT_EQ(c.x, 127);
    EXPECT_EQ(c.y, 127);
    EXPECT_EQ(c.z, 0);
    EXPECT_EQ(c.r, 0);
    // A direct update after the poll measures its presses against the direction bits only.
    int mask, pressed;
    // Space and 'V' have been held all along, yet they come out as pressed again, because the poll
    // left only the direction bits in prevbuttons. Code that mixes polls and direct updates on one
    // controller has to expect this.
    ZEB_GetControllerKeys(0, &mask, &pressed);
    EXPECT_EQ(mask, ZEB_KEY_UP | ZEB_KEY_DOWN | ZEB_KEY_RIGHT | ZEB_KEY_SPACE | ZEB_KEY_V);
    EXPECT_EQ(pressed, ZEB_KEY_SPACE | ZEB_KEY_V);
}

// ---- joysticks ----

TEST_F(Controllers, AJoystickPollStoresAxesAndMappedButtons)
{
    plug(0, 10);
    init();
    // 0x1 is button 1 (space on the ten-button map), 0x100 is button 9 and the hat at 9000 points
    // right. The fourth axis gives (40000 - 32767) / 256 = 28.
    joys[0].state = s_joystate{{0, 65535, 32767, 40000}, 0x1 | 0x100, 9000};
    ZEB_PollControllers();
    const s_controller &c = ZEB_controller[0];
    EXPECT_EQ(c.x, -128);
    EXPECT_EQ(c.y, 128);
    EXPECT_EQ(c.z, 0);
    EXPECT_EQ(c.r, 28);
    // The hat shares the button word with the buttons, but the stick does not: x is -128 and still
    // no left bit appears here.
    EXPECT_EQ(c.buttons, ZEB_KEY_RIGHT | ZEB_KEY_SPACE | ZEB_KEY_AUX);
    EXPECT_EQ(c.prevbuttons, 0);
    // prevbuttons keeps the bits released since the last poll.
    joys[0].state.buttons = 0x1;
    joys[0].state.hat = 65535;
    ZEB_PollControllers();
    EXPECT_EQ(c.buttons, ZEB_KEY_SPACE);
    EXPECT_EQ(c.prevbuttons, ZEB_KEY_RIGHT | ZEB_KEY_AUX);
}

TEST_F(Controllers, AFailedCapabilityQueryUsesTheDefaultMap)
{
    // -1 stands for a failed capability query. Unlike a failed state query it does not switch the
    // joystick off; button 1 simply gives the third map's bit, 0x80.
    plug(0, -1);
    init();
    joys[0].state.buttons = 0x1;
    EXPECT_EQ(merged(), ZEB_KEY_Z);
    EXPECT_EQ(ZEB_controller[0].active, 1);
}

TEST_F(Controllers, AJoystickWhoseQueryFailsDropsOut)
{
    plug(0, 14);
    init();
    // x of 0 scales to -128, well past the dead zone, and 0x1000 is button 13, which the
    // fourteen-button map turns into 0x8000.
    joys[0].state = s_joystate{{0, 32767, 32767, 32767}, 0x1000, 65535}; // left, button 13
    EXPECT_EQ(merged(), ZEB_KEY_LEFT | ZEB_KEY_ESC);
    joys[0].readable = 0;
    EXPECT_EQ(merged(), 0);
    EXPECT_EQ(ZEB_controller[0].active, 0);
    // Switched off for good: it is not asked again, not even once it answers.
    joys[0].readable = 1;
    // Taken after the joystick answers again, so an unchanged count proves that the merge skips
    // the record instead of asking and discarding.
    int queries = joys[0].queries;
    EXPECT_EQ(merged(), 0);
    EXPECT_EQ(joys[0].queries, queries);
    // Only a new ZEB_InitControllers brings it back; the fake's state has not changed, so the old
    // mask returns with it.
    EXPECT_EQ(init(), "joystick 0 found\n");
    EXPECT_EQ(merged(), ZEB_KEY_LEFT | ZEB_KEY_ESC);
}

TEST_F(Controllers, AnUnreadableJoystickYieldsNothing)
{
    int x = -1, y = -1, z = -1, r = -1, buttons = -1;
    EXPECT_EQ(controllers_polljoystick(2, &x, &y, &z, &r, &buttons), 0);
    EXPECT_EQ(x | y | z | r | buttons, 0);
    x = y = z = r = buttons = -1;
    EXPECT_EQ(controllers_polljoystick(ZEB_MAXJOYSTICKS, &x, &y, &z, &r, &buttons), 0);
    EXPECT_EQ(x | y | z | r | buttons, 0);
    EXPECT_EQ(controllers_joystickconnected(-1), 0);
}

// ---- the merge ----

struct DeadZoneCase {
    int rawx, rawy; // axis values: 49151 64, 49407 65, 16383 -64, 16382 -65
    int mask;
};

TEST_F(Controllers, AxesOutsideTheDeadZoneGiveDirections)
{
    // The limits are exclusive: 64 and -64 are still inside the dead zone, 65 and -65 are outside.
    // Each side of each limit is tried on its own axis.
    const DeadZoneCase cases[] = {
        {32767, 32767, 0},
        {49151, 16383, 0},
        {16383, 49151, 0},
        {49407, 32767, ZEB_KEY_RIGHT},
        {16382, 32767, ZEB_KEY_LEFT},
        {32767, 49407, ZEB_KEY_DOWN},
        {32767, 16382, ZEB_KEY_UP},
        {0, 0, ZEB_KEY_LEFT | ZEB_KEY_UP},
        {65535, 65535, ZEB_KEY_RIGHT | ZEB_KEY_DOWN},
    };
    plug(0, 12);
    init();
    for (const DeadZoneCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rawx << ", " << c.rawy);
        // The third and rudder axes never give directions.
        joys[0].state = s_joystate{{c.rawx, c.rawy, 0, 65535}, 0, 65535};
        EXPECT_EQ(merged(), c.mask);
    }
}

TEST_F(Controllers, StickHatAndKeysAddUp)
{
    plug(0, 12);
    init();
    joys[0].state = s_joystate{{65535, 32767, 32767, 32767}, 0, 0}; // stick right, hat up
    // 'S' is in the letter table and 'B' in the cursor table, so both key controllers and the
    // joystick contribute to one mask.
    held = {'S', 'B'};                                              // down, B
    int mask = merged();
    EXPECT_EQ(mask, ZEB_KEY_RIGHT | ZEB_KEY_UP | ZEB_KEY_DOWN | ZEB_KEY_B);
}

TEST_F(Controllers, TheMouseAndTheKeyCodeSourceStayOutOfTheMerge)
{
    zeb_mouse_buttons = 0x7;
    EXPECT_EQ(merged(), 0);
    // The merge still polls the mouse and updates its record; its bits are only kept out of the
    // result.
    EXPECT_EQ(ZEB_controller[2].buttons, 0x7);
    zeb_mouse_buttons = 0x2;
    merged();
    EXPECT_EQ(ZEB_controller[2].buttons, 0x2);
    // 0x7 followed by 0x2 leaves the released bits, 0x7 & ~0x2 = 0x5.
    EXPECT_EQ(ZEB_controller[2].prevbuttons, 0x5);
    EXPECT_EQ(ZEB_controller[3].buttons, 0);
}

TEST_F(Controllers, PressedMasksAcrossCalls)
{
    // Presses are measured on the merged mask and not per controller, so a bit is new only when no
    // controller gave it in the call before.
    int pressed;
    held = {32, 38};
    EXPECT_EQ(merged(&pressed), ZEB_KEY_SPACE | ZEB_KEY_UP);
    EXPECT_EQ(pressed, ZEB_KEY_SPACE | ZEB_KEY_UP);
    held = {32, 38, 'I'}; // 'I' is control on the letter table
    EXPECT_EQ(merged(&pressed), ZEB_KEY_SPACE | ZEB_KEY_UP | ZEB_KEY_CTRL);
    EXPECT_EQ(pressed, ZEB_KEY_CTRL);
    held = {'W', 'I'}; // up now comes from the other table: no new press
    EXPECT_EQ(merged(&pressed), ZEB_KEY_UP | ZEB_KEY_CTRL);
    EXPECT_EQ(pressed, 0);
    held = {};
    EXPECT_EQ(merged(&pressed), 0);
    EXPECT_EQ(pressed, 0);
    held = {32};
    merged(&pressed);
    EXPECT_EQ(pressed, ZEB_KEY_SPACE);
}

// ---- table bounds ----

// The controller records and key tables as they were when taken.
struct TableSnapshot {
    // Whole tables are copied, unused slots included, so a stray write past the count is noticed
    // as well.
    s_controller records[ZEB_MAXCONTROLLERS];
    int tables[ZEB_MAXCONTROLLERS][ZEB_CONTROLLERKEYS];

    // The copy is made on construction, so the object has to be declared before the call under
    // test.
    TableSnapshot()
    {
        memcpy(records, ZEB_controller, sizeof records);
        memcpy(tables, ZEB_controllerkeys, sizeof tables);
    }
    void expectUnchanged() const
    {
        EXPECT_EQ(memcmp(records, ZEB_controller, sizeof records), 0);
        EXPECT_EQ(memcmp(tables, ZEB_controllerkeys, sizeof tables), 0);
    }
};

// An add on the full table prints the refusal and changes nothing.
void expectAddRefused(const int *keys)
{
    TableSnapshot before;
    testing::internal::CaptureStdout();
    ZEB_AddKeyController(keys);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("controller table full"), std::string::npos);
    EXPECT_EQ(ZEB_numcontrollers, ZEB_MAXCONTROLLERS);
    before.expectUnchanged();
}

TEST_F(Controllers, AnAddOnAFullTableIsRefused)
{
    int keys[16] = {};
    keys[4] = 'Q';
    // Starts at 4 because SetUp has made the four default records; the loop fills up the rest.
    for (int n = 4; n < ZEB_MAXCONTROLLERS; n++)
        ZEB_AddKeyController(keys);
    ASSERT_EQ(ZEB_numcontrollers, ZEB_MAXCONTROLLERS);
    EXPECT_EQ(ZEB_controller[7].type, ZEB_CONTROLLER_KEYS);
    EXPECT_EQ(ZEB_controller[7].active, 1);
    held = {'Q'};
    // All the added controllers hold 'Q' in slot 4, and their equal bits fold into a single one.
    EXPECT_EQ(merged(), ZEB_KEY_SPACE);

    expectAddRefused(keys);
}

TEST_F(Controllers, FourJoysticksFillTheTable)
{
    for (int joy = 0; joy < ZEB_MAXJOYSTICKS; joy++)
        plug(joy, 10);
    init();
    // Four joysticks and the four default records fill the table exactly, with the key-code source
    // in the last slot.
    ASSERT_EQ(ZEB_numcontrollers, ZEB_MAXCONTROLLERS);
    const int keys[16] = {};
    expectAddRefused(keys);
    EXPECT_EQ(ZEB_controller[7].type, ZEB_CONTROLLER_KEYCODE);
}

TEST_F(Controllers, SlotsOutsideTheTableAreRefused)
{
    int keys[16];
    for (int &key : keys)
        key = 'Q';
    held = {'Q'};
    TableSnapshot before;
    // One step past either end, one far past it, and the extremes of int.
    for (int slot : {-1, ZEB_MAXCONTROLLERS, 1000, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(slot);
        ZEB_SetKeyController(slot, keys);
        int mask = -1, pressed = -1;
        ZEB_GetControllerKeys(slot, &mask, &pressed);
        // A slot outside the table sets the outputs to 0, whereas a slot inside it that holds no
        // key controller leaves them as they were.
        EXPECT_EQ(mask, 0);
        EXPECT_EQ(pressed, 0);
        ZEB_GetControllerKeys(slot, nullptr, nullptr);
    }
    before.expectUnchanged();
}

TEST_F(Controllers, OnlyKeyControllersAnswerForTheirSlot)
{
    // Up is held so that a record wrongly treated as a key controller would have something to
    // report.
    held = {38};
    int mask = -1, pressed = -1;
    ZEB_GetControllerKeys(2, &mask, &pressed); // the mouse
    ZEB_GetControllerKeys(3, &mask, &pressed); // the key-code source
    ZEB_GetControllerKeys(6, &mask, &pressed); // no record yet
    EXPECT_EQ(mask, -1);
    EXPECT_EQ(pressed, -1);
}

TEST_F(Controllers, KeyCodesOutsideTheKeyboardNeverMatch)
{
    const int keys[16] = {-1, 256, INT_MIN, INT_MAX, 1000, -256, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ZEB_SetKeyController(0, keys);
    for (int vkey = 0; vkey < ZEB_NUMKEYS; vkey++)
        held.insert(vkey);
    int mask = -1;
    ZEB_GetControllerKeys(0, &mask, nullptr);
    // Slots 0 to 5 hold codes that are not keys and give nothing. Slots 6 to 13 give bits 6 to 13,
    // together 0x3FC0, and slot 15 gives escape; slot 14 holds 0 as well but is not read.
    EXPECT_EQ(mask, 0x3FC0 | ZEB_KEY_ESC); // only the slots holding code 0
}

} // namespace
