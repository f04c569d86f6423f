#ifndef BOAST_TESTS_TRACES_H
#define BOAST_TESTS_TRACES_H

// The calls of a program into its system, as each platform's tracer logs them, read into the
// terms of the tests.
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "platform.h"

namespace boast_test {

struct WriteCall {
    long size;
    long result; // -1 for a failed call
};

// A call that a trace shows: the thread that made it, what it says, and what it is in the
// terms of the tests: a write to standard output, or a pause of one second that ran its course.
struct TracedCall {
    long thread;
    std::string text;
    std::optional<WriteCall> write_to_stdout;
    bool pause_of_a_second = false;
};

// The calls of a program into its system, as the platform's tracer logs them: strace natively,
// Wine's relay log of boast.exe's calls into KERNEL32 and the NT layer, qemu-user's own log of
// the AArch64 program's system calls.
class Tracer {
public:
    // A tracer whose log is `log`; the launch that it wraps must live no longer than it.
    Tracer(Platform platform, std::string log);
    Tracer(const Tracer&) = delete;
    Tracer& operator=(const Tracer&) = delete;
    ~Tracer();
    // `launch`, run on the platform under the tracer. Sent SIGTERM, a traced program ends, and
    // its log is whole.
    [[nodiscard]] Launch wrap(Launch launch) const;
    [[nodiscard]] std::vector<TracedCall> calls() const;
    [[nodiscard]] std::vector<WriteCall> writes_to_stdout() const;

private:
    Platform platform_;
    std::string log_;
    int log_fd_ = -1;
};

} // namespace boast_test

#endif
