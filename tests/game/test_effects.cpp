// The sound effects in the real game frame on the null backends, with the generated res/: every effect
// starts in the frame of its event and in no other, and no effect is ever in the playing list twice. The
// test runs the mixer itself after every frame, 15 ms of output as the audio device would take them, so a
// sound that plays on has left position 0 and one started in the frame stands at 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "c_enemy.h"
#include "c_player.h"
#include "citymap.h"
#include "effects.h"
#include "game.h"
#include "gamemath.h"
#include "gamepass.h"
#include "gamescreens.h"
#include "menurow.h"
#include "pausemenu.h"
#include "play_test.h"
#include "sound_local.h"
#include "storyline.h"
#include "zeb.h"

namespace
{

const char *const kNames[EFFECT_COUNT] = {"shot",        "hit",       "half collapse", "collapse",
                                          "enemy wreck", "scrape",    "crash",         "splash",
                                          "mission",     "menu move", "menu confirm"};
const int kFrameSamples = 44100 * 15 / 1000; // output frames of one game frame

// The game's state that the events change, read before and after a frame.
struct Events {
    int bulletnr, bhit, l1bdes, alive, lives, wallcrash, watercrash, story;
};

Events Read()
{
    int alive = 0;
    for (const c_enemy &e : enemy)
        alive += e.alive;
    return {player.bulletnr, Bhit,      l1bdes,     alive,
            player.lives,    wallcrash, watercrash, level * 100 + missionstate * 10 + currentmission};
}

// The centre of the first tile of value, row by row, whose left neighbour holds left (any when -1).
bool FindTile(int value, int left, float *x, float *y)
{
    for (int r = 0; r < 150; r++)
        for (int c = 1; c < 300; c++)
            if (GetTile(c * 48 + 24, r * 48 + 24) == value &&
                (left < 0 || GetTile((c - 1) * 48 + 24, r * 48 + 24) == left)) {
                *x = (float)(c * 48 + 24);
                *y = (float)(r * 48 + 24);
                return true;
            }
    return false;
}

// Collision boxes as the 32 x 32 car pictures and the 6 x 12 bullet picture give them.
void SetBoxes()
{
    for (s_sprite *s : {&spr_enemy, &spr_player, &spr_bullet})
        memset(s, 0, sizeof(*s));
    spr_enemy.width = spr_enemy.height = spr_enemy.colx2 = spr_enemy.coly2 = 32;
    spr_player.width = spr_player.height = spr_player.colx2 = spr_player.coly2 = 32;
    spr_bullet.width = spr_bullet.colx2 = 6;
    spr_bullet.height = spr_bullet.coly2 = 12;
}

void Mix()
{
    static uint8_t out[kFrameSamples * 4];
    soundsystem_lock();
    audiodriver_mixbuffers(out, sizeof out, 0);
    soundsystem_unlock();
}

bool StartedNow(int effect) { return effect_sound[effect].playing && effect_sound[effect].position == 0; }

// How often each sound stands in the playing list.
void ExpectEachSoundOnce()
{
    ASSERT_LE(soundsystem.numactive, SOUNDSYSTEM_MAXACTIVE);
    for (int i = 0; i < soundsystem.numactive; i++)
        for (int j = i + 1; j < soundsystem.numactive; j++)
            ASSERT_NE(active_sounds[i], active_sounds[j]) << "a sound plays twice at once";
}

class Effects : public testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        std::string res = ZEB_SOURCE_DIR "/res";
        if (access((res + "/sound/shot.wav").c_str(), R_OK) != 0)
            return;
        ASSERT_EQ(corefile_mountimage(res.c_str(), 2), 1);
        // The game's render target, for the drawing the frame does through the engine.
        PlayOpenTarget();
        StartSound(GAMESTARTUP_DEFAULTS.volume);
        corefile_closeimage();
        loaded = true;
    }
    void SetUp() override
    {
        if (!loaded)
            GTEST_SKIP() << "res/ is not generated (make res)";
        for (int e = 0; e < EFFECT_COUNT; e++)
            ASSERT_GT(effect_sound[e].length / effect_sound[e].channels, kFrameSamples)
                << kNames[e] << ": longer than one frame";
        const s_sound &scrape = effect_sound[EFFECT_SCRAPE];
        scrapeframes = (int)std::ceil((double)scrape.length / scrape.channels / scrape.frequency / 0.015);
        PlayResetWorld();
        PlaceEnemies();
        SetBoxes();
        PlayRecordDrawing();
        Mix();
    }
    void TearDown() override { PlayEngineDrawing(); }

    // One game frame with keys held, then the screens it opened, each left with ENTER at once; checks which
    // effects started against the events of the frame.
    void Frame(int keys)
    {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        Events before = Read();
        PlayHold(keys);
        GameFrame();
        Events after = Read();
        bool expect[EFFECT_COUNT] = {};
        expect[EFFECT_SHOT] = after.bulletnr != before.bulletnr;
        expect[EFFECT_HIT] = after.bhit < before.bhit;
        expect[EFFECT_HALFCOLLAPSE] = before.bhit > 50 && after.bhit <= 50;
        expect[EFFECT_COLLAPSE] = !before.l1bdes && after.l1bdes;
        expect[EFFECT_ENEMYWRECK] = after.alive < before.alive;
        expect[EFFECT_SCRAPE] =
            after.lives < before.lives && (lastscrape < 0 || frame - lastscrape >= scrapeframes);
        expect[EFFECT_CRASH] = !before.wallcrash && after.wallcrash;
        expect[EFFECT_SPLASH] = !before.watercrash && after.watercrash;
        expect[EFFECT_MISSION] = after.story != before.story;
        for (int e = 0; e < EFFECT_COUNT; e++) {
            EXPECT_EQ(StartedNow(e), expect[e]) << kNames[e];
            starts[e] += StartedNow(e);
        }
        if (StartedNow(EFFECT_SCRAPE))
            lastscrape = frame;
        ExpectEachSoundOnce();
        Mix();
        if (wallcrash)
            WreckStep(ZEB_KEY_ENTER);
        if (watercrash)
            WaterStep(ZEB_KEY_ENTER);
        frame++;
    }
    // Frames with keys held until done holds, at most limit of them; false when done never held.
    template <typename F> bool Until(int keys, int limit, F done)
    {
        for (int i = 0; i < limit; i++) {
            if (done())
                return true;
            Frame(keys);
        }
        return done();
    }
    void Place(float x, float y, float angle)
    {
        player.x = x;
        player.y = y;
        player.angle = angle;
        player.speed = 0.0f;
    }
    // A shot: CTRL for one frame, then nine frames without, so that the next press fires.
    void Shoot()
    {
        Frame(ZEB_KEY_CTRL);
        for (int i = 0; i < 9; i++)
            Frame(0);
    }
    // The car placed at distance in front of enemy car e, facing it.
    void FaceEnemy(int e, float distance)
    {
        const c_enemy &car = enemy[e];
        float angle = (float)(atan2(-car.dx, car.dy) * 180.0 / M_PI);
        Place(car.x + car.dx * distance, car.y + car.dy * distance, angle);
    }

    static bool loaded;
    int frame = 0, lastscrape = -1, scrapeframes = 0;
    int starts[EFFECT_COUNT] = {};
};

