// The guard of writes in flight: an end that takes it waits until the write holding it is complete.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "corewrite.h"

namespace
{

// The scheduler's state letter of a thread of this process ('S' while it sleeps, say on a lock); 0 once
// it has gone.
char ThreadState(long tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() ? line[end + 2] : 0;
}

TEST(CoreWrite, HoldAllWaitsForTheWriteInFlight)
{
    std::atomic<long> tid(0);
    std::atomic<int> written(0), returned(0), seen(-1);
    corewrite_begin();
    std::thread end([&] {
        tid = syscall(SYS_gettid);
        corewrite_holdall();
        seen = written.load();
        returned = 1;
    });
    // The end is asleep on the guard, or has come back without waiting.
    while (!tid || (!returned && ThreadState(tid) != 'S'))
        std::this_thread::yield();
    written = 1; // the write completes
    corewrite_end();
    end.join();
    EXPECT_EQ(seen, 1) << "the end went on before the write was complete";
}

} // namespace
