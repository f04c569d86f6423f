# shellcheck shell=bash
# Sourced by the tests that are shell scripts, and by CI's scripts.
set -euo pipefail

# Skips the test (exit 77, which CTest reports as skipped), saying why.
skip() {
    echo "SKIPPED: $1"
    exit 77
}

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# A test that needs a tool that configure did not find is handed why, and skips; each tool that
# it needs it is handed in the variable of the tool (tests/TestTools.cmake).
[[ -z ${BOAST_TEST_MISSING:-} ]] || skip "$BOAST_TEST_MISSING"
