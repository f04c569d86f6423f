# shellcheck shell=bash
# Sourced by the tests that are shell scripts, and by CI's scripts.
set -euo pipefail

# For a test whose tool configure did not find: skips it (exit 77, which CTest reports as
# skipped), with the reason, which the test run names again at its end. Where the test tools are
# required, configure has stopped instead.
skip() {
    echo "SKIPPED: $1"
    exit 77
}

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Sets the variable named $1 to the time now, in microseconds. EPOCHREALTIME gives seconds with
# six decimals, after the decimal sign of the locale, which is dropped.
stamp_us() {
    printf -v "$1" '%s' "${EPOCHREALTIME//[!0-9]/}"
}
