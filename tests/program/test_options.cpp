// The command-line options and the settings file (program/options), as tables of cases, and the real program
// answering --help, --version and a bad option without a display.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver_local.h"
#include "driver_null.h"
#include "game.h"
#include "input_local.h"
#include "options.h"
#include "screenmode.h"
#include "video_local.h"
#include "zeb.h"

namespace
{

// The fields a case checks, in the record's order.
struct Fields {
    // The struct is a plain aggregate, so the tables fill it by position. All members are int: two
    // values swapped in a row still compile and check the wrong field. The renderer choice is not
    // among them, which is why it has a table of its own.
    int help, version, window, width, height, keepaspect, volume, mute;
};

// Copies the whole set out at once, so comparing it also shows that a case left alone the fields
// it does not mention.
Fields Read(const s_options &o)
{
    return {o.help, o.version, o.window, o.width, o.height, o.keepaspect, o.volume, o.mute};
}

// EXPECT_EQ on Fields needs this. A member added to the struct must be added here as well, or a
// difference in it passes unnoticed.
bool operator==(const Fields &a, const Fields &b)
{
    return a.help == b.help && a.version == b.version && a.window == b.window && a.width == b.width &&
           a.height == b.height && a.keepaspect == b.keepaspect && a.volume == b.volume && a.mute == b.mute;
}

// GoogleTest finds this operator through the namespace of Fields and uses it in failure messages;
// without it a mismatch would be printed as raw bytes.
std::ostream &operator<<(std::ostream &os, const Fields &f)
{
    return os << "{help " << f.help << ", version " << f.version << ", window " << f.window << " " << f.width
              << "x" << f.height << ", keep " << f.keepaspect << ", volume " << f.volume << ", mute "
              << f.mute << "}";
}

// Stands above the tables because their rows copy it. The size is 1280x800 even though window is
// 0, so a bare --window changes one field only.
const Fields kDefaults = {0, 0, 0, 1280, 800, 0, 100, 0};

struct ArgsCase {
    std::vector<const char *> args;
    bool good;
    Fields fields;     // when good
    // Compared as a prefix, so a row may stop before the part of the message that lists the
    // accepted range.
    const char *error; // the start of the line, when bad
};

// The size rows sit on both sides of each limit: 320X200 and 16384x16384 pass, while 319, 16385
// and a height of 199 fail. The twenty-digit width exceeds a 64-bit integer, so it must be refused
// and not wrap into range. Of a repeated option the last one counts: --volume=10 then --volume=20
// gives 20, and --fullscreen after --window returns to the defaults.
const ArgsCase kArgsCases[] = {
    {{}, true, kDefaults, ""},
    {{"--help"}, true, {1, 0, 0, 1280, 800, 0, 100, 0}, ""},
    {{"--version"}, true, {0, 1, 0, 1280, 800, 0, 100, 0}, ""},
    {{"--window"}, true, {0, 0, 1, 1280, 800, 0, 100, 0}, ""},
    {{"--window=1024x768"}, true, {0, 0, 1, 1024, 768, 0, 100, 0}, ""},
    {{"--window=320X200"}, true, {0, 0, 1, 320, 200, 0, 100, 0}, ""},
    {{"--window=16384x16384"}, true, {0, 0, 1, 16384, 16384, 0, 100, 0}, ""},
    {{"--window", "--fullscreen"}, true, kDefaults, ""},
    {{"--keep-aspect"}, true, {0, 0, 0, 1280, 800, 1, 100, 0}, ""},
    {{"--volume=0"}, true, {0, 0, 0, 1280, 800, 0, 0, 0}, ""},
    {{"--volume=100"}, true, kDefaults, ""},
    {{"--volume", "35"}, true, {0, 0, 0, 1280, 800, 0, 35, 0}, ""},
    {{"--volume=10", "--volume=20"}, true, {0, 0, 0, 1280, 800, 0, 20, 0}, ""},
    {{"--mute"}, true, {0, 0, 0, 1280, 800, 0, 100, 1}, ""},
    {{"--window=800x600", "--keep-aspect", "--mute", "--volume=5"}, true, {0, 0, 1, 800, 600, 1, 5, 1}, ""},
    {{"--bogus"}, false, {}, "kazpi: unknown option \"--bogus\""},
    {{"--windows"}, false, {}, "kazpi: unknown option \"--windows\""},
    {{"-h"}, false, {}, "kazpi: unknown argument \"-h\""},
    {{"--"}, false, {}, "kazpi: unknown argument \"--\""},
    {{"window"}, false, {}, "kazpi: unknown argument \"window\""},
    {{"--window=319x800"}, false, {}, "kazpi: --window has a bad value"},
    {{"--window=100x100"},
     false,
     {},
     "kazpi: --window has a bad value (--window[=WxH], width 320..16384, height 200..16384)"},
    {{"--window=1280x199"}, false, {}, "kazpi: --window has a bad value"},
    {{"--window=16385x800"}, false, {}, "kazpi: --window has a bad value"},
    {{"--window=1280"}, false, {}, "kazpi: --window has a bad value"},
    {{"--window=x800"}, false, {}, "kazpi: --window has a bad value"},
    {{"--window=1280x800x"}, false, {}, "kazpi: --window has a bad value"},
    {{"--window=+1280x800"}, false, {}, "kazpi: --window has a bad value"},
    {{"--window="}, false, {}, "kazpi: --window has a bad value"},
    {{"--window=99999999999999999999x800"}, false, {}, "kazpi: --window has a bad value"},
    {{"--volume=101"}, false, {}, "kazpi: --volume has a bad value (--volume=0..100)"},
    {{"--volume=-1"}, false, {}, "kazpi: --volume has a bad value"},
    {{"--volume=5a"}, false, {}, "kazpi: --volume has a bad value"},
    {{"--volume="}, false, {}, "kazpi: --volume has a bad value"},
    {{"--volume"}, false, {}, "kazpi: --volume needs a value"},
    {{"--mute=1"}, false, {}, "kazpi: --mute takes no value"},
    {{"--help=all"}, false, {}, "kazpi: --help takes no value"},
};

struct VideoCase {
    std::vector<const char *> args;
    bool good;
    // Compared in good rows only; the 0 in the bad ones is filler.
    int video;
};

// The value is matched by case, so GL is refused, unlike the capital X that a window size accepts.
// A later --video replaces an earlier one.
const VideoCase kVideoCases[] = {
    {{}, true, OPTIONS_VIDEOAUTO},
    {{"--video=gl"}, true, OPTIONS_VIDEOGL},
    {{"--video", "soft"}, true, OPTIONS_VIDEOSOFT},
    {{"--video=soft", "--video=gl"}, true, OPTIONS_VIDEOGL},
    {{"--video=vulkan"}, false, 0},
    {{"--video=GL"}, false, 0},
    {{"--video"}, false, 0},
};

TEST(Video, TheRendererOptionTakesGlOrSoft)
{
    for (const VideoCase &c : kVideoCases) {
        // Only the first argument labels the row, so the two rows that begin with a bare --video
        // share a label.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        // The rows hold what follows the program name, so element 0 is filled in here. No null
        // pointer follows the last argument: the count passed to the parser is the only bound of
        // the list.
        std::vector<const char *> argv = {"kazpi"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        s_options options;
        options_defaults(&options);
        char error[256] = "";
        // A fatal check inside the loop: the first row with the wrong result ends the test and the
        // rows after it do not run.
        ASSERT_EQ(options_parseargs((int)argv.size(), argv.data(), &options, error, sizeof error),
                  c.good ? 1 : 0)
            << error;
        if (c.good) {
            EXPECT_EQ(options.video, c.video);
        }
    }
}

// Each row of kArgsCases becomes a test of its own under Options/Args, so one failing row does not
// stop the others. The plain TEST(Args, ...) further down does not use this class.
class Args : public testing::TestWithParam<ArgsCase> {};

TEST_P(Args, ParseIntoTheRecordOrNameTheBadOneInOneLine)
{
    const ArgsCase &c = GetParam();
    std::vector<const char *> argv = {"kazpi"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    s_options options;
    options_defaults(&options);
    char error[256] = "";
    int good = options_parseargs((int)argv.size(), argv.data(), &options, error, sizeof error);
    // The bool is promoted to 0 or 1, so success has to be exactly 1 and not just any nonzero
    // value.
    ASSERT_EQ(good, c.good) << error;
    if (c.good) {
        EXPECT_EQ(Read(options), c.fields);
        return;
    }
    // rfind with position 0 can match at the very start only, which makes it a prefix test: 0 on a
    // match, npos otherwise.
    EXPECT_EQ(std::string(error).rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(std::string(error).find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Options, Args, testing::ValuesIn(kArgsCases));

TEST(Args, ALongArgumentIsCutToTheErrorBuffer)
{
    // 1002 characters, far beyond the 64 bytes of the error buffer below.
    std::string longer = "--" + std::string(1000, 'a');
    const char *argv[] = {"kazpi", longer.c_str()};
    s_options options;
    options_defaults(&options);
    char error[64];
    EXPECT_EQ(options_parseargs(2, argv, &options, error, sizeof error), 0);
    // 63 characters: the message fills the buffer and the last byte is left for the terminator. A
    // message without a terminator would make this read run past the array.
    EXPECT_EQ(std::string(error).size(), sizeof error - 1);
}

struct ConfigCase {
    // A std::string and not a C string, because one row has null bytes inside its text.
    std::string text;
    Fields fields;
    // The number of lines skipped, which is what the parser returns.
    int bad;
    // Compared in full, so an extra or a missing message fails the case, and so does a wrong line
    // number.
    const char *lines; // what the parser prints
};

const ConfigCase kConfigCases[] = {
    {"", kDefaults, 0, ""},
    {"window = 1024x768\nkeep-aspect\nvolume=30\nmute\n", {0, 0, 1, 1024, 768, 1, 30, 1}, 0, ""},
    {"# a comment\n\n   \n\twindow\t=\t800x600\t\r\nvolume = 7", {0, 0, 1, 800, 600, 0, 7, 0}, 0, ""},
    {"window\nfullscreen\n", kDefaults, 0, ""},
    {"bogus\nvolume = 40\n",
     {0, 0, 0, 1280, 800, 0, 40, 0},
     1,
     "kazpi.conf:1: unknown setting, line skipped\n"},
    {"help\nversion\n", kDefaults, 2,
     "kazpi.conf:1: unknown setting, line skipped\nkazpi.conf:2: unknown setting, line skipped\n"},
    {"volume = loud\nmute = yes\nwindow = 1x1\nvolume\n", kDefaults, 4,
     "kazpi.conf:1: bad value (0..100), line skipped\nkazpi.conf:2: takes no value, line skipped\n"
     "kazpi.conf:3: bad value (width 320..16384, height 200..16384), line skipped\n"
     "kazpi.conf:4: needs a value, line skipped\n"},
    {"= 5\n=\nvolume 50\n", kDefaults, 3,
     "kazpi.conf:1: unknown setting, line skipped\nkazpi.conf:2: unknown setting, line skipped\n"
     "kazpi.conf:3: unknown setting, line skipped\n"},
    {std::string("mute\0\nvolume = 1\0\n", 18),
     {0, 0, 0, 1280, 800, 0, 100, 0},
     2,
     "kazpi.conf:1: unknown setting, line skipped\nkazpi.conf:2: bad value (0..100), line skipped\n"},
    {"volume = " + std::string(300, '1') + "\nmute\n",
     {0, 0, 0, 1280, 800, 0, 100, 1},
     1,
     "kazpi.conf:1: bad value (0..100), line skipped\n"},
};

class Config : public testing::TestWithParam<ConfigCase> {};

TEST_P(Config, GoodLinesApplyAndBadOnesAreNamedAndSkipped)
{
    const ConfigCase &c = GetParam();
    s_options options;
    options_defaults(&options);
    // The parser reports bad lines on standard output. The capture must be ended by
    // GetCapturedStdout before another one starts, as GoogleTest allows one at a time.
    testing::internal::CaptureStdout();
    // Pointer and length are passed separately so that null bytes in the text reach the parser.
    int bad = options_parseconfig(c.text.data(), c.text.size(), "kazpi.conf", &options);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(bad, c.bad);
    EXPECT_EQ(printed, c.lines);
    EXPECT_EQ(Read(options), c.fields);
}

INSTANTIATE_TEST_SUITE_P(Options, Config, testing::ValuesIn(kConfigCases));

// kazpi.cpp reads the file into the record first and the options over it.
TEST(Config, OptionsGivenWinOverTheFile)
{
    std::string text = "window = 1024x768\nvolume = 30\n";
    const char *argv[] = {"kazpi", "--window=800x600", "--fullscreen", "--volume=90"};
    s_options options;
    options_defaults(&options);
    options_parseconfig(text.data(), text.size(), "kazpi.conf", &options);
    char error[128];
    ASSERT_EQ(options_parseargs(4, argv, &options, error, sizeof error), 1);
    // --window=800x600 replaces the file's 1024x768 and sets window, then --fullscreen clears
    // window but keeps the size. The volume goes from 30 in the file to 90.
    EXPECT_EQ(Read(options), (Fields{0, 0, 0, 800, 600, 0, 90, 0}));
}

// Gives each test a new folder under /tmp, so a settings file left by one test cannot be found by
// the next.
class ConfigFile : public testing::Test {
  protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/kazpi-options-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    // Removes the folder with its contents, since the tests leave a settings file or a FIFO in it.
    void TearDown() override { ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0); }
    std::string dir;
};

TEST_F(ConfigFile, AMissingFileChangesNothingAndADirectoryIsNamed)
{
    s_options options;
    options_defaults(&options);
    // No settings file is the normal case and counts as success, also when the folder it would be
    // in is missing, as in the next check. Something that is there but cannot be read as a file
    // returns 0 and is named.
    EXPECT_EQ(options_loadconfig((dir + "/none.conf").c_str(), &options), 1);
    EXPECT_EQ(options_loadconfig((dir + "/none/kazpi.conf").c_str(), &options), 1);
    EXPECT_EQ(Read(options), kDefaults);
    testing::internal::CaptureStdout();
    EXPECT_EQ(options_loadconfig(dir.c_str(), &options), 0);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind(dir + ": not read", 0), 0u) << printed;
    EXPECT_EQ(Read(options), kDefaults);
}

// A FIFO as the settings file is named and skipped at once, never waited on (an alarm ends a child that
// waits).
TEST_F(ConfigFile, AFifoIsNamedAndNeverWaitedOn)
{
    std::string path = dir + "/kazpi.conf";
    // Opening a FIFO for reading normally blocks until a writer opens it, and this one never gets
    // a writer.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    testing::internal::CaptureStdout();
    // The load runs in a child so that a blocked open cannot hang the whole test run. The child
    // inherits the redirected standard output, so its message ends up in the parent's capture.
    pid_t pid = fork();
    if (pid == 0) {
        // If the load waits, SIGALRM kills the child after ten seconds; WIFEXITED is then false
        // and the check below fails.
        alarm(10);
        s_options options;
        options_defaults(&options);
        int loaded = options_loadconfig(path.c_str(), &options);
        // _exit does not flush stdio buffers, so without this the message would be lost. _exit
        // itself is used so that the child does not run the exit handlers it inherited from the
        // test program.
        fflush(stdout);
        _exit(loaded == 0 && Read(options) == kDefaults ? 0 : 1);
    }
    int status = 0;
    // Waits before the capture is read, so the child's output is complete by then.
    waitpid(pid, &status, 0);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(printed.rfind(path + ": not read", 0), 0u) << printed;
}

TEST_F(ConfigFile, AFileIsReadAndATooLargeOneIgnored)
{
    std::string path = dir + "/kazpi.conf";
    FILE *fp = fopen(path.c_str(), "w");
    fputs("mute\nvolume = 20\n", fp);
    fclose(fp);
    s_options options;
    options_defaults(&options);
    EXPECT_EQ(options_loadconfig(path.c_str(), &options), 1);
    EXPECT_EQ(Read(options), (Fields{0, 0, 0, 1280, 800, 0, 20, 1}));

    // Mode "w" empties the file first. The new text is 70005 bytes, one good setting and then a
    // comment, so its size is the only reason to refuse it.
    fp = fopen(path.c_str(), "w");
    fputs("mute\n", fp);
    fputs(std::string(70000, '#').c_str(), fp);
    fclose(fp);
    // The first load left mute 1 and volume 20 in the record; without a reset the last check could
    // not show that the large file applied nothing.
    options_defaults(&options);
    testing::internal::CaptureStdout();
    EXPECT_EQ(options_loadconfig(path.c_str(), &options), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("not read"), std::string::npos);
    EXPECT_EQ(Read(options), kDefaults);
}

TEST(ConfigPath, TheBaseDirectoryRulesHold)
{
    // XDG_CONFIG_HOME counts only as an absolute path. Unset, empty or relative, it gives way to
    // .config under HOME, and if HOME is unset or empty too there is no path and the result is 0.
    const struct {
        const char *config, *home;
        int found;
        const char *path;
    } cases[] = {
        {"/cfg", "/home/u", 1, "/cfg/kazpi/kazpi.conf"},
        {nullptr, "/home/u", 1, "/home/u/.config/kazpi/kazpi.conf"},
        {"", "/home/u", 1, "/home/u/.config/kazpi/kazpi.conf"},
        {"relative", "/home/u", 1, "/home/u/.config/kazpi/kazpi.conf"},
        {nullptr, nullptr, 0, ""},
        {nullptr, "", 0, ""},
    };
    // Copied into strings because the pointer getenv returns may become invalid once setenv
    // changes the variable.
    std::string savedconfig = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    std::string savedhome = getenv("HOME") ? getenv("HOME") : "";
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.config ? c.config : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        c.config ? setenv("XDG_CONFIG_HOME", c.config, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        char path[256] = "";
        EXPECT_EQ(options_configpath(path, sizeof path), c.found);
        if (c.found) {
            EXPECT_STREQ(path, c.path);
        }
    }
    // A slash and 300 letters make an absolute path that is longer than the 256-byte buffer even
    // before the file name is added.
    setenv("XDG_CONFIG_HOME", std::string(300, 'a').insert(0, "/").c_str(), 1);
    char small[256];
    EXPECT_EQ(options_configpath(small, sizeof small), 0); // does not fit
    // An empty saved value means unset or empty, which the path rules treat alike, so it is put
    // back as unset.
    savedconfig.empty() ? unsetenv("XDG_CONFIG_HOME") : setenv("XDG_CONFIG_HOME", savedconfig.c_str(), 1);
    setenv("HOME", savedhome.c_str(), 1);
}

TEST(MasterVolume, PercentMapsOntoTheSoundSystemsScale)
{
    // Each row is volume, mute, expected result. Full volume is 256 and fractions are dropped: 1
    // percent is 2.56 and gives 2. Mute gives 0 whatever the volume.
    const int cases[][3] = {{100, 0, 256}, {50, 0, 128}, {0, 0, 0}, {1, 0, 2}, {100, 1, 0}};
    for (auto &c : cases) {
        s_options options;
        options_defaults(&options);
        options.volume = c[0];
        options.mute = c[1];
        EXPECT_EQ(options_mastervolume(&options), c[2]);
    }
}

// ---- the window the options ask for, and the switch during play ----

std::vector<int> heldKeys;

// Takes the place of the real keyboard: a key is down exactly while its code is in heldKeys, which
// the tests set before each sample.
int heldKey(int vkey) { return std::count(heldKeys.begin(), heldKeys.end(), vkey) != 0; }

struct Mode {
    int width, height, fullscreen;
};

// The video is started once in a run; a test that starts it again first lets go of what the last start
// made: the render targets' pixel copies and the scanline bitmap.
void ReleaseVideo()
{
    // The pointers are cleared along with the memory and the count goes back to 0, so nothing
    // refers to the freed pixels when the video starts again.
    for (int i = 0; i < ZEB_numframebuffers; i++) {
        free(ZEB_framebufferdata[i].pixels);
        ZEB_framebufferdata[i].pixels = nullptr;
    }
    ZEB_numframebuffers = 0;
    // The capture keeps anything printed during the deletion out of the test output; its text is
    // dropped.
    testing::internal::CaptureStdout();
    ZEB_DeleteBitmap(&ZEB_scanlinebitmap);
    testing::internal::GetCapturedStdout();
}

// Asks the null driver which window mode it was given, so the tests see the result of a switch
// without a display. The shown flag is fetched because the call fills it, but it is not used.
Mode NullMode()
{
    int width, height, fullscreen, shown;
    driver_null_windowmode(&width, &height, &fullscreen, &shown);
    return {width, height, fullscreen};
}

TEST(ScreenMode, TheOptionsChooseTheWindowAndThePresent)
{
    // With window 0 the mode is the 1920x1200 set below, whatever size the options hold: the last
    // row asks for 1024x600 and still gets the full screen. With window 1 the size comes from the
    // options.
    const struct {
        int window, width, height, keep;
        Mode mode;
    } cases[] = {{0, 1280, 800, 0, {1920, 1200, 1}},
                 {1, 1280, 800, 0, {1280, 800, 0}},
                 {1, 1024, 600, 1, {1024, 600, 0}},
                 {0, 1024, 600, 1, {1920, 1200, 1}}};
    horizontal = 1920;
    vertical = 1200;
    ASSERT_EQ(driver_openwindow(), 1);
    for (auto &c : cases) {
        // The row's index. It relies on c being a reference into the array; a copy would have an
        // unrelated address.
        SCOPED_TRACE(&c - cases);
        options_defaults(&gameoptions);
        gameoptions.window = c.window;
        gameoptions.width = c.width;
        gameoptions.height = c.height;
        gameoptions.keepaspect = c.keep;
        // The options reach the video in two steps: options_startup puts them into the startup
        // record, and StartVideo opens the mode from that.
        s_gamestartup startup = GAMESTARTUP_DEFAULTS;
        options_startup(&gameoptions, &startup);
        StartVideo(&startup);
        Mode mode = NullMode();
        EXPECT_EQ(mode.width, c.mode.width);
        EXPECT_EQ(mode.height, c.mode.height);
        EXPECT_EQ(mode.fullscreen, c.mode.fullscreen);
        EXPECT_EQ(ZEB_keepaspect, c.keep);
        // Has to run before the next round calls StartVideo again.
        ReleaseVideo();
    }
    // gameoptions and the aspect setting are globals shared with the other tests, so both are put
    // back.
    options_defaults(&gameoptions);
    ZEB_SetKeepAspect(0);
}

TEST(ScreenMode, F11AndAltEnterSwitchOncePerPress)
{
    // The steps form one sequence on a single video start, and each depends on the one before. F11
    // goes from full screen to the window, does nothing while held, and works again only after a
    // step with no keys.
    const struct {
        std::vector<int> keys;
        int fullscreen;
    } steps[] = {
        {{}, 1},
        {{ZEB_VK_F11}, 0},
        {{ZEB_VK_F11}, 0}, // held: no second switch
        {{}, 0},
        {{ZEB_VK_F11}, 1},
        {{}, 1},
        {{ZEB_VK_RETURN}, 1},              // ENTER alone plays on
        {{ZEB_VK_RETURN, ZEB_VK_MENU}, 0}, // ALT added to a held ENTER switches
        {{}, 0},
        {{ZEB_VK_MENU}, 0},
        {{ZEB_VK_MENU, ZEB_VK_RETURN}, 1},
        {{ZEB_VK_MENU, ZEB_VK_RETURN, ZEB_VK_F11}, 1}, // one switch while any of them holds
        {{}, 1},
    };
    horizontal = 1920;
    vertical = 1200;
    options_defaults(&gameoptions);
    // A size other than the default, so that a return to the window shows that the size from the
    // options was used.
    gameoptions.width = 1024;
    gameoptions.height = 640;
    ASSERT_EQ(driver_openwindow(), 1);
    s_gamestartup startup = GAMESTARTUP_DEFAULTS;
    options_startup(&gameoptions, &startup);
    StartVideo(&startup);
    ZEB_SetKeyStateSource(heldKey);
    for (auto &step : steps) {
        SCOPED_TRACE(&step - steps);
        heldKeys = step.keys;
        // Takes the new key sample that HandleScreenKeys then acts on; in the opposite order the
        // switch would come one step late.
        ZEB_GetKeys(nullptr, nullptr);
        HandleScreenKeys();
        Mode mode = NullMode();
        EXPECT_EQ(mode.fullscreen, step.fullscreen);
        EXPECT_EQ(mode.width, step.fullscreen ? 1920 : 1024);
        EXPECT_EQ(mode.height, step.fullscreen ? 1200 : 640);
    }
    // Detaches heldKey, so that later tests do not read the keys left in heldKeys.
    ZEB_SetKeyStateSource(nullptr);
    options_defaults(&gameoptions);
    ReleaseVideo();
}

// Alt+Enter that the samples miss (its keys tapped between two of them) switches once on the key event's
// report; a report while Return is held switches nothing more.
TEST(ScreenMode, AnAltEnterOnlyTheKeyEventSawSwitchesOnce)
{
    // Traced from full screen: an event with no key in the sample gives the window, and a quiet
    // step changes nothing. An event with Return held gives full screen again, and a second event
    // during the same hold leaves it there.
    const struct {
        bool event;
        std::vector<int> keys;
        int fullscreen;
    } steps[] = {
        {false, {}, 1},
        {true, {}, 0},
        {false, {}, 0},
        {true, {ZEB_VK_RETURN}, 1}, // Alt let go before the sample
        {true, {ZEB_VK_RETURN}, 1},
        {false, {}, 1},
    };
    horizontal = 1920;
    vertical = 1200;
    options_defaults(&gameoptions);
    ASSERT_EQ(driver_openwindow(), 1);
    s_gamestartup startup = GAMESTARTUP_DEFAULTS;
    options_startup(&gameoptions, &startup);
    StartVideo(&startup);
    ZEB_SetKeyStateSource(heldKey);
    for (auto &step : steps) {
        SCOPED_TRACE(&step - steps);
        // Reported before the sample is taken, as for a key press that falls between two samples.
        if (step.event)
            input_altreturn();
        heldKeys = step.keys;
        ZEB_GetKeys(nullptr, nullptr);
        HandleScreenKeys();
        EXPECT_EQ(NullMode().fullscreen, step.fullscreen);
    }
    ZEB_SetKeyStateSource(nullptr);
    ReleaseVideo();
}

// ---- the real program, without a display ----

// Runs the game with args, no display and an empty settings folder; its standard output into output.
int RunGame(const std::string &args, std::string *output)
{
    // Both display variables are removed, and the settings folder points at nothing so that the
    // user's own file cannot change the result. Standard error is merged in, so messages on either
    // stream reach the caller. The shell splits args, which lets one string hold several options.
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME=/nonexistent " ZEB_BINARY_DIR
                          "/kazpi " +
                          args + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
        *output += buffer;
    // A program ended by a signal has no exit status; it is reported as -1, which no expected
    // status equals.
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, HelpAndVersionAnswerWithoutADisplay)
{
    std::string help, version;
    EXPECT_EQ(RunGame("--help", &help), 0);
    EXPECT_EQ(help.rfind("Usage: kazpi [OPTION]...\n", 0), 0u) << help;
    for (const char *option : {"--window[=WxH]", "--keep-aspect", "--volume=0..100", "--mute", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_EQ(RunGame("--version", &version), 0);
    // An exact match, so any extra line, such as a warning on standard error, fails it.
    EXPECT_EQ(version, "kazpi 1.0\n");
}

TEST(Program, ABadOptionPrintsOneLineAndExitsWithTwo)
{
    // One of each kind: an unknown option, a value out of range, a malformed value and a stray
    // argument.
    const char *cases[] = {"--bogus", "--volume=300", "--window=12", "extra"};
    for (const char *args : cases) {
        SCOPED_TRACE(args);
        std::string output;
        EXPECT_EQ(RunGame(args, &output), 2);
        // Both streams are in the output, so a single newline also shows that no usage text or
        // second message follows.
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        EXPECT_EQ(output.rfind("kazpi: ", 0), 0u) << output;
    }
}

// The build's own program started in an empty folder takes the source tree's res/ it was built from: it
// gets past the resources to the window, which it lacks without a display, and writes nothing there.
TEST(Program, TheBuildsProgramFindsTheSourceTreesResFromAnotherFolder)
{
    // The images are generated separately; without them the program could not get as far as the
    // window, so the test is skipped and does not fail.
    if (access(ZEB_SOURCE_DIR "/res/title.tga", R_OK) != 0)
        GTEST_SKIP() << "res/ is not generated (make res)";
    char dir[] = "/tmp/kazpi_devres_XXXXXX", back[4096];
    ASSERT_NE(mkdtemp(dir), nullptr);
    ASSERT_NE(getcwd(back, sizeof back), nullptr);
    // The program is started through a shell that inherits the current folder, so the test process
    // itself has to move there and then back.
    ASSERT_EQ(chdir(dir), 0);
    std::string output;
    int status = RunGame("", &output);
    ASSERT_EQ(chdir(back), 0);
    // rmdir removes only an empty folder, so its success shows that the program wrote nothing
    // there.
    EXPECT_EQ(rmdir(dir), 0) << "the folder stays empty";
    // Status 1 is the failure to open a window, distinct from the 2 of a bad option. The next two
    // checks tell it from a failure to find the resources.
    EXPECT_EQ(status, 1) << output;
    EXPECT_EQ(output.find("no game resources"), std::string::npos) << output;
    EXPECT_NE(output.find("No display"), std::string::npos) << output;
}

} // namespace
