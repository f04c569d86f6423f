// The harness that runs the program: what a test starts has ended when the test ends, even a
// process that ignores the signals that end a program, and one that has left its process group
// and session.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "child_process.h"

namespace boast_test {
namespace {

// A shell that starts two processes that ignore SIGTERM, SIGHUP and SIGINT, one of them in a
// session of its own, says their pids and waits for them.
constexpr const char* kStubbornPair = R"(ignoring() { trap '' TERM HUP INT; exec "$@"; }
ignoring sleep 600 & echo $!
ignoring setsid sleep 600 & echo $!
wait)";

TEST(ChildProcess, EndsAllItStartedEvenIfSignalsAreIgnored)
{
    for (const bool own_group : {false, true}) {
        SCOPED_TRACE(own_group ? "in a group of its own" : "in the test's group");
        std::vector<pid_t> started;
        {
            Launch launch;
            launch.args = {"-c", kStubbornPair};
            launch.end_signal = SIGTERM;
            launch.own_group = own_group;
            PipedProgram shell("/bin/bash", launch);
            for (int i = 0; i < 2; ++i) {
                const std::optional<std::string> pid = shell.next_line(std::chrono::seconds(10));
                ASSERT_TRUE(pid) << "the shell did not say what it started";
                started.push_back(static_cast<pid_t>(std::stol(*pid)));
            }
        }
        for (const pid_t pid : started) {
            EXPECT_TRUE(kill(pid, 0) != 0 && errno == ESRCH) << "process " << pid << " lives on";
        }
    }
}

} // namespace
} // namespace boast_test
