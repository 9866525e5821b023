// SDL's joystick backend on whatever the machine has (usually nothing): joysticks beyond the count read as
// absent and unreadable, and the default list ends with the four fixed controllers.
#include <gtest/gtest.h>

#include <SDL.h>

#include "controllers_local.h"
#include "driver.h"
#include "input_local.h"

namespace
{

TEST(JoystickSdl, JoysticksBeyondTheCountAreAbsent)
{
    int count = sdl_getnumjoysticks();
    EXPECT_NE(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
    for (int joy = count; joy < ZEB_MAXJOYSTICKS; joy++) {
        SCOPED_TRACE(joy);
        EXPECT_EQ(sdl_joystickconnected(joy), 0);
        int x = -1, y = -1, z = -1, r = -1, buttons = -1;
        EXPECT_EQ(sdl_polljoystick(joy, &x, &y, &z, &r, &buttons), 0);
        EXPECT_EQ(x | y | z | r | buttons, 0);
    }
}

TEST(JoystickSdl, TheDefaultListEndsWithTheFixedControllers)
{
    ZEB_InitControllers();
    int joysticks = ZEB_numcontrollers - 4;
    EXPECT_EQ(joysticks, std::min(sdl_getnumjoysticks(), ZEB_MAXJOYSTICKS));
    for (int i = 0; i < joysticks; i++)
        EXPECT_EQ(ZEB_controller[i].type, ZEB_CONTROLLER_JOYSTICK);
    EXPECT_EQ(ZEB_controller[joysticks].type, ZEB_CONTROLLER_KEYS);
    EXPECT_EQ(ZEB_controller[joysticks + 3].type, ZEB_CONTROLLER_KEYCODE);
}

} // namespace
