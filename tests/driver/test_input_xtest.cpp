// Real key presses: XTEST presses keys on the X server; the key mask sees them while the engine's window has
// the input focus and not while another window has it. Runs on an X server of its own.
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

// Feeds the engine synthetic key presses and pointer moves over a second X connection and compares
// what its input calls report. The engine's window, a bare second window and the connection are
// made once and shared by the whole suite, while the focus returns to the engine's window before
// each test. A pressed key stays down on the server until it is released, so a test that presses
// keys also releases them, or the next test would see them held.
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
        SDL_SysWMinfo info;
        // SDL reads the caller's version from this structure and refuses the query if it is not
        // filled in first.
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo((SDL_Window *)winhandle, &info));
        game = info.info.x11.window;
        // Spans 600 to 699 both ways, clear of the engine's 320x200 window at (100, 100), so the
        // pointer can be over one without the other.
        other = XCreateSimpleWindow(display, DefaultRootWindow(display), 600, 600, 100, 100, 0, 0, 0);
        XMapRaised(display, other);
        XSync(display, False);
    }
    static void TearDownTestSuite() { XCloseDisplay(display); }
    void SetUp() override { focus(game); }

    // Gives the keyboard focus to window (PointerRoot: to whatever window the pointer is over).
    static void focus(Window window)
    {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        Window now;
        int revert;
        // Setting the focus gets no reply from the server, so it is read back. PointerRoot comes
        // back as that same constant, so one comparison serves both uses.
        XGetInputFocus(display, &now, &revert);
        ASSERT_EQ(now, window);
    }
    static void press(KeySym keysym, bool down)
    {
        // XTEST takes keycodes, so the symbol is looked up in the server's current keyboard
        // layout.
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down ? True : False, CurrentTime);
        // The engine reads the keys separately from this connection, so the server must have
        // handled the event before the next read.
        XSync(display, False);
    }
    static Display *display;
    static Window game, other;
};

Display *RealKeys::display = nullptr;
Window RealKeys::game = 0, RealKeys::other = 0;

TEST_F(RealKeys, PressedKeysShowInTheMaskWithFocus)
{
    // Several keys share one bit, such as Return and 1, and the last two rows are keys that must
    // set none.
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
    // The result is dropped: this read only settles which keys count as already held.
    ZEB_GetKeys(nullptr, nullptr);
    for (auto &c : cases) {
        SCOPED_TRACE(XKeysymToString(c.keysym));
        press(c.keysym, true);
        int held = -1, pressed = -1;
        ZEB_GetKeys(&held, &pressed);
        EXPECT_EQ(held, c.bit);
        EXPECT_EQ(pressed, c.bit);
        // The key is still down, but a press is reported as new in one read only.
        ZEB_GetKeys(&held, &pressed);
        EXPECT_EQ(pressed, 0);
        press(c.keysym, false);
        // Without the release this bit would still be set in the next row's exact comparison.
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
    // Four keys give three bits, as Return and 1 fold together; Up and Down do not cancel each
    // other.
    EXPECT_EQ(held, ZEB_KEY_UP | ZEB_KEY_DOWN | ZEB_KEY_ENTER);
    EXPECT_EQ(ZEB_keys[ZEB_VK_UP], 0x8000);
    EXPECT_EQ(ZEB_keys['1'], 0x8000);
    for (KeySym keysym : {XK_Up, XK_Down, XK_Return, XK_1})
        press(keysym, false);
    EXPECT_EQ(ZEB_GetKeys(nullptr, nullptr), 0);
}

TEST_F(RealKeys, KeysTypedIntoAnotherWindowAreNotSeen)
{
    ZEB_GetKeys(nullptr, nullptr);
    EXPECT_EQ(ZEB_LostFocus(), 0);
    focus(other);
    press(XK_Up, true);
    press(XK_Return, true);
    int held = -1, pressed = -1;
    EXPECT_EQ(ZEB_GetKeys(&held, &pressed), 0);
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(ZEB_keys[ZEB_VK_UP], 0);
    EXPECT_EQ(ZEB_LostFocus(), 1); // once, in the first call without the focus
    ZEB_GetKeys(nullptr, nullptr);
    EXPECT_EQ(ZEB_LostFocus(), 0);
    // Back in the game's window, the held keys count as newly pressed.
    focus(game);
    EXPECT_EQ(ZEB_GetKeys(&held, &pressed), ZEB_KEY_UP | ZEB_KEY_ENTER);
    EXPECT_EQ(pressed, ZEB_KEY_UP | ZEB_KEY_ENTER);
    EXPECT_EQ(ZEB_LostFocus(), 0);
    press(XK_Up, false);
    press(XK_Return, false);
}

// With the focus on the pointer's root, keys go to the window under the pointer.
TEST_F(RealKeys, FocusFollowsThePointerWithoutAFocusWindow)
{
    // The engine's window covers x 100 to 419 and y 100 to 299: the first point is inside it, the
    // second in the other window, the third in neither.
    const struct {
        int x, y;
        int seen;
    } cases[] = {{200, 200, ZEB_KEY_DOWN}, {650, 650, 0}, {1500, 100, 0}};
    focus(PointerRoot);
    press(XK_Down, true);
    for (auto &c : cases) {
        SCOPED_TRACE(c.x);
        XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, c.x, c.y);
        XSync(display, False);
        EXPECT_EQ(ZEB_GetKeys(nullptr, nullptr), c.seen);
    }
    press(XK_Down, false);
}

int downKey(int vkey) { return vkey == ZEB_VK_LEFT; }

TEST_F(RealKeys, AKeyStateSourceIsReadWithoutFocus)
{
    focus(other);
    ZEB_SetKeyStateSource(downKey);
    EXPECT_EQ(ZEB_GetKeys(nullptr, nullptr), ZEB_KEY_LEFT);
    EXPECT_EQ(ZEB_LostFocus(), 0);
    // The source outlasts the test, so it is removed for the tests that need real keys.
    ZEB_SetKeyStateSource(nullptr);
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
    // Pixels are ARGB with alpha in bits 24 to 31, so a single nonzero alpha makes the cursor
    // visible.
    XFixesCursorImage *cursor = XFixesGetCursorImage(display);
    bool hidden = true;
    for (int i = 0; cursor && i < cursor->width * cursor->height; i++)
        hidden = hidden && (cursor->pixels[i] >> 24) == 0;
    XFree(cursor);
    return hidden;
}

TEST_F(RealKeys, CursorIsHiddenOverTheWindowOnly)
{
    // Client (50, 50) is desktop (150, 150), inside the window.
    ZEB_SetMouse(50, 50);
    XSync(display, False);
    EXPECT_TRUE(cursorHidden(display));
    XWarpPointer(display, 0, DefaultRootWindow(display), 0, 0, 0, 0, 1500, 1100);
    XSync(display, False);
    EXPECT_FALSE(cursorHidden(display));
}

} // namespace
