#ifndef BOAST_TESTS_CHILD_PROCESS_H
#define BOAST_TESTS_CHILD_PROCESS_H

// Just enough process handling to run the program as its users do: with its standard streams
// pointed at pipes, files, /dev/full or nothing at all, and signals sent from outside.
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace boast_test {

// Owns one file descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    [[nodiscard]] int get() const { return fd_; }
    int release();
    void reset();

private:
    int fd_ = -1;
};

struct Pipe {
    Fd read_end;
    Fd write_end;
};

// Both ends are close-on-exec, so that a child gets only the end it is handed.
Pipe make_pipe();
Fd open_fd(const std::string& path, int flags);

// Where a child's standard stream goes: a descriptor of ours, or one of these.
constexpr int kDevNull = -1;
constexpr int kClosed = -2;

struct Launch {
    std::vector<std::string> args;      // after the program's own name
    std::vector<std::string> extra_env; // NAME=value, over the test's own environment
    std::vector<std::string> wrapper;   // a command that runs the program: strace and its options
    int end_signal = SIGKILL;           // sent if the child still runs when its Child goes
    bool own_group = false; // its signals go to a group of its own: a shell and its pipe
    int stdin_fd = kDevNull;
    int stdout_fd = kDevNull;
    int stderr_fd = kDevNull;
};

// A running program. It starts with the default action for every signal a user might send and
// none blocked, whatever the test runner inherited; if it still runs when this object goes, it
// is sent the launch's end_signal and reaped, or killed where it outlasts that by 10 s. Every
// process that it started and left behind, whatever signals it ignores and wherever it went, is
// then killed and reaped too: nothing that a test starts outlives it.
class Child {
public:
    Child(const std::string& program, const Launch& launch);
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    [[nodiscard]] pid_t pid() const { return pid_; }
    void send(int signal_number) const;
    // The wait status once the child has ended; nothing if it still runs after the timeout.
    std::optional<int> wait_for(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    pid_t signalled_ = -1; // the child, or its process group
    int end_signal_;
    std::optional<int> status_;
};

// Reads whole lines from a pipe, each within its own time limit.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}
    // The next line without its '\n'; nothing if none is complete within the timeout.
    std::optional<std::string> next(std::chrono::milliseconds timeout);

private:
    int fd_;
    std::string pending_;
};

// A program whose standard output is a pipe that the test reads line by line.
class PipedProgram {
public:
    explicit PipedProgram(const std::string& program, Launch launch = {});
    Child& child() { return child_; }
    std::optional<std::string> next_line(std::chrono::milliseconds timeout)
    {
        return lines_.next(timeout);
    }

private:
    Pipe out_;
    Child child_;
    LineReader lines_;
};

// What `program` writes to standard output, run with `launch` (whose stdout_fd this sets); it
// must end, with status 0, within a minute.
std::string output_of(const std::string& program, Launch launch);

} // namespace boast_test

#endif
