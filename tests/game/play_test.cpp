/*
 * Drives the game from tests with made-up keys and can swap its drawing calls for recorders. The
 * held mask is shared state: PlayStep and PlayFrame store it, and play_keydown answers from it
 * when the game reads its keys. The recorders append to one list, naming pictures by address, so a
 * test can compare calls without looking at pixels.
 */
#include "play_test.h"

#include "c_player.h"
#include "citymap.h"
#include "drawcalls.h"
#include "driver_local.h"
#include "game.h"
#include "gamepass.h"
#include "savegame.h"
#include "zeb.h"

std::vector<Drawn> drawn;

static int play_heldmask;
// Copied during start-up, before PlayRecordDrawing replaces the table, so that PlayEngineDrawing
// has something to restore.
static s_drawcalls play_enginecalls = drawcalls;

// Answers for the virtual-key codes of the cursor keys, control and escape.
static int play_keydown(int vkey)
{
    // A held key answers with its mask bit, not 1, so callers may only test for nonzero.
    switch (vkey) {
    case ZEB_VK_UP: return play_heldmask & ZEB_KEY_UP;
    case ZEB_VK_DOWN: return play_heldmask & ZEB_KEY_DOWN;
    case ZEB_VK_LEFT: return play_heldmask & ZEB_KEY_LEFT;
    case ZEB_VK_RIGHT: return play_heldmask & ZEB_KEY_RIGHT;
    case ZEB_VK_CONTROL: return play_heldmask & ZEB_KEY_CTRL;
    case ZEB_VK_ESCAPE: return play_heldmask & ZEB_KEY_ESC;
    default: return 0;
    }
}

void PlayResetWorld()
{
    ResetGameState();
    ZEB_SetKeyStateSource(play_keydown);
    play_heldmask = 0;
    // Reads the keys once with the mask already zero, so this read finds none of an earlier test's
    // keys held.
    ZEB_GetKeys(nullptr, nullptr);
    NewGame();
}

void PlayStep(int mask)
{
    // The mask stays held after the step, until the next call that sets it or a reset.
    PlayHold(mask);
    player.Handle();
}

void PlayHold(int mask) { play_heldmask = mask; }

void PlayOpenTarget()
{
    if (ZEB_FrameBuffer)
        return;
    driver_openwindow();
    ZEB_InitVideo(1920, 1200, 0);
    ZEB_SetFramebuffer(ZEB_InitFramebuffer(1920, 1200));
}

void PlayFrame(int mask)
{
    PlayOpenTarget();
    PlayHold(mask);
    GameFrame();
}

bool operator==(const Drawn &a, const Drawn &b)
{
    return a.what == b.what && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.text == b.text &&
           a.angle == b.angle;
}

std::ostream &operator<<(std::ostream &os, const Drawn &d)
{
    os << d.what << " at (" << d.x << ", " << d.y << ")";
    // Only the width is tested for "own size": {"bar red", 10, 20, 50, 8, "", 0} prints as bar red
    // at (10, 20) size 50 x 8.
    if (d.w != -1)
        os << " size " << d.w << " x " << d.h;
    // A rotated sprite at angle 0 prints, and compares, like a plain one.
    if (d.angle)
        os << " turned " << d.angle;
    return os << (d.text.empty() ? "" : " \"" + d.text + "\"");
}

static std::string play_nameof(const void *p)
{
    const struct {
        const void *p;
        const char *name;
    } names[] = {
        {&spr_Hgreen, "halo"},
        {&spr_barla, "barlo"},
        {&spr_mordo, "mordo"},
        {&spr_Bred, "overlay"},
        {&spr_50Bdes, "half destroyed"},
        {&spr_100Bdes, "destroyed"},
        {&spr_livesred, "bar red"},
        {&spr_livesgreen, "bar green"},
        {&bmp_reset, "dialog bar"},
        {&gamefont, "gamefont"},
        {&spr_player, "car"},
        {&spr_bullet, "bullet"},
        {&spr_KmTeller, "dial"},
        {&spr_Arrow, "arrow"},
        {&spr_Teller, "needle"},
        {&spr_vesk, "vesk"},
    };
    // Matches the address of the global itself, so a copy of a listed sprite gives "?".
    for (const auto &n : names) {
        if (n.p == p)
            return n.name;
    }
    return "?";
}

static void play_sprite(int x, int y, const s_sprite *s)
{
    drawn.push_back({play_nameof(s), x, y, -1, -1, "", 0});
}

static void play_scaledsprite(int x, int y, int w, int h, const s_sprite *s)
{
    drawn.push_back({play_nameof(s), x, y, w, h, "", 0});
}

static void play_rotatedsprite(int x, int y, const s_sprite *s, int angle)
{
    drawn.push_back({play_nameof(s), x, y, -1, -1, "", angle});
}

static void play_scaledbitmap(int x, int y, int w, int h, const s_bitmap *b)
{
    drawn.push_back({play_nameof(b), x, y, w, h, "", 0});
}

static void play_text(int x, int y, const s_font *f, const char *text)
{
    // The text is copied into the record, so the caller may reuse its buffer.
    drawn.push_back({play_nameof(f), x, y, -1, -1, text, 0});
}

void PlayRecordDrawing()
{
    drawn.clear();
    // The order must follow the fields of s_drawcalls. None of these functions passes its call on
    // to the engine.
    drawcalls = {play_sprite, play_scaledsprite, play_rotatedsprite, play_scaledbitmap, play_text};
}

void PlayEngineDrawing() { drawcalls = play_enginecalls; }
