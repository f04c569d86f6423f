#include "child_process.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ; // NOLINT(readability-redundant-declaration): POSIX leaves it to us

namespace boast_test {
namespace {

[[noreturn]] void throw_errno(const std::string& what, int error = errno)
{
    throw std::system_error(error, std::generic_category(), what);
}

// Keeps our descriptors clear of 0, 1 and 2 even when the test runner left one of them closed,
// so that handing one to a child as its stdout never collides with the child's own slot.
Fd above_standard_streams(int fd)
{
    if (fd < 0) {
        throw_errno("open");
    }
    if (fd > STDERR_FILENO) {
        return Fd(fd);
    }
    Fd low(fd);
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0) {
        throw_errno("fcntl");
    }
    return Fd(moved);
}

void check_spawn(int error, const char* what)
{
    if (error != 0) {
        throw_errno(what, error);
    }
}

// Each standard stream of the child from the descriptor that `launch` names, /dev/null standing
// in for kDevNull and for kClosed, which is then closed in the child.
void add_standard_streams(posix_spawn_file_actions_t& actions, const Launch& launch, int dev_null)
{
    const std::array<int, 3> wanted{launch.stdin_fd, launch.stdout_fd, launch.stderr_fd};
    for (int slot = 0; slot < 3; ++slot) {
        const int fd = wanted[static_cast<std::size_t>(slot)];
        const int source = fd == kDevNull || fd == kClosed ? dev_null : fd;
        check_spawn(posix_spawn_file_actions_adddup2(&actions, source, slot), "adddup2");
        if (fd == kClosed) {
            check_spawn(posix_spawn_file_actions_addclose(&actions, slot), "addclose");
        }
    }
}

void set_default_signals(posix_spawnattr_t& attributes, bool own_group)
{
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal_number : {SIGINT, SIGTERM, SIGPIPE, SIGHUP, SIGQUIT, SIGALRM}) {
        sigaddset(&defaults, signal_number);
    }
    sigset_t none;
    sigemptyset(&none);
    check_spawn(posix_spawnattr_setsigdefault(&attributes, &defaults), "setsigdefault");
    check_spawn(posix_spawnattr_setsigmask(&attributes, &none), "setsigmask");
    check_spawn(posix_spawnattr_setpgroup(&attributes, 0), "setpgroup");
    const int group = own_group ? POSIX_SPAWN_SETPGROUP : 0;
    check_spawn(posix_spawnattr_setflags(
                    &attributes,
                    static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | group)),
                "setflags");
}

// argv as a program expects it, its own name first: the wrapper's, when there is one, with the
// program and its arguments after the wrapper's options.
std::vector<std::string> arguments_for(const std::string& program, const Launch& launch)
{
    std::vector<std::string> arguments = launch.wrapper;
    arguments.push_back(program);
    arguments.insert(arguments.end(), launch.args.begin(), launch.args.end());
    return arguments;
}

// The test's own environment with `extra` (NAME=value) over it, a later setting of a name over
// an earlier one.
std::vector<std::string> environment_with(const std::vector<std::string>& extra)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    for (const std::string& setting : extra) {
        const std::string name = setting.substr(0, setting.find('=') + 1);
        environment.erase(std::remove_if(environment.begin(), environment.end(),
                                         [&](const std::string& variable) {
                                             return variable.compare(0, name.size(), name) == 0;
                                         }),
                          environment.end());
        environment.push_back(setting);
    }
    return environment;
}

// The null-ended array of pointers into `strings` that posix_spawn takes for argv and envp.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result(strings.size() + 1, nullptr);
    std::transform(strings.begin(), strings.end(), result.begin(),
                   [](std::string& text) { return text.data(); });
    return result;
}

Launch with_stdout(Launch launch, int fd)
{
    launch.stdout_fd = fd;
    return launch;
}

// The Children that live, each by its pid.
std::set<pid_t>& living()
{
    static std::set<pid_t> pids;
    return pids;
}

// This process's children, as Linux lists every process with its parent (/proc/PID/stat, whose
// fourth field, after the name in parentheses, is the parent's pid).
std::vector<pid_t> children_of_this_process()
{
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat_file(entry.path() / "stat");
        std::string stat;
        std::getline(stat_file, stat);
        const std::size_t name_end = stat.rfind(')');
        if (name_end == std::string::npos) {
            continue; // it ended as it was read
        }
        char state = '\0';
        pid_t parent = 0;
        std::istringstream(stat.substr(name_end + 1)) >> state >> parent;
        if (parent == getpid()) {
            children.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return children;
}

// A process that a Child started and left behind, ended or not, comes to this one, the
// subreaper of all that it starts: each is ended and reaped, and then those that it had started
// in turn, until none is left. (A process of a Child that still lives, whose parent has gone,
// comes here too, and goes with the first Child that ends.)
void end_what_was_left()
{
    for (;;) {
        std::vector<pid_t> left;
        for (const pid_t child : children_of_this_process()) {
            if (living().count(child) == 0) {
                left.push_back(child);
            }
        }
        if (left.empty()) {
            return;
        }
        for (const pid_t process : left) {
            kill(process, SIGKILL);
            int ignored = 0;
            waitpid(process, &ignored, 0);
        }
    }
}

} // namespace

