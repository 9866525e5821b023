// Fatal exits print their one line to standard output and end with status 1.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "coredebug.h"

// The death test matches standard error, so the child sends standard output there.
static void stdout_to_stderr() { dup2(2, 1); }

TEST(CoreDebugDeathTest, ErrorPrintsItsLineAndExitsWithOne)
{
    EXPECT_EXIT((stdout_to_stderr(), error("no video")), testing::ExitedWithCode(1), "Error: no video\n$");
}

TEST(CoreDebugDeathTest, AssertNamesFileLineAndExpression)
{
    EXPECT_EXIT((stdout_to_stderr(), _dbg_assert("video.cpp", 12, "width > 0")), testing::ExitedWithCode(1),
                "^video.cpp\\(12\\): assertion failed: width > 0\n$");
}

TEST(CoreDebug, PrintfWritesToStandardOutput)
{
    testing::internal::CaptureStdout();
    _dbg_printf("numfiles: %d\n", 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "numfiles: 3\n");
}

// What has been printed before, and what a message that wants a line of its own gets in front of it.
struct BeginLineCase {
    const char *name;
    std::string before;
    const char *added;
};

TEST(CoreDebug, BeginLineBreaksOnlyALineInProgress)
{
    const std::string longline(2000, 'x');
    const BeginLineCase cases[] = {
        {"a loader line without its line end", "TGA is RLE packed.", "\n"},
        {"a whole line", "numfiles: 3\n", ""},
        {"a line end, then nothing", "a\n", ""},
        {"a line longer than any buffer", longline, "\n"},
        {"a long line ended", longline + "\n", ""},
    };
    for (const BeginLineCase &c : cases) {
        SCOPED_TRACE(c.name);
        _dbg_beginline();
        testing::internal::CaptureStdout();
        _dbg_printf("%s", c.before.c_str());
        _dbg_printf("%s", "");
        _dbg_beginline();
        _dbg_beginline();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.before + c.added);
    }
}
