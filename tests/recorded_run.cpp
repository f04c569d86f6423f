#include "recorded_run.h"

#include <chrono>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/wait.h>

namespace boast_test {

RecordedRun run_recording(const TempDir& dir, int pause_limit, Launch launch,
                          const std::vector<std::string>& wrapper)
{
    const std::string log = dir.file("pauses");
    launch.extra_env.push_back("BOAST_TEST_PAUSE_LOG=" + log);
    launch.extra_env.push_back("BOAST_TEST_PAUSE_LIMIT=" + std::to_string(pause_limit));
    const Fd errors = open_fd(dir.file("stderr"), O_WRONLY | O_CREAT | O_TRUNC);
    launch.stderr_fd = errors.get();

    std::string program = BOAST_RECORDING_PROGRAM;
    if (!wrapper.empty()) {
        std::vector<std::string> args(wrapper.begin() + 1, wrapper.end());
        args.push_back(program);
        args.insert(args.end(), launch.args.begin(), launch.args.end());
        launch.args = args;
        program = wrapper.front();
    }
    Child child(program, launch);
    const std::optional<int> status = child.wait_for(std::chrono::seconds(30));
    if (!status) {
        throw std::runtime_error("the recording build did not stop at its pause limit");
    }

    RecordedRun run{*status, {}, read_file(dir.file("stderr"))};
    std::istringstream records(read_file(log));
    for (Pause pause{}; records >> pause.milliseconds >> pause.bytes_in_stdout;) {
        run.pauses.push_back(pause);
    }
    return run;
}

bool exited_cleanly(int wait_status)
{
    return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
}

RecordedRun RecordedToFileTest::record(int pause_limit, const std::vector<std::string>& wrapper)
{
    const Fd out = open_fd(dir_.file("stdout"), O_WRONLY | O_CREAT | O_TRUNC);
    launch_.stdout_fd = out.get();
    return run_recording(dir_, pause_limit, launch_, wrapper);
}

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

void skip_or_fail(const std::string& missing_tool)
{
    if (BOAST_REQUIRE_TEST_TOOLS) {
        ADD_FAILURE() << missing_tool << " (the test tools are required: BOAST_REQUIRE_TEST_TOOLS)";
    } else {
        GTEST_SKIP() << missing_tool;
    }
}

std::vector<std::string> strace_writes(const std::string& log)
{
    const std::optional<std::string> strace = find_in_path("strace");
    if (!strace) {
        return {};
    }
    return {*strace, "-qq", "-s", "0", "-e", "trace=write", "-o", log};
}

std::vector<WriteCall> writes_to_stdout(const std::string& strace_log)
{
    // With -s 0 a call reads: write(1, ""..., 24) = 24   or   ... = -1 ENOSPC (...)
    static const std::regex call(R"(^write\(1, .*, (\d+)\)\s+= (-?\d+))");
    std::vector<WriteCall> calls;
    for (const std::string& line : split_lines(strace_log)) {
        std::smatch match;
        if (std::regex_search(line, match, call)) {
            calls.push_back({std::stol(match[1]), std::stol(match[2])});
        }
    }
    return calls;
}

} // namespace boast_test
