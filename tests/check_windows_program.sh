#!/usr/bin/env bash
# Checks that the cross-built boast.exe is what a fresh 64-bit Windows runs with nothing beside
# it: a stripped PE32+ x86-64 console program whose only imports are system DLLs, with Sleep
# taken from KERNEL32. It reads the file with cmake/program_file.py, whose check of the imports
# and the symbol table is the package's own.
# Usage: check_windows_program.sh BOAST_EXE PYTHON   (an empty BOAST_EXE: no cross compiler)
set -euo pipefail

exe=${1:-}
python=${2:-}
# shellcheck source=shell_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/shell_test.sh"

need_windows_program "$exe"
[[ -n $python ]] || skip_or_fail "no Python 3 to read boast.exe with"

# The cross-build is a Release build: stripped, and importing only system DLLs, as packaged.
report=$("$python" "$(dirname "${BASH_SOURCE[0]}")/../cmake/program_file.py" --check Release \
    "$exe") || fail "a package would not take $exe"
grep -qx 'format: PE32+' <<<"$report" || fail "not PE32+"
grep -qx 'machine: x86-64' <<<"$report" || fail "not an x86-64 program"
grep -qx 'subsystem: console' <<<"$report" || fail "not the console subsystem"

mapfile -t dlls < <(sed -n 's/^needs: \([^:]*\).*/\1/p' <<<"$report")
((${#dlls[@]} > 0)) || fail "no imports found"
awk '$1 == "needs:" && tolower($2) == "kernel32.dll:" {
        for (i = 3; i <= NF; i++) if ($i == "Sleep") found = 1
    } END {exit !found}' <<<"$report" || fail "does not import Sleep from KERNEL32.dll"

echo "boast.exe: stripped PE32+ x86-64 console program; imports ${dlls[*]}"
