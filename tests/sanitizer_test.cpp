// The sanitized build's proof that the sanitizers are in it: a probe built as every target of
// ours is commits a fault of each kind, and each must end it with the sanitizer's own report,
// even where the environment asks the sanitizers to go on after one.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>

#include "child_process.h"
#include "found_tools.h"
#include "test_folder.h"

namespace boast_test {
namespace {

struct Fault {
    const char* argument;
    const char* report; // what the sanitizer that catches it says
};

constexpr std::array<Fault, 2> kFaults{{
    {"heap-buffer-overflow", "AddressSanitizer: heap-buffer-overflow"},
    {"signed-overflow", "runtime error: signed integer overflow"},
}};

TEST(SanitizedBuild, StopsTheProbeAtEachFaultWithTheSanitizersReport)
{
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.argument);
        const TempDir dir;
        const Fd errors = open_fd(dir.file("stderr"), O_WRONLY | O_CREAT | O_TRUNC);
        Launch launch;
        launch.args = {fault.argument};
        launch.extra_env = {"ASAN_OPTIONS=halt_on_error=0", "UBSAN_OPTIONS=halt_on_error=0"};
        launch.stderr_fd = errors.get();
        Child probe(found::kSanitizerProbe, launch);
        const std::optional<int> status = probe.wait_for(std::chrono::seconds(30));
        ASSERT_TRUE(status) << "the probe did not end";

        const std::string report = read_file(dir.file("stderr"));
        EXPECT_FALSE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << "the probe ended cleanly: " << report;
        EXPECT_NE(report.find(fault.report), std::string::npos) << report;
    }
}

} // namespace
} // namespace boast_test
