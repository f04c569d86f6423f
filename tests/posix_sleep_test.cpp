// The pause that stands in for the Windows kernel's Sleep on POSIX systems.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>

#include <sys/time.h>

#include "posix_sleep.h"

namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t interrupts = 0;

extern "C" void count_interrupt(int /*signal*/)
{
    interrupts = interrupts + 1;
}

// Room for a busy machine above the 300 ms asked for; none below it.
constexpr std::chrono::milliseconds kRequested{300};
constexpr std::chrono::milliseconds kLongestAcceptable{900};

std::chrono::milliseconds timed_sleep(unsigned long milliseconds)
{
    const Clock::time_point start = Clock::now();
    Sleep(milliseconds);
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

TEST(PosixSleep, BlocksTheTimeAskedWithoutProcessorTime)
{
    const std::clock_t cpu_before = std::clock();
    const std::chrono::milliseconds slept =
        timed_sleep(static_cast<unsigned long>(kRequested.count()));
    const double cpu_seconds = static_cast<double>(std::clock() - cpu_before) / CLOCKS_PER_SEC;
    EXPECT_GE(slept, kRequested);
    EXPECT_LT(slept, kLongestAcceptable);
    EXPECT_LT(cpu_seconds, 0.03);
}

TEST(PosixSleep, SignalsDoNotCutThePauseShort)
{
    // A handler installed without SA_RESTART, so that every tick interrupts the pause.
    struct sigaction action {};
    action.sa_handler = count_interrupt;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
    itimerval ticks{};
    ticks.it_interval.tv_usec = 20000;
    ticks.it_value.tv_usec = 20000;
    ASSERT_EQ(setitimer(ITIMER_REAL, &ticks, nullptr), 0);

    const std::chrono::milliseconds slept =
        timed_sleep(static_cast<unsigned long>(kRequested.count()));

    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_GE(interrupts, 5) << "the ticks did not interrupt the pause, so this proves nothing";
    EXPECT_GE(slept, kRequested);
    EXPECT_LT(slept, kLongestAcceptable);
}

} // namespace
