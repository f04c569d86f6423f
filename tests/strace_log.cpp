#include "strace_log.h"

#include <regex>
#include <stdexcept>

#include "found_tools.h"
#include "test_folder.h"

namespace boast_test {
namespace {

// With -s 0 a call reads: write(1, ""..., 24) = 24   or   ... = -1 ENOSPC (...)
std::optional<WriteCall> write_to_stdout(const std::string& call)
{
    static const std::regex write(R"(^write\(1, .*, (\d+)\)\s+= (-?\d+))");
    std::smatch match;
    if (!std::regex_search(call, match, write)) {
        return std::nullopt;
    }
    return WriteCall{std::stol(match[1]), std::stol(match[2])};
}

} // namespace

std::string strace_missing()
{
    if (*found::kStrace != '\0') {
        return "";
    }
    return "strace was not found by configure, whose summary says what to install";
}

std::vector<std::string> strace_launcher(const std::string& log)
{
    // -I 2 lets a fatal signal reach strace, which ignores them when it is given a program and a
    // log file. -f follows threads and child processes: every line starts with its thread's id.
    return {found::kStrace, "-f", "-qq", "-I", "2", "-s", "0", "-o", log};
}

std::vector<TracedCall> traced_calls(const std::string& strace_log)
{
    static const std::regex line_of_thread(R"(^(\d+)\s+(.*)$)");
    std::vector<TracedCall> calls;
    for (const std::string& line : split_lines(strace_log)) {
        std::smatch match;
        if (!std::regex_match(line, match, line_of_thread)) {
            throw std::runtime_error("not a line of strace -f: " + line);
        }
        const std::string text = match[2];
        calls.push_back({std::stol(match[1]), text, write_to_stdout(text)});
    }
    return calls;
}

std::vector<WriteCall> writes_to_stdout(const std::string& strace_log)
{
    std::vector<WriteCall> writes;
    for (const TracedCall& call : traced_calls(strace_log)) {
        if (call.write_to_stdout) {
            writes.push_back(*call.write_to_stdout);
        }
    }
    return writes;
}

} // namespace boast_test
