// Thread check of the mouse words: a thread standing in for the main thread's event handler clicks the
// three buttons and turns the wheel while this thread, the game thread, reads the mouse through
// ZEB_GetMouse and ZEB_GetMouseWheel. Built with ThreadSanitizer, which fails the run on any data race.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "input_local.h"

namespace
{

const int TSAN_NOTCHES = 200000;

// The wheel events the event handler reports, in order: notches of sizes 1 to 3 up and down, with a
// sideways turn (delta 0, no notch) now and then.
struct s_script {
    std::vector<int> deltas;
    std::vector<int> counters; // the wheel counter after each event, from 0
    int up, down, last;        // notches each way and the direction of the last one
};

s_script tsan_script()
{
    s_script script = {};
    int counter = 0;
    uint32_t random = 777;
    script.counters.push_back(0);
    while (script.up + script.down < TSAN_NOTCHES) {
        random = random * 1103515245u + 12345u;
        int size = 1 + (random >> 8) % 3;
        int step = random >> 28 == 0 ? 0 : (random >> 16) % 5 < 3 ? 1 : -1;
        int delta = step * size;
        if (step > 0)
            script.up++;
        if (step < 0)
            script.down++;
        if (step)
            script.last = step;
        counter += step;
        script.deltas.push_back(delta);
        script.counters.push_back(counter);
    }
    return script;
}

// The main thread: each wheel event follows a press or release of one of the three buttons; all are up
// at the end.
void tsan_mainthread(const s_script *script, std::atomic<bool> *reading, std::atomic<bool> *done)
{
    while (!reading->load()) {
    }
    int held = 0;
    for (size_t i = 0; i < script->deltas.size(); i++) {
        int bit = 1 << (i % 3);
        input_mousebutton(bit, !(held & bit));
        held ^= bit;
        input_mousewheel(script->deltas[i]);
    }
    for (int bit : {0x1, 0x2, 0x4})
        input_mousebutton(bit, 0);
    done->store(true);
}

TEST(MouseThreads, TheGameThreadReadsTheButtonsAndTheWheelWhileTheMainThreadWritesThem)
{
    const s_script script = tsan_script();
    input_clearmouse();
    ZEB_SetMouse(12, 34);
    std::atomic<bool> reading{false}, done{false};
    std::thread mainthread(tsan_mainthread, &script, &reading, &done);

    // Counts of bad reads, each checked once at the end. The counter only moves forward through the
    // values the script passes: position is the earliest event after which it has the value last read.
    long reads = 0, badcursor = 0, badbuttons = 0, baddirections = 0, lostcounter = 0;
    int upsread = 0, downsread = 0;
    size_t position = 0;
    do {
        int x, y, buttons, counter, direction;
        ZEB_GetMouse(&x, &y, &buttons);
        ZEB_GetMouseWheel(&counter, &direction);
        reading.store(true);
        reads++;
        badcursor += x != 12 || y != 34;
        badbuttons += (buttons & ~0x7) != 0;
        baddirections += direction < -1 || direction > 1;
        upsread += direction == 1;
        downsread += direction == -1;
        while (position < script.counters.size() && script.counters[position] != counter)
            position++;
        lostcounter += position == script.counters.size();
    } while (!done.load());
    mainthread.join();

    int x, y, buttons, counter, direction;
    ZEB_GetMouse(&x, &y, &buttons);
    ZEB_GetMouseWheel(&counter, &direction);
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(counter, script.up - script.down);
    // The last notch is left unread or read now; either way it is read exactly once.
    EXPECT_TRUE(direction == 0 || direction == script.last) << direction;
    upsread += direction == 1;
    downsread += direction == -1;
    ZEB_GetMouseWheel(&counter, &direction);
    EXPECT_EQ(direction, 0);
    EXPECT_EQ(counter, script.up - script.down);

    EXPECT_EQ(badcursor, 0) << "of " << reads << " reads";
    EXPECT_EQ(badbuttons, 0) << "of " << reads << " reads";
    EXPECT_EQ(baddirections, 0) << "of " << reads << " reads";
    EXPECT_EQ(lostcounter, 0) << "of " << reads << " reads";
    // The exchange hands each notch's direction out at most once, and the last one always.
    EXPECT_LE(upsread, script.up);
    EXPECT_LE(downsread, script.down);
    EXPECT_GE(script.last > 0 ? upsread : downsread, 1);
}

} // namespace
