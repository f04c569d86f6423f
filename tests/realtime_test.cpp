// The real program against the clock, on each platform: the first line at once, then one a
// second, no processor time spent waiting, nothing on standard error, and an interrupt that
// ends it in the middle of a pause. The pace is checked here alone.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h> // NOLINT(modernize-deprecated-headers): POSIX clock_getcpuclockid

#include "child_process.h"
#include "expected_script.h"
#include "lines.h"
#include "platform.h"
#include "test_folder.h"

namespace boast_test {
namespace {

using Clock = std::chrono::steady_clock;

// A time in microseconds, which GoogleTest prints as a number.
template <typename Duration> long long us(Duration time)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(time).count();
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
// Between two lines: a late reading of the one before shortens a gap, of this one lengthens it.
constexpr std::chrono::milliseconds kShortestGap{800};
constexpr std::chrono::milliseconds kLongestGap{1600};
constexpr std::chrono::milliseconds kMostProcessorTimeInAPause{25};
constexpr std::chrono::milliseconds kLongestWaitForALine{3000};
// A runner that starts the program only once it has started itself (Wine, qemu) says when in its
// log, which is read every few milliseconds, or, on a busy machine, less often.
constexpr std::chrono::milliseconds kLongestWaitForAStart{30000};
constexpr int kLines = 3;

// When the program started: no earlier than `earliest`, and by `latest`.
struct Start {
    Clock::time_point earliest;
    Clock::time_point latest;
};

// When the runner, launched at `launched`, says that the program has started, by its line
// `started` in the file `log`, which the runner may make only as it starts: after the last look
// that did not find the line began, and by the look that did.
Start started_at(const std::string& log, const std::regex& started, Clock::time_point launched)
{
    const Clock::time_point give_up = launched + kLongestWaitForAStart;
    Clock::time_point missed = launched;
    while (Clock::now() < give_up) {
        const Clock::time_point looking = Clock::now();
        const std::string said = std::filesystem::exists(log) ? read_file(log) : "";
        for (const std::string& line : split_lines(said)) {
            if (std::regex_search(line, started)) {
                return {missed, Clock::now()};
            }
        }
        missed = looking;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    throw std::runtime_error("the runner did not start the program within 30 s");
}

// The lines of standard error that are not the runner's own.
std::string programs_own(const std::string& errors, const std::regex& runners_own)
{
    std::string own;
    for (const std::string& line : split_lines(errors)) {
        if (!std::regex_search(line, runners_own)) {
            own += line + '\n';
        }
    }
    return own;
}

class RealTime : public testing::TestWithParam<Platform> {};

TEST_P(RealTime, FirstLineAtOnceThenOneASecondIdly)
{
    const Runner& run = runner(GetParam());
    const Fd held = hold(GetParam());
    const TempDir dir;
    const Fd errors = open_fd(dir.file("stderr"), O_WRONLY | O_CREAT | O_TRUNC);
    Launch launch = on(GetParam());
    const std::string start_log = run.start_log.empty() ? dir.file("stderr") : dir.file("start");
    if (!run.start_log.empty()) {
        launch.wrapper.insert(launch.wrapper.end(), run.start_log.begin(), run.start_log.end());
        launch.wrapper.push_back(start_log);
    }
    launch.stderr_fd = errors.get();
    // What is left of each line end once the reader has taken its '\n'.
    const std::string rest_of_line_end = run.line_end.substr(0, run.line_end.size() - 1);
    {
        Start start{Clock::now(), Clock::now()};
        PipedProgram program(run.program, launch);
        if (run.started) {
            start = started_at(start_log, *run.started, start.earliest);
        }
        const std::optional<std::string> first = program.next_line(kLongestWaitForALine);
        const Clock::time_point first_at = Clock::now();
        ASSERT_TRUE(first) << "no first line";
        EXPECT_EQ(*first, expected_line(1) + rest_of_line_end);
        EXPECT_LT(us(first_at - start.latest), us(kFirstLineWithin))
            << "a pause came before the first line";

        const std::chrono::microseconds cpu_before = cpu_time_of(program.child());
        Clock::time_point previous = first_at;
        for (int number = 2; number <= kLines; ++number) {
            const std::optional<std::string> line = program.next_line(kLongestWaitForALine);
            const Clock::time_point read_at = Clock::now();
            ASSERT_TRUE(line) << "line " << number;
            EXPECT_EQ(*line, expected_line(number) + rest_of_line_end);
            EXPECT_GE(us(read_at - start.earliest), us((number - 1) * kPause))
                << "line " << number << " came early";
            EXPECT_GE(us(read_at - previous), us(kShortestGap)) << "line " << number;
            EXPECT_LE(us(read_at - previous), us(kLongestGap)) << "line " << number;
            previous = read_at;
        }
        // A busy or polling wait would spend a large part of the pauses.
        EXPECT_LT(us(cpu_time_of(program.child()) - cpu_before),
                  us((kLines - 1) * kMostProcessorTimeInAPause))
            << "microseconds of processor time in " << kLines - 1 << " pauses";
    }
    EXPECT_EQ(programs_own(read_file(dir.file("stderr")), run.runners_own), "");
}

INSTANTIATE_TEST_SUITE_P(On, RealTime, testing::ValuesIn(all_platforms()),
                         [](const auto& platform) { return name_of(platform.param); });

// Ctrl-C, a polite end, and a console or terminal that is closed.
constexpr std::array<int, 3> kInterrupts{SIGINT, SIGTERM, SIGHUP};

std::string name_of_signal(int signal_number)
{
    switch (signal_number) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    default:
        return "SIGHUP";
    }
}

class Interrupt : public testing::TestWithParam<std::tuple<Platform, int>> {};

TEST_P(Interrupt, EndsTheProgramInAPause)
{
    const auto [platform, signal_number] = GetParam();
    const Runner& run = runner(platform);
    PipedProgram program(run.program, on(platform));
    ASSERT_TRUE(program.next_line(kLongestWaitForALine));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const Clock::time_point sent = Clock::now();
    program.child().send(signal_number);
    const std::optional<int> status = program.child().wait_for(std::chrono::seconds(5));
    ASSERT_TRUE(status);
    // The pause had some 700 ms to go; ending only when it is over would take that long.
    EXPECT_LT(us(Clock::now() - sent), us(std::chrono::milliseconds(400)))
        << "the pause was not cut short";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal_number)
        << "wait status " << *status;
}

INSTANTIATE_TEST_SUITE_P(On, Interrupt,
                         testing::Combine(testing::ValuesIn(posix_platforms()),
                                          testing::ValuesIn(kInterrupts)),
                         [](const auto& named) {
                             return name_of_signal(std::get<1>(named.param)) + "_" +
                                    name_of(std::get<0>(named.param));
                         });

} // namespace
} // namespace boast_test
