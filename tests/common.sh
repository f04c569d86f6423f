# Sourced by the tests that are shell scripts. A tool that is missing skips the test (exit 77,
# which CTest reports as skipped), except under CI=true, where CI must have installed it.
skip_or_fail() {
    if [[ ${CI:-} == true ]]; then
        echo "FAILED: $1 (CI must have installed it)" >&2
        exit 1
    fi
    echo "SKIPPED: $1"
    exit 77
}

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# The cross-built program, given as an empty path where there was no cross compiler to build it.
need_windows_program() {
    [[ -n $1 ]] || skip_or_fail "no MinGW-w64 cross compiler (x86_64-w64-mingw32-g++-posix), so no boast.exe"
    [[ -f $1 ]] || fail "$1 was not built"
}
