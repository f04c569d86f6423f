// The real program's system calls once it runs: each line is one write of the whole line and
// one pause, and nothing else, in any thread. They are facts, not timings: a busy machine slows
// the calls but cannot add, drop or reorder them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "expected_script.h"
#include "strace_log.h"
#include "test_folder.h"

namespace boast_test {
namespace {

constexpr int kLines = 3;
// Room for strace, and the sanitizers of a sanitized build, to start the program.
constexpr std::chrono::seconds kLongestWaitForALine{5};
constexpr std::chrono::seconds kLongestWaitForStrace{10};

const std::string kPause = "pause of 1 s";

std::string write_of(long size, long result)
{
    return "write of " + std::to_string(size) + " = " + std::to_string(result);
}

// A traced line in the terms of the expected sequence: a write to stdout by its size and result,
// a pause of one second that ran its course, or else strace's own text; marked with its thread
// where that is not the thread that wrote the first line.
std::string described(const TracedCall& line, long main_thread)
{
    // nanosleep itself, or clock_nanosleep as C libraries make nanosleep of it.
    static const std::regex pause(R"(^(nanosleep\(|clock_nanosleep\(CLOCK_REALTIME, 0, ))"
                                  R"(\{tv_sec=1, tv_nsec=0\}, .*\)\s+= 0$)");
    std::string text = line.text;
    if (const std::optional<WriteCall>& call = line.write_to_stdout) {
        text = write_of(call->size, call->result);
    } else if (std::regex_search(line.text, pause)) {
        text = kPause;
    }
    if (line.thread != main_thread) {
        text = "thread " + std::to_string(line.thread) + ": " + text;
    }
    return text;
}

TEST(SteadyState, EachLineIsOneWholeWriteAndOnePauseAndNoOtherCall)
{
    if (const std::string missing = strace_missing(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    TempDir dir;
    Launch launch;
    launch.wrapper = strace_launcher(dir.file("trace"));
    launch.end_signal = SIGTERM; // so that strace ends the program, even when an assertion fails
    {
        PipedProgram program(BOAST_PROGRAM, launch);
        // The program writes a line only once strace has logged all it did for the line before,
        // so the log will hold lines 1 to kLines in full.
        for (int number = 1; number <= kLines + 1; ++number) {
            ASSERT_TRUE(program.next_line(kLongestWaitForALine)) << "line " << number;
        }
        program.child().send(SIGTERM);
        ASSERT_TRUE(program.child().wait_for(kLongestWaitForStrace)) << "strace did not end";
    }

    // From the first write to stdout to the last one that strace saw completed.
    const std::vector<TracedCall> trace = traced_calls(read_file(dir.file("trace")));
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
        const long size = static_cast<long>(expected_line(number).size()) + 1;
        expected.push_back(write_of(size, size));
    }
    EXPECT_EQ(seen, expected);
}

} // namespace
} // namespace boast_test
