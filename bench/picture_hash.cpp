// picture_hash: the picture-identity check. Opens the benchmarks' 1920 x 1200 window, plays one scene with
// a fixed key pattern and folds the window's presented pictures into one 64-bit FNV-1a hash, printed as
// "picture <scene> <pictures> <hash>". Scenes: "sd" and "hd" are 300 game frames of a new game on the SD or
// HD city (the car is put back at the hospital whenever it wrecks or drowns), then 48 frames with the car
// standing in turn where the scroll shows each frame-sized tile of the world, every pixel of both city
// pictures; "title" is the title screen from the logo slide through the menu and the settings page to START
// NEW GAME. What a scene draws depends on no clock and no random source, so a build draws the same hash on
// every run. Needs a display and res/.
//
// The picture is read from the window right after the swap, before the next present clears it
// (ZEB_ReadPixels): on OpenGL from the back buffer, which Mesa's software swap here copies into the window
// and keeps, so it holds exactly what the X server shows (checked against the screen's own picture), while
// reading the front buffer gives black; on the soft renderer from the window's picture in memory. Either
// renderer draws it, as ZEB_VIDEO chooses. A scene whose pictures are all of one colour fails, as a window
// whose buffer holds nothing.
//
// To set two renderers side by side: PICTURE_SAVE=DIR keeps every 12th picture as DIR/<scene>-<n>.rgba (the
// read-back's bytes), and PICTURE_AGAINST=DIR compares every 12th picture with the one kept there, printing
// the share of pixels that differ by more than 8 levels in any channel and the largest difference.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "c_player.h"
#include "citymap.h"
#include "drivekeys.h"
#include "game.h"
#include "gamescreens.h"
#include "gamewindow.h"
#include "savegame.h"
#include "zeb.h"

// ---- constants ----

static const int PICTURE_WIDTH = 1920;
static const int PICTURE_HEIGHT = 1200;
static const size_t PICTURE_BYTES = (size_t)PICTURE_WIDTH * PICTURE_HEIGHT * 4;
static const int PICTURE_GAMEFRAMES = 300;
static const int PICTURE_SURVEYCOLUMNS = 8; // frame widths over the 14400-pixel world, the last one clamped
static const int PICTURE_SURVEYROWS = 6;    // frame heights over its 7200 pixels
static const float PICTURE_CARX = 980.0f;   // the car's place in an unclamped frame
static const float PICTURE_CARY = 600.0f;
static const int PICTURE_INTROPASSES = 100; // the logo slide: 15 pixels a pass until past 1499
static const uint64_t PICTURE_FNVBASIS = 0xCBF29CE484222325ull;
static const uint64_t PICTURE_FNVPRIME = 0x100000001B3ull;
static const int PICTURE_SAMPLE = 12; // every 12th picture is kept or compared
static const int PICTURE_LEVELS = 8;  // a pixel differs when a channel differs by more

// ---- types ----

// A key held for one menu pass of the title scene, so that the pass sees it newly pressed.
struct s_titlekey {
    int pass;
    int vkey;
};

// Down the menu to GAME SETTINGS, into the page, across to SD, back out, up to START NEW GAME and into it.
static const s_titlekey picture_titlekeys[] = {
    {5, ZEB_VK_DOWN},    {20, ZEB_VK_DOWN}, {35, ZEB_VK_RETURN}, {50, ZEB_VK_RIGHT},
    {65, ZEB_VK_ESCAPE}, {75, ZEB_VK_UP},   {85, ZEB_VK_UP},     {95, ZEB_VK_RETURN},
};

// ---- module state ----

static std::vector<uint8_t> picture_pixels(PICTURE_BYTES);
static uint64_t picture_hash = PICTURE_FNVBASIS;
static int picture_count = 0;
static int picture_varied = 0;      // 1 once a picture holds two colours
static int picture_frame = 0;       // game frame being played, from 0; the survey's frames press nothing
static int picture_titlesample = 0; // key samples the title screen has taken
static const char *picture_scene = "";
static long long picture_compared = 0, picture_differing = 0; // pixels compared, and beyond the levels
static int picture_largest = 0, picture_samples = 0;

// ---- internal functions ----

static void picture_samplepath(const char *dir, char *path, size_t size)
{
    snprintf(path, size, "%s/%s-%03d.rgba", dir, picture_scene, picture_count);
}

