// Recordings: the file's round trip and its refusals, the options, and the game's passes on the null
// backends: a scripted play run as a recording, twice and after other plays (ResetGameState), its events,
// its save kept in memory, and a recording taken from the keys played back to the same end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "c_enemy.h"
#include "c_player.h"
#include "citymap.h"
#include "driver_null.h"
#include "gamemath.h"
#include "gamepass.h"
#include "input.h"
#include "menurow.h"
#include "pausemenu.h"
#include "replaymode.h"
#include "savegame.h"
#include "statesum.h"
#include "storyline.h"

namespace
{

const std::string kRes = ZEB_SOURCE_DIR "/res";

// Appends count passes holding mask.
void hold(s_replay *r, int mask, int count)
{
    for (int i = 0; i < count; i++)
        ReplayAppend(r, mask);
}

// Presses mask for one pass and lets go for one.
void tap(s_replay *r, int mask)
{
    hold(r, mask, 1);
    hold(r, 0, 1);
}

// From the title screen to a new game: ENTER ends the logo, ENTER takes START NEW GAME.
void toNewGame(s_replay *r)
{
    hold(r, 0, 2);
    tap(r, ZEB_KEY_ENTER);
    tap(r, ZEB_KEY_ENTER);
}

// In the pause menu's row at MAP: go to SAVE GAME, save, then to EXIT and leave; ENTER on the end screen.
void saveAndLeaveFromPause(s_replay *r)
{
    tap(r, ZEB_KEY_RIGHT);
    hold(r, 0, 12);
    tap(r, ZEB_KEY_RIGHT);
    tap(r, ZEB_KEY_ENTER);
    hold(r, 0, 12);
    tap(r, ZEB_KEY_ENTER);
    tap(r, ZEB_KEY_ESC);
    hold(r, 0, 12);
    tap(r, ZEB_KEY_RIGHT);
    tap(r, ZEB_KEY_ENTER);
    hold(r, 0, 12);
    tap(r, ZEB_KEY_ENTER);
    hold(r, 0, 3);
    hold(r, ZEB_KEY_ENTER, 1);
}

// In play: open the pause menu, then save and leave.
void saveAndLeave(s_replay *r)
{
    tap(r, ZEB_KEY_ESC);
    saveAndLeaveFromPause(r);
}

// A play that drives up the road from the hospital, turns, saves and leaves.
s_replay drivingPlay()
{
    s_replay r;
    ReplayInit(&r, 0);
    toNewGame(&r);
    hold(&r, ZEB_KEY_UP, 120);
    hold(&r, ZEB_KEY_UP | ZEB_KEY_LEFT, 30);
    hold(&r, ZEB_KEY_DOWN, 40);
    hold(&r, ZEB_KEY_CTRL, 1);
    hold(&r, 0, 20);
    saveAndLeave(&r);
    return r;
}

// Gives r checks and focus losses of its own, as a recording has them, for the file's tests.
void sealed(s_replay *r)
{
    r->checks.clear();
    for (uint32_t i = 0; i < (r->passes + REPLAY_CHECKEVERY - 1) / REPLAY_CHECKEVERY; i++)
        r->checks.push_back(0x9E3779B9u * (i + 1));
    r->focuslost = {1, r->passes / 2, r->passes};
}

struct Event {
    uint32_t pass;
    std::string what;
    bool operator==(const Event &o) const { return pass == o.pass && what == o.what; }
};

void collect(uint32_t pass, const char *what, void *ctx)
{
    static_cast<std::vector<Event> *>(ctx)->push_back({pass, what});
}

struct Played {
    s_replayend end;
    std::vector<Event> events;
};

Played run(const s_replay &r)
{
    Played out;
    ReplayRun(&r, collect, &out.events, &out.end);
    return out;
}

bool contains(const std::vector<Event> &events, const std::string &what)
{
    for (const Event &e : events)
        if (e.what == what)
            return true;
    return false;
}

// The script's masks fed to the game while the recorder takes them: a recording with its checks.
const s_replay *recordingScript = nullptr;
size_t recordingRun = 0;
uint32_t recordingUsed = 0;
int scriptMask()
{
    int mask = ReplayMaskAt(recordingScript, &recordingRun, &recordingUsed);
    return mask < 0 ? 0 : mask;
}

s_replay recorded(const s_replay &script, uint64_t contentid)
{
    ResetGameState();
    s_replay r;
    ReplayInit(&r, contentid);
    recordingScript = &script;
    recordingRun = 0;
    recordingUsed = 0;
    ZEB_SetKeyMaskSource(scriptMask);
    // Saves go nowhere, as a recording game's would go to a saved game of the test's own.
    SaveRedirect([](const unsigned char *) { return 1; }, [](unsigned char *) { return 0; });
    ReplayRecordStart(&r);
    for (uint32_t i = 0; i < script.passes && GamePass(); i++) {
    }
    ReplayRecordEnd();
    SaveRedirect(nullptr, nullptr);
    ZEB_SetKeyMaskSource(nullptr);
    return r;
}

// The game started once for the program, in a working folder holding a link to res/.
class GameReplay : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        static char dir[] = "/tmp/kazpi_replay_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        workdir = dir;
        ASSERT_EQ(symlink(kRes.c_str(), (workdir + "/res").c_str()), 0);
        ASSERT_EQ(chdir(dir), 0);
        driver_null_setmillistep(15);
        GameStartup(&GAMESTARTUP_DEFAULTS);
    }
    static void TearDownTestSuite()
    {
        unlink((workdir + "/res").c_str());
        rmdir(workdir.c_str());
    }
    void SetUp() override
    {
        if (access((kRes + "/title.tga").c_str(), R_OK) != 0)
            GTEST_SKIP() << "res/ is not generated (make res): " << kRes;
    }
    static std::string workdir;
};
std::string GameReplay::workdir;

} // namespace

// ---- the file ----

TEST(ReplayFile, RoundTripKeepsEveryField)
{
    s_replay r = drivingPlay();
    sealed(&r);
    r.contentid = 0x0123456789ABCDEFull;
    r.pictures = 2;
    r.hasload = 1;
    for (int i = 0; i < REPLAY_LOADSIZE; i++)
        r.load[i] = (unsigned char)(i * 7);
    std::vector<unsigned char> bytes = ReplayEncode(&r);
    s_replay back;
    char why[REPLAY_WHYSIZE] = "";
    ASSERT_TRUE(ReplayRead(bytes.data(), bytes.size(), &back, why)) << why;
    EXPECT_EQ(back.version, REPLAY_VERSION);
    EXPECT_EQ(back.logic, GAME_LOGICVERSION);
    EXPECT_EQ(back.focuslost, r.focuslost);
    EXPECT_EQ(back.checks, r.checks);
    EXPECT_EQ(back.contentid, r.contentid);
    EXPECT_EQ(back.pictures, 2);
    EXPECT_EQ(back.hasload, 1);
    EXPECT_EQ(memcmp(back.load, r.load, REPLAY_LOADSIZE), 0);
    EXPECT_EQ(back.passes, r.passes);
    ASSERT_EQ(back.runs.size(), r.runs.size());
    for (size_t i = 0; i < r.runs.size(); i++) {
        EXPECT_EQ(back.runs[i].mask, r.runs[i].mask);
        EXPECT_EQ(back.runs[i].count, r.runs[i].count);
    }
    EXPECT_EQ(ReplayEncode(&back), bytes);
}

