// storyline: mission tables, the story state machine and its drawing. Reads the car's tile, the scroll
// position and the story's sprites, font and dialog bitmap. Game thread only.
#include "storyline.h"

#include "c_player.h"
#include "citymap.h"
#include "drawcalls.h"
#include "effects.h"

// ---- constants ----

const int missionx[3] = {10728, 1005, 460};
const int missiony[3] = {3410, 5615, 340};

const char *const mission_text[3] = {
    "Chapter 1! You have been released! Go to barlo in new york to work things out!",
    "Chapter 1! Go with barlo to Mordo at the Motel in Detroit.",
    "Chapter 1! Barlo and Mordo have problems with the Motel in Manhattan. Destroy it!",
};

const char *const missioncomplete_text[2] = {
    "Well done Rookie, Barlo informed you that he has even more missions for you!",
    "Well done Rookie, That was fun!",
};

// The target building's picture sits this far left of and above its reference point.
static const int STORY_BUILDING_DX = 220;
static const int STORY_BUILDING_DY = 100;

// ---- module state ----

int level = 1;
int currentmission;
int missionstate;
int l1bdes;
int Bhit = 100;

// ---- internal functions ----

static int story_tx() { return missionx[currentmission] - scrollx; }
static int story_ty() { return missiony[currentmission] - scrolly; }

static void story_dialog(const char *text)
{
    drawcalls.scaledbitmap(640, 1050, 1200, 80, &bmp_reset);
    drawcalls.text(1200, 1055, &gamefont, "Mission dialog");
    drawcalls.text(680, 1080, &gamefont, text);
}

static void story_enter(int mission, int state)
{
    currentmission = mission;
    missionstate = state;
    PlayEffect(EFFECT_MISSION);
}

static void story_afterchapter()
{
    if (missionstate == 0) {
        drawcalls.sprite(story_tx(), story_ty(), &spr_Hgreen);
        if (player.tile == TILE_MISSION1)
            story_enter(1, 1);
    }
    story_dialog(missioncomplete_text[currentmission]);
}

static void story_gotobarlo()
{
    drawcalls.sprite(story_tx(), story_ty(), &spr_Hgreen);
    drawcalls.scaledsprite(story_tx() + 10, story_ty() - 25, 26, 61, &spr_barla);
    if (player.tile == TILE_MISSION1)
        story_enter(1, 1);
}

static void story_gotomordo()
{
    drawcalls.sprite(story_tx(), story_ty(), &spr_Hgreen);
    drawcalls.scaledsprite(story_tx() + 10, story_ty() - 25, 26, 61, &spr_mordo);
    drawcalls.scaledsprite(1550, 740, 133, 309, &spr_barla);
    if (player.tile == TILE_MISSION2)
        story_enter(2, 2);
}

// The building counts as destroyed at 0 hit points or fewer, since two bullets may land in one frame; the
// bar never gets a negative width.
static void story_destroybuilding()
{
    int bx = story_tx() - STORY_BUILDING_DX;
    int by = story_ty() - STORY_BUILDING_DY;
    if (Bhit <= 50)
        drawcalls.sprite(bx, by, &spr_50Bdes);
    drawcalls.sprite(bx, by, &spr_Bred);
    drawcalls.scaledsprite(story_tx() - 100, story_ty(), 200, 25, &spr_livesred);
    drawcalls.scaledsprite(story_tx() - 100, story_ty(), Bhit > 0 ? Bhit * 2 : 0, 25, &spr_livesgreen);
    drawcalls.scaledsprite(1550, 740, 133, 309, &spr_barla);
    drawcalls.scaledsprite(1430, 740, 133, 309, &spr_mordo);
    if (Bhit <= 0) {
        story_enter(0, 0);
        l1bdes = 1;
        level = 0;
        PlayEffect(EFFECT_COLLAPSE);
    }
}

static void story_chapter()
{
    if (missionstate == 0)
        story_gotobarlo();
    if (missionstate == 1)
        story_gotomordo();
    if (missionstate == 2)
        story_destroybuilding();
    story_dialog(mission_text[currentmission]);
}

// ---- public functions ----

void HandleStoryLine()
{
    if (level == 0)
        story_afterchapter();
    if (l1bdes == 1) {
        drawcalls.sprite(missionx[2] - scrollx - STORY_BUILDING_DX, missiony[2] - scrolly - STORY_BUILDING_DY,
                         &spr_100Bdes);
    }
    if (level == 1)
        story_chapter();
}
