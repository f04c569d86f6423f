#ifndef BOAST_TESTS_TEST_TOOLS_H
#define BOAST_TESTS_TEST_TOOLS_H

// The tools that some tests use beyond GoogleTest: what a test does when its tool is missing,
// and strace's record of the program's write calls.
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

} // namespace boast_test

#endif
