#include "platform.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "found_tools.h"

namespace boast_test {
namespace {

const std::array<const char*, 3> kNames{"Native", "Wine", "Qemu"};

// The platform's row of those that configure cross-builds for the tests: the one that its
// runner's name names.
const found::BuiltPlatform& built(Platform platform)
{
    const auto* const row = std::find_if(
        found::kPlatforms.begin(), found::kPlatforms.end(),
        [&](const found::BuiltPlatform& each) { return name_of(platform) == each.runner; });
    if (row == found::kPlatforms.end()) {
        throw std::logic_error(name_of(platform) + " is no platform that configure cross-builds");
    }
    return *row;
}

// Runs the platform's programs as they are built for it, with the runner's own settings.
Runner built_with(Platform platform, Runner run)
{
    run.program = built(platform).program;
    run.recording = built(platform).recording;
    return run;
}

Runner native()
{
    Runner run;
    run.program = found::kProgram;
    run.recording = found::kRecording;
    run.line_end = "\n";
    return run;
}

Runner wine()
{
    Runner run;
    run.launch.wrapper = {found::tool("BOAST_WINE")};
    run.launch.extra_env.assign(found::kWineEnvironment.begin(), found::kWineEnvironment.end());
    run.launch.extra_env.push_back("WINESERVER=" + found::tool("BOAST_WINESERVER"));
    run.launch.extra_env.emplace_back("WINEDEBUG=+loaddll");
    run.line_end = "\r\n"; // the C runtime's text mode
    run.runners_own = std::regex(R"(^(wine|wine64|wineserver|wineboot|err|fixme)(:| )|)"
                                 R"(^[0-9a-f]{4}:(err|warn|fixme|trace):)");
    run.started = std::regex(R"(^[0-9a-f]{4}:trace:loaddll:.*Loaded L".*\\boast\.exe")");
    return built_with(Platform::Wine, run);
}

Runner qemu()
{
    Runner run;
    run.launch.wrapper = {found::tool("BOAST_QEMU")};
    run.line_end = "\n";
    // Its log of the program's system calls begins once the program runs, where the emulator's
    // own start may take longer than a pause on a busy machine. It goes to a file of its own, so
    // that no line of it, whole or cut off when the program is ended, is taken for the program's.
    run.start_log = {"-d", "strace", "-D"};
    run.started = std::regex(R"(^[0-9]+ )");
    return built_with(Platform::Qemu, run);
}

} // namespace

std::string name_of(Platform platform)
{
    return kNames.at(static_cast<std::size_t>(platform));
}

void PrintTo(Platform platform, std::ostream* out)
{
    *out << name_of(platform);
}

// The native platform, and those that configure cross-builds, each by its runner's name; where
// `posix_only`, those of POSIX programs alone.
std::vector<Platform> platforms(bool posix_only)
{
    std::vector<Platform> platforms{Platform::Native};
    for (const found::BuiltPlatform& row : found::kPlatforms) {
        const auto* const named = std::find(kNames.begin(), kNames.end(), std::string(row.runner));
        if (named == kNames.end()) {
            throw std::logic_error(std::string(row.runner) + " is no runner of platform.cpp's");
        }
        if (row.posix || !posix_only) {
            platforms.push_back(static_cast<Platform>(named - kNames.begin()));
        }
    }
    return platforms;
}

std::vector<Platform> posix_platforms()
{
    return platforms(true);
}

std::vector<Platform> all_platforms()
{
    return platforms(false);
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

std::string built_program(Platform platform)
{
    return platform == Platform::Native ? found::kProgram : built(platform).program;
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
