# shellcheck shell=bash
# CI's own helpers, sourced by the scripts in .ci/.
set -euo pipefail
# shellcheck source=../tests/shell_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/shell_test.sh" # for fail and stamp_us
# shellcheck source=../tests/documents.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/documents.sh" # for documented_command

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
