// The start-up checks: a render target, a picture or a sound the game needs that did not come ends the
// program with one line naming it and why, and status 1; what did come lets the game go on.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "game.h"
#include "startcheck.h"
#include "video_null.h"

namespace
{

// The records the engine lists stay in place for the whole program, as the game's do.
s_bitmap picture;

class StartCheck : public testing::Test {
  protected:
    static void SetUpTestSuite() { ZEB_InitVideo(1920, 1200, 0); }
    void SetUp() override
    {
        char pattern[] = "/tmp/startcheckXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        ASSERT_EQ(corefile_mountimage(root.c_str(), 2), 1);
    }
    void TearDown() override
    {
        corefile_closeimage();
        std::string cleanup = "rm -rf " + root;
        EXPECT_EQ(system(cleanup.c_str()), 0);
    }
    std::string root;
};

// The death tests match standard error: the line printed on standard output goes there.
void toStderr()
{
    fflush(stdout);
    dup2(2, 1);
}

TEST_F(StartCheck, MissingPictureEndsWithItsNameAndReason)
{
    NeedPictures(); // nothing has failed since the last check
    EXPECT_EXIT(
        {
            toStderr();
            ZEB_LoadBitmap(const_cast<char *>("title.tga"), &picture);
            NeedPictures();
        },
        testing::ExitedWithCode(1),
        "\nError: picture title.tga not loaded: the file cannot be opened: No such file or directory\n$");
}

// Of several pictures that did not load (memory running out takes many), the line names the first.
TEST_F(StartCheck, SeveralMissingPicturesEndWithTheFirstNamed)
{
    EXPECT_EXIT(
        {
            toStderr();
            for (const char *name : {"first.tga", "second.tga", "third.png"})
                ZEB_LoadBitmap(const_cast<char *>(name), &picture);
            NeedPictures();
        },
        testing::ExitedWithCode(1),
        "\nError: picture first.tga not loaded: the file cannot be opened: No such file or directory\n$");
}

// With every descriptor taken the picture's file cannot be opened, and the line says why.
TEST_F(StartCheck, PictureWithoutADescriptorEndsWithTheReason)
{
    const unsigned char tga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0x20, 1, 2, 3, 255};
    FILE *f = fopen((root + "/dot.tga").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(tga, 1, sizeof tga, f);
    fclose(f);
    EXPECT_EXIT(
        {
            toStderr();
            struct rlimit few;
            few.rlim_cur = few.rlim_max = 64;
            setrlimit(RLIMIT_NOFILE, &few);
            int first = open("/dev/null", O_RDONLY);
            int last = first;
            for (int fd = first; fd >= 0; fd = open("/dev/null", O_RDONLY))
                last = fd;
            ZEB_LoadBitmap(const_cast<char *>("dot.tga"), &picture);
            // The exit's own checks need descriptors again.
            for (int fd = first; fd >= 0 && fd <= last; fd++)
                close(fd);
            NeedPictures();
        },
        testing::ExitedWithCode(1),
        "\nError: picture dot.tga not loaded: the file cannot be opened: Too many open files\n$");
}

TEST_F(StartCheck, PictureWhoseTextureCannotBeMadeEnds)
{
    const unsigned char tga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0x20, 1, 2, 3, 255};
    FILE *f = fopen((root + "/dot.tga").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(tga, 1, sizeof tga, f);
    fclose(f);
    ZEB_LoadBitmap(const_cast<char *>("dot.tga"), &picture);
    NeedPictures(); // it loaded
    ZEB_FlushGraphics();
    EXPECT_EXIT(
        {
            toStderr();
            zeb_nullrefuseuploads = 1;
            ZEB_LoadBitmap(const_cast<char *>("dot.tga"), &picture);
            NeedPictures();
        },
        testing::ExitedWithCode(1), "\nError: picture dot.tga not loaded: the texture cannot be made\n$");
}

TEST_F(StartCheck, RenderTargetThatCannotBeMadeEnds)
{
    EXPECT_GE(NeedRenderTarget(1920, 1200), 0);
    EXPECT_EXIT(
        {
            toStderr();
            zeb_nullrefusetargets = 1;
            NeedRenderTarget(1920, 1200);
        },
        testing::ExitedWithCode(1), "^Error: the 1920 x 1200 render target cannot be made: out of memory\n$");
    EXPECT_EXIT(
        {
            toStderr();
            // The second video start would drop the first one's buffers, which the engine keeps for good.
            for (int i = 0; i < ZEB_numframebuffers; i++)
                free(ZEB_framebufferdata[i].pixels);
            free(ZEB_scanlinebitmap.pixels);
            zeb_nullrefusetargets = 1;
            ZEB_InitVideo(1920, 1200, 0);
        },
        testing::ExitedWithCode(1),
        "(^|\n)Error: the window's render target cannot be made: out of memory\n$");
}

TEST_F(StartCheck, SoundThatDidNotLoadEndsWithTheReason)
{
    EXPECT_EXIT(
        {
            toStderr();
            s_sound theme = {};
            Soundsystem_LoadSound("kaztheme.wav", &theme);
            NeedSound(&theme, "kaztheme.wav");
        },
        testing::ExitedWithCode(1), "\nError: sound kaztheme.wav not loaded: No such file or directory\n$");
    FILE *f = fopen((root + "/short.wav").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("RIFF", f);
    fclose(f);
    EXPECT_EXIT(
        {
            toStderr();
            s_sound theme = {};
            Soundsystem_LoadSound("short.wav", &theme);
            NeedSound(&theme, "short.wav");
        },
        testing::ExitedWithCode(1),
        // The loader's own "No WAV file" has no line end.
        "Error: sound short.wav not loaded: out of memory, or not a WAV file the loader takes\n$");
}

} // namespace
