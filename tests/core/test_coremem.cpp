// Accounting counters, their messages, and the copy and fill helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "coremem.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Allocates through the accounting wrapper, then frees, and compares the counters with a snapshot
// taken at the start, so the test holds whatever earlier code still has allocated.
TEST(CoreMem, DebugFamilyCountsUsableSizeAndKeepsPeak)
{
    uint32_t before = g_mem_in_use;
    void *block = _wrap_malloc_dbg(10, "game.cpp", 7);
    ASSERT_NE(block, nullptr);
    // The counter grows by the block's usable size, which may exceed the 10 bytes asked for, so
    // this is a lower bound and not an equality.
    EXPECT_GE(g_mem_in_use - before, 10u);
    uint32_t peak = g_mem_in_use_peak;
    EXPECT_GE(peak, g_mem_in_use);

    _wrap_free_dbg(block, "game.cpp", 8);
    EXPECT_EQ(g_mem_in_use, before);
    // Freeing lowers the current count but must leave the high-water mark where the allocation put
    // it.
    EXPECT_EQ(g_mem_in_use_peak, peak);
}

TEST(CoreMem, IwramFamilySharesTheCounters)
{
    uint32_t before = g_mem_in_use;
    void *block = _wrap_malloc_iwram_dbg(100, "a.cpp", 1);
    EXPECT_GE(g_mem_in_use - before, 100u);
    _wrap_free_iwram_dbg(block, "a.cpp", 2);
    EXPECT_EQ(g_mem_in_use, before);
}

TEST(CoreMem, FreeingNullNamesTheCallerAndLeavesCounters)
{
    uint32_t in_use = g_mem_in_use, peak = g_mem_in_use_peak;
    CaptureStdout();
    _wrap_free_dbg(nullptr, "player.cpp", 42);
    EXPECT_EQ(GetCapturedStdout(), "player.cpp(42): wrap_free() tried to free a NULL pointer!\n");
    EXPECT_EQ(g_mem_in_use, in_use);
    EXPECT_EQ(g_mem_in_use_peak, peak);
}

TEST(CoreMem, FailedAllocationReportsAndReturnsNull)
{
    uint32_t in_use = g_mem_in_use, peak = g_mem_in_use_peak;
    CaptureStdout();
    // A request of 2 to the 62nd bytes is beyond what the heap can supply, so the failure path
    // runs without exhausting memory first.
    void *block = _wrap_malloc_dbg((size_t)1 << 62, "big.cpp", 3);
    std::string out = GetCapturedStdout();
    EXPECT_EQ(block, nullptr);
    // A search by rfind limited to position 0 is a test for a prefix. The size printed between the
    // parenthesis and "failed" is left unchecked.
    EXPECT_EQ(out.rfind("big.cpp(3): wrap_malloc(", 0), 0u) << out;
    EXPECT_NE(out.find(") failed!\n"), std::string::npos) << out;
    EXPECT_EQ(g_mem_in_use, in_use);
    EXPECT_EQ(g_mem_in_use_peak, peak);
}

TEST(CoreMem, ShowUsagePrintsBothCounters)
{
    CaptureStdout();
    wrap_showusage();
    char expected[64];
    snprintf(expected, sizeof expected, "memory usage: %d (peak: %d)\n", (int)g_mem_in_use,
             (int)g_mem_in_use_peak);
    EXPECT_EQ(GetCapturedStdout(), expected);
}

TEST(CoreMem, MemsetFillsExactlyTheGivenBytes)
{
    for (int count : {0, 1, 3, 4, 7, 8, 13}) {
        SCOPED_TRACE(count);
        // The filled range starts at index 3, leaving 3 untouched bytes before it and 5 after it.
        // A write outside the range shows up as a lost 0x11, and the odd start also exercises
        // unaligned fills.
        std::vector<uint8_t> buf(count + 8, 0x11);
        wrap_memset(buf.data() + 3, 0xAB, count);
        for (int i = 0; i < (int)buf.size(); i++)
            EXPECT_EQ(buf[i], (i >= 3 && i < 3 + count) ? 0xAB : 0x11) << i;
    }
    std::vector<uint8_t> buf(9, 0x55);
    wrap_memclr(buf.data() + 1, 7);
    EXPECT_EQ(std::vector<uint8_t>({0x55, 0, 0, 0, 0, 0, 0, 0, 0x55}), buf);
}

TEST(CoreMem, CopiesMatchAPlainByteCopy)
{
    uint8_t src[40];
    // The values wrap at 256, but since 7 is odd the 40 bytes all differ, so a copy from a shifted
    // position cannot match by chance.
    for (int i = 0; i < 40; i++)
        src[i] = (uint8_t)(i * 7 + 1);
    for (int count : {0, 1, 2, 3, 4, 5, 11, 32}) {
        SCOPED_TRACE(count);
        uint8_t dst[40], ref[40];
        memset(dst, 0xEE, sizeof dst);
        memset(ref, 0xEE, sizeof ref);
        memcpy(ref + 1, src + 3, count);
        // Source and destination start at different alignments, and comparing the whole arrays
        // also catches bytes written around the range.
        wrap_memcpy(dst + 1, src + 3, count);
        EXPECT_EQ(0, memcmp(dst, ref, sizeof dst));
    }
    uint16_t s16[5] = {1, 2, 3, 4, 5}, d16[5] = {};
    // The count is in 16-bit elements: 4 copies 8 bytes and leaves the fifth element 0.
    wrap_memcpy16(d16, s16, 4);
    const uint16_t want16[5] = {1, 2, 3, 4, 0};
    EXPECT_EQ(0, memcmp(d16, want16, sizeof d16));
    uint32_t s32[3] = {7, 8, 9}, d32[3] = {};
    wrap_memcpy32(d32, s32, 2);
    EXPECT_EQ(d32[1], 8u);
    EXPECT_EQ(d32[2], 0u);
}
