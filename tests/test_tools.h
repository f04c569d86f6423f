#ifndef BOAST_TESTS_TEST_TOOLS_H
#define BOAST_TESTS_TEST_TOOLS_H

// The tools that some tests use beyond GoogleTest: what a test does when its tool is missing,
// and strace's record of the program's system calls.
#include <optional>
#include <string>
#include <vector>

namespace boast_test {

// For a test whose tool is missing: skips it, or fails it where the build requires the test
// tools (BOAST_REQUIRE_TEST_TOOLS). The test returns after it.
void skip_or_fail(const std::string& missing_tool);

struct WriteCall {
    long size;
    long result;
};

// strace and its options to log every write call into `log`; nothing if strace is missing.
std::vector<std::string> strace_writes(const std::string& log);
// The write calls to standard output in a log made by strace_writes.
std::vector<WriteCall> writes_to_stdout(const std::string& strace_log);
// The write call to standard output that strace's text of a call shows; nothing for any other.
std::optional<WriteCall> write_to_stdout(const std::string& call);

// strace and its options to log into `log` every system call of the program and of any thread
// or process that it starts; nothing if strace is missing. Sent SIGTERM, this strace passes it
// on to the program, writes out its log and ends.
std::vector<std::string> strace_all_calls(const std::string& log);

// A line of a log made by strace_all_calls: the thread it tells of, and what it says.
struct TracedLine {
    long thread;
    std::string text;
};
std::vector<TracedLine> traced_lines(const std::string& strace_log);

} // namespace boast_test

#endif