TEST(ReplayFile, RunsAreRunLengthEncoded)
{
    s_replay r;
    ReplayInit(&r, 0);
    hold(&r, ZEB_KEY_UP, 1000);
    hold(&r, 0xFFFF, 1);
    hold(&r, ZEB_KEY_UP, 2);
    ASSERT_EQ(r.runs.size(), 3u);
    EXPECT_EQ(r.runs[0].count, 1000u);
    EXPECT_EQ(r.runs[1].mask, 0xFFFF);
    EXPECT_EQ(r.passes, 1003u);
    size_t run = 0;
    uint32_t used = 0;
    std::vector<int> masks;
    int mask;
    while ((mask = ReplayMaskAt(&r, &run, &used)) >= 0)
        masks.push_back(mask);
    ASSERT_EQ(masks.size(), 1003u);
    EXPECT_EQ(masks[999], ZEB_KEY_UP);
    EXPECT_EQ(masks[1000], 0xFFFF);
    EXPECT_EQ(masks[1002], ZEB_KEY_UP);
}

TEST(ReplayFile, EveryShorterFileIsRefused)
{
    s_replay r = drivingPlay();
    sealed(&r);
    r.hasload = 1;
    std::vector<unsigned char> bytes = ReplayEncode(&r);
    for (size_t size = 0; size < bytes.size(); size++) {
        s_replay back;
        char why[REPLAY_WHYSIZE] = "";
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + size);
        EXPECT_FALSE(ReplayRead(part.data(), part.size(), &back, why)) << size;
        EXPECT_NE(why[0], 0) << size;
    }
}

// Patches the little-endian value of n bytes at offset.
static void patch(std::vector<unsigned char> *bytes, size_t offset, uint64_t v, int n)
{
    for (int i = 0; i < n; i++)
        (*bytes)[offset + i] = (unsigned char)(v >> (8 * i));
}

// Puts a right checksum back after a patch, so the field's own check is what refuses.
static void reseal(std::vector<unsigned char> *bytes)
{
    bytes->resize(bytes->size() - 4);
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : *bytes) {
        crc ^= b;
        for (int k = 0; k < 8; k++)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; i++)
        bytes->push_back((unsigned char)(crc >> (8 * i)));
}