// Keeps the picture, or compares it with the one kept, as PICTURE_SAVE and PICTURE_AGAINST ask.
static void picture_sample()
{
    const char *save = getenv("PICTURE_SAVE"), *against = getenv("PICTURE_AGAINST");
    char path[1024];
    if (save && *save) {
        picture_samplepath(save, path, sizeof path);
        FILE *out = fopen(path, "wb");
        if (out) {
            fwrite(picture_pixels.data(), 1, PICTURE_BYTES, out);
            fclose(out);
        }
    }
    if (!against || !*against)
        return;
    picture_samplepath(against, path, sizeof path);
    std::vector<uint8_t> other(PICTURE_BYTES);
    FILE *in = fopen(path, "rb");
    if (!in)
        return;
    size_t got = fread(other.data(), 1, PICTURE_BYTES, in);
    fclose(in);
    if (got != PICTURE_BYTES)
        return;
    for (size_t i = 0; i < PICTURE_BYTES; i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; c++) {
            int d = abs((int)picture_pixels[i + c] - (int)other[i + c]);
            worst = d > worst ? d : worst;
        }
        picture_differing += worst > PICTURE_LEVELS;
        picture_largest = worst > picture_largest ? worst : picture_largest;
    }
    picture_compared += PICTURE_BYTES / 4;
    picture_samples++;
}

// Folds the window's presented picture into the hash and notes whether it is all one colour.
static void picture_foldwindow()
{
    ZEB_ReadPixels(-1, PICTURE_WIDTH, PICTURE_HEIGHT, (uint32_t *)picture_pixels.data());
    if (picture_count % PICTURE_SAMPLE == 0)
        picture_sample();
    uint64_t hash = picture_hash;
    for (uint8_t byte : picture_pixels)
        hash = (hash ^ byte) * PICTURE_FNVPRIME;
    picture_hash = hash;
    picture_count++;
    const uint32_t *words = (const uint32_t *)picture_pixels.data();
    for (size_t i = 1; i < PICTURE_BYTES / 4 && !picture_varied; i++)
        picture_varied = words[i] != words[0];
}

// The game scene's keys: the benchmarks' drive for its game frames, nothing in the survey.
static int picture_gamedown(int vkey)
{
    return picture_frame < PICTURE_GAMEFRAMES ? drivekeys_down(picture_frame, vkey) : 0;
}

static void picture_playgame(int settings)
{
    bgsettings = settings;
    LoadGraphics();
    NewGame();
    ZEB_SetKeyStateSource(picture_gamedown);
    const int survey = PICTURE_SURVEYCOLUMNS * PICTURE_SURVEYROWS;
    for (picture_frame = 0; picture_frame < PICTURE_GAMEFRAMES + survey; picture_frame++) {
        int tile = picture_frame - PICTURE_GAMEFRAMES;
        if (tile >= 0) {
            player.x = (float)(tile % PICTURE_SURVEYCOLUMNS * PICTURE_WIDTH) + PICTURE_CARX;
            player.y = (float)(tile / PICTURE_SURVEYCOLUMNS * PICTURE_HEIGHT) + PICTURE_CARY;
            player.speed = 0.0f;
        }
        GameFrame();
        picture_foldwindow();
        if (wallcrash)
            WreckStep(ZEB_KEY_ENTER);
        if (watercrash)
            WaterStep(ZEB_KEY_ENTER);
        pauze = 0;
    }
    ZEB_SetKeyStateSource(nullptr);
}

// The title screen's keys. Every pass of the screen samples the keys once, the slide after its swap and the
// menu before it, so the first code of each sample folds the picture the window shows then.
static int picture_titledown(int vkey)
{
    if (vkey == 0) {
        picture_foldwindow();
        picture_titlesample++;
    }
    int pass = picture_titlesample - 1 - PICTURE_INTROPASSES;
    for (const s_titlekey &key : picture_titlekeys)
        if (key.pass == pass && key.vkey == vkey)
            return 1;
    return 0;
}

static void picture_playtitle()
{
    ZEB_SetKeyStateSource(picture_titledown);
    TitleScreen();
    ZEB_SetKeyStateSource(nullptr);
    picture_foldwindow();
}

// ---- public functions ----

int main(int argc, char **argv)
{
    const char *scene = argc > 1 ? argv[1] : "";
    int settings = strcmp(scene, "sd") == 0 ? 1 : strcmp(scene, "hd") == 0 ? 2 : 0;
    if (!settings && strcmp(scene, "title") != 0) {
        fprintf(stderr, "usage: picture_hash sd|hd|title\n");
        return 2;
    }
    picture_scene = scene;
    if (!bench_opengamewindow("picture_hash"))
        return 1;
    if (settings)
        picture_playgame(settings);
    else
        picture_playtitle();
    if (!picture_varied) {
        fprintf(stderr, "picture_hash: all %d pictures are one colour: nothing read from the window\n",
                picture_count);
        return 1;
    }
    // On a line of its own: the engine's loader messages do not all end theirs.
    printf("\npicture %s %d %016llx\n", scene, picture_count, (unsigned long long)picture_hash);
    if (picture_samples)
        printf("against %s: %d pictures, %.3f %% of pixels beyond %d levels, largest difference %d\n",
               getenv("PICTURE_AGAINST"), picture_samples,
               100.0 * (double)picture_differing / (double)picture_compared, PICTURE_LEVELS, picture_largest);
    return 0;
}
