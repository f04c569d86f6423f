# Sourced by the tests that are shell scripts. A tool that is missing skips the test (exit 77,
# which CTest reports as skipped), except where the build requires the test tools
# (BOAST_REQUIRE_TEST_TOOLS, which CTest hands to every test).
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

# Asserts that the program $1 writes the script's first line at once, in code page 852. It
# ignores SIGPIPE, so timeout ends it.
check_first_line() {
    local written expected
    written=$({ timeout 2 "$1" || true; } | head -n 1 | od -An -tx1)
    expected=$(printf 'mam free fortnite esse!\n' | iconv -f UTF-8 -t CP852 | od -An -tx1)
    [[ $written == "$expected" ]] || fail "$1 wrote as its first line:$written"
}

# The cross-built program, given as an empty path where there was no cross compiler to build it.
need_windows_program() {
    [[ -n $1 ]] || skip_or_fail "no MinGW-w64 cross compiler (x86_64-w64-mingw32-g++), so no boast.exe"
    [[ -f $1 ]] || fail "$1 was not built"
}
