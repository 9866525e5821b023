// The program's end: ZEB_Exit flushes stdout, ends with its status through the null backend's driver_exit
// and leaves the quit hook alone. Each case runs in a child process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "driver.h"
#include "zeb_frame.h"

namespace
{

void exit_quithook() { printf("quit hook\n"); }

// Runs ZEB_Exit(status) in a child whose stdout is a pipe, after a buffered line; what the child printed
// into out, and its wait status.
int exit_inchild(int status, std::string *out)
{
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return -1;
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        close(pipefd[0]);
        dup2(pipefd[1], STDOUT_FILENO);
        setvbuf(stdout, nullptr, _IOFBF, 1 << 12); // held until flushed
        driver_setquithook(exit_quithook);
        printf("the last line");
        ZEB_Exit(status);
    }
    close(pipefd[1]);
    char buffer[256];
    ssize_t n;
    while ((n = read(pipefd[0], buffer, sizeof buffer)) > 0)
        out->append(buffer, (size_t)n);
    close(pipefd[0]);
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    return wstatus;
}

TEST(Exit, EndsWithTheStatusAfterFlushingStdoutWithoutTheQuitHook)
{
    for (int status : {0, 1, 3}) {
        SCOPED_TRACE(status);
        std::string out;
        int wstatus = exit_inchild(status, &out);
        ASSERT_TRUE(WIFEXITED(wstatus));
        EXPECT_EQ(WEXITSTATUS(wstatus), status);
        EXPECT_EQ(out, "the last line");
    }
}

} // namespace
