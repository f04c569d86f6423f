// The real program's calls into its system once it runs, on each platform, as its tracer shows
// them: each line is one write of the whole line and one pause, and nothing else, in any thread.
// They are facts, not timings: a busy machine slows the calls but cannot add, drop or reorder
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "expected_script.h"
#include "platform.h"
#include "test_folder.h"
#include "traces.h"

namespace boast_test {
namespace {

constexpr int kLines = 3;
// Room for the tracer, and the sanitizers of a sanitized build, to start the program.
constexpr std::chrono::seconds kLongestWaitForALine{30};
constexpr std::chrono::seconds kLongestWaitForTheTracer{10};

const std::string kPause = "pause of 1 s";

std::string write_of(long size, long result)
{
    return "write of " + std::to_string(size) + " = " + std::to_string(result);
}

// A traced call in the terms of the expected sequence: a write to stdout by its size and result,
// a pause of one second that ran its course, or else the tracer's own text; marked with its
// thread where that is not the thread that wrote the first line.
std::string described(const TracedCall& line, long main_thread)
{
    std::string text = line.text;
    if (const std::optional<WriteCall>& call = line.write_to_stdout) {
        text = write_of(call->size, call->result);
    } else if (line.pause_of_a_second) {
        text = kPause;
    }
    if (line.thread != main_thread) {
        text = "thread " + std::to_string(line.thread) + ": " + text;
    }
    return text;
}

class SteadyState : public testing::TestWithParam<Platform> {};

TEST_P(SteadyState, OneWriteAndOnePauseALine)
{
    const TempDir dir;
    const Tracer tracer(GetParam(), dir.file("trace"));
    const Fd held = hold(GetParam());
    Launch launch;
    launch.end_signal = SIGTERM; // so that the tracer ends the program, even on a failure
    {
        PipedProgram program(runner(GetParam()).program, tracer.wrap(launch));
        // The program writes a line only once the tracer has logged all it did for the line
        // before, so the log will hold lines 1 to kLines in full.
        for (int number = 1; number <= kLines + 1; ++number) {
            ASSERT_TRUE(program.next_line(kLongestWaitForALine)) << "line " << number;
        }
        program.child().send(SIGTERM);
        ASSERT_TRUE(program.child().wait_for(kLongestWaitForTheTracer)) << "it did not end";
    }

    // From the first write to stdout to the last one that the tracer saw completed.
    const std::vector<TracedCall> trace = tracer.calls();
    const auto is_write = [](const TracedCall& line) {
        return line.write_to_stdout.has_value();
    };
    const auto first = std::find_if(trace.begin(), trace.end(), is_write);
    ASSERT_NE(first, trace.end()) << "no write to stdout was traced";
    const auto end = std::find_if(trace.rbegin(), trace.rend(), is_write).base();
    std::vector<std::string> seen;
    std::transform(first, end, std::back_inserter(seen),
                   [&](const TracedCall& line) { return described(line, first->thread); });
    const auto writes = std::count_if(first, end, is_write);
    ASSERT_GE(writes, kLines) << "the log lacks lines that the program wrote";

    std::vector<std::string> expected;
    for (int number = 1; number <= writes; ++number) {
        if (number > 1) {
            expected.push_back(kPause);
        }
        const long size =
            static_cast<long>(expected_line(number).size() + runner(GetParam()).line_end.size());
        expected.push_back(write_of(size, size));
    }
    EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(On, SteadyState, testing::ValuesIn(all_platforms()),
                         [](const auto& platform) { return name_of(platform.param); });

} // namespace
} // namespace boast_test
