#include "traces.h"

#include <regex>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "found_tools.h"
#include "lines.h"
#include "test_folder.h"

namespace boast_test {
namespace {

// With -s 0 strace's write reads: write(1, ""..., 24) = 24   or   ... = -1 ENOSPC (...)
const std::regex kStraceWrite(R"(^write\(1, .*, (\d+)\)\s+= (-?\d+))");
// nanosleep itself, or clock_nanosleep as C libraries make nanosleep of it.
const std::regex kStracePause(R"(^(nanosleep\(|clock_nanosleep\(CLOCK_REALTIME, 0, ))"
                              R"(\{tv_sec=1, tv_nsec=0\}, .*\)\s+= 0$)");

// The call that a tracer's line shows, with what it is to the tests: a write to standard output
// or a pause of a second, as that tracer's patterns for them read it.
TracedCall traced_call(long thread, std::string text, const std::regex& write,
                       const std::regex& pause)
{
    TracedCall call{thread, std::move(text), std::nullopt};
    std::smatch written;
    if (std::regex_search(call.text, written, write)) {
        call.write_to_stdout = WriteCall{std::stol(written[1]), std::stol(written[2])};
    }
    call.pause_of_a_second = std::regex_search(call.text, pause);
    return call;
}

std::vector<TracedCall> strace_calls(const std::string& log)
{
    static const std::regex line_of_thread(R"(^(\d+)\s+(.*)$)");
    std::vector<TracedCall> calls;
    for (const std::string& line : split_lines(log)) {
        std::smatch match;
        if (!std::regex_match(line, match, line_of_thread)) {
            throw std::runtime_error("not a line of strace -f: " + line);
        }
        calls.push_back(traced_call(std::stol(match[1]), match[2], kStraceWrite, kStracePause));
    }
    return calls;
}

// qemu-user's log of the system calls of its program, "PID call = result" a line, with a line of
// its own for a signal that reaches the program.
std::vector<TracedCall> qemu_calls(const std::string& log)
{
    static const std::regex call(R"(^(\d+) (.*)$)");
    static const std::regex write(R"(^write\(1,0x[0-9a-f]+,(\d+)\) = (-?\d+))");
    static const std::regex pause(
        R"(^clock_nanosleep\(CLOCK_REALTIME,0,\{tv_sec = 1,tv_nsec = 0\},.*\) = 0$)");
    std::vector<TracedCall> calls;
    for (const std::string& line : split_lines(log)) {
        std::smatch match;
        if (std::regex_match(line, match, call)) {
            calls.push_back(traced_call(std::stol(match[1]), match[2], write, pause));
        } else { // a signal's line, which names no thread: that of the call before
            calls.push_back(
                traced_call(calls.empty() ? 0 : calls.back().thread, line, write, pause));
        }
    }
    return calls;
}

// Wine's relay log, with each line's process and thread (+pid): boast.exe's calls into KERNEL32
// and into the NT layer (ntdll's Nt functions), which Wine's system calls are. A call into the
// NT layer that KERNEL32's WriteFile or Sleep makes, right after it, is theirs.
std::vector<TracedCall> relay_calls(const std::string& log)
{
    static const std::regex loaded(R"(^([0-9a-f]{4}):[0-9a-f]{4}:trace:loaddll:.*\\boast\.exe")");
    static const std::regex relay(
        R"(^([0-9a-f]{4}):([0-9a-f]{4}):(Call|Ret) +(ntdll\.Nt\w+|KERNEL32\.\w+)\((.*)\))"
        R"((?: retval=([0-9a-f]+))? ret=)");
    static const std::regex write_file(R"(^WriteFile\([0-9a-f]+,[0-9a-f]+,([0-9a-f]+),)");
    std::vector<TracedCall> calls;
    std::string process;
    for (const std::string& line : split_lines(log)) {
        std::smatch match;
        if (process.empty() && std::regex_search(line, match, loaded)) {
            process = match[1];
            continue;
        }
        if (process.empty() || !std::regex_search(line, match, relay) || match[1] != process) {
            continue;
        }
        const long thread = std::stol(match[2], nullptr, 16);
        const std::string function = match[4];
        const std::string text =
            function.substr(function.find('.') + 1) + "(" + std::string(match[5]) + ")";
        TracedCall* last = calls.empty() || calls.back().thread != thread ? nullptr : &calls.back();
        if (match[3] == "Ret") { // WriteFile's result: a BOOL
            if (function == "KERNEL32.WriteFile" && last != nullptr && last->write_to_stdout &&
                match[6] == "00000000") {
                last->write_to_stdout->result = -1;
            }
            continue;
        }
        if (last != nullptr &&
            ((function == "ntdll.NtWriteFile" && last->write_to_stdout) ||
             (function == "ntdll.NtDelayExecution" && last->pause_of_a_second))) {
            continue;
        }
        TracedCall call{thread, text, std::nullopt};
        call.pause_of_a_second = text == "Sleep(000003e8)";
        std::smatch length;
        if (std::regex_search(text, length, write_file)) {
            const long size = std::stol(length[1], nullptr, 16);
            call.write_to_stdout = WriteCall{size, size};
        }
        calls.push_back(std::move(call));
    }
    return calls;
}

} // namespace

Tracer::Tracer(Platform platform, std::string log) : platform_(platform), log_(std::move(log))
{
    if (platform_ != Platform::Native) { // their logs are the runner's standard error
        log_fd_ = open_fd(log_, O_WRONLY | O_CREAT | O_TRUNC).release();
    }
}

Tracer::~Tracer()
{
    if (log_fd_ >= 0) {
        close(log_fd_);
    }
}

Launch Tracer::wrap(Launch launch) const
{
    if (platform_ == Platform::Native) {
        // -I 2 lets a fatal signal reach strace, which ignores them when it is given a program
        // and a log file. -f follows threads and child processes.
        launch.wrapper = {
            found::tool("BOAST_STRACE"), "-f", "-qq", "-I", "2", "-s", "0", "-o", log_};
        return launch;
    }
    // qemu-user's log goes where its program's standard error is, since a file that it opened
    // would take the descriptor of a standard output closed for a test.
    launch = on(platform_, std::move(launch));
    if (platform_ == Platform::Qemu) {
        launch.wrapper.emplace_back("-strace");
    } else {
        launch.extra_env.emplace_back("WINEDEBUG=+pid,+loaddll,+relay");
    }
    launch.stderr_fd = log_fd_;
    return launch;
}

std::vector<TracedCall> Tracer::calls() const
{
    const std::string log = read_file(log_);
    switch (platform_) {
    case Platform::Native:
        return strace_calls(log);
    case Platform::Wine:
        return relay_calls(log);
    default:
        return qemu_calls(log);
    }
}

std::vector<WriteCall> Tracer::writes_to_stdout() const
{
    std::vector<WriteCall> writes;
    for (const TracedCall& call : calls()) {
        if (call.write_to_stdout) {
            writes.push_back(*call.write_to_stdout);
        }
    }
    return writes;
}

} // namespace boast_test
