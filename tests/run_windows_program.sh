#!/usr/bin/env bash
# Runs the cross-built boast.exe under Wine for a few seconds with its output sent to a file, and
# checks the bytes: whole first-stage lines, each ended by CR LF through the C runtime's text
# mode, one a second, and nothing on standard error.
# Usage: run_windows_program.sh BOAST_EXE WINE64   (either empty: nothing to run it with)
set -euo pipefail

exe=${1:-}
wine=${2:-}
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

need_windows_program "$exe"
[[ -n $wine ]] || skip_or_fail "no Wine (Debian package wine64) to run boast.exe with"

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
wineserver=$(dirname "$wine")/wineserver
trap '"$wineserver" -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

# A fresh Wine prefix takes seconds to set up; do it first, so the run below is timed alone.
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w

seconds=3.5
timeout -s KILL "$seconds" "$wine" "$exe" >"$work/out" 2>"$work/err" </dev/null || true

[[ ! -s $work/err ]] || fail "wrote to standard error: $(head -c 200 "$work/err")"
printf 'mam free fortnite esse!\r\n' | iconv -f UTF-8 -t CP852 >"$work/line"
# In 3.5 s: the line at once, then one a second; Wine's start may cost the last one.
for lines in 4 3 2; do
    : >"$work/expected"
    for ((i = 0; i < lines; i++)); do cat "$work/line" >>"$work/expected"; done
    if cmp -s "$work/out" "$work/expected"; then
        echo "boast.exe under Wine: $lines CR LF lines in ${seconds} s, as expected"
        exit 0
    fi
done
fail "unexpected output in ${seconds} s: $(od -c "$work/out" | head -8)"
