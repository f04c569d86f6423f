/*
 * Finds strace, builds the command lines that put it in front of a program, and parses the logs it
 * leaves. There are two pairs, and their logs are not interchangeable: strace_writes goes with
 * writes_to_stdout, whose lines start with the call, and strace_all_calls with traced_lines, whose
 * lines start with a thread id. Once traced_lines has split off that id, write_to_stdout can parse
 * the remaining text.
 */
#include "test_tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include "files.h"

namespace boast_test {
namespace {

std::optional<std::string> find_in_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path == nullptr ? "" : path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // The first match in PATH order wins. An empty entry means the current folder, so
        // "/usr/bin::/opt" tries "./" second.
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace

void skip_or_fail(const std::string& missing_tool)
{
    if (BOAST_REQUIRE_TEST_TOOLS) {
        ADD_FAILURE() << missing_tool << " (the test tools are required: BOAST_REQUIRE_TEST_TOOLS)";
    } else {
        // GTEST_SKIP returns from this function only, so the calling test must return by itself.
        GTEST_SKIP() << missing_tool;
    }
}

std::vector<std::string> strace_writes(const std::string& log)
{
    const std::optional<std::string> strace = find_in_path("strace");
    if (!strace) {
        return {};
    }
    // -s 0 leaves out the written bytes, so the program's text cannot disturb the parsing.
    return {*strace, "-qq", "-s", "0", "-e", "trace=write", "-o", log};
}

std::vector<WriteCall> writes_to_stdout(const std::string& strace_log)
{
    std::vector<WriteCall> calls;
    for (const std::string& line : split_lines(strace_log)) {
        if (const std::optional<WriteCall> call = write_to_stdout(line)) {
            calls.push_back(*call);
        }
    }
    return calls;
}

std::optional<WriteCall> write_to_stdout(const std::string& call)
{
    // With -s 0 a call reads: write(1, ""..., 24) = 24   or   ... = -1 ENOSPC (...)
    static const std::regex write(R"(^write\(1, .*, (\d+)\)\s+= (-?\d+))");
    std::smatch match;
    // The comma after the 1 keeps out descriptors such as 12. A failed call of 24 bytes, "= -1
    // ENOSPC", gives size 24 and result -1.
    if (!std::regex_search(call, match, write)) {
        return std::nullopt;
    }
    return WriteCall{std::stol(match[1]), std::stol(match[2])};
}

std::vector<std::string> strace_all_calls(const std::string& log)
{
    const std::optional<std::string> strace = find_in_path("strace");
    if (!strace) {
        return {};
    }
    // -I 2 lets a fatal signal reach strace, which ignores them when it is given a program and a
    // log file. -f follows threads and child processes, whose lines then start with their ids.
    return {*strace, "-f", "-qq", "-I", "2", "-s", "0", "-o", log};
}

std::vector<TracedLine> traced_lines(const std::string& strace_log)
{
    static const std::regex line_of_thread(R"(^(\d+)\s+(.*)$)");
    std::vector<TracedLine> lines;
    for (const std::string& line : split_lines(strace_log)) {
        std::smatch match;
        // The whole line must match, and one without a leading id throws, so that no traced call
        // is dropped silently.
        if (!std::regex_match(line, match, line_of_thread)) {
            throw std::runtime_error("not a line of strace -f: " + line);
        }
        lines.push_back({std::stol(match[1]), match[2]});
    }
    return lines;
}

} // namespace boast_test
