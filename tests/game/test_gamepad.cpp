// The real game played with a gamepad: SDL's virtual game controller, attached in the game's process before
// its input starts. A on the title starts a new game, the right trigger drives the car off, start pauses
// and B goes back, and the pad unplugged while its stick steers leaves the car going straight with no key
// held. A child process runs the game with the keyboard silent; a script in the key-state source, which the
// game asks on its own thread at every key sample, works the pad and writes what it saw to a pipe, which
// the test reads and checks.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "c_player.h"
#include "game.h"
#include "gamepass.h"
#include "zeb.h"

namespace
{

const char *kTitlePicture = ZEB_SOURCE_DIR "/res/title.tga";

// Key samples each step of the script may take; a 15 ms pass takes one or two.
const int kStepSamples = 1200;
// Seconds after which a game that no longer samples its keys is ended.
const unsigned int kWatchdog = 150;

// What the script saw, step by step; step names the one it ended in.
struct Seen {
    char step[32];
    int started;          // the game began after A on the title
    int titleSamples;     // key samples on the title screens
    float moved;          // pixels the car went under the right trigger
    int paused, resumed;  // start opened the pause menu, B closed it
    float turned;         // degrees the stick turned the car before the unplug
    float angleUnplugged; // heading when the pad went
    float angleAfter;     // heading 40 samples later
    int heldAfter;        // the key mask after the unplug
};

// ---- the child: the game with the script ----

enum ScriptStep { TITLE, DRIVE, PAUSE, RESUME, STEER, COAST, DONE };

struct Script {
    ScriptStep step = TITLE;
    int samples = 0; // in this step
    SDL_Joystick *pad = nullptr;
    float x0 = 0, y0 = 0, angle0 = 0;
    Seen seen = {};
    int pipe = -1;
};

Script script;

const char *StepName(ScriptStep step)
{
    static const char *names[] = {"title", "drive", "pause", "resume", "steer", "coast", "done"};
    return names[step];
}

void Report(int status)
{
    snprintf(script.seen.step, sizeof script.seen.step, "%s", StepName(script.step));
    if (write(script.pipe, &script.seen, sizeof script.seen) != (ssize_t)sizeof script.seen)
        status = 2;
    _exit(status);
}

void Next(ScriptStep step)
{
    script.step = step;
    script.samples = 0;
}

void Button(SDL_GameControllerButton button, int down)
{
    SDL_JoystickSetVirtualButton(script.pad, button, down);
}

void Unplug()
{
    SDL_JoystickID id = SDL_JoystickInstanceID(script.pad);
    SDL_JoystickClose(script.pad);
    for (int i = 0; i < SDL_NumJoysticks(); i++)
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
            SDL_JoystickDetachVirtual(i);
}

// A pressed for 4 samples, released for 4, until the game runs: the first press may only end the intro.
void OnTitle()
{
    script.seen.titleSamples++;
    if (!gameactive) {
        Button(SDL_CONTROLLER_BUTTON_A, script.samples / 4 % 2 == 0);
        return;
    }
    Button(SDL_CONTROLLER_BUTTON_A, 0);
    script.seen.started = 1;
    script.x0 = player.x;
    script.y0 = player.y;
    Next(DRIVE);
}

void OnDrive()
{
    SDL_JoystickSetVirtualAxis(script.pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    script.seen.moved = hypotf(player.x - script.x0, player.y - script.y0);
    if (script.seen.moved > 24) {
        SDL_JoystickSetVirtualAxis(script.pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        Next(PAUSE);
    }
}

// A button held for 4 samples, then released until flag turns to want.
int PressUntil(SDL_GameControllerButton button, const int &flag, int want)
{
    Button(button, script.samples < 4);
    return script.samples > 4 && flag == want;
}

void OnPause()
{
    if (PressUntil(SDL_CONTROLLER_BUTTON_START, pauze, 1)) {
        script.seen.paused = 1;
        Next(RESUME);
    }
}

void OnResume()
{
    if (PressUntil(SDL_CONTROLLER_BUTTON_B, pauze, 0)) {
        script.seen.resumed = 1;
        script.angle0 = player.angle;
        Next(STEER);
    }
}

// The stick full left for 20 samples, then the pad goes while it is still held.
void OnSteer()
{
    SDL_JoystickSetVirtualAxis(script.pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    if (script.samples < 20)
        return;
    script.seen.turned = script.angle0 - player.angle;
    script.seen.angleUnplugged = player.angle;
    Unplug();
    Next(COAST);
}

void OnCoast()
{
    if (script.samples < 40)
        return;
    script.seen.angleAfter = player.angle;
    script.seen.heldAfter = ZEB_joykey;
    Next(DONE);
    Report(0);
}

// One step of the script per key sample, before the game reads the pad; no key is ever down.
int ScriptKey(int vkey)
{
    if (vkey != 0)
        return 0;
    if (++script.samples > kStepSamples)
        Report(1);
    switch (script.step) {
    case TITLE: OnTitle(); break;
    case DRIVE: OnDrive(); break;
    case PAUSE: OnPause(); break;
    case RESUME: OnResume(); break;
    case STEER: OnSteer(); break;
    case COAST: OnCoast(); break;
    case DONE: break;
    }
    return 0;
}

// The game thread as the program runs it, with the choices of no options.
void GameMain()
{
    GameStartup(&GAMESTARTUP_DEFAULTS);
    while (GamePass()) {
    }
    ZEB_Exit(1);
}

// The pad first, then the game's shell; never returns.
void RunGame(int pipe)
{
    script.pipe = pipe;
    alarm(kWatchdog);
    if (chdir(ZEB_SOURCE_DIR) != 0 || SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        Report(3);
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    script.pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!script.pad)
        Report(3);
    ZEB_SetKeyStateSource(ScriptKey);
    driver_runshell(GameMain);
    Report(4);
}

// ---- the test ----

TEST(Gamepad, StartDrivePauseAndUnplugWhileSteering)
{
    if (access(kTitlePicture, R_OK) != 0)
        GTEST_SKIP() << "res/ is not generated (make res)";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        RunGame(fds[1]);
    }
    close(fds[1]);
    Seen seen = {};
    ssize_t got = read(fds[0], &seen, sizeof seen);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_EQ(got, (ssize_t)sizeof seen) << "the game ended without a report, status " << status;
    EXPECT_STREQ(seen.step, "done");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(seen.started, 1) << "A on the title, " << seen.titleSamples << " samples";
    EXPECT_GT(seen.moved, 24.0f) << "the right trigger";
    EXPECT_EQ(seen.paused, 1) << "start";
    EXPECT_EQ(seen.resumed, 1) << "B in the pause menu";
    EXPECT_GT(seen.turned, 10.0f) << "the stick held left";
    EXPECT_EQ(seen.angleAfter, seen.angleUnplugged) << "the car still turns after the unplug";
    EXPECT_EQ(seen.heldAfter, 0);
}

} // namespace
