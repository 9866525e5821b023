// turns: two benchmark programs on the same CPUs take turns, a few frames each, so that both meet the same
// machine. Frame loops here are bound by memory bandwidth, which other work on a shared host takes away for
// seconds at a time; one program measured after the other meets different weather, two programs taking
// turns meet the same. BENCH_TURNS="<in>:<out>" names two FIFOs: a program runs only while it holds the
// baton, waits for it on <in> and hands it on through <out>. The first program's <in> holds a baton before
// both start. A program that ends hands on an end mark instead, after which the other runs alone. Without
// BENCH_TURNS a program never waits.
#pragma once

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static const int TURNS_FRAMES = 4;
static const char TURNS_BATON = 'b';
static const char TURNS_END = 'e';

struct s_turns {
    int in = -1;
    int out = -1;
    int alone = 1; // no partner, or the partner has ended
    int frames = 0;
};

inline s_turns &turns_state()
{
    static s_turns turns;
    return turns;
}

// Blocks until the baton comes; an end mark or a closed FIFO leaves this program alone from then on.
inline void turns_wait()
{
    s_turns &turns = turns_state();
    if (turns.alone)
        return;
    char mark = 0;
    ssize_t got;
    do
        got = read(turns.in, &mark, 1);
    while (got < 0 && errno == EINTR);
    if (got != 1 || mark == TURNS_END)
        turns.alone = 1;
}

inline void turns_hand(char mark)
{
    s_turns &turns = turns_state();
    if (turns.alone)
        return;
    if (write(turns.out, &mark, 1) != 1)
        turns.alone = 1;
}

// Opens the FIFOs of BENCH_TURNS, if set, and waits for the first turn; 0 with one line if they do not.
inline int turns_begin(const char *program)
{
    const char *names = getenv("BENCH_TURNS");
    if (!names || !*names)
        return 1;
    std::string both = names;
    size_t colon = both.find(':');
    if (colon == std::string::npos) {
        fprintf(stderr, "%s: BENCH_TURNS is not <in>:<out>\n", program);
        return 0;
    }
    s_turns &turns = turns_state();
    // Read-write opens do not wait for the other end, and a partner's exit then never reads as the end.
    turns.in = open(both.substr(0, colon).c_str(), O_RDWR);
    turns.out = open(both.substr(colon + 1).c_str(), O_RDWR);
    if (turns.in < 0 || turns.out < 0) {
        fprintf(stderr, "%s: cannot open the FIFOs of BENCH_TURNS: %s\n", program, strerror(errno));
        return 0;
    }
    signal(SIGPIPE, SIG_IGN);
    turns.alone = 0;
    turns_wait();
    return 1;
}

// Called after every frame: every TURNS_FRAMES frames the baton goes to the partner and comes back,
// with the benchmark's clock stopped meanwhile.
inline void turns_frame(benchmark::State &state)
{
    s_turns &turns = turns_state();
    if (turns.alone || ++turns.frames < TURNS_FRAMES)
        return;
    turns.frames = 0;
    state.PauseTiming();
    turns_hand(TURNS_BATON);
    turns_wait();
    state.ResumeTiming();
}

inline void turns_end() { turns_hand(TURNS_END); }
