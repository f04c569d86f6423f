// What the program does with what is around it: arguments, environment and input change
// nothing, and a standard output that cannot take a line neither stops it nor makes it noisy.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "expected_script.h"
#include "platform.h"
#include "recorded_run.h"
#include "test_folder.h"
#include "traces.h"

namespace boast_test {
namespace {

// What a user might hand the program, each kind alone and all together.
struct Offered {
    const char* name;
    bool arguments;
    bool environment;
    bool input;
};

// GoogleTest finds this overload through the argument's namespace and uses it to show the
// parameter by its name in its messages.
void PrintTo(const Offered& offered, std::ostream* out)
{
    *out << offered.name;
}

// Each of the first three rows sets a single flag, so a failure in one of them points at one kind
// of influence; the last row catches effects that need them combined.
constexpr std::array<Offered, 4> kOffered{{
    {"Arguments", true, false, false},
    {"Environment", false, true, false},
    {"Input", false, false, true},
    {"All", true, true, true},
}};

// The base fixture is already a test class, so only the parameter interface is added;
// TestWithParam would bring in testing::Test a second time.
class Surroundings : public RecordedToFileTest, public testing::WithParamInterface<Offered> {};

TEST_P(Surroundings, LeaveTheOutputAsItIs)
{
    constexpr int kLines = 125;
    const Offered& offered = GetParam();
    Pipe input = make_pipe();
    const std::string offered_input = "stop\n5\n\x03q\n";
    if (offered.input) {
        ASSERT_EQ(write(input.write_end.get(), offered_input.data(), offered_input.size()),
                  static_cast<ssize_t>(offered_input.size()));
        launch().stdin_fd = input.read_end.get();
    }
    if (offered.arguments) {
        launch().args = {"--help", "-n", "5", "--version", "ż"};
    }
    if (offered.environment) {
        launch().extra_env = {"LANG=pl_PL.UTF-8", "LC_ALL=pl_PL.UTF-8", "POSIXLY_CORRECT=1",
                              "COLUMNS=10"};
    }
    const RecordedRun run = record(kLines);
    ASSERT_TRUE(exited_cleanly(run));

    EXPECT_EQ(output(), expected_output(kLines));
    EXPECT_EQ(run.stderr_text, "");

    if (offered.input) {
        // Standard input was never read: all that was offered is still in the pipe.
        input.write_end.reset();
        std::string left(offered_input.size() + 1, '\0');
        const ssize_t got = read(input.read_end.get(), left.data(), left.size());
        EXPECT_EQ(left.substr(0, got < 0 ? 0 : static_cast<std::size_t>(got)), offered_input);
    }
}

INSTANTIATE_TEST_SUITE_P(On, Surroundings, testing::ValuesIn(kOffered),
                         [](const testing::TestParamInfo<Offered>& offered) {
                             return std::string(offered.param.name);
                         });

enum class OutputFailure { Closed, Full, NoReader };

const char* name_of(OutputFailure kind)
{
    switch (kind) {
    case OutputFailure::Closed:
        return "Closed";
    case OutputFailure::Full:
        return "Full";
    case OutputFailure::NoReader:
        return "NoReader";
    }
    return "Unknown";
}

void PrintTo(OutputFailure kind, std::ostream* out)
{
    *out << name_of(kind);
}

// A standard output that cannot take a line, with whatever must live as long as the program.
struct UnwritableOutput {
    explicit UnwritableOutput(OutputFailure kind)
    {
        switch (kind) {
        case OutputFailure::Closed:
            fd = kClosed;
            break;
        case OutputFailure::Full:
            target = open_fd("/dev/full", O_WRONLY);
            fd = target.get();
            break;
        case OutputFailure::NoReader: {
            Pipe pipe = make_pipe();
            target = std::move(pipe.write_end); // the read end closes with `pipe`
            fd = target.get();
            break;
        }
        }
    }
    Fd target;
    int fd = kDevNull;
};

class Unwritable : public testing::TestWithParam<std::tuple<Platform, OutputFailure>> {
protected:
    [[nodiscard]] static Platform platform() { return std::get<0>(GetParam()); }
    [[nodiscard]] static OutputFailure kind() { return std::get<1>(GetParam()); }
};

TEST_P(Unwritable, FirstFailedWriteIsTheLast)
{
    const TempDir dir;
    const Tracer tracer(platform(), dir.file("trace"));
    constexpr int kPauses = 5;
    const UnwritableOutput out(kind());
    Launch launch;
    launch.stdout_fd = out.fd;
    const RecordedRun run = run_recording(dir, kPauses, tracer.wrap(launch), platform());

    // Ended by its last recorded pause: not by SIGPIPE, nor by anything of its own.
    ASSERT_TRUE(exited_cleanly(run));
    EXPECT_EQ(run.stderr_text, "");
    ASSERT_EQ(run.pauses.size(), static_cast<std::size_t>(kPauses));
    for (const Pause& pause : run.pauses) {
        EXPECT_EQ(pause.milliseconds, 1000);
    }
    const std::vector<WriteCall> calls = tracer.writes_to_stdout();
    ASSERT_EQ(calls.size(), 1U) << "lines after the failed one must be dropped, not retried";
    EXPECT_EQ(calls[0].result, -1);
}

TEST_P(Unwritable, RunsOnSilentlyUntilEnded)
{
    const TempDir dir;
    const UnwritableOutput out(kind());
    const Fd errors = open_fd(dir.file("stderr"), O_WRONLY | O_CREAT | O_TRUNC);
    Launch launch;
    launch.stdout_fd = out.fd;
    launch.stderr_fd = errors.get();
    Child child(runner(platform()).program, on(platform(), launch));

    // Long enough for the failed first line, a pause and a dropped second line.
    EXPECT_FALSE(child.wait_for(std::chrono::milliseconds(1500))) << "the program ended on its own";
    child.send(SIGINT);
    const std::optional<int> status = child.wait_for(std::chrono::seconds(5));
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT) << "wait status " << *status;
    EXPECT_EQ(read_file(dir.file("stderr")), "");
}

INSTANTIATE_TEST_SUITE_P(On, Unwritable,
                         testing::Combine(testing::ValuesIn(posix_platforms()),
                                          testing::Values(OutputFailure::Closed,
                                                          OutputFailure::Full,
                                                          OutputFailure::NoReader)),
                         [](const auto& named) {
                             return std::string(name_of(std::get<1>(named.param))) + "_" +
                                    name_of(std::get<0>(named.param));
                         });

} // namespace
} // namespace boast_test
