#ifndef BOAST_TESTS_RECORDED_RUN_H
#define BOAST_TESTS_RECORDED_RUN_H

// Runs of the test build whose pause returns at once and records what it was asked
// (recording_pause.cpp), so that minutes of the script take milliseconds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "platform.h"
#include "test_folder.h"
#include "traces.h"

namespace boast_test {

struct Pause {
    long milliseconds;
    long bytes_in_stdout; // -1 when stdout is not a regular file
};

struct RecordedRun {
    int wait_status;
    std::vector<Pause> pauses;
    std::string stderr_text;
};

// Runs the platform's recording build until its `pause_limit`-th pause, with stderr captured:
// by `launch`, which runs it on the platform already (as on() or a Tracer makes it).
RecordedRun run_recording(const TempDir& dir, int pause_limit, Launch launch, Platform platform);

// Whether the run exited with status 0, as at its pause limit; if not, how it ended and its
// stderr.
testing::AssertionResult exited_cleanly(const RecordedRun& run);

// A recorded run whose standard output is a file, the plainest place a user sends it.
class RecordedToFileTest : public testing::Test {
protected:
    RecordedRun record(int pause_limit, Platform platform = Platform::Native);
    [[nodiscard]] std::string output() const { return read_file(dir_.file("stdout")); }
    [[nodiscard]] const TempDir& dir() const { return dir_; }
    Launch& launch() { return launch_; }
    // Records under `tracer`, which must live as long as the recording.
    void trace(const Tracer& tracer)
    {
        launch_ = tracer.wrap(launch_);
        traced_ = true;
    }

private:
    TempDir dir_;
    Launch launch_;
    bool traced_ = false;
};

} // namespace boast_test

#endif
