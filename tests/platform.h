#ifndef BOAST_TESTS_PLATFORM_H
#define BOAST_TESTS_PLATFORM_H

// The platforms whose builds of the program the tests run, each as this machine runs it: the
// native build as it is, boast.exe under Wine and the AArch64 build under qemu-user. A platform
// is a row of runner() and of the tracer (traces.h); the tests take their platforms from the
// lists here.
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"

namespace boast_test {

enum class Platform { Native, Wine, Qemu };

std::string name_of(Platform platform);
void PrintTo(Platform platform, std::ostream* out);

// Every platform; those whose program is a POSIX one, which signals end and which meets a
// closed, full or broken standard output as Linux has them; and those that have a recording
// build (recording_pause.cpp).
std::vector<Platform> all_platforms();
std::vector<Platform> posix_platforms();
std::vector<Platform> recording_platforms();

// How this machine runs the platform's programs. The tools that it takes are those that the
// platform's tests need (tests/TestTools.cmake), and a test that lacks one has skipped already.
struct Runner {
    std::string program;   // the real program
    std::string recording; // the recording build; empty where the platform has none
    Launch launch;         // what runs a program of the platform here: a wrapper, its settings
    std::string line_end;  // as the platform's C runtime writes '\n' to a file or a pipe
    // What on standard error is the runner's own, not the program's.
    std::regex runners_own{"$^"};
    // A line that the runner writes once the program itself is loaded, from when the first line
    // is timed; none where it is timed from the start of the runner. It is written to standard
    // error, or, where the runner is given `start_log` and a file's path after its wrapper, to
    // that file alone, apart from anything of the program's.
    std::optional<std::regex> started;
    std::vector<std::string> start_log;
};

const Runner& runner(Platform platform);
// The program as it is built for the platform, which need not run here.
std::string built_program(Platform platform);

// A Launch of the platform's runner, with `launch`'s own settings over it.
Launch on(Platform platform, Launch launch = {});
// Holds what the platform's runner shares with other runs, while it lives: Wine's prefix.
Fd hold(Platform platform);

} // namespace boast_test

#endif
