# shellcheck shell=bash
# CI's own helpers, sourced by the scripts in .ci/.
set -euo pipefail
# shellcheck source=../tests/skip_and_fail.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/skip_and_fail.sh"
# shellcheck source=../tests/documented_command.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/documented_command.sh"

# A command that a reader pastes into a shell, in that shell, which the reader goes on using:
# $1 followed by what fails where it left the shell in another folder, with a trap that the shell
# did not have, or with something running in the background, which would outlast the command.
# The shell is given the folder as $0. Signals ignored when it started are traps it already had.
# shellcheck disable=SC2016 # for the shell that runs the command
as_pasted() {
    printf '%s\n' 'readonly traps_found=$(trap -p)' "$1" \
        '[[ $PWD == "$0" && $(trap -p) == "$traps_found" && -z $(jobs -p) ]] || {' \
        '    echo "it leaves its shell in $PWD, with traps: $(trap -p), jobs: $(jobs -p)" >&2' \
        '    exit 1' '}'
}

# Runs the command $1 of the Markdown document $2 (README.md by default) as a reader pastes it into
# a shell, whole, in the current folder, each of its commands required to succeed, and leaving
# the shell as it found it.
run_documented() {
    bash -e -c "$(as_pasted "$(documented_command "$@")")" "$PWD"
}

# The names of the commands of the Markdown documents $@, from the sources' root: "DOCUMENT NAME"
# a line, in the order that they stand.
documented_names() {
    (cd "$(dirname "${BASH_SOURCE[0]}")/.." && awk '/^```[a-z]+ / {print FILENAME, $2}' "$@")
}

# The names of the README's commands that make the downloads: each marked package-NAME.
package_commands() { documented_names README.md | sed -n 's/^README.md \(package-.*\)/\1/p'; }

# The value at the keys $2... of the JSON file $1: a list's items, or an object's keys, one a line.
json_value() {
    python3 -c 'import json, sys
value = json.load(open(sys.argv[1]))
for key in sys.argv[2:]:
    value = value[key]
print(*value, sep="\n") if isinstance(value, (list, dict)) else print(value)' "$@"
}

# The packages that hold the file $1, comma-separated: by the name found, where a package's link
# is (or, with merged /usr, its name outside /usr); else by what it points to.
owners_of() {
    local owner
    owner=$(dpkg-query --search "$1" 2>/dev/null || dpkg-query --search "${1#/usr}" 2>/dev/null ||
        dpkg-query --search "$(realpath "$1")") || fail "no package holds $1"
    echo "${owner%%: *}"
}

# The field $2 of the package description that configure wrote in the tree $1.
described() { json_value "$1/boast-package.json" "$2"; }

# Asserts that the command $1, which starts a built boast as a document gives it, run by bash,
# writes the script's first line in code page 852 (its pace is the tests' to judge), and ends
# it, with all that it started, once the line is read.
check_writes_first_line() {
    local out session line=""
    exec {out}< <(exec setsid bash -c "$1")
    session=$!
    IFS= read -r -t 5 -u "$out" line || line="(no whole line within 5 s: \"$line\")"
    kill -- "-$session" 2>/dev/null || true
    exec {out}<&-
    [[ $line == "$(printf 'mam free fortnite esse!' | iconv -f UTF-8 -t CP852)" ]] ||
        fail "$1 wrote as its first line: $line"
}

# Asserts of the compile commands of the build tree $1 what $2 asks: "ci", that each is of
# warnings as errors and of C++17 without a compiler's extensions, as CI builds every tree; or a
# compiler's name, that it ran each. A tree with no compile commands fails: it shows nothing.
check_compile_commands() {
    python3 - "$1/compile_commands.json" "$2" <<'PYTHON' || fail "$1 was not compiled as $2 asks"
import json, os, shlex, sys
path, wanted = sys.argv[1:]
entries = json.load(open(path, encoding="utf-8")) if os.path.getsize(path) else []
for entry in entries or sys.exit(f"{path} shows nothing compiled"):
    words = entry.get("arguments") or shlex.split(entry["command"])
    if wanted == "ci" and not ({"-Werror", "/WX"} & set(words) and {"-std=c++17", "/std:c++17"}
                               & set(words)):
        sys.exit(f"{entry['file']} was compiled without warnings as errors or C++17: {words}")
    if wanted != "ci" and not os.path.basename(words[0]).startswith(wanted):
        sys.exit(f"{entry['file']} was compiled by {words[0]}, not {wanted}")
PYTHON
}

# Runs the commands that follow side by side, each a string that a shell reads, by GNU parallel:
# each command's output is shown whole as it ends, and the first that fails stops the others,
# with all that they started, and fails the run, naming it, as the job log $1 records each
# command, its time and how it ended.
side_by_side() {
    local log=$1 status=0
    parallel --will-cite --jobs 0 --halt now,fail=1 --joblog "$log" ::: "${@:2}" || status=$?
    # The job log: a line of names, then a job a line, tab-separated: its time is the 4th
    # field, its exit value the 7th, the signal that ended it the 8th and its command the 9th.
    awk -F '\t' 'NR > 1 {printf "==== %s: exit %s, signal %s, in %.0f s\n", $9, $7, $8, $4}' "$log"
    ((status == 0)) || fail "$(awk -F '\t' 'NR > 1 && $7 > 0 {print $9}' "$log") failed"
}