TEST(ReplayFile, DamagedFilesAreRefusedNamingWhy)
{
    s_replay r;
    ReplayInit(&r, 0);
    hold(&r, ZEB_KEY_UP, 5);
    hold(&r, 0, 5);
    ReplayFocusLost(&r);
    ReplayFinish(&r, r.passes, 77);
    const std::vector<unsigned char> good = ReplayEncode(&r);
    size_t passes = 27;
    size_t firstcount = passes + 8 + 2;
    size_t focus = passes + 8 + 2 * 6;
    size_t checks = focus + 8;
    struct Case {
        const char *name;
        size_t offset;
        uint64_t value;
        int n;
        bool seal;
        const char *why;
    } cases[] = {
        {"magic", 0, 'X', 1, true, "not a KAZ PI recording"},
        {"version", 8, 3, 4, true, "format version 3, this game reads versions 1 to 2"},
        {"start", 24, 1, 1, true, "start 1"},
        {"pictures", 25, 3, 1, true, "pictures 3"},
        {"load flag", 26, 2, 1, true, "load 2"},
        {"pass count", passes, 11, 4, true, "header says 11"},
        {"run count too large", passes + 4, 1000, 4, true, "do not fit"},
        {"zero count", firstcount, 0, 4, true, "run 1 counts 0"},
        {"focus loss count too large", focus, 1000, 4, true, "1000 focus losses do not fit"},
        {"focus loss past the end", focus + 4, 11, 4, true, "focus loss 1 at pass 11 (rising, 1..10)"},
        {"focus loss at pass 0", focus + 4, 0, 4, true, "focus loss 1 at pass 0"},
        {"check count too large", checks, 3, 4, true, "3 checks do not fit"},
        {"check count", checks, 2, 4, true, "2 checks for 10 passes (1)"},
        {"no checks", checks, 0, 4, true, "0 checks for 10 passes (1)"},
        {"checksum", good.size() - 1, (uint64_t)(good.back() ^ 1), 1, false, "checksum"},
        {"a flipped mask", firstcount - 2, ZEB_KEY_DOWN, 2, false, "checksum"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes = good;
        patch(&bytes, c.offset, c.value, c.n);
        if (c.seal)
            reseal(&bytes);
        s_replay back;
        char why[REPLAY_WHYSIZE] = "";
        EXPECT_FALSE(ReplayRead(bytes.data(), bytes.size(), &back, why));
        EXPECT_NE(strstr(why, c.why), nullptr) << why;
    }
    std::vector<unsigned char> longer = good;
    longer.push_back(0);
    s_replay back;
    char why[REPLAY_WHYSIZE] = "";
    EXPECT_FALSE(ReplayRead(longer.data(), longer.size(), &back, why));
    EXPECT_STREQ(why, "damaged: 1 bytes after the end");
    // Format version 1 keeps its build id: a length, then text.
    r.version = 1;
    snprintf(r.buildid, sizeof r.buildid, "kazpi 1.0 logic 912702d690568026");
    std::vector<unsigned char> old = ReplayEncode(&r);
    ASSERT_TRUE(ReplayRead(old.data(), old.size(), &back, why)) << why;
    patch(&old, 12, 0, 2);
    reseal(&old);
    EXPECT_FALSE(ReplayRead(old.data(), old.size(), &back, why));
    EXPECT_NE(strstr(why, "build id of 0 bytes"), nullptr) << why;
}

TEST(ReplayFile, VersionOneFilesAreReadWithoutFocusLossesOrChecks)
{
    s_replay r = drivingPlay();
    r.version = 1;
    snprintf(r.buildid, sizeof r.buildid, "kazpi 1.0 logic 912702d690568026; gcc 12.2.0; x86_64");
    std::vector<unsigned char> bytes = ReplayEncode(&r);
    // The layout of the files version 1 wrote: the build id right after the version.
    ASSERT_EQ(bytes[8], 1);
    EXPECT_EQ(bytes[12] | bytes[13] << 8, (int)strlen(r.buildid));
    s_replay back;
    char why[REPLAY_WHYSIZE] = "";
    ASSERT_TRUE(ReplayRead(bytes.data(), bytes.size(), &back, why)) << why;
    EXPECT_EQ(back.version, 1);
    EXPECT_STREQ(back.buildid, r.buildid);
    EXPECT_TRUE(back.checks.empty() && back.focuslost.empty());
    EXPECT_EQ(ReplayEncode(&back), bytes);
    // Its build id names no logic version: only the resources are compared, and it says it has no checks.
    EXPECT_TRUE(ReplayCheckIds(&back, 0, why)) << why;
    ASSERT_TRUE(ReplayUncheckedNote(&back, why));
    EXPECT_STREQ(why, "format version 1, without checks of the state: played without them");
    uint32_t sum = 0;
    EXPECT_FALSE(ReplayCheckAt(&back, 64, &sum));
}

TEST(ReplayFile, ChecksFallEverySixtyFourPassesAndAtTheEnd)
{
    s_replay r;
    ReplayInit(&r, 0);
    for (uint32_t pass = 1; pass <= 150; pass++) {
        ReplayAppend(&r, 0);
        ReplayPassChecked(&r, pass);
    }
    ReplayAppend(&r, 0); // a pass the game did not finish: the end drops it
    ReplayFinish(&r, 150, 1500);
    EXPECT_EQ(r.passes, 150u);
    EXPECT_EQ(r.checks, (std::vector<uint32_t>{64, 128, 1500}));
    struct Case {
        uint32_t pass;
        int has;
        uint32_t sum;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {64, 1, 64}, {65, 0, 0}, {128, 1, 128}, {150, 1, 1500}, {151, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pass);
        uint32_t sum = 0;
        EXPECT_EQ(ReplayCheckAt(&r, c.pass, &sum), c.has);
        EXPECT_EQ(sum, c.sum);
    }
    // An end on a stretch's last pass needs no check of its own.
    ReplayFinish(&r, 128, 9);
    EXPECT_EQ(r.checks, (std::vector<uint32_t>{64, 128}));
    EXPECT_EQ(r.passes, 128u);
}

TEST(ReplayFile, PassesAreGroupedByThousands)
{
    const std::pair<uint32_t, const char *> cases[] = {
        {0, "0"}, {999, "999"}, {4032, "4,032"}, {1234567, "1,234,567"}, {4294967295u, "4,294,967,295"}};
    for (const auto &c : cases)
        EXPECT_EQ(ReplayGrouped(c.first), c.second);
    s_replay r;
    ReplayInit(&r, 0);
    hold(&r, 0, 7786);
    r.hasload = 1;
    EXPECT_EQ(ReplayDescribe(&r), "7,786 passes (1:56 at the game's tick), logic " +
                                      std::to_string(GAME_LOGICVERSION) + ", with a saved game to load");
}

TEST(ReplayFile, ForeignLogicAndContentAreRefused)
{
    s_replay r;
    ReplayInit(&r, 42);
    char why[REPLAY_WHYSIZE] = "";
    EXPECT_TRUE(ReplayCheckIds(&r, 42, why));
    EXPECT_FALSE(ReplayCheckIds(&r, 43, why));
    EXPECT_NE(strstr(why, "other resources"), nullptr) << why;
    r.logic = GAME_LOGICVERSION + 1;
    EXPECT_FALSE(ReplayCheckIds(&r, 42, why));
    EXPECT_EQ(std::string(why), "made by logic " + std::to_string(GAME_LOGICVERSION + 1) +
                                    ", this game is logic " + std::to_string(GAME_LOGICVERSION));
}

TEST(ReplayFile, TheIdsNameTheLogicVersionAndTheResourcesAlone)
{
    // What ties a recording to a game is the logic version and the content id: no compiler, target or C
    // library, which the same logic does not depend on.
    s_replay r;
    ReplayInit(&r, 0x1122334455667788ull);
    hold(&r, ZEB_KEY_UP, 3);
    ReplayFinish(&r, 3, 5);
    std::vector<unsigned char> bytes = ReplayEncode(&r);
    const unsigned char header[] = {'K',
                                    'A',
                                    'Z',
                                    'P',
                                    'I',
                                    'R',
                                    'E',
                                    'C',
                                    REPLAY_VERSION,
                                    0,
                                    0,
                                    0,
                                    (unsigned char)GAME_LOGICVERSION,
                                    0,
                                    0,
                                    0,
                                    0x88,
                                    0x77,
                                    0x66,
                                    0x55,
                                    0x44,
                                    0x33,
                                    0x22,
                                    0x11};
    ASSERT_GE(bytes.size(), sizeof header);
    EXPECT_EQ(memcmp(bytes.data(), header, sizeof header), 0);
    EXPECT_EQ(bytes.size(), 27u + 8 + 6 + 4 + 4 + 4 + 4);
}

TEST(ReplayFile, WrittenThroughATemporaryFileAndReadBack)
{
    char dir[] = "/tmp/kazpi_replayfile_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/play.rec";
    s_replay r = drivingPlay();
    sealed(&r);
    char why[REPLAY_WHYSIZE] = "";
    ASSERT_TRUE(ReplayWriteFile(path.c_str(), &r, why)) << why;
    EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);
    s_replay back;
    ASSERT_TRUE(ReplayReadFile(path.c_str(), &back, why)) << why;
    EXPECT_EQ(ReplayEncode(&back), ReplayEncode(&r));
    // A folder that cannot be written keeps what was there and says so.
    std::string missing = std::string(dir) + "/no/such/play.rec";
    EXPECT_FALSE(ReplayWriteFile(missing.c_str(), &r, why));
    EXPECT_NE(strstr(why, "cannot be written"), nullptr) << why;
    unlink(path.c_str());
    rmdir(dir);
}

