#include "posix_sleep.h"

#include <cerrno>
#include <time.h> // NOLINT(modernize-deprecated-headers): nanosleep is POSIX, not in <ctime>

void Sleep(unsigned long milliseconds)
{
    timespec requested{};
    requested.tv_sec = static_cast<time_t>(milliseconds / 1000);
    requested.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;

    // On an interrupt, nanosleep hands back the time still to sleep; sleep that in turn.
    timespec remaining{};
    while (nanosleep(&requested, &remaining) == -1 && errno == EINTR) {
        requested = remaining;
    }
}
