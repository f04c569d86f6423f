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
#include <time.h> // NOLINT(modernize-deprecated-headers): POSIX clock_getcpuclockid

#include "child_process.h"
#include "expected_script.h"

namespace boast_test {
namespace {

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

// Bounds with room to spare, since the machine that runs the tests may be busy; except the
// earliest time of a line, which the program cannot beat however the test is delayed: line n
// comes after n - 1 whole pauses, all of them after the test took the time of the start.
constexpr std::chrono::milliseconds kFirstLineWithin{700}; // well before the first pause ends
constexpr std::chrono::milliseconds kPause{1000};
constexpr std::chrono::milliseconds kLongestGap{1600};
constexpr std::chrono::milliseconds kMostProcessorTimeInTwoPauses{50};
constexpr std::chrono::milliseconds kLongestWaitForALine{3000};

TEST(RealTime, FirstLineAtOnceThenOneASecondWithoutSpendingProcessorTime)
{
    const Clock::time_point start = Clock::now();
    PipedProgram program(BOAST_PROGRAM);

    const std::optional<std::string> first = program.next_line(kLongestWaitForALine);
    const std::chrono::milliseconds first_at = since(start);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, expected_line(1));
    EXPECT_LT(first_at, kFirstLineWithin) << "a pause came before the first line";

    const std::chrono::microseconds cpu_before = cpu_time_of(program.child());
    Clock::time_point previous = Clock::now();
    for (int number = 2; number <= 3; ++number) {
        const std::optional<std::string> line = program.next_line(kLongestWaitForALine);
        const Clock::time_point read_at = Clock::now();
        ASSERT_TRUE(line) << "line " << number;
        EXPECT_EQ(*line, expected_line(number));
        EXPECT_GE(read_at - start, (number - 1) * kPause) << "line " << number << " came early";
        // A delay in reading the line before only shortens this gap.
        EXPECT_LE(read_at - previous, kLongestGap) << "line " << number;
        previous = read_at;
    }
    // A busy or polling wait would spend a large part of the two pauses.
    EXPECT_LT(cpu_time_of(program.child()) - cpu_before, kMostProcessorTimeInTwoPauses);
}

class InterruptTest : public testing::TestWithParam<int> {};

TEST_P(InterruptTest, EndsTheProgramInTheMiddleOfAPause)
{
    PipedProgram program(BOAST_PROGRAM);
    ASSERT_TRUE(program.next_line(kLongestWaitForALine));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const Clock::time_point sent = Clock::now();
    program.child().send(GetParam());
    const std::optional<int> status = program.child().wait_for(std::chrono::seconds(5));
    ASSERT_TRUE(status);
    // The pause had some 700 ms to go; ending only when it is over would take that long.
    EXPECT_LT(since(sent), std::chrono::milliseconds(400)) << "the pause was not cut short";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == GetParam())
        << "wait status " << *status;
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& signal) {
                             return signal.param == SIGINT ? "SIGINT" : "SIGTERM";
                         });

} // namespace
} // namespace boast_test
