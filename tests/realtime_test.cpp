// The real program against the clock: the first line at once, then one a second, no processor
// time spent waiting, nothing on standard error, and an interrupt that ends it in the middle of a
// pause. The pace is checked here alone, for the native program and for boast.exe under Wine.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <ctime>
#include <optional>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <time.h> // NOLINT(modernize-deprecated-headers): POSIX clock_getcpuclockid

#include "child_process.h"
#include "expected_script.h"
#include "found_tools.h"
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

enum class Build { Native, Wine };

void PrintTo(Build build, std::ostream* out)
{
    *out << (build == Build::Native ? "Native" : "Wine");
}

// How a build of the program is run, and what differs in what it must do.
struct ProgramRun {
    std::string program;
    Launch launch;
    std::string missing; // why it cannot be run here; empty where it can
    // Native: the first line comes at once, and the later ones are timed from the start. Under
    // Wine, whose start takes seconds, they are timed from the first one's arrival, which a busy
    // test may read late, so that the later ones seem early by as much: this much is allowed.
    bool first_line_at_once = true;
    std::chrono::milliseconds reading_delay{0};
    int lines = 3;
    std::chrono::milliseconds first_line_wait = kLongestWaitForALine;
    std::string line_end = "\n"; // C runtime's text mode: CR LF on Windows
    // What on standard error is not the program's: under Wine, Wine's own messages.
    std::regex not_the_programs{"$^"};
};

#ifdef BOAST_WINDOWS_PROGRAM
ProgramRun under_wine()
{
    ProgramRun run;
    run.program = found::kWine;
    run.launch.args = {BOAST_WINDOWS_PROGRAM};
    for (const char* setting : found::kWineEnvironment) {
        run.launch.extra_env.emplace_back(setting);
    }
    if (*found::kWine == '\0') {
        run.missing = "Wine was not found by configure, whose summary says what to install";
    } else if (std::string(BOAST_WINDOWS_PROGRAM).empty()) {
        run.missing = "no MinGW-w64 C++ compiler was found by configure, so no boast.exe";
    }
    run.first_line_at_once = false;
    run.reading_delay = std::chrono::milliseconds(100);
    run.lines = 4; // one more, since no first line at once is seen
    run.first_line_wait = std::chrono::seconds(30);
    run.line_end = "\r\n";
    run.not_the_programs = std::regex(R"(^(wine|wine64|wineserver|wineboot|err|fixme)(:| )|)"
                                      R"(^[0-9a-f]{4}:(err|warn|fixme|trace):)");
    return run;
}

// Holds the Wine prefix's lock for as long as it lives, as every user of the prefix does.
Fd wine_prefix_lock()
{
    Fd lock = open_fd(found::kWineLock, O_RDONLY | O_DIRECTORY);
    if (flock(lock.get(), LOCK_EX) != 0) {
        throw std::runtime_error(std::string("cannot lock ") + found::kWineLock);
    }
    return lock;
}
#endif

ProgramRun run_of(Build build)
{
#ifdef BOAST_WINDOWS_PROGRAM
    if (build == Build::Wine) {
        return under_wine();
    }
#endif
    static_cast<void>(build);
    ProgramRun run;
    run.program = BOAST_PROGRAM;
    return run;
}

// The lines of standard error that are not of the form `not_the_programs`.
std::string programs_own(const std::string& errors, const std::regex& not_the_programs)
{
    std::string own;
    for (const std::string& line : split_lines(errors)) {
        if (!std::regex_search(line, not_the_programs)) {
            own += line + '\n';
        }
    }
    return own;
}

// The lines of the program started at `start`, read as they come, against the clock.
void check_pace(PipedProgram& program, const ProgramRun& run, Clock::time_point start)
{
    // What is left of each line end once the reader has taken its '\n'.
    const std::string rest_of_line_end = run.line_end.substr(0, run.line_end.size() - 1);
    const std::optional<std::string> first = program.next_line(run.first_line_wait);
    const Clock::time_point first_at = Clock::now();
    ASSERT_TRUE(first) << "no first line within " << run.first_line_wait.count() << " ms";
    EXPECT_EQ(*first, expected_line(1) + rest_of_line_end);
    if (run.first_line_at_once) {
        EXPECT_LT(us(first_at - start), us(kFirstLineWithin))
            << "a pause came before the first line";
    }

    const Clock::time_point timed_from = run.first_line_at_once ? start : first_at;
    const std::chrono::microseconds cpu_before = cpu_time_of(program.child());
    Clock::time_point previous = first_at;
    for (int number = 2; number <= run.lines; ++number) {
        const std::optional<std::string> line = program.next_line(kLongestWaitForALine);
        const Clock::time_point read_at = Clock::now();
        ASSERT_TRUE(line) << "line " << number;
        EXPECT_EQ(*line, expected_line(number) + rest_of_line_end);
        EXPECT_GE(us(read_at - timed_from), us((number - 1) * kPause - run.reading_delay))
            << "line " << number << " came early";
        EXPECT_GE(us(read_at - previous), us(kShortestGap)) << "line " << number;
        EXPECT_LE(us(read_at - previous), us(kLongestGap)) << "line " << number;
        previous = read_at;
    }
    // A busy or polling wait would spend a large part of the pauses.
    EXPECT_LT(us(cpu_time_of(program.child()) - cpu_before),
              us((run.lines - 1) * kMostProcessorTimeInAPause))
        << "microseconds of processor time in " << run.lines - 1 << " pauses";
}

class RealTime : public testing::TestWithParam<Build> {};

TEST_P(RealTime, FirstLineAtOnceThenOneASecondWithoutSpendingProcessorTime)
{
    ProgramRun run = run_of(GetParam());
    if (!run.missing.empty()) {
        GTEST_SKIP() << run.missing;
    }
#ifdef BOAST_WINDOWS_PROGRAM
    const Fd lock = GetParam() == Build::Wine ? wine_prefix_lock() : Fd();
#endif
    const TempDir dir;
    const Fd errors = open_fd(dir.file("stderr"), O_WRONLY | O_CREAT | O_TRUNC);
    run.launch.stderr_fd = errors.get();
    {
        const Clock::time_point start = Clock::now();
        PipedProgram program(run.program, run.launch);
        check_pace(program, run, start);
    }
    EXPECT_EQ(programs_own(read_file(dir.file("stderr")), run.not_the_programs), "");
}

// boast.exe is run where the build makes it, unless it was configured to leave it out.
std::vector<Build> builds()
{
#ifdef BOAST_WINDOWS_PROGRAM
    return {Build::Native, Build::Wine};
#else
    return {Build::Native};
#endif
}

INSTANTIATE_TEST_SUITE_P(Programs, RealTime, testing::ValuesIn(builds()),
                         [](const testing::TestParamInfo<Build>& build) {
                             return build.param == Build::Native ? "Native" : "Wine";
                         });

// Ctrl-C, a polite end, and a console or terminal that is closed.
constexpr std::array<int, 3> kInterrupts{SIGINT, SIGTERM, SIGHUP};

std::string name_of_signal(int signal_number)
{
    switch (signal_number) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "signal" + std::to_string(signal_number);
    }
}

class InterruptTest : public testing::TestWithParam<int> {};

TEST_P(InterruptTest, EndsTheProgramInTheMiddleOfAPause)
{
    const int signal_number = GetParam();
    PipedProgram program(BOAST_PROGRAM);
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

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest, testing::ValuesIn(kInterrupts),
                         [](const testing::TestParamInfo<int>& signal) {
                             return name_of_signal(signal.param);
                         });

} // namespace
} // namespace boast_test
