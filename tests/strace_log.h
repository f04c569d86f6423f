#ifndef BOAST_TESTS_STRACE_LOG_H
#define BOAST_TESTS_STRACE_LOG_H

// The one way the tests run the program under strace, and the one reader of what it logged.
#include <optional>
#include <string>
#include <vector>

namespace boast_test {

// Why a test that needs strace skips, where configure found none; empty where it did.
std::string strace_missing();

// strace and its options, as a Launch's wrapper, to log into `log` every system call of the
// program and of any thread or process that it starts. Sent SIGTERM, this strace passes it on
// to the program, writes out its log and ends.
std::vector<std::string> strace_launcher(const std::string& log);

struct WriteCall {
    long size;
    long result; // -1 for a failed call
};

// A line of the log: the thread it tells of, what it says, and the write to standard output
// that it shows, if it shows one.
struct TracedCall {
    long thread;
    std::string text;
    std::optional<WriteCall> write_to_stdout;
};

// Every line of a log made by strace_launcher; throws on a line of any other form.
std::vector<TracedCall> traced_calls(const std::string& strace_log);
// The writes to standard output in a log made by strace_launcher, in order.
std::vector<WriteCall> writes_to_stdout(const std::string& strace_log);

} // namespace boast_test

#endif
