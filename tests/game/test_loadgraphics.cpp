// LoadGraphics over an empty resource root: every load fails with its line, so the lines give the order of
// the files, and the engine's sprite and font lists give the order of the records.
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "c_bullet.h"
#include "c_player.h"
#include "citymap.h"
#include "font_local.h"
#include "sprite_local.h"
#include "zeb.h"

// The two city pictures are the part that depends on hd; the other names are the same in both
// runs. Names such as cartop1.tga and font_heat.tga stand twice because they are loaded twice, and
// the ordered comparison would fail if a repeat were dropped.
static std::vector<std::string> graphics_files(int hd)
{
    return {hd ? "background1_HD.tga" : "background1.tga",
            hd ? "background2_HD.tga" : "background2.tga",
            "black.tga",
            "minimap.tga",
            "cartop1.tga",
            "DotR.tga",
            "DotG.tga",
            "cartop1.tga",
            "cartop2.tga",
            "cartop2des.tga",
            "font_heat.tga",
            "crash.tga",
            "watercrash.tga",
            "HaloRed.tga",
            "HaloGreen.tga",
            "buildingred.tga",
            "level1building50.tga",
            "level1building100.tga",
            "Arrow.tga",
            "MissionDialog.tga",
            "KmTeller.tga",
            "Teller.tga",
            "livesbalkgreen.tga",
            "livesbalkred.tga",
            "bullet.tga",
            "font_heat.tga",
            "menu_kaz.tga",
            "characters.tga"};
}

// The names of the "- ERROR: Image <name> not loaded." lines, in order.
static std::vector<std::string> graphics_failed(const std::string &output)
{
    std::vector<std::string> names;
    const std::string head = "- ERROR: Image ", tail = " not loaded.";
    // For "- ERROR: Image black.tga not loaded." found at 0, start is 15 and end is 24, which cuts
    // out "black.tga". The search goes on from at + 1, so the same head is not found again.
    for (size_t at = output.find(head); at != std::string::npos; at = output.find(head, at + 1)) {
        size_t start = at + head.size(), end = output.find(tail, start);
        if (end != std::string::npos)
            names.push_back(output.substr(start, end - start));
    }
    return names;
}

// The parameter is the value that the test puts into bgsettings.
class LoadGraphicsTest : public testing::TestWithParam<int> {
  protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char dir[] = "/tmp/kazpi_emptyres_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root = dir;
        ASSERT_EQ(corefile_mountimage(root.c_str(), 2), 1);
        // The test expects exact counts and slots starting at 0, so records from an earlier load
        // must be gone first.
        ZEB_FlushGraphics();
    }
    void TearDown() override
    {
        corefile_closeimage();
        // rmdir removes a directory only while it is empty, so a test must not leave files in
        // root.
        rmdir(root.c_str());
    }
    std::string root;
};

TEST_P(LoadGraphicsTest, LoadsEveryFileInItsOrder)
{
    bgsettings = GetParam();
    // The capture spans just the load, so the compared text is what LoadGraphics itself printed.
    testing::internal::CaptureStdout();
    LoadGraphics();
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(graphics_failed(output), graphics_files(bgsettings == 2));

    // These 20 addresses do not run parallel to the 28 file names, because fonts and other
    // pictures have no entry here. A sprite is entered in the list even though its image failed to
    // load.
    const s_sprite *sprites[] = {&spr_dotR,     &spr_dotG,   &spr_player,   &spr_enemy,  &spr_enemydes,
                                 &spr_Hred,     &spr_Hgreen, &spr_Bred,     &spr_50Bdes, &spr_100Bdes,
                                 &spr_Arrow,    &spr_Dialog, &spr_KmTeller, &spr_Teller, &spr_livesgreen,
                                 &spr_livesred, &spr_bullet, &spr_vesk,     &spr_mordo,  &spr_barla};
    const int count = (int)(sizeof(sprites) / sizeof(sprites[0]));
    // A wrong count has to stop the test here, since the loop below indexes zeb_spritelist up to
    // count.
    ASSERT_EQ(zeb_numsprites, count);
    for (int i = 0; i < count; i++)
        EXPECT_EQ(zeb_spritelist[i], sprites[i]) << "sprite " << i;
    ASSERT_EQ(zeb_numfonts, 3);
    // The fonts are checked by the slot they point to, which gives their load order: game, screen,
    // menu.
    EXPECT_EQ(gamefont.bitmap, &zeb_fontbmp[0]);
    EXPECT_EQ(screenfont.bitmap, &zeb_fontbmp[1]);
    EXPECT_EQ(menufont.bitmap, &zeb_fontbmp[2]);
    ZEB_FlushGraphics();
}

INSTANTIATE_TEST_SUITE_P(BothCityPictures, LoadGraphicsTest, testing::Values(1, 2));
