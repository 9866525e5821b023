// SDL's joystick backend on whatever the machine has (usually nothing): joysticks beyond the count read as
// absent and unreadable, and the default list ends with the four fixed controllers. The gamepad on SDL's
// virtual joysticks, which SDL maps as game controllers by itself: its buttons and axes in the standard
// layout, unplugging and plugging during play, the first connected one, and a mapping of the user's own from
// SDL_GAMECONTROLLERCONFIG.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "controllers_local.h"
#include "driver_local.h"
#include "input_local.h"

namespace
{

TEST(JoystickSdl, JoysticksBeyondTheCountAreAbsent)
{
    int count = controllers_numjoysticks();
    EXPECT_NE(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
    for (int joy = count; joy < ZEB_MAXJOYSTICKS; joy++) {
        SCOPED_TRACE(joy);
        EXPECT_EQ(controllers_joystickconnected(joy), 0);
        int x = -1, y = -1, z = -1, r = -1, buttons = -1;
        EXPECT_EQ(controllers_polljoystick(joy, &x, &y, &z, &r, &buttons), 0);
        EXPECT_EQ(x | y | z | r | buttons, 0);
    }
}

TEST(JoystickSdl, TheDefaultListEndsWithTheFixedControllers)
{
    ZEB_InitControllers();
    int joysticks = ZEB_numcontrollers - 4;
    EXPECT_EQ(joysticks, std::min(controllers_numjoysticks(), ZEB_MAXJOYSTICKS));
    for (int i = 0; i < joysticks; i++)
        EXPECT_EQ(ZEB_controller[i].type, ZEB_CONTROLLER_JOYSTICK);
    EXPECT_EQ(ZEB_controller[joysticks].type, ZEB_CONTROLLER_KEYS);
    EXPECT_EQ(ZEB_controller[joysticks + 3].type, ZEB_CONTROLLER_KEYCODE);
}

// ---- the gamepad on virtual game controllers ----

int noKey(int) { return 0; }

int keys(int *pressed = nullptr) { return ZEB_GetKeys(nullptr, pressed); }

// A virtual game controller with SDL's standard buttons and axes, its triggers at rest. Joystick
// functions need SDL's joystick subsystem, which the backend may not have started yet.
struct VirtualPad {
    SDL_Joystick *joystick = nullptr;
    VirtualPad()
    {
        SDL_InitSubSystem(SDL_INIT_JOYSTICK);
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index >= 0)
            joystick = SDL_JoystickOpen(index);
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
    }
    ~VirtualPad()
    {
        unplug();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    void button(SDL_GameControllerButton b, int down) { SDL_JoystickSetVirtualButton(joystick, b, down); }
    void axis(SDL_GameControllerAxis a, int value) { SDL_JoystickSetVirtualAxis(joystick, a, (Sint16)value); }
    void unplug()
    {
        if (!joystick)
            return;
        SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); i++)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
    }
};

class PadSdl : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ZEB_SetKeyStateSource(noKey);
        ZEB_GetKeys(nullptr, nullptr);
    }
    void TearDown() override { ZEB_SetKeyStateSource(nullptr); }
};

TEST_F(PadSdl, ButtonsReachTheirPlaceInTheStandardLayout)
{
    VirtualPad pad;
    const struct {
        SDL_GameControllerButton sdl;
        int button;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, ZEB_PAD_A},
        {SDL_CONTROLLER_BUTTON_B, ZEB_PAD_B},
        {SDL_CONTROLLER_BUTTON_X, ZEB_PAD_X},
        {SDL_CONTROLLER_BUTTON_Y, ZEB_PAD_Y},
        {SDL_CONTROLLER_BUTTON_BACK, ZEB_PAD_BACK},
        {SDL_CONTROLLER_BUTTON_GUIDE, ZEB_PAD_GUIDE},
        {SDL_CONTROLLER_BUTTON_START, ZEB_PAD_START},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, ZEB_PAD_LEFTSTICK},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, ZEB_PAD_RIGHTSTICK},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, ZEB_PAD_LEFTSHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, ZEB_PAD_RIGHTSHOULDER},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, ZEB_PAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, ZEB_PAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, ZEB_PAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, ZEB_PAD_RIGHT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.sdl));
        pad.button(c.sdl, 1);
        s_padstate state;
        ASSERT_EQ(driver_padstate(&state), 1);
        EXPECT_EQ(state.buttons, 1u << c.button);
        pad.button(c.sdl, 0);
    }
}

