# shellcheck shell=bash
# CI's own helpers, sourced by the scripts in .ci/.
set -euo pipefail
# shellcheck source=../tests/shell_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/shell_test.sh" # for fail
# shellcheck source=../tests/documents.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/documents.sh" # for documented_command

# Asserts that the command $1, a built boast as a document runs it, writes the script's first line
# in code page 852 (its pace is the tests' to judge). It ignores SIGPIPE, so it is ended by a
# signal once the line is read.
check_writes_first_line() {
    local out program line expected status=0
    exec {out}< <(exec "$1")
    program=$!
    IFS= read -r -t 5 -u "$out" line || status=$?
    if ((status > 128)); then
        line="(nothing within 5 s)"
    elif ((status != 0)); then
        line="(its output closed after \"$line\", with no line end)"
    fi
    kill "$program" 2>/dev/null || true
    exec {out}<&-
    expected=$(printf 'mam free fortnite esse!' | iconv -f UTF-8 -t CP852)
    [[ $line == "$expected" ]] || fail "$1 wrote as its first line: $line"
}

# Asserts that every compile command of each build tree given is of warnings as errors and of
# C++17 without a compiler's extensions, as CI builds every tree; a tree with no compile commands
# fails, since what it compiled cannot be shown.
check_compile_commands() {
    local tree commands
    for tree in "$@"; do
        commands=$tree/compile_commands.json
        [[ -s $commands ]] || fail "$tree has no compile commands to show how it compiled"
        python3 - "$commands" <<'PYTHON' || fail "$tree compiled otherwise than CI builds"
import json, shlex, sys
wanted = {"warnings as errors": ("-Werror", "/WX"), "C++17": ("-std=c++17", "/std:c++17")}
for entry in json.load(open(sys.argv[1], encoding="utf-8")):
    words = entry.get("arguments") or shlex.split(entry["command"])
    for what, flags in wanted.items():
        if not any(word in flags for word in words):
            sys.exit(f"{entry['file']} was compiled without {what}: {' '.join(words)}")
PYTHON
    done
}

# Runs the steps that follow side by side, each a function step_NAME given as NAME, or a script
# given by its path, with its output in the folder $1; shows each step's output as it ends, and
# fails, naming them, where any step failed.
side_by_side() {
    local logs=$1 step pid failed=()
    local -A running=() started=()
    shift
    mkdir -p "$logs"
    for step in "$@"; do
        if declare -F "step_$step" >/dev/null; then
            ("step_$step") >"$logs/${step##*/}.log" 2>&1 &
        else
            "$step" >"$logs/${step##*/}.log" 2>&1 &
        fi
        running[$!]=$step
        started[$!]=$SECONDS
    done
    while ((${#running[@]} > 0)); do
        local status=0
        wait -n -p pid "${!running[@]}" || status=$?
        step=${running[$pid]}
        unset "running[$pid]"
        echo "==== $step: $( ((status == 0)) && echo passed || echo "FAILED (exit $status)")" \
            "in $((SECONDS - started[$pid])) s; its output:"
        cat "$logs/${step##*/}.log"
        ((status == 0)) || failed+=("$step")
    done
    ((${#failed[@]} == 0)) || fail "these steps failed: ${failed[*]}"
}
