// Real key presses: XTEST presses keys on the X server while another window has the focus, and the key
// mask sees them. Runs on an X server of its own.
#include <gtest/gtest.h>

#include "driver_local.h"
#include "input_local.h"
#include "zeb.h"
// X11 after GoogleTest: its macros would clash with GoogleTest's names.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace
{

class RealKeys : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(driver_openwindow(), 1);
        driver_setwindowmode(320, 200, 0);
        driver_showwindow();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        int event, error, major, minor;
        ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor));
        focusElsewhere();
    }
    static void TearDownTestSuite() { XCloseDisplay(display); }

    // Another window takes the keyboard focus away from the engine's window.
    static void focusElsewhere()
    {
        Window root = DefaultRootWindow(display);
        Window other = XCreateSimpleWindow(display, root, 600, 600, 100, 100, 0, 0, 0);
        XMapRaised(display, other);
        XSync(display, False);
        XSetInputFocus(display, other, RevertToParent, CurrentTime);
        XSync(display, False);
        Window focus;
        int revert;
        XGetInputFocus(display, &focus, &revert);
        ASSERT_EQ(focus, other);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo((SDL_Window *)winhandle, &info));
        ASSERT_NE(focus, info.info.x11.window);
    }
    static void press(KeySym keysym, bool down)
    {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down ? True : False, CurrentTime);
        XSync(display, False);
    }
    static Display *display;
};

Display *RealKeys::display = nullptr;

TEST_F(RealKeys, PressedKeysShowInTheMaskWithoutFocus)
{
    const struct {
        KeySym keysym;
        int bit;
    } cases[] = {{XK_Left, ZEB_KEY_LEFT},
                 {XK_Up, ZEB_KEY_UP},
                 {XK_Right, ZEB_KEY_RIGHT},
                 {XK_Down, ZEB_KEY_DOWN},
                 {XK_space, ZEB_KEY_SPACE},
                 {XK_Control_L, ZEB_KEY_CTRL},
                 {XK_Control_R, ZEB_KEY_CTRL},
                 {XK_Shift_L, ZEB_KEY_SHIFT},
                 {XK_Shift_R, ZEB_KEY_SHIFT},
                 {XK_z, ZEB_KEY_Z},
                 {XK_x, ZEB_KEY_X},
                 {XK_c, ZEB_KEY_C},
                 {XK_Return, ZEB_KEY_ENTER},
                 {XK_1, ZEB_KEY_ENTER},
                 {XK_BackSpace, ZEB_KEY_BACK},
                 {XK_2, ZEB_KEY_BACK},
                 {XK_Escape, ZEB_KEY_ESC},
                 {XK_v, 0},
                 {XK_b, 0}};
    ZEB_GetKeys(nullptr, nullptr);
    for (auto &c : cases) {
        SCOPED_TRACE(XKeysymToString(c.keysym));
        press(c.keysym, true);
        int held = -1, pressed = -1;
        ZEB_GetKeys(&held, &pressed);
        EXPECT_EQ(held, c.bit);
        EXPECT_EQ(pressed, c.bit);
        ZEB_GetKeys(&held, &pressed);
        EXPECT_EQ(pressed, 0);
        press(c.keysym, false);
        EXPECT_EQ(ZEB_GetKeys(&held, &pressed), 0);
    }
}

TEST_F(RealKeys, KeysHeldTogetherFoldIntoOneMask)
{
    press(XK_Up, true);
    press(XK_Down, true);
    press(XK_Return, true);
    press(XK_1, true);
    int held = 0;
    ZEB_GetKeys(&held, nullptr);
    EXPECT_EQ(held, ZEB_KEY_UP | ZEB_KEY_DOWN | ZEB_KEY_ENTER);
    EXPECT_EQ(ZEB_keys[ZEB_VK_UP], 0x8000);
    EXPECT_EQ(ZEB_keys['1'], 0x8000);
    for (KeySym keysym : {XK_Up, XK_Down, XK_Return, XK_1})
        press(keysym, false);
    EXPECT_EQ(ZEB_GetKeys(nullptr, nullptr), 0);
}

TEST_F(RealKeys, MouseMovesInClientPixelsAndReadsInDesktopPixels)
{
    ZEB_SetMouse(10, 20);
    XSync(display, False);
    int x = -1, y = -1, buttons = -1;
    ZEB_GetMouse(&x, &y, &buttons);
    EXPECT_EQ(x, 110); // the window's client area starts at (100, 100)
    EXPECT_EQ(y, 120);
    EXPECT_EQ(zeb_mouse_x, 110);
    EXPECT_EQ(zeb_mouse_y, 120);
    EXPECT_EQ(buttons, zeb_mouse_buttons);
}

// 1 when the cursor the server shows now has no visible pixel.
bool cursorHidden(Display *display)
{
    XFixesCursorImage *cursor = XFixesGetCursorImage(display);
    bool hidden = true;
    for (int i = 0; cursor && i < cursor->width * cursor->height; i++)
        hidden = hidden && (cursor->pixels[i] >> 24) == 0;
    XFree(cursor);
    return hidden;
}

TEST_F(RealKeys, CursorIsHiddenOverTheWindowOnly)
{
    ZEB_SetMouse(50, 50);
    XSync(display, False);
    EXPECT_TRUE(cursorHidden(display));
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, 1500, 1100);
    XSync(display, False);
    EXPECT_FALSE(cursorHidden(display));
}

} // namespace