// Each write goes through a temporary file of its own: a file the user keeps at "<path>.tmp" stays, and
// two writers to one path each find their own recording written, the last one standing whole. Temporary
// files an earlier, killed write left are removed once a minute old; fresh ones and other names stay.
TEST(ReplayFile, WritersNeverMeetAndLeaveNoStaleTemporaryFiles)
{
    char dir[] = "/tmp/kazpi_replaywriters_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/play.rec";
    auto put = [](const std::string &name, const std::string &text) {
        FILE *f = fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    };
    put(path + ".tmp", "the user's own");
    put(path + ".tmp.0badcafe", "killed two hours ago");
    put(path + ".tmp.12345678", "killed just now");
    put(path + ".tmp.old", "not a temporary name");
    struct timeval old[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
    ASSERT_EQ(utimes((path + ".tmp.0badcafe").c_str(), old), 0);
    ASSERT_EQ(utimes((path + ".tmp.old").c_str(), old), 0);
    s_replay plays[2] = {drivingPlay(), drivingPlay()};
    hold(&plays[1], ZEB_KEY_UP, 7);
    sealed(&plays[0]);
    sealed(&plays[1]);
    pid_t writers[2];
    for (int w = 0; w < 2; w++) {
        writers[w] = fork();
        if (writers[w] == 0) {
            char why[REPLAY_WHYSIZE] = "";
            int failed = 0;
            for (int i = 0; i < 200; i++)
                failed += !ReplayWriteFile(path.c_str(), &plays[w], why);
            _exit(failed ? 1 : 0);
        }
    }
    for (pid_t writer : writers) {
        int status = 0;
        waitpid(writer, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer was told its write failed";
    }
    s_replay back;
    char why[REPLAY_WHYSIZE] = "";
    ASSERT_TRUE(ReplayReadFile(path.c_str(), &back, why)) << why;
    EXPECT_TRUE(back.passes == plays[0].passes || back.passes == plays[1].passes);
    std::vector<std::string> names;
    DIR *folder = opendir(dir);
    while (dirent *entry = readdir(folder))
        if (entry->d_name[0] != '.')
            names.push_back(entry->d_name);
    closedir(folder);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"play.rec", "play.rec.tmp", "play.rec.tmp.12345678",
                                               "play.rec.tmp.old"}));
    FILE *f = fopen((path + ".tmp").c_str(), "rb");
    char text[32] = "";
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fread(text, 1, sizeof text, f), 14u);
    fclose(f);
    EXPECT_STREQ(text, "the user's own");
    for (const std::string &name : names)
        unlink((std::string(dir) + "/" + name).c_str());
    rmdir(dir);
}