bool Effects::loaded = false;

TEST_F(Effects, EachStartsAtItsEventAndNoSoundPlaysTwice)
{
    float x, y;
    // The first two missions: onto their places.
    ASSERT_TRUE(FindTile(TILE_MISSION1, -1, &x, &y));
    Place(x, y, 0.0f);
    ASSERT_TRUE(Until(0, 5, [] { return missionstate == 1; }));
    ASSERT_TRUE(FindTile(TILE_MISSION2, -1, &x, &y));
    Place(x, y, 0.0f);
    ASSERT_TRUE(Until(0, 5, [] { return missionstate == 2; }));

    // The building shot to pieces from its left, 48 pixels off its wall.
    Place(200.0f, 360.0f, 90.0f);
    for (int shot = 0; shot < 50; shot++)
        Shoot();
    ASSERT_TRUE(Until(0, 10, [] { return l1bdes == 1; }));
    EXPECT_LE(Bhit, 0);

    // Pushing against the building until the car is wrecked: the scrape back to back, then the crash.
    Place(200.0f, 360.0f, 90.0f);
    ASSERT_TRUE(Until(ZEB_KEY_UP, 200, [] { return player.x == GAME_HOSPITALX; })) << "the wreck screen";

    // An enemy rammed, and another shot.
    FaceEnemy(7, 120.0f);
    int alive = Read().alive;
    ASSERT_TRUE(Until(ZEB_KEY_UP, 100, [&] { return Read().alive < alive; }));
    FaceEnemy(2, 150.0f);
    Frame(ZEB_KEY_CTRL);
    ASSERT_TRUE(Until(0, 30, [&] { return Read().alive < alive - 1; }));

    // Into the water from the land beside it.
    ASSERT_TRUE(FindTile(TILE_WATER, TILE_SLOW, &x, &y));
    Place(x - 48.0f, y, 90.0f);
    ASSERT_TRUE(Until(ZEB_KEY_UP, 100, [] { return player.x == GAME_HOSPITALX; })) << "the water screen";

    for (int e = 0; e < EFFECT_MENUMOVE; e++)
        EXPECT_GE(starts[e], 1) << kNames[e];
    EXPECT_EQ(starts[EFFECT_SHOT], 51);
    EXPECT_EQ(starts[EFFECT_HIT], 50);
    EXPECT_EQ(starts[EFFECT_HALFCOLLAPSE], 1);
    EXPECT_EQ(starts[EFFECT_COLLAPSE], 1);
    EXPECT_EQ(starts[EFFECT_MISSION], 3);
    EXPECT_GE(starts[EFFECT_SCRAPE], 100 / scrapeframes) << "back to back while the car pushes";
}

