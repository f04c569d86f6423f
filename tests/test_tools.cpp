#include "test_tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>

#include <unistd.h>

#include "files.h"

namespace boast_test {
namespace {

std::optional<std::string> find_in_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path == nullptr ? "" : path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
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
