// The real program against the clock: the first line at once, then one a second, no processor
// time spent waiting, and an interrupt that ends it in the middle of a pause.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <time.h>

#include "child_process.h"
#include "expected_script.h"

namespace boast_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::chrono::milliseconds since(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

std::chrono::microseconds cpu_time_of(const Child& child)
{
    clockid_t clock{};
    timespec used{};
    if (clock_getcpuclockid(child.pid(), &clock) != 0 || clock_gettime(clock, &used) != 0) {
        ADD_FAILURE() << "cannot read the program's processor time";
        return {};
    }
    return std::chrono::seconds(used.tv_sec) + std::chrono::microseconds(used.tv_nsec / 1000);
}

TEST(RealTime, FirstLineAtOnceThenOneASecondWithoutSpendingProcessorTime)
{
    Pipe out = make_pipe();
    Launch launch;
    launch.stdout_fd = out.write_end.get();
    const Clock::time_point start = Clock::now();
    Child child(BOAST_PROGRAM, launch);
    out.write_end.reset();
    LineReader lines(out.read_end.get());

    // Well under the one-second pause: no pause may come before the first line.
    const std::optional<std::string> first = lines.next(3s);
    const std::chrono::milliseconds first_at = since(start);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, expected_line(1));
    EXPECT_LT(first_at, 700ms);

    const std::chrono::microseconds cpu_before = cpu_time_of(child);
    Clock::time_point previous = Clock::now();
    for (int number = 2; number <= 3; ++number) {
        const std::optional<std::string> line = lines.next(3s);
        const std::chrono::milliseconds gap = since(previous);
        previous = Clock::now();
        ASSERT_TRUE(line) << "line " << number;
        EXPECT_EQ(*line, expected_line(number));
        EXPECT_GE(gap, 900ms) << "line " << number;
        EXPECT_LE(gap, 1600ms) << "line " << number;
    }
    // Two seconds of pauses; a busy or polling wait would spend a large part of them.
    EXPECT_LT(cpu_time_of(child) - cpu_before, 50ms);
}

class InterruptTest : public testing::TestWithParam<int> {};

TEST_P(InterruptTest, EndsTheProgramInTheMiddleOfAPause)
{
    Pipe out = make_pipe();
    Launch launch;
    launch.stdout_fd = out.write_end.get();
    Child child(BOAST_PROGRAM, launch);
    out.write_end.reset();
    LineReader lines(out.read_end.get());
    ASSERT_TRUE(lines.next(3s));
    std::this_thread::sleep_for(300ms);

    const Clock::time_point sent = Clock::now();
    child.send(GetParam());
    const std::optional<int> status = child.wait_for(5s);
    ASSERT_TRUE(status);
    EXPECT_LT(since(sent), 400ms) << "the pause was not cut short";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == GetParam())
        << "wait status " << *status;
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& signal) {
                             return signal.param == SIGINT ? "SIGINT" : "SIGTERM";
                         });

} // namespace
} // namespace boast_test