// The menus click on a move and on an ENTER that takes an entry; ESC back to the row is silent.
TEST_F(Effects, MenusClickOnMovesAndConfirms)
{
    const struct {
        const char *what;
        int pressed;
        int effect; // -1: none
    } title[] = {
        {"down to LOAD GAME", ZEB_KEY_DOWN, EFFECT_MENUMOVE},
        {"up to START NEW GAME", ZEB_KEY_UP, EFFECT_MENUMOVE},
        {"nothing", 0, -1},
        {"ENTER on START NEW GAME", ZEB_KEY_ENTER, EFFECT_MENUCONFIRM},
    };
    s_titlemenu menu = {0, 1, 0, TITLE_STAY};
    pauzeselect = 1;
    delay = 0;
    for (const auto &c : title) {
        SCOPED_TRACE(c.what);
        TitleMenuPass(&menu, c.pressed);
        for (int e : {EFFECT_MENUMOVE, EFFECT_MENUCONFIRM})
            EXPECT_EQ(StartedNow(e), e == c.effect) << kNames[e];
        Mix();
    }
    const struct {
        const char *what;
        int pressed;
        int effect;
    } pause[] = {
        {"right to MISSION INFORMATION", ZEB_KEY_RIGHT, EFFECT_MENUMOVE},
        {"ENTER opens its page", ZEB_KEY_ENTER, EFFECT_MENUCONFIRM},
        {"ESC back to the row", ZEB_KEY_ESC, -1},
        {"left to MAP", ZEB_KEY_LEFT, EFFECT_MENUMOVE},
    };
    pauzeselect = 1;
    pauzestate = 1;
    pauze = 1;
    for (const auto &c : pause) {
        SCOPED_TRACE(c.what);
        PauseSelect(c.pressed);
        PausePage(c.pressed);
        for (int e : {EFFECT_MENUMOVE, EFFECT_MENUCONFIRM})
            EXPECT_EQ(StartedNow(e), e == c.effect) << kNames[e];
        Mix();
    }
}

} // namespace
