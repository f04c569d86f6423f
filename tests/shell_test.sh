# shellcheck shell=bash
# Sourced by the tests that are shell scripts. A tool that is missing skips
# the test (exit 77, which CTest reports as skipped), except where the build requires the test
# tools (BOAST_REQUIRE_TEST_TOOLS, which CTest puts in the environment of every script test; the
# C++ tests get it as a compile definition).
skip_or_fail() {
    if [[ ${BOAST_REQUIRE_TEST_TOOLS:-0} == 1 ]]; then
        echo "FAILED: $1 (the test tools are required: BOAST_REQUIRE_TEST_TOOLS)" >&2
        exit 1
    fi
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

# The cross-built program, given as an empty path where there was no cross compiler to build it.
need_windows_program() {
    [[ -n $1 ]] ||
        skip_or_fail "no MinGW-w64 cross compiler (x86_64-w64-mingw32-g++), so no boast.exe"
    [[ -f $1 ]] || fail "$1 was not built"
}