// A recording holds at most one play of 24 hours at the tick: the recorder stops there, and a file that
// claims more (a 124-byte file of 2^32 - 1 passes ran for hours) is refused before it is played.
TEST(ReplayFile, PassesAreBoundedByADayOfPlay)
{
    s_replay r;
    ReplayInit(&r, 0);
    r.runs = {{0, REPLAY_PASSMAX - 1}};
    r.passes = REPLAY_PASSMAX - 1;
    EXPECT_EQ(ReplayAppend(&r, ZEB_KEY_UP), 1);
    EXPECT_EQ(ReplayAppend(&r, ZEB_KEY_UP), 0);
    EXPECT_EQ(r.passes, REPLAY_PASSMAX);
    sealed(&r);
    s_replay back;
    char why[REPLAY_WHYSIZE] = "";
    std::vector<unsigned char> bytes = ReplayEncode(&r);
    EXPECT_TRUE(ReplayRead(bytes.data(), bytes.size(), &back, why)) << why;
    struct Case {
        uint32_t count;
        std::string says;
    } cases[] = {
        {REPLAY_PASSMAX + 1, "damaged: 5760001 passes, more than a play of 24 hours (5760000)"},
        {UINT32_MAX, "damaged: 4294967295 passes, more than a play of 24 hours (5760000)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        r.runs = {{0, c.count}};
        r.passes = c.count;
        bytes = ReplayEncode(&r);
        EXPECT_FALSE(ReplayRead(bytes.data(), bytes.size(), &back, why));
        EXPECT_EQ(std::string(why), c.says);
    }
}

TEST(ReplayFile, ContentIdFollowsNamesSizesAndBytes)
{
    char dir[] = "/tmp/kazpi_content_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string root = dir;
    auto put = [&](const std::string &name, const std::string &text) {
        FILE *f = fopen((root + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    };
    mkdir((root + "/sound").c_str(), 0777);
    put("a.tga", "picture");
    put("sound/b.wav", "sound");
    uint64_t first = 0, id = 0;
    char why[REPLAY_WHYSIZE] = "";
    ASSERT_TRUE(ReplayContentId(dir, &first, why)) << why;
    put(".generated", "stamp");
    ASSERT_TRUE(ReplayContentId(dir, &id, why));
    EXPECT_EQ(id, first) << "dot files are left out";
    put("a.tga", "pictura");
    ASSERT_TRUE(ReplayContentId(dir, &id, why));
    EXPECT_NE(id, first);
    put("a.tga", "picture");
    rename((root + "/a.tga").c_str(), (root + "/c.tga").c_str());
    ASSERT_TRUE(ReplayContentId(dir, &id, why));
    EXPECT_NE(id, first);
    const uint64_t renamed = id;
    EXPECT_FALSE(ReplayContentId((root + "/none").c_str(), &id, why));
    EXPECT_EQ(std::string(why), root + "/none: the resources cannot be listed (No such file or directory)");
    // Links that lead out of the folder are passed over, as the game's scan passes over them; a link that
    // stays inside counts as the file it names.
    std::string outside = root + "-outside";
    ASSERT_EQ(mkdir(outside.c_str(), 0777), 0);
    put("../" + outside.substr(outside.rfind('/') + 1) + "/d.tga", "not a resource");
    ASSERT_EQ(symlink((outside + "/d.tga").c_str(), (root + "/sound/out.tga").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (root + "/more").c_str()), 0);
    ASSERT_TRUE(ReplayContentId(dir, &id, why)) << why;
    EXPECT_EQ(id, renamed) << "a link out of the folder changed the id";
    ASSERT_EQ(symlink("../c.tga", (root + "/sound/in.tga").c_str()), 0);
    ASSERT_TRUE(ReplayContentId(dir, &id, why)) << why;
    EXPECT_NE(id, renamed);
    for (const char *name : {"sound/out.tga", "more", "sound/in.tga"})
        unlink((root + "/" + name).c_str());
    unlink((outside + "/d.tga").c_str());
    rmdir(outside.c_str());
    // An entry that cannot be looked at, here a link to nothing in a subfolder, fails the listing.
    ASSERT_EQ(symlink("missing.wav", (root + "/sound/d.wav").c_str()), 0);
    EXPECT_FALSE(ReplayContentId(dir, &id, why));
    EXPECT_EQ(std::string(why), root + ": the resources cannot be listed (No such file or directory)");
    for (const char *name : {"c.tga", "sound/b.wav", "sound/d.wav", ".generated"})
        unlink((root + "/" + name).c_str());
    rmdir((root + "/sound").c_str());
    rmdir(dir);
}

// ---- the options ----

TEST(ReplayOptionsTest, TakesTheTwoOptionsOutOfTheCommandLine)
{
    struct Case {
        std::vector<std::string> args;
        int ok;
        std::vector<std::string> left;
    } cases[] = {
        {{"kazpi"}, 1, {"kazpi"}},
        {{"kazpi", "--window", "--record", "a.rec", "--mute"}, 1, {"kazpi", "--window", "--mute"}},
        {{"kazpi", "--replay=b.rec"}, 1, {"kazpi"}},
        {{"kazpi", "--record"}, 0, {}},
        {{"kazpi", "--replay="}, 0, {}},
        {{"kazpi", "--record", "a", "--replay", "b"}, 0, {}},
        {{"kazpi", "--recording"}, 1, {"kazpi", "--recording"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "none");
        // Each case is parsed by a fresh copy of the module state: a child process.
        pid_t pid = fork();
        if (pid == 0) {
            std::vector<char *> argv;
            for (const std::string &a : c.args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            int argc = (int)c.args.size();
            int ok = ReplayOptions(&argc, argv.data());
            int same = !ok || argc == (int)c.left.size();
            for (int i = 0; same && ok && i < argc; i++)
                same = c.left[i] == argv[i];
            _exit(ok == c.ok && same ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

// ---- the game's passes ----

TEST_F(GameReplay, ScriptedPlayGoesFromTheTitleToTheEnd)
{
    s_replay r = drivingPlay();
    Played a = run(r);
    EXPECT_EQ(a.end.screen, SCREEN_DONE);
    EXPECT_EQ(a.end.passes, r.passes);
    ASSERT_GE(a.events.size(), 5u);
    EXPECT_EQ(a.events[0], (Event{5, "new game"}));
    EXPECT_TRUE(contains(a.events, "game saved"));
    EXPECT_TRUE(contains(a.events, "exit page"));
    EXPECT_TRUE(contains(a.events, "end screen"));
    EXPECT_EQ(a.events.back().what, "game left");
    EXPECT_EQ(a.events.back().pass, r.passes);
    EXPECT_TRUE(a.end.saved);
    EXPECT_GT(a.end.playtime, 200);
    // The car moved away from the hospital, and the saved record says so.
    unsigned char now[SAVEGAME_SIZE];
    SaveSettingsToMemory(now);
    EXPECT_EQ(memcmp(now, a.end.record, SAVEGAME_SIZE), 0);
    EXPECT_NE(player.y, (float)GAME_HOSPITALY);
    EXPECT_NE(access((workdir + "/savedata.dat").c_str(), F_OK), 0) << "saves go nowhere";
}

TEST_F(GameReplay, ResetGameStateMakesRunsRepeat)
{
    s_replay a = drivingPlay();
    s_replay b;
    ReplayInit(&b, 0);
    toNewGame(&b);
    hold(&b, ZEB_KEY_UP | ZEB_KEY_RIGHT, 300);
    hold(&b, ZEB_KEY_CTRL | ZEB_KEY_UP, 7);
    tap(&b, ZEB_KEY_ESC);
    tap(&b, ZEB_KEY_RIGHT); // stopped inside the pause menu, mid-game
    Played first = run(a);
    Played other = run(b);
    Played again = run(a);
    EXPECT_EQ(again.events, first.events);
    EXPECT_EQ(again.end.hash, first.end.hash);
    EXPECT_EQ(again.end.playtime, first.end.playtime);
    EXPECT_NE(other.end.hash, first.end.hash);
    EXPECT_EQ(other.end.screen, SCREEN_PAUSE);
    EXPECT_FALSE(other.end.saved);
}

TEST_F(GameReplay, ResetGameStateRestoresProgramStartValues)
{
    ResetGameState();
    level = 0;
    currentmission = 2;
    missionstate = 2;
    l1bdes = 1;
    Bhit = -4;
    pauzeselect = pauzestate = 5;
    delay = 7;
    player.shotdelay = 3;
    player.bullets[4].active = 1;
    pauze = wallcrash = watercrash = 1;
    scrollx = scrolly = 99;
    ResetGameState();
    EXPECT_EQ(GameScreen(), SCREEN_START);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(currentmission, 0);
    EXPECT_EQ(missionstate, 0);
    EXPECT_EQ(l1bdes, 0);
    EXPECT_EQ(Bhit, 100);
    EXPECT_EQ(pauzeselect, 1);
    EXPECT_EQ(pauzestate, 1);
    EXPECT_EQ(delay, 0);
    EXPECT_EQ(player.shotdelay, 0);
    EXPECT_EQ(player.bullets[4].active, 0);
    EXPECT_EQ(pauze + wallcrash + watercrash, 0);
    EXPECT_EQ(scrollx + scrolly, 0);
    // The previous key mask is forgotten: a key held before the reset counts as newly pressed after it.
    int pressed = 0;
    ZEB_SetKeyMaskSource([] { return ZEB_KEY_ENTER; });
    ZEB_GetKeys(nullptr, nullptr);
    ResetGameState();
    ZEB_GetKeys(nullptr, &pressed);
    ZEB_SetKeyMaskSource(nullptr);
    EXPECT_EQ(pressed, ZEB_KEY_ENTER);
}

// Keys held through the key-state source, by virtual-key code, for the recorded play below.
static int recordedMask = 0;
static int recordedKeyDown(int vkey)
{
    switch (vkey) {
    case ZEB_VK_UP: return recordedMask & ZEB_KEY_UP;
    case ZEB_VK_LEFT: return recordedMask & ZEB_KEY_LEFT;
    case ZEB_VK_RETURN: return recordedMask & ZEB_KEY_ENTER;
    case ZEB_VK_CONTROL: return recordedMask & ZEB_KEY_CTRL;
    default: return 0;
    }
}

TEST_F(GameReplay, ARecordingOfTheKeysPlaysBackToTheSameEnd)
{
    // The script is played through the keyboard's path while the recorder taps the masks.
    s_replay script;
    ReplayInit(&script, 0);
    toNewGame(&script);
    hold(&script, ZEB_KEY_UP, 90);
    hold(&script, ZEB_KEY_UP | ZEB_KEY_LEFT | ZEB_KEY_CTRL, 45);
    ResetGameState();
    s_replay recorded;
    ReplayInit(&recorded, 0);
    ReplayRecordStart(&recorded);
    ZEB_SetKeyStateSource(recordedKeyDown);
    size_t at = 0;
    uint32_t used = 0;
    int mask;
    while ((mask = ReplayMaskAt(&script, &at, &used)) >= 0) {
        recordedMask = mask;
        GamePass();
    }
    ZEB_SetKeyStateSource(nullptr);
    ReplayRecordEnd();
    unsigned char live[SAVEGAME_SIZE];
    SaveSettingsToMemory(live);
    EXPECT_EQ(recorded.passes, script.passes);
    EXPECT_EQ(recorded.pictures, 1);
    // A check every 64 passes and one at the end, each the state the live play had there.
    EXPECT_EQ(recorded.checks.size(), (size_t)(script.passes + 63) / 64);
    EXPECT_EQ(recorded.checks.back(), GameStateSum());
    Played back = run(recorded);
    EXPECT_FALSE(back.end.saved);
    EXPECT_EQ(back.end.drift, 0u);
    EXPECT_EQ(memcmp(back.end.record, live, SAVEGAME_SIZE), 0);
}

// Keys held on the null platform's keyboard, by mask bit.
static void holdKeys(int mask)
{
    const int keys[][2] = {{ZEB_KEY_UP, ZEB_VK_UP},        {ZEB_KEY_DOWN, ZEB_VK_DOWN},
                           {ZEB_KEY_LEFT, ZEB_VK_LEFT},    {ZEB_KEY_RIGHT, ZEB_VK_RIGHT},
                           {ZEB_KEY_ENTER, ZEB_VK_RETURN}, {ZEB_KEY_ESC, ZEB_VK_ESCAPE},
                           {ZEB_KEY_CTRL, ZEB_VK_CONTROL}};
    for (const auto &k : keys)
        driver_null_setkey(k[1], (mask & k[0]) != 0);
}

static unsigned char liveSave[SAVEGAME_SIZE];
static int liveSaves = 0;
static int keepLiveSave(const unsigned char *record)
{
    memcpy(liveSave, record, SAVEGAME_SIZE);
    liveSaves++;
    return 1;
}

TEST_F(GameReplay, AFocusLossWhileEscapeIsHeldReplaysExactly)
{
    // Through the platform's keyboard and focus: ESC opens the pause menu and ESC closes it; while that ESC
    // is still held the window loses the focus, which pauses the game; the play then saves and leaves.
    s_replay script;
    ReplayInit(&script, 0);
    toNewGame(&script);
    hold(&script, ZEB_KEY_UP, 40);
    tap(&script, ZEB_KEY_ESC);
    hold(&script, ZEB_KEY_ESC, 5); // the second ESC closes the menu; its tap spans five passes
    const uint32_t lost = script.passes - 2;
    hold(&script, 0, 4);
    saveAndLeaveFromPause(&script);
    ResetGameState();
    liveSaves = 0;
    SaveRedirect(keepLiveSave, nullptr);
    s_replay live;
    ReplayInit(&live, 0);
    ReplayRecordStart(&live);
    s_replaywatch watch;
    ReplayWatchStart(&watch);
    std::vector<Event> liveEvents;
    size_t at = 0;
    uint32_t used = 0;
    int mask;
    int paused = 0;
    for (uint32_t pass = 1; (mask = ReplayMaskAt(&script, &at, &used)) >= 0; pass++) {
        // Without the focus every key reads up; another window keeps it for three passes, while ESC is let
        // go.
        driver_null_setfocus(pass < lost || pass >= lost + 3);
        holdKeys(mask);
        GamePass();
        if (pass == lost)
            paused = pauze;
        const char *events[16];
        int n = ReplayWatchPass(&watch, events, 16);
        for (int i = 0; i < n; i++)
            liveEvents.push_back({pass, events[i]});
    }
    holdKeys(0);
    driver_null_setfocus(1);
    ReplayRecordEnd();
    SaveRedirect(nullptr, nullptr);
    ASSERT_EQ(paused, 1) << "the focus loss paused the live game";
    ASSERT_EQ(liveSaves, 1) << "the live game saved";
    EXPECT_EQ(live.focuslost, std::vector<uint32_t>{lost});

    char why[REPLAY_WHYSIZE] = "";
    std::vector<unsigned char> bytes = ReplayEncode(&live);
    s_replay back;
    ASSERT_TRUE(ReplayRead(bytes.data(), bytes.size(), &back, why)) << why;
    Played again = run(back);
    EXPECT_EQ(again.end.drift, 0u);
    ASSERT_TRUE(again.end.saved);
    EXPECT_EQ(memcmp(again.end.record, liveSave, SAVEGAME_SIZE), 0)
        << "the playback saved what the game saved";
    // The live game's saves went past the session that counts them: the rest of the events are the same.
    std::vector<Event> others;
    for (const Event &e : again.events)
        if (e.what != "game saved")
            others.push_back(e);
    EXPECT_EQ(others, liveEvents);
}

TEST_F(GameReplay, APlayThatDriftsStopsAtTheFirstCheckThatDiffers)
{
    s_replay r = recorded(drivingPlay(), 0);
    ASSERT_GE(r.checks.size(), 4u);
    // Pass 150 steers right instead of holding up alone: the car is elsewhere from there on.
    s_replay other = r;
    other.runs.clear();
    other.passes = 0;
    size_t at = 0;
    uint32_t used = 0;
    int mask;
    for (uint32_t pass = 1; (mask = ReplayMaskAt(&r, &at, &used)) >= 0; pass++)
        ReplayAppend(&other, pass == 150 ? mask | ZEB_KEY_RIGHT : mask);
    Played drifted = run(other);
    EXPECT_EQ(drifted.end.drift, 192u);
    EXPECT_EQ(drifted.end.passes, 192u) << "the run stops there";
    char line[REPLAY_WHYSIZE];
    ASSERT_TRUE(ReplayDriftLine(line));
    EXPECT_STREQ(line,
                 "the recording drifts from this game at pass 192: made by a game that plays differently");
    Played same = run(r);
    EXPECT_EQ(same.end.drift, 0u);
    EXPECT_FALSE(ReplayDriftLine(line));
    // A game that ends while the recording goes on drifts where it ended.
    s_replay longer = r;
    hold(&longer, 0, 10);
    longer.checks.push_back(0);
    Played ended = run(longer);
    EXPECT_EQ(ended.end.drift, r.passes);
}

TEST_F(GameReplay, LoadGameReadsTheRecordingsSavedGame)
{
    Played saved = run(drivingPlay());
    s_replay r;
    ReplayInit(&r, 0);
    r.hasload = 1;
    memcpy(r.load, saved.end.record, SAVEGAME_SIZE);
    hold(&r, 0, 2);
    tap(&r, ZEB_KEY_ENTER);
    tap(&r, ZEB_KEY_DOWN); // LOAD GAME
    hold(&r, ZEB_KEY_ENTER, 1);
    // The run ends in the pass that loads, before any game frame moves the cars on.
    Played loaded = run(r);
    EXPECT_EQ(loaded.events.back(), (Event{r.passes, "saved game loaded"}));
    unsigned char now[SAVEGAME_SIZE];
    SaveSettingsToMemory(now);
    EXPECT_EQ(memcmp(now, saved.end.record, SAVEGAME_SIZE), 0);
    r.hasload = 0;
    Played fresh = run(r);
    EXPECT_EQ(fresh.events.back(), (Event{r.passes, "new game"}));
    EXPECT_EQ(player.x, (float)GAME_HOSPITALX);
}

// ---- kazreplay ----

struct Ran {
    int status;
    std::string out;
};

// A command line run in the working folder: its standard output (standard error left out) and status.
static Ran runLine(const std::string &dir, const std::string &line)
{
    std::string command = "cd '" + dir + "' && " + line + " 2>/dev/null";
    Ran ran = {-1, ""};
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return ran;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), p)) > 0)
        ran.out.append(buffer, got);
    int status = pclose(p);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

// kazreplay with args in the working folder.
static Ran kazreplay(const std::string &dir, const std::string &args)
{
    return runLine(dir, ZEB_BINARY_DIR "/tools/kazreplay " + args);
}

static std::string hex(uint64_t v)
{
    char text[17];
    snprintf(text, sizeof(text), "%016llx", (unsigned long long)v);
    return text;
}

TEST_F(GameReplay, KazreplayPrintsTheEventsAndTheEnd)
{
    char why[REPLAY_WHYSIZE] = "";
    uint64_t contentid = 0;
    ASSERT_TRUE(ReplayContentId("res", &contentid, why)) << why;
    s_replay r = recorded(drivingPlay(), contentid);
    ASSERT_TRUE(ReplayWriteFile("play.rec", &r, why)) << why;
    Played here = run(r);
    std::string endid =
        std::to_string(here.end.passes) + ":" + std::to_string(here.end.playtime) + ":" + hex(here.end.hash);

    Ran ran = kazreplay(workdir, "play.rec");
    EXPECT_EQ(ran.status, 0) << ran.out;
    std::string events;
    for (const Event &e : here.events)
        events += "pass " + std::to_string(e.pass) + ": " + e.what + "\n";
    EXPECT_EQ(ran.out.substr(0, events.size()), events);
    EXPECT_NE(ran.out.find("end id: " + endid + "\n"), std::string::npos) << ran.out;

    EXPECT_EQ(kazreplay(workdir, "play.rec --expect " + endid).status, 0);
    EXPECT_EQ(kazreplay(workdir, "play.rec --expect " + hex(here.end.hash)).status, 0);
    struct Case {
        std::string expect;
        std::string names;
    } cases[] = {
        {"1:" + std::to_string(here.end.playtime) + ":" + hex(here.end.hash),
         "passes " + std::to_string(here.end.passes)},
        {std::to_string(here.end.passes) + ":5:" + hex(here.end.hash), "play time"},
        {hex(here.end.hash ^ 1), "save hash " + hex(here.end.hash)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expect);
        Ran wrong = kazreplay(workdir, "play.rec --expect " + c.expect);
        EXPECT_EQ(wrong.status, 1);
        EXPECT_NE(wrong.out.find("the end differs: " + c.names), std::string::npos) << wrong.out;
    }
    EXPECT_EQ(kazreplay(workdir, "play.rec --expect 12xy").status, 2);

    ASSERT_EQ(kazreplay(workdir, "play.rec --save out.dat").status, 0);
    FILE *f = fopen((workdir + "/out.dat").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char saved[SAVEGAME_SIZE + 1];
    EXPECT_EQ(fread(saved, 1, sizeof(saved), f), (size_t)SAVEGAME_SIZE);
    fclose(f);
    EXPECT_EQ(memcmp(saved, here.end.record, SAVEGAME_SIZE), 0);
    unlink((workdir + "/out.dat").c_str());

    // The same play in format version 1 plays to the same report, after one line saying it is unchecked.
    r.version = 1;
    snprintf(r.buildid, sizeof r.buildid, "kazpi 1.0 logic 912702d690568026");
    ASSERT_TRUE(ReplayWriteFile("play.rec", &r, why)) << why;
    Ran old = kazreplay(workdir, "play.rec");
    EXPECT_EQ(old.status, 0) << old.out;
    const std::string note =
        "kazreplay: play.rec: format version 1, without checks of the state: played without "
        "them\n";
    EXPECT_EQ(old.out, note + ran.out);
    unlink((workdir + "/play.rec").c_str());
}

TEST_F(GameReplay, KazreplayNamesTheDriftsPassAndTheOtherLogic)
{
    char why[REPLAY_WHYSIZE] = "";
    uint64_t contentid = 0;
    ASSERT_TRUE(ReplayContentId("res", &contentid, why)) << why;
    s_replay r = recorded(drivingPlay(), contentid);
    r.checks[2] ^= 1; // the state after pass 192 as another game had it
    ASSERT_TRUE(ReplayWriteFile("drift.rec", &r, why)) << why;
    Played here = run(r);
    Ran drift = kazreplay(workdir, "drift.rec");
    EXPECT_EQ(drift.status, 2);
    std::string events;
    for (const Event &e : here.events)
        if (e.pass <= 192)
            events += "pass " + std::to_string(e.pass) + ": " + e.what + "\n";
    EXPECT_EQ(drift.out,
              events + "kazreplay: drift.rec: the recording drifts from this game at pass 192: made by a "
                       "game that plays differently\n");
    r.checks[2] ^= 1;
    r.logic = GAME_LOGICVERSION + 3;
    ASSERT_TRUE(ReplayWriteFile("drift.rec", &r, why)) << why;
    Ran other = kazreplay(workdir, "drift.rec");
    EXPECT_EQ(other.status, 2);
    EXPECT_EQ(other.out, "kazreplay: drift.rec: made by logic " + std::to_string(GAME_LOGICVERSION + 3) +
                             ", this game is logic " + std::to_string(GAME_LOGICVERSION) + "\n");
    unlink("drift.rec");
}

// --record keeps the saved game LOAD GAME would read: a FIFO there is refused at once, never waited on (an
// alarm ends a child that waits).
TEST_F(GameReplay, RecordingNeverWaitsOnASpecialFileAsTheSavedGame)
{
    ASSERT_EQ(mkfifo("savedata.dat", 0600), 0);
    pid_t pid = fork();
    if (pid == 0) {
        alarm(10);
        char arg0[] = "kazpi", arg1[] = "--record", arg2[] = "fifo.rec";
        char *argv[] = {arg0, arg1, arg2, nullptr};
        int argc = 3;
        _exit(ReplayOptions(&argc, argv) && ReplayPrepare() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    unlink("savedata.dat");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST_F(GameReplay, KazreplayRefusesDamagedAndForeignRecordings)
{
    s_replay r = drivingPlay();
    sealed(&r);
    char why[REPLAY_WHYSIZE] = "";
    ASSERT_TRUE(ReplayWriteFile("foreign.rec", &r, why)) << why; // content id 0
    std::vector<unsigned char> bytes = ReplayEncode(&r);
    bytes.pop_back();
    FILE *f = fopen("short.rec", "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    struct Case {
        std::string args;
        int status;
        std::string says;
    } cases[] = {
        {"foreign.rec", 2, "foreign.rec: made with other resources"},
        {"short.rec", 2, "short.rec: damaged: the file is short"},
        {"none.rec", 2, "none.rec: cannot be opened"},
        {"", 2, "usage: kazreplay FILE"},
        {"a.rec b.rec", 2, "usage: kazreplay FILE"},
        {"--help", 0, "usage: kazreplay FILE"},
        {"foreign.rec --help", 0, "usage: kazreplay FILE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        Ran ran = kazreplay(workdir, c.args);
        EXPECT_EQ(ran.status, c.status);
        EXPECT_NE(ran.out.find(c.says), std::string::npos) << ran.out;
        EXPECT_EQ(std::count(ran.out.begin(), ran.out.end(), '\n'), 1) << ran.out;
        EXPECT_EQ(ran.out.rfind("kazreplay: ", 0), 0u) << ran.out;
    }
    // Without resources, before any recording is read: the line names the program that looked.
    char empty[] = "/tmp/kazpi_nores_XXXXXX";
    ASSERT_NE(mkdtemp(empty), nullptr);
    Ran none = kazreplay(empty, workdir + "/foreign.rec");
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out.rfind("kazreplay: no game resources in ", 0), 0u) << none.out;
    EXPECT_EQ(kazreplay(empty, "--help").status, 0);
    rmdir(empty);
    unlink("foreign.rec");
    unlink("short.rec");
}

// ---- what a recording writes over and reads ----

// kazpi with args in the working folder, without a display: its output and exit status. A recording that
// is taken gets as far as the window ("No display", status 1); one refused stops before it with status 2.
static Ran kazpi(const std::string &dir, const std::string &args)
{
    return runLine(dir, "env -u DISPLAY -u WAYLAND_DISPLAY " ZEB_BINARY_DIR "/kazpi " + args);
}

// --record and kazreplay's --save take only a path where nothing stands or a regular file does, and never
// the game's own saved game; whatever stood there is left as it was.
TEST_F(GameReplay, OutputsThatAreNotRegularFilesOrTheSavedGameAreRefusedBeforePlay)
{
    ASSERT_EQ(mkdir("folder.rec", 0777), 0);
    ASSERT_EQ(mkfifo("fifo.rec", 0666), 0);
    ASSERT_EQ(symlink("elsewhere.rec", "link.rec"), 0);
    FILE *f = fopen("savedata.dat", "wb");
    ASSERT_NE(f, nullptr);
    fputs("the player's save", f);
    fclose(f);
    // A device of /dev/null's numbers where the test may make one (root), never the system's own.
    bool device = mknod("device.rec", S_IFCHR | 0666, makedev(1, 3)) == 0;
    struct Case {
        std::string path, why;
    } cases[] = {
        {device ? "device.rec" : "fifo.rec", "it is not a regular file"},
        {"folder.rec", "it is a folder"},
        {"fifo.rec", "it is not a regular file"},
        {"link.rec", "it is a link"},
        {"savedata.dat", "it is the game's saved game"},
        {"./savedata.dat", "it is the game's saved game"},
        {workdir + "/savedata.dat", "it is the game's saved game"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        Ran game = kazpi(workdir, "--record " + c.path);
        EXPECT_EQ(game.status, 2);
        EXPECT_EQ(game.out, "kazpi: " + c.path + ": cannot be written (" + c.why + ")\n");
        s_replay r = drivingPlay();
        sealed(&r);
        char why[REPLAY_WHYSIZE] = "";
        ASSERT_TRUE(ReplayContentId("res", &r.contentid, why)) << why;
        ASSERT_TRUE(ReplayWriteFile("play.rec", &r, why)) << why;
        Ran tool = kazreplay(workdir, "play.rec --save " + c.path);
        EXPECT_EQ(tool.status, 2);
        EXPECT_EQ(tool.out, "kazreplay: " + c.path + ": cannot be written (" + c.why + ")\n");
    }
    struct stat info;
    EXPECT_TRUE(stat("folder.rec", &info) == 0 && S_ISDIR(info.st_mode));
    EXPECT_TRUE(stat("fifo.rec", &info) == 0 && S_ISFIFO(info.st_mode));
    EXPECT_TRUE(!device || (stat("device.rec", &info) == 0 && S_ISCHR(info.st_mode)));
    EXPECT_TRUE(lstat("link.rec", &info) == 0 && S_ISLNK(info.st_mode));
    EXPECT_TRUE(stat("savedata.dat", &info) == 0 && info.st_size == 17);
    // A regular file and a new name are taken.
    for (const char *path : {"play.rec", "new.rec"}) {
        SCOPED_TRACE(path);
        Ran game = kazpi(workdir, std::string("--record ") + path);
        EXPECT_EQ(game.status, 1) << game.out;
        EXPECT_EQ(game.out.rfind("No display", 0), 0u) << game.out;
    }
    for (const char *name : {"fifo.rec", "device.rec", "link.rec", "savedata.dat", "play.rec"})
        unlink(name);
    rmdir("folder.rec");
}

// The recording keeps the saved game as the play's first LOAD GAME reads it, when it reads it: a link is
// refused there as LOAD GAME refuses it, and a save another copy makes after the start is the one read.
TEST_F(GameReplay, TheRecordingKeepsTheSavedGameLoadGameRead)
{
    Played saved = run(drivingPlay());
    auto putSave = [&](const unsigned char *bytes) {
        FILE *f = fopen("kept.dat", "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes, 1, SAVEGAME_SIZE, f);
        fclose(f);
    };
    unsigned char other[SAVEGAME_SIZE];
    NewGame();
    SaveSettingsToMemory(other);
    struct Case {
        const char *what;
        int link;    // savedata.dat is a link to kept.dat, else kept.dat renamed to it
        int replace; // another copy saves the other game after the recording starts
        int hasload;
    } cases[] = {
        {"a link", 1, 0, 0},
        {"saved after the start", 0, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        putSave(saved.end.record);
        if (c.link)
            ASSERT_EQ(symlink("kept.dat", "savedata.dat"), 0);
        else
            ASSERT_EQ(rename("kept.dat", "savedata.dat"), 0);
        pid_t child = fork();
        if (child == 0) {
            char arg0[] = "kazpi", arg1[] = "--record", arg2[] = "loaded.rec";
            char *argv[] = {arg0, arg1, arg2, nullptr};
            int argc = 3;
            if (!ReplayOptions(&argc, argv) || !ReplayPrepare())
                _exit(2);
            if (c.replace) {
                putSave(other);
                rename("kept.dat", "savedata.dat");
            }
            s_replay script;
            ReplayInit(&script, 0);
            hold(&script, 0, 2);
            tap(&script, ZEB_KEY_ENTER);
            tap(&script, ZEB_KEY_DOWN); // LOAD GAME
            hold(&script, ZEB_KEY_ENTER, 1);
            ResetGameState();
            ReplayPlayStart(&script);
            SaveRedirect(nullptr, nullptr); // the keys of the script, the file's saved game
            while (ReplayPlayLeft() > 0)
                GamePass();
            ReplayStop();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        s_replay r;
        char why[REPLAY_WHYSIZE] = "";
        ASSERT_TRUE(ReplayReadFile("loaded.rec", &r, why)) << why;
        EXPECT_EQ(r.hasload, c.hasload);
        if (c.hasload) {
            EXPECT_EQ(memcmp(r.load, other, SAVEGAME_SIZE), 0);
        }
        for (const char *name : {"loaded.rec", "savedata.dat", "kept.dat"})
            unlink(name);
    }
}