Fd& Fd::operator=(Fd&& other) noexcept
{
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

int Fd::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void Fd::reset()
{
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

Pipe make_pipe()
{
    std::array<int, 2> ends{};
    if (pipe2(ends.data(), O_CLOEXEC) != 0) {
        throw_errno("pipe2");
    }
    Fd read_end(ends[0]);
    Fd write_end(ends[1]);
    return Pipe{above_standard_streams(read_end.release()),
                above_standard_streams(write_end.release())};
}

Fd open_fd(const std::string& path, int flags)
{
    return above_standard_streams(open(path.c_str(), flags | O_CLOEXEC, 0600));
}

Child::Child(const std::string& program, const Launch& launch) : end_signal_(launch.end_signal)
{
    // Whatever a Child starts stays this process's to end, however far it strays.
    static const int subreaper = prctl(PR_SET_CHILD_SUBREAPER, 1L, 0L, 0L, 0L);
    if (subreaper != 0) {
        throw_errno("prctl PR_SET_CHILD_SUBREAPER");
    }
    const Fd dev_null = open_fd("/dev/null", O_RDWR);
    posix_spawn_file_actions_t actions;
    check_spawn(posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init");
    posix_spawnattr_t attributes;
    check_spawn(posix_spawnattr_init(&attributes), "posix_spawnattr_init");
    add_standard_streams(actions, launch, dev_null.get());
    set_default_signals(attributes, launch.own_group);

    std::vector<std::string> arguments = arguments_for(program, launch);
    std::vector<std::string> environment = environment_with(launch.extra_env);
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);

    const int error = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    check_spawn(error, ("posix_spawn " + arguments.front()).c_str());
    living().insert(pid_);
    signalled_ = launch.own_group ? -pid_ : pid_;
}

Child::~Child()
{
    if (!status_) {
        // A program that ignores the end signal, as a faulty one may, is not waited for forever.
        kill(signalled_, end_signal_);
        if (!wait_for(std::chrono::seconds(10))) {
            kill(signalled_, SIGKILL);
            int ignored = 0;
            waitpid(pid_, &ignored, 0);
        }
    }
    living().erase(pid_);
    end_what_was_left();
}

void Child::send(int signal_number) const
{
    if (!status_ && kill(signalled_, signal_number) != 0) {
        throw_errno("kill");
    }
}

std::optional<int> Child::wait_for(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int status = 0;
        const pid_t reaped = waitpid(pid_, &status, WNOHANG);
        if (reaped == pid_) {
            status_ = status;
        } else if (reaped < 0 && errno != EINTR) {
            throw_errno("waitpid");
        } else if (std::chrono::steady_clock::now() >= deadline) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return status_;
}

std::optional<std::string> LineReader::next(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd readable{fd_, POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) {
            throw_errno("poll");
        }
        if (ready <= 0) {
            continue;
        }
        std::array<char, 4096> buffer{};
        const ssize_t got = read(fd_, buffer.data(), buffer.size());
        if (got < 0 && errno != EINTR) {
            throw_errno("read");
        }
        if (got == 0) {
            return std::nullopt; // the writer has gone
        }
        if (got > 0) {
            pending_.append(buffer.data(), static_cast<std::size_t>(got));
        }
    }
}

PipedProgram::PipedProgram(const std::string& program, Launch launch)
    : out_(make_pipe()), child_(program, with_stdout(std::move(launch), out_.write_end.get())),
      lines_(out_.read_end.get())
{
    out_.write_end.reset(); // so that the program's end shows as the end of the pipe
}

std::string output_of(const std::string& program, Launch launch)
{
    // A file of memory's, which no folder holds.
    const Fd out = above_standard_streams(memfd_create("output", MFD_CLOEXEC));
    launch.stdout_fd = out.get();
    Child child(program, launch);
    const std::optional<int> status = child.wait_for(std::chrono::seconds(60));
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        std::string command = program;
        for (const std::string& arg : launch.args) {
            command += " " + arg;
        }
        throw std::runtime_error("did not end well within a minute: " + command);
    }
    std::string output;
    std::array<char, 4096> chunk{};
    for (off_t at = 0;;) {
        const ssize_t got = pread(out.get(), chunk.data(), chunk.size(), at);
        if (got < 0) {
            throw_errno("pread");
        }
        if (got == 0) {
            return output;
        }
        output.append(chunk.data(), static_cast<std::size_t>(got));
        at += got;
    }
}

} // namespace boast_test
