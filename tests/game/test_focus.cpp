// The game's window losing the input focus during play, in the real game frame on the null backends: the
// pause menu opens as ESC opens it, once per loss.
#include <gtest/gtest.h>

#include "c_player.h"
#include "driver_local.h"
#include "driver_null.h"
#include "game.h"
#include "menurow.h"
#include "pausemenu.h"
#include "play_test.h"
#include "zeb.h"

namespace
{

struct Outcome {
    int pauze, pauzeselect, pauzestate;
    float x, y, speed, angle;
};

Outcome Read() { return {pauze, pauzeselect, pauzestate, player.x, player.y, player.speed, player.angle}; }

class FocusLoss : public testing::Test {
  protected:
    // The game's render target for the frame's present; the video starts once in a run, and another suite
    // may have started it.
    static void SetUpTestSuite()
    {
        if (ZEB_FrameBuffer)
            return;
        ASSERT_EQ(driver_openwindow(), 1);
        ZEB_InitVideo(1920, 1200, 0);
        ZEB_SetFramebuffer(ZEB_InitFramebuffer(1920, 1200));
    }
    void SetUp() override
    {
        PlayResetWorld();
        PlayRecordDrawing();
        GameFrame();
    }
    void TearDown() override
    {
        driver_null_setfocus(1);
        PlayEngineDrawing();
        PlayResetWorld();
    }
};

TEST_F(FocusLoss, LosingTheFocusInPlayOpensThePauseMenuAsEscapeDoes)
{
    PlayHold(ZEB_KEY_ESC);
    GameFrame();
    Outcome escape = Read();
    ASSERT_EQ(escape.pauze, 1);

    PlayResetWorld();
    GameFrame();
    ZEB_SetKeyStateSource(nullptr);
    driver_null_setfocus(0);
    GameFrame();
    Outcome lost = Read();
    EXPECT_EQ(lost.pauze, escape.pauze);
    EXPECT_EQ(lost.pauzeselect, escape.pauzeselect);
    EXPECT_EQ(lost.pauzestate, escape.pauzestate);
    EXPECT_FLOAT_EQ(lost.x, escape.x);
    EXPECT_FLOAT_EQ(lost.y, escape.y);
    EXPECT_FLOAT_EQ(lost.speed, escape.speed);
    EXPECT_FLOAT_EQ(lost.angle, escape.angle);
}

TEST_F(FocusLoss, OneLossPausesOnceAndTheReturnDoesNot)
{
    ZEB_SetKeyStateSource(nullptr);
    driver_null_setfocus(0);
    GameFrame();
    EXPECT_EQ(pauze, 1);
    pauze = 0; // the menu closed with the focus still elsewhere
    GameFrame();
    EXPECT_EQ(pauze, 0);
    driver_null_setfocus(1);
    GameFrame();
    EXPECT_EQ(pauze, 0);
}

} // namespace
