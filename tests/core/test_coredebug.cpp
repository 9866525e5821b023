// Fatal exits print their one line to standard output and end with status 1.
#include <gtest/gtest.h>

#include <unistd.h>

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
