// The script and its pacing, read from the test build whose pause returns at once and records
// what it was asked, on each platform that has one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "expected_script.h"
#include "lines.h"
#include "platform.h"
#include "recorded_run.h"
#include "test_folder.h"
#include "traces.h"

namespace boast_test {
namespace {

class OnEachPlatform : public RecordedToFileTest, public testing::WithParamInterface<Platform> {};
using Script = OnEachPlatform;
using Pauses = OnEachPlatform;

TEST_P(Script, IsWrittenByteForByteThroughEveryStage)
{
    // Past line 122 by a margin, so that the last stage is seen to repeat, and past 65,536, so
    // that a line counter of 8 or 16 bits, wrapping back into the first stage, shows.
    constexpr int kLines = 70000;
    const RecordedRun run = record(kLines, GetParam());
    ASSERT_TRUE(exited_cleanly(run));

    const std::string written = output();
    const std::vector<std::string> lines = split_lines(written);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines));
    // The first line that differs, alone: tens of thousands of failures would say no more.
    for (int number = 1; number <= kLines; ++number) {
        ASSERT_EQ(lines[static_cast<std::size_t>(number - 1)], expected_line(number))
            << "line " << number;
    }
    EXPECT_EQ(written, expected_output(kLines)) << "line ends or stray bytes differ";
    EXPECT_EQ(run.stderr_text, "");
}

TEST_P(Pauses, OneSecondFollowsEachFlushedLine)
{
    constexpr int kLines = 130;
    const RecordedRun run = record(kLines, GetParam());
    ASSERT_TRUE(exited_cleanly(run));

    // Pause k finds exactly lines 1 to k in the file: the first line came before any pause,
    // and each line was out of the program's buffers before the pause that follows it.
    ASSERT_EQ(run.pauses.size(), static_cast<std::size_t>(kLines));
    long bytes_of_lines_so_far = 0;
    for (int number = 1; number <= kLines; ++number) {
        bytes_of_lines_so_far += static_cast<long>(expected_line(number).size()) + 1;
        const Pause& pause = run.pauses[static_cast<std::size_t>(number - 1)];
        EXPECT_EQ(pause.milliseconds, 1000) << "pause after line " << number;
        EXPECT_EQ(pause.bytes_in_stdout, bytes_of_lines_so_far) << "pause after line " << number;
    }
}

TEST_P(Pauses, EachLineReachesTheSystemInOneWrite)
{
    const Tracer tracer(GetParam(), dir().file("trace"));
    trace(tracer);
    constexpr int kLines = 125;
    const RecordedRun run = record(kLines, GetParam());
    ASSERT_TRUE(exited_cleanly(run));

    const std::vector<WriteCall> calls = tracer.writes_to_stdout();
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(kLines));
    for (int number = 1; number <= kLines; ++number) {
        const WriteCall& call = calls[static_cast<std::size_t>(number - 1)];
        const long line_size = static_cast<long>(expected_line(number).size()) + 1;
        EXPECT_EQ(call.size, line_size) << "write of line " << number;
        EXPECT_EQ(call.result, line_size) << "write of line " << number;
    }
}

INSTANTIATE_TEST_SUITE_P(On, Script, testing::ValuesIn(recording_platforms()),
                         [](const auto& platform) { return name_of(platform.param); });
INSTANTIATE_TEST_SUITE_P(On, Pauses, testing::ValuesIn(recording_platforms()),
                         [](const auto& platform) { return name_of(platform.param); });

} // namespace
} // namespace boast_test
