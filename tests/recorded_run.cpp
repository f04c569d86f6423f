/*
 * Runs the recording build to its end and gathers what it left behind into a RecordedRun. The
 * pause log, stderr and, through the fixture, stdout are files in one temporary directory, so
 * later recordings there reuse the same names. The limit and the log's path reach the child
 * through its environment, and the files are read only once it has ended.
 */
#include "recorded_run.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/wait.h>

namespace boast_test {

RecordedRun run_recording(const TempDir& dir, int pause_limit, Launch launch, Platform platform)
{
    const std::string log = dir.file("pauses");
    launch.extra_env.push_back("BOAST_TEST_PAUSE_LOG=" + log);
    launch.extra_env.push_back("BOAST_TEST_PAUSE_LIMIT=" + std::to_string(pause_limit));
    const Fd errors = open_fd(dir.file("stderr"), O_WRONLY | O_CREAT | O_TRUNC);
    if (launch.stderr_fd == kDevNull) { // else a tracer's log, whose own test reads it
        launch.stderr_fd = errors.get();
    }

    Child child(runner(platform).recording, launch);
    const std::optional<int> status = child.wait_for(std::chrono::seconds(30));
    if (!status) {
        throw std::runtime_error("the recording build did not stop at its pause limit");
    }

    // Where the launch brought its own stderr, the file created above is still empty, and so is
    // stderr_text.
    RecordedRun run{*status, {}, read_file(dir.file("stderr"))};
    // A program that ended before its first pause left no log: no pauses, and its wait status
    // and stderr say why.
    std::istringstream records(std::filesystem::exists(log) ? read_file(log) : std::string());
    // A pair cut short ends the loop unrecorded: "1000 40 1000" gives one pause.
    for (Pause pause{}; records >> pause.milliseconds >> pause.bytes_in_stdout;) {
        run.pauses.push_back(pause);
    }
    return run;
}

testing::AssertionResult exited_cleanly(const RecordedRun& run)
{
    const int status = run.wait_status;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return testing::AssertionSuccess();
    }
    testing::AssertionResult failure = testing::AssertionFailure();
    if (WIFEXITED(status)) {
        failure << "exited with status " << WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        failure << "was killed by signal " << WTERMSIG(status);
    } else {
        failure << "wait status " << status;
    }
    return failure << "; its stderr:\n" << run.stderr_text;
}

RecordedRun RecordedToFileTest::record(int pause_limit, Platform platform)
{
    // Must stay open until the run returns, as launch_ holds only the descriptor's number.
    const Fd out = open_fd(dir_.file("stdout"), O_WRONLY | O_CREAT | O_TRUNC);
    launch_.stdout_fd = out.get();
    // A traced launch already includes the platform's runner.
    return run_recording(dir_, pause_limit, traced_ ? launch_ : on(platform, launch_), platform);
}

} // namespace boast_test
