// A stand-in for the POSIX pause layer, linked with the program's own object in a test build.
// Each call appends "<milliseconds> <bytes in stdout>" to the file named by
// BOAST_TEST_PAUSE_LOG (the byte count is -1 when stdout is not a regular file) and returns at
// once; call number BOAST_TEST_PAUSE_LIMIT, once recorded, ends the process with status 0. It
// ends it with _exit, so that no flush of the runtime can save a line the program left unflushed.
#include "posix_sleep.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

long bytes_in_stdout()
{
    struct stat status {};
    if (fstat(STDOUT_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) {
        return -1;
    }
    return static_cast<long>(status.st_size);
}

void fail(const char* why)
{
    static_cast<void>(std::fprintf(stderr, "%s\n", why));
    _exit(99);
}

} // namespace

void Sleep(unsigned long milliseconds)
{
    static int log_fd = -1;
    static long limit = 0;
    static long pauses = 0;
    if (log_fd < 0) {
        const char* log_path = std::getenv("BOAST_TEST_PAUSE_LOG");
        const char* limit_text = std::getenv("BOAST_TEST_PAUSE_LIMIT");
        if (log_path == nullptr || limit_text == nullptr) {
            fail("recording pause: BOAST_TEST_PAUSE_LOG and BOAST_TEST_PAUSE_LIMIT must be set");
        }
        const int opened =
            open(log_path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
        // Kept clear of 0 to 2: with stdout closed, open would hand out 1 and the log would pose
        // as the program's output.
        log_fd = opened < 0 ? -1 : fcntl(opened, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (log_fd < 0) {
            fail("recording pause: cannot open the log");
        }
        close(opened);
        limit = std::strtol(limit_text, nullptr, 10);
    }

    const std::string record =
        std::to_string(milliseconds) + ' ' + std::to_string(bytes_in_stdout()) + '\n';
    if (write(log_fd, record.data(), record.size()) != static_cast<ssize_t>(record.size())) {
        fail("recording pause: cannot write the log");
    }
    if (++pauses >= limit) {
        _exit(0);
    }
}
