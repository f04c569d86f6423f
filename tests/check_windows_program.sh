#!/usr/bin/env bash
# Checks that the cross-built boast.exe is what a fresh 64-bit Windows runs with nothing beside
# it: a stripped PE32+ x86-64 console program whose only imports are system DLLs, with Sleep
# taken from KERNEL32.
# Usage: check_windows_program.sh BOAST_EXE OBJDUMP   (an empty BOAST_EXE: no cross compiler)
set -euo pipefail

exe=${1:-}
objdump=${2:-}
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

need_windows_program "$exe"

headers=$("$objdump" -p "$exe")
grep -q 'file format pei-x86-64' <<<"$headers" || fail "not an x86-64 PE image"
grep -Eq '^Magic[[:space:]]+020b' <<<"$headers" || fail "not PE32+"
grep -Eq '^Subsystem[[:space:]]+00000003' <<<"$headers" || fail "not the console subsystem"
grep -q 'symbols stripped' <<<"$headers" || fail "not stripped"

mapfile -t dlls < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
((${#dlls[@]} > 0)) || fail "no imports found"
for dll in "${dlls[@]}"; do
    case ${dll,,} in
    kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll) ;;
    *) fail "imports $dll, which a fresh Windows does not have" ;;
    esac
done

# The members of the KERNEL32 import: the lines after its "DLL Name" up to the next blank line.
kernel32=$(awk 'tolower($0) ~ /dll name: kernel32.dll/ {on = 1; next} on && NF == 0 {on = 0} on' \
    <<<"$headers")
grep -Eq '[[:space:]]Sleep$' <<<"$kernel32" || fail "does not import Sleep from KERNEL32.dll"

echo "boast.exe: stripped PE32+ x86-64 console program; imports ${dlls[*]}"
