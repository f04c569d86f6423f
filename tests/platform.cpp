#include "platform.h"

#include <array>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "found_tools.h"

namespace boast_test {
namespace {

Runner native()
{
    Runner run;
    run.program = BOAST_PROGRAM;
    run.recording = BOAST_RECORDING_PROGRAM;
    run.line_end = "\n";
    return run;
}

Runner wine()
{
    Runner run;
    run.program = BOAST_WINDOWS_PROGRAM;
    run.launch.wrapper = {found::tool("BOAST_WINE")};
    run.launch.extra_env.assign(found::kWineEnvironment.begin(), found::kWineEnvironment.end());
    run.launch.extra_env.push_back("WINESERVER=" + found::tool("BOAST_WINESERVER"));
    run.launch.extra_env.emplace_back("WINEDEBUG=+loaddll");
    run.line_end = "\r\n"; // the C runtime's text mode
    run.runners_own = std::regex(R"(^(wine|wine64|wineserver|wineboot|err|fixme)(:| )|)"
                                 R"(^[0-9a-f]{4}:(err|warn|fixme|trace):)");
    run.started = std::regex(R"(^[0-9a-f]{4}:trace:loaddll:.*Loaded L".*\\boast\.exe")");
    return run;
}

Runner qemu()
{
    Runner run;
    run.program = BOAST_AARCH64_PROGRAM;
    run.recording = BOAST_AARCH64_RECORDING;
    run.launch.wrapper = {found::tool("BOAST_QEMU")};
    run.line_end = "\n";
    // Its log of the program's system calls begins once the program runs, where the emulator's
    // own start may take longer than a pause on a busy machine. It goes to a file of its own, so
    // that no line of it, whole or cut off when the program is ended, is taken for the program's.
    run.start_log = {"-d", "strace", "-D"};
    run.started = std::regex(R"(^[0-9]+ )");
    return run;
}

} // namespace

std::string name_of(Platform platform)
{
    static const std::array<const char*, 3> names{"Native", "Wine", "Qemu"};
    return names.at(static_cast<std::size_t>(platform));
}

void PrintTo(Platform platform, std::ostream* out)
{
    *out << name_of(platform);
}

std::vector<Platform> posix_platforms()
{
    if (BOAST_WITH_AARCH64) {
        return {Platform::Native, Platform::Qemu};
    }
    return {Platform::Native};
}

std::vector<Platform> all_platforms()
{
    std::vector<Platform> platforms = posix_platforms();
    if (BOAST_WITH_WINDOWS) {
        platforms.insert(platforms.begin() + 1, Platform::Wine);
    }
    return platforms;
}

std::vector<Platform> recording_platforms()
{
    return posix_platforms();
}

// Each made when first asked for, by a test of its platform, which has the tools that it needs.
const Runner& runner(Platform platform)
{
    switch (platform) {
    case Platform::Native: {
        static const Runner run = native();
        return run;
    }
    case Platform::Wine: {
        static const Runner run = wine();
        return run;
    }
    default: {
        static const Runner run = qemu();
        return run;
    }
    }
}

Launch on(Platform platform, Launch launch)
{
    const Launch& runs = runner(platform).launch;
    launch.wrapper.insert(launch.wrapper.begin(), runs.wrapper.begin(), runs.wrapper.end());
    launch.extra_env.insert(launch.extra_env.begin(), runs.extra_env.begin(), runs.extra_env.end());
    return launch;
}

Fd hold(Platform platform)
{
    if (platform != Platform::Wine) {
        return {};
    }
    Fd lock = open_fd(found::kWineLock, O_RDONLY | O_DIRECTORY);
    if (flock(lock.get(), LOCK_EX) != 0) {
        throw std::runtime_error(std::string("cannot lock ") + found::kWineLock);
    }
    return lock;
}

} // namespace boast_test
