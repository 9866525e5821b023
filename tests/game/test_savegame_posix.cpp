// The saved game's safe write where only POSIX can set the scene: no descriptor left, a file size limit, a
// read-only folder, links and names at the temporary file's place, a full or read-only disk in a mount
// namespace, copies saving at once and copies killed in their saves, special files and links at the saved
// game's place.
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include "savegame_fixture.h"

namespace
{

// Ways a save can fail; each must leave the previous file as it was and no temporary file behind.
enum SaveFailure { NO_DESCRIPTOR_LEFT, FILE_SIZE_LIMIT, READ_ONLY_DIRECTORY };

struct SaveFailureCase {
    const char *name;
    SaveFailure failure;
};

TEST_F(SaveGameTest, FailedSaveLeavesThePreviousFileIntact)
{
    const SaveFailureCase cases[] = {
        {"no file descriptor is left for the temporary file", NO_DESCRIPTOR_LEFT},
        {"the disk takes no more than 100 bytes", FILE_SIZE_LIMIT},
        {"the directory cannot be written", READ_ONLY_DIRECTORY},
    };
    for (const SaveFailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failure == READ_ONLY_DIRECTORY && geteuid() == 0) {
            std::printf("skipped '%s': the superuser writes into read-only directories\n", c.name);
            continue;
        }
        NewGame();
        ASSERT_EQ(SetSettings(), 1);
        const Bytes previous = ReadFile("savedata.dat");
        Scramble();

        struct rlimit oldlimit;
        getrlimit(RLIMIT_FSIZE, &oldlimit);
        void (*oldhandler)(int) = signal(SIGXFSZ, SIG_IGN);
        if (c.failure == FILE_SIZE_LIMIT) {
            struct rlimit limit = {100, oldlimit.rlim_max};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (c.failure == READ_ONLY_DIRECTORY)
            chmod(".", 0500);

        testing::internal::CaptureStdout();
        struct rlimit oldfiles;
        getrlimit(RLIMIT_NOFILE, &oldfiles);
        if (c.failure == NO_DESCRIPTOR_LEFT) {
            int lowest = dup(0); // every descriptor from the lowest free one on is refused
            close(lowest);
            struct rlimit files = {(rlim_t)lowest, oldfiles.rlim_max};
            setrlimit(RLIMIT_NOFILE, &files);
        }
        int saved = SetSettings();
        setrlimit(RLIMIT_NOFILE, &oldfiles);
        setrlimit(RLIMIT_FSIZE, &oldlimit);
        signal(SIGXFSZ, oldhandler);
        chmod(".", 0700);
        std::string line = testing::internal::GetCapturedStdout();

        EXPECT_EQ(saved, 0);
        EXPECT_EQ(line.rfind("savedata.dat: cannot be saved (", 0), 0u) << line;
        EXPECT_NE(line.find("), the previous saved game is kept\n"), std::string::npos) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
        EXPECT_EQ(ReadFile("savedata.dat"), previous);
        EXPECT_EQ(access("savedata.dat.tmp", F_OK), -1);
        EXPECT_EQ(Entries("."), Names{"savedata.dat"}) << "a temporary file is left";
    }
}

// What stands at the old fixed temporary name before a save (another copy of the game may be writing it): a
// link to another file, a second name of one, or a file.
enum TempEntry { TEMP_SYMLINK, TEMP_HARDLINK, TEMP_STALE_FILE };

struct TempEntryCase {
    const char *name;
    TempEntry entry;
};

TEST_F(SaveGameTest, WhatStandsAtATemporaryNameIsNeverWrittenThroughNorRemoved)
{
    const TempEntryCase cases[] = {
        {"a symbolic link to another file", TEMP_SYMLINK},
        {"a hard link to another file", TEMP_HARDLINK},
        {"a stale temporary file", TEMP_STALE_FILE},
    };
    const Bytes other(50, 'k');
    for (const TempEntryCase &c : cases) {
        SCOPED_TRACE(c.name);
        remove("savedata.dat");
        remove("savedata.dat.tmp");
        WriteFile("other", other);
        int made = 0;
        if (c.entry == TEMP_SYMLINK)
            made = symlink("other", "savedata.dat.tmp");
        if (c.entry == TEMP_HARDLINK)
            made = link("other", "savedata.dat.tmp");
        ASSERT_EQ(made, 0);
        if (c.entry == TEMP_STALE_FILE)
            WriteFile("savedata.dat.tmp", Bytes(400, 'x'));
        Scramble();
        ASSERT_EQ(SetSettings(), 1);
        EXPECT_EQ(ReadFile("other"), other);
        struct stat info;
        ASSERT_EQ(lstat("savedata.dat", &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_nlink, 1u);
        EXPECT_EQ(ReadFile("savedata.dat"), Saved());
        // Not this save's own file: it stays as it was.
        ASSERT_EQ(lstat("savedata.dat.tmp", &info), 0);
        EXPECT_EQ(S_ISLNK(info.st_mode), c.entry == TEMP_SYMLINK);
        EXPECT_EQ(ReadFile("savedata.dat.tmp"), c.entry == TEMP_STALE_FILE ? Bytes(400, 'x') : other);
        EXPECT_EQ(Entries("."), (Names{"other", "savedata.dat", "savedata.dat.tmp"}));
    }
}

Bytes BytesOf(const std::string &text) { return Bytes(text.begin(), text.end()); }

// A mount namespace of this process's own, as the superuser or through a user namespace; "" once entered,
// else why not.
std::string EnterPrivateMounts()
{
    if (unshare(CLONE_NEWNS) != 0) {
        uid_t uid = geteuid();
        gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no mount namespace: ") + strerror(errno);
        WriteFile("/proc/self/uid_map", BytesOf("0 " + std::to_string(uid) + " 1"));
        WriteFile("/proc/self/setgroups", BytesOf("deny"));
        WriteFile("/proc/self/gid_map", BytesOf("0 " + std::to_string(gid) + " 1"));
    }
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make the mounts private: ") + strerror(errno);
    return "";
}

// The disk: full, or mounted read-only, under a saved game of its own.
enum DiskFailure { DISK_FULL, DISK_READ_ONLY };

// In a child with mounts of its own: a small file system at "disk" holding a saved game, then made full or
// read-only, then a save. Writes what went wrong to out, or "skipped: why"; exits 0 when all held.
int SaveOnABadDisk(DiskFailure failure, FILE *out)
{
    std::string why = EnterPrivateMounts();
    if (why.empty() && mount("tmpfs", "disk", "tmpfs", 0, "size=16k") != 0)
        why = std::string("no tmpfs: ") + strerror(errno);
    if (!why.empty()) {
        fprintf(out, "skipped: %s", why.c_str());
        return 0;
    }
    NewGame();
    if (SetSettingsFile("disk/savedata.dat") != 1) {
        fprintf(out, "the first save failed");
        return 1;
    }
    const Bytes previous = ReadFile("disk/savedata.dat");
    if (failure == DISK_FULL) {
        FILE *fill = fopen("disk/fill", "wb");
        while (fill && fputc(0, fill) != EOF && fflush(fill) == 0) {
        }
        if (fill)
            fclose(fill);
    }
    if (failure == DISK_READ_ONLY && mount(nullptr, "disk", nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        fprintf(out, "cannot remount read-only: %s", strerror(errno));
        return 1;
    }
    player.playtime = 777;
    const char *fault = nullptr;
    if (SetSettingsFile("disk/savedata.dat") != 0)
        fault = "the save reported success";
    else if (ReadFile("disk/savedata.dat") != previous)
        fault = "the previous saved game changed";
    else if (Entries("disk") !=
             (failure == DISK_FULL ? Names{"fill", "savedata.dat"} : Names{"savedata.dat"}))
        fault = "a temporary file is left";
    if (fault)
        fprintf(out, "%s", fault);
    return fault ? 1 : 0;
}

struct DiskCase {
    const char *name;
    DiskFailure failure;
    const char *line; // the start of the line the failed save prints
};

TEST_F(SaveGameTest, FullOrReadOnlyDiskKeepsThePreviousGameEvenForTheSuperuser)
{
    const DiskCase cases[] = {
        {"full", DISK_FULL, "disk/savedata.dat: cannot be saved (No space left on device)"},
        {"read-only", DISK_READ_ONLY, "disk/savedata.dat: cannot be saved (Read-only file system)"},
    };
    ASSERT_EQ(mkdir("disk", 0700), 0);
    for (const DiskCase &c : cases) {
        SCOPED_TRACE(c.name);
        fflush(stdout);
        FILE *report = tmpfile();
        FILE *lines = tmpfile();
        ASSERT_TRUE(report && lines);
        pid_t pid = fork();
        if (pid == 0) {
            dup2(fileno(lines), 1);
            _exit(SaveOnABadDisk(c.failure, report) == 0 && fflush(report) == 0 ? 0 : 1);
        }
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        char text[512] = "", line[512] = "";
        rewind(report);
        rewind(lines);
        size_t n = fread(text, 1, sizeof(text) - 1, report);
        text[n] = 0;
        n = fread(line, 1, sizeof(line) - 1, lines);
        line[n] = 0;
        fclose(report);
        fclose(lines);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
        if (strncmp(text, "skipped: ", 9) == 0) {
            std::printf("skipped the %s disk: %s\n", c.name, text + 9);
            continue;
        }
        EXPECT_EQ(std::string(line).rfind(c.line, 0), 0u) << line;
        EXPECT_EQ(std::count(line, line + strlen(line), '\n'), 1) << line;
    }
}
// A count for the runs below: the environment's value when it names one (for longer runs by hand), else
// fallback.
int RunLength(const char *variable, int fallback)
{
    const char *value = getenv(variable);
    return value && atoi(value) > 0 ? atoi(value) : fallback;
}

// The state every saver below starts from, with playtime as the one field that tells the saves apart.
Bytes SavedWithPlaytime(int playtime)
{
    int kept = player.playtime;
    player.playtime = playtime;
    Bytes bytes = Saved();
    player.playtime = kept;
    return bytes;
}

// A whole saved game of base's state with any playtime: what a reader may find at any moment.
bool CompleteGameOf(const Bytes &bytes, const Bytes &base)
{
    return bytes.size() == base.size() && std::equal(bytes.begin(), bytes.begin() + 24, base.begin()) &&
           std::equal(bytes.begin() + 28, bytes.end(), base.begin() + 28);
}

int PlaytimeOf(const Bytes &bytes)
{
    int playtime;
    memcpy(&playtime, bytes.data() + 24, 4);
    return playtime;
}

// One copy of the game in a child process: saves rounds games (playtime id * 1000000 + n) once go says
// so, sends the count of saves reported failed to result, and stays, holding its folder, until end closes.
void SaverCopy(int id, int rounds, int go, int result, int end, FILE *lines)
{
    dup2(fileno(lines), 1);
    char byte;
    if (read(go, &byte, 1) != 1)
        _exit(2);
    int failed = 0;
    for (int n = 0; n < rounds; n++) {
        player.playtime = id * 1000000 + n;
        failed += SetSettings() != 1;
    }
    fflush(stdout);
    _exit(write(result, &failed, sizeof failed) == sizeof failed && read(end, &byte, 1) == 0 ? 0 : 2);
}

std::string ReadAll(FILE *f)
{
    std::string text;
    rewind(f);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    return text;
}

size_t CountOf(const std::string &text, const std::string &what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        count++;
    return count;
}

TEST_F(SaveGameTest, TwoCopiesSavingAtOnceAndAReaderOnlyEverSeeWholeGames)
{
    const int rounds = RunLength("SAVEGAME_STRESS_SAVES", 200);
    Scramble();
    const Bytes base = Saved();
    WriteFile("savedata.dat", SavedWithPlaytime(0));
    int go[2], result[2], end[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(result), 0);
    ASSERT_EQ(pipe(end), 0);
    FILE *lines[2] = {tmpfile(), tmpfile()};
    ASSERT_TRUE(lines[0] && lines[1]);
    fflush(stdout);
    pid_t copies[2];
    for (int id = 0; id < 2; id++) {
        copies[id] = fork();
        if (copies[id] == 0) {
            close(end[1]);
            SaverCopy(id + 1, rounds, go[0], result[1], end[0], lines[id]);
        }
        ASSERT_GT(copies[id], 0);
    }
    close(end[0]);
    close(result[1]);
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    // The reader: every look at the file until both copies have reported.
    int reports = 0, failed = 0, reads = 0, invalid = 0;
    fcntl(result[0], F_SETFL, O_NONBLOCK);
    while (reports < 2) {
        int count;
        if (read(result[0], &count, sizeof count) == sizeof count) {
            reports++;
            failed += count;
        }
        reads++;
        invalid += !CompleteGameOf(ReadFile("savedata.dat"), base);
    }
    close(end[1]);
    for (pid_t copy : copies) {
        int status = -1;
        ASSERT_EQ(waitpid(copy, &status, 0), copy);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string said = ReadAll(lines[0]) + ReadAll(lines[1]);
    fclose(lines[0]);
    fclose(lines[1]);
    std::printf("two copies, %d saves each: %d reads, %d invalid, %d saves reported failed\n", rounds, reads,
                invalid, failed);
    EXPECT_EQ(invalid, 0);
    EXPECT_EQ(failed, 0);
    // The game saved last is one copy's last, whole.
    const Bytes last = ReadFile("savedata.dat");
    ASSERT_TRUE(CompleteGameOf(last, base));
    EXPECT_TRUE(PlaytimeOf(last) == 1000000 + rounds - 1 || PlaytimeOf(last) == 2000000 + rounds - 1);
    EXPECT_EQ(Entries("."), Names{"savedata.dat"}) << "a temporary file is left";
    // The second copy to reach the folder says so, once.
    EXPECT_EQ(CountOf(said, "another copy of the game keeps its saved game here too"), 1u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    close(go[0]);
    close(go[1]);
    close(result[0]);
}

// One copy of the game in a child process saving for ever (playtime id * 1000000 + n), a byte to done
// after each save.
[[noreturn]] void EndlessSaver(int id, int done)
{
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    for (int n = 0;; n++) {
        player.playtime = id * 1000000 + n;
        SetSettings();
        if (write(done, "s", 1) != 1)
            _exit(2);
    }
}

TEST_F(SaveGameTest, CopiesKilledAtRandomDuringTheirSavesLeaveTheOldOrANewWholeGame)
{
    const int trials = RunLength("SAVEGAME_KILL_TRIALS", 300);
    Scramble();
    const Bytes base = Saved();
    std::mt19937 random(20261225);
    int invalid = 0, leftovers = 0;
    for (int trial = 0; trial < trials; trial++) {
        WriteFile("savedata.dat", SavedWithPlaytime(trial));
        fflush(stdout);
        pid_t copies[2];
        int done[2][2];
        for (int id = 0; id < 2; id++) {
            ASSERT_EQ(pipe(done[id]), 0);
            copies[id] = fork();
            if (copies[id] == 0)
                EndlessSaver(id + 1, done[id][1]);
            ASSERT_GT(copies[id], 0);
            close(done[id][1]);
        }
        // Each copy is killed once a random count of its saves is done: somewhere in its next one.
        for (int id = 0; id < 2; id++) {
            int saves = std::uniform_int_distribution<int>(0, 6)(random);
            char byte;
            for (int n = 0; n < saves; n++)
                ASSERT_EQ(read(done[id][0], &byte, 1), 1);
            kill(copies[id], SIGKILL);
        }
        for (int id = 0; id < 2; id++) {
            waitpid(copies[id], nullptr, 0);
            close(done[id][0]);
        }
        invalid += !CompleteGameOf(ReadFile("savedata.dat"), base);
        // A killed save leaves its own temporary file; no later save removes it.
        for (const std::string &name : Entries(".")) {
            if (name != "savedata.dat")
                leftovers += unlink(name.c_str()) == 0;
        }
    }
    std::printf("%d kill trials of two copies: %d files not whole, %d temporary files left by killed saves\n",
                trials, invalid, leftovers);
    EXPECT_EQ(invalid, 0);
}

// What stands at "savedata.dat" when LOAD GAME reads it.
enum SpecialEntry {
    SPECIAL_FIFO,
    SPECIAL_SOCKET,
    SPECIAL_LINK_TO_FIFO,
    SPECIAL_LINK_TO_GAME,
    SPECIAL_DIRECTORY
};

struct SpecialCase {
    const char *name;
    SpecialEntry entry;
    const char *line;
};

// In a child: LoadSettings with its line into lines; exit status 0 when it started a new game.
[[noreturn]] void LoadInAChild(FILE *lines)
{
    dup2(fileno(lines), 1);
    LoadSettings();
    fflush(stdout);
    _exit(player.playtime == 0 && player.x == 5888.0f ? 0 : 1);
}

TEST_F(SaveGameTest, LoadTakesNeitherASpecialFileNorALinkAndNeverWaitsOnOne)
{
    const SpecialCase cases[] = {
        {"a FIFO", SPECIAL_FIFO, "savedata.dat: cannot be read, starting a new game\n"},
        {"a socket", SPECIAL_SOCKET,
         "savedata.dat: cannot be opened (No such device or address), starting a new game\n"},
        {"a link to a FIFO", SPECIAL_LINK_TO_FIFO,
         "savedata.dat: cannot be opened (it is a link), starting a new game\n"},
        {"a link to a saved game", SPECIAL_LINK_TO_GAME,
         "savedata.dat: cannot be opened (it is a link), starting a new game\n"},
        {"a directory", SPECIAL_DIRECTORY, "savedata.dat: cannot be read, starting a new game\n"},
    };
    Scramble();
    WriteFile("game", Saved());
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    for (const SpecialCase &c : cases) {
        SCOPED_TRACE(c.name);
        int socketfd = -1;
        if (c.entry == SPECIAL_FIFO) {
            ASSERT_EQ(mkfifo("savedata.dat", 0600), 0);
        }
        if (c.entry == SPECIAL_SOCKET) {
            socketfd = socket(AF_UNIX, SOCK_STREAM, 0);
            struct sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            strcpy(address.sun_path, "savedata.dat");
            ASSERT_EQ(bind(socketfd, (struct sockaddr *)&address, sizeof address), 0);
        }
        if (c.entry == SPECIAL_LINK_TO_FIFO) {
            ASSERT_EQ(symlink("fifo", "savedata.dat"), 0);
        }
        if (c.entry == SPECIAL_LINK_TO_GAME) {
            ASSERT_EQ(symlink("game", "savedata.dat"), 0);
        }
        if (c.entry == SPECIAL_DIRECTORY) {
            ASSERT_EQ(mkdir("savedata.dat", 0700), 0);
        }
        FILE *lines = tmpfile();
        ASSERT_NE(lines, nullptr);
        fflush(stdout);
        pid_t child = fork();
        if (child == 0)
            LoadInAChild(lines);
        // A load that waits on the file is stopped after 20 s and fails the case.
        int status = -1;
        for (int tries = 0; tries < 2000 && waitpid(child, &status, WNOHANG) == 0; tries++)
            usleep(10000);
        if (waitpid(child, &status, WNOHANG) == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "LoadSettings waited on " << c.name;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no new game";
            EXPECT_EQ(ReadAll(lines), c.line);
        }
        fclose(lines);
        if (socketfd >= 0)
            close(socketfd);
        if (c.entry == SPECIAL_DIRECTORY)
            rmdir("savedata.dat");
        else
            unlink("savedata.dat");
    }
    EXPECT_EQ(ReadFile("game"), Saved()) << "the file behind the link is left as it is";
}

} // namespace
