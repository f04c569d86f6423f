# shellcheck shell=bash
# Sourced by the tests that are shell scripts, and by the CI scripts. A tool that is missing skips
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

# Asserts that the program $1 writes the script's first line, in code page 852, at once: well
# within the first pause, timed from before the program starts, which it cannot beat. It ignores
# SIGPIPE, so it is ended by a signal once the line is read.
check_first_line() {
    local start now out program line elapsed_ms expected status
    stamp_us start
    exec {out}< <(exec "$1")
    program=$!
    status=0
    IFS= read -r -t 5 -u "$out" line || status=$?
    if ((status > 128)); then
        line="(nothing within 5 s)"
    elif ((status != 0)); then
        line="(its output closed after \"$line\", with no line end)"
    fi
    stamp_us now
    elapsed_ms=$(((now - start) / 1000))
    kill "$program" 2>/dev/null || true
    exec {out}<&-
    expected=$(printf 'mam free fortnite esse!' | iconv -f UTF-8 -t CP852)
    [[ $line == "$expected" ]] || fail "$1 wrote as its first line: $line"
    ((elapsed_ms < 700)) || fail "$1 wrote its first line after $elapsed_ms ms, not at once"
}

# The cross-built program, given as an empty path where there was no cross compiler to build it.
need_windows_program() {
    [[ -n $1 ]] ||
        skip_or_fail "no MinGW-w64 cross compiler (x86_64-w64-mingw32-g++), so no boast.exe"
    [[ -f $1 ]] || fail "$1 was not built"
}

# A command of the README's (or of the document $2 of the sources), as written there: the first
# command of the first code block after the line that begins with the words $1 ("Build and run
# the tests", say), its lines joined where they end in a backslash. The scripts that say that
# they run a documented command run it through this, so that what they run is the document's own.
readme_command() {
    local command
    command=$(awk -v lead="$1" 'index($0, lead) == 1 {on = 1}
        on && /^```/ {if (block) exit; block = 1; next}
        block {if (sub(/\\$/, "")) {printf "%s", $0; next} print; exit}' \
        "$(dirname "${BASH_SOURCE[0]}")/../${2:-README.md}")
    [[ -n $command ]] || fail "${2:-README.md} has no command after a line that begins \"$1\""
    printf '%s\n' "$command"
}

# Asserts that the test run whose output is in the file $2 ran every test that the build tree $1
# registers, and that none of them was skipped or failed.
check_every_test_ran() {
    local registered ran
    registered=$(ctest --test-dir "$1" -N | sed -n 's/^Total Tests: \([0-9]*\)$/\1/p')
    ran=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$2")
    [[ -n $ran ]] || fail "the tests in $1 did not all pass"
    [[ $ran == "$registered" ]] || fail "$ran tests ran in $1, of the $registered it registers"
    ! grep -A 100 '^The following tests did not run:' "$2" ||
        fail "tests in $1 were skipped; under CI every test must run"
}