TEST_F(PadSdl, AxesComeOnTheJoystickScale)
{
    VirtualPad pad;
    const struct {
        SDL_GameControllerAxis sdl;
        int axis;
        int value, raw;
    } cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, ZEB_PAD_LEFTX, -32768, 0},
        {SDL_CONTROLLER_AXIS_LEFTY, ZEB_PAD_LEFTY, 32767, 65535},
        {SDL_CONTROLLER_AXIS_RIGHTX, ZEB_PAD_RIGHTX, 1000, 33768},
        {SDL_CONTROLLER_AXIS_RIGHTY, ZEB_PAD_RIGHTY, -1000, 31768},
        // A virtual trigger's whole axis spans SDL's 0 ... 32767 of the trigger.
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, ZEB_PAD_LTRIGGER, 32767, 65535},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, ZEB_PAD_RTRIGGER, -32768, 32768},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForAxis(c.sdl));
        pad.axis(c.sdl, c.value);
        s_padstate state;
        ASSERT_EQ(driver_padstate(&state), 1);
        for (int i = 0; i < ZEB_PADAXES; i++)
            EXPECT_EQ(state.axes[i], i == c.axis ? c.raw : 32768) << i; // the others at rest
        pad.axis(c.sdl, c.sdl >= SDL_CONTROLLER_AXIS_TRIGGERLEFT ? -32768 : 0);
    }
}

TEST_F(PadSdl, UnpluggedWhileHeldNoKeyStaysAndPluggedAgainItPlays)
{
    int pressed;
    {
        VirtualPad pad;
        keys(); // finds and opens the pad
        pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
        pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
        EXPECT_EQ(keys(&pressed), ZEB_KEY_LEFT | ZEB_KEY_UP);
        EXPECT_EQ(pressed, ZEB_KEY_LEFT | ZEB_KEY_UP);
        pad.unplug();
        EXPECT_EQ(keys(&pressed), 0);
        s_padstate state;
        EXPECT_EQ(driver_padstate(&state), 0);
    }
    VirtualPad again;
    keys();
    again.button(SDL_CONTROLLER_BUTTON_A, 1);
    EXPECT_EQ(keys(&pressed), ZEB_KEY_ENTER);
    EXPECT_EQ(pressed, ZEB_KEY_ENTER);
}

TEST_F(PadSdl, APadComingAndGoingPrintsOneLineEach)
{
    keys(); // a pad of an earlier test is let go first
    testing::internal::CaptureStdout();
    {
        VirtualPad pad;
        keys();
        keys();
        pad.unplug();
        keys();
        keys();
    }
    std::string out = testing::internal::GetCapturedStdout();
    std::string connected = "gamepad connected: ", disconnected = "gamepad disconnected: ";
    EXPECT_EQ(out.compare(0, connected.size(), connected), 0) << out;
    size_t second = out.find('\n') + 1;
    EXPECT_EQ(out.compare(second, disconnected.size(), disconnected), 0) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_EQ(out.back(), '\n');
}

TEST_F(PadSdl, TheFirstConnectedPadPlaysUntilItGoes)
{
    VirtualPad first, second;
    first.button(SDL_CONTROLLER_BUTTON_A, 1);
    second.button(SDL_CONTROLLER_BUTTON_B, 1);
    keys();
    EXPECT_EQ(keys(), ZEB_KEY_ENTER);
    first.unplug();
    keys();
    EXPECT_EQ(keys(), ZEB_KEY_ESC);
}

// The mapping name of the virtual pad's device: its GUID without the checksum of its name (bytes 2 and 3).
// Leaves SDL's joystick subsystem stopped, its mappings gone.
std::string VirtualPadGuid()
{
    SDL_JoystickGUID guid;
    {
        VirtualPad pad;
        guid = SDL_JoystickGetGUID(pad.joystick);
    }
    guid.data[2] = guid.data[3] = 0;
    char text[33];
    SDL_JoystickGetGUIDString(guid, text, sizeof text);
    return text;
}

// In a process of its own, where nothing else has started SDL's joysticks: a mapping the user gives in
// SDL_GAMECONTROLLERCONFIG, which SDL reads as the backend starts its joysticks, swaps A and B.
void PlayWithTheUsersMapping()
{
    std::string mapping = VirtualPadGuid() + ",Swapped pad,a:b1,b:b0,platform:Linux,";
    setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
    ZEB_SetKeyStateSource(noKey);
    keys();
    VirtualPad pad;
    keys();
    pad.button(SDL_CONTROLLER_BUTTON_A, 1); // joystick button 0, the user's B
    int held = keys();
    fprintf(stderr, "held %#x with %s\n", held, mapping.c_str());
    exit(held == ZEB_KEY_ESC ? 0 : 1);
}

TEST(PadSdlConfig, TheUsersMappingFromTheEnvironmentHolds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PlayWithTheUsersMapping(), ::testing::ExitedWithCode(0), "");
}

} // namespace
