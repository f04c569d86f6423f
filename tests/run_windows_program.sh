#!/usr/bin/env bash
# Runs the cross-built boast.exe under Wine with its standard output on a pipe, and checks what
# a Windows user's console, file or pipe gets: as its first four lines, whole first-stage lines,
# each ended by CR LF through the C runtime's text mode, about a second apart; and nothing from
# the program on standard error. The lines are timed from the first one's arrival, so a slow start
# of Wine costs nothing; each later one must come 0.8 to 1.6 s after the one before. Only those
# four are judged: another that comes while Wine is being stopped is no fault.
#
# The Wine prefix is kept in the build tree and made only when it is missing, unfinished or of
# another Wine, since making one takes many seconds; a lock keeps two runs from sharing it.
# Usage: run_windows_program.sh BOAST_EXE WINE WINESERVER PREFIX   (any of the first three empty:
# nothing to run)
set -euo pipefail

exe=${1:-}
wine=${2:-}
wineserver=${3:-}
prefix=$(realpath -m "${4:?the Wine prefix to use}") # Wine takes only an absolute path
# shellcheck source=shell_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/shell_test.sh"

need_windows_program "$exe"
[[ -n $wine ]] ||
    skip_or_fail "no Wine (wine64 or wine; Debian: wine64, Fedora and Arch: wine) to run boast.exe"
[[ -n $wineserver ]] || skip_or_fail "no wineserver beside $wine, on PATH or in /usr/lib/wine"

lines=4
shortest_gap_ms=800
longest_gap_ms=1600

work=$(mktemp -d)
# No debug channels, and no offer to install Mono or Gecko, which the program does not use. Wine
# starts the very server that this script waits for and stops.
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINESERVER=$wineserver
trap '"$wineserver" -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

exec {lock}>"$prefix.lock"
flock "$lock"

# The prefix is ready once this names the Wine that finished making it.
ready=$prefix/boast-prefix-ready
wine_version=$("$wine" --version)
if [[ ! -f $ready || $(<"$ready") != "$wine_version" || ! -f $prefix/system.reg ]]; then
    rm -rf "$prefix"
    "$wine" wineboot --init >"$work/wineboot.log" 2>&1 {lock}>&- ||
        fail "wineboot could not make the prefix: $(cat "$work/wineboot.log")"
    "$wineserver" -w
    printf '%s\n' "$wine_version" >"$ready"
fi
"$wineserver" -w # no server left busy from before: the program starts on an idle Wine

mkfifo "$work/pipe"
stamp_us started
# The lock stays with this script: a wineserver that outlived it would hold it otherwise.
"$wine" "$exe" </dev/null 2>"$work/stderr" {lock}>&- | tee "$work/stdout" >"$work/pipe" &
exec {out}<"$work/pipe"

problems=()
stamps=() # microseconds, as started
for ((number = 1; number <= lines; number++)); do
    wait_s=$((number == 1 ? 60 : 5)) # the first line waits for Wine to start
    if ! IFS= read -r -t "$wait_s" -u "$out" _; then
        problems+=("line $number did not come within $wait_s s")
        break
    fi
    stamp_us stamp
    stamps+=("$stamp")
done
"$wineserver" -k >/dev/null 2>&1 || true
wait || true
exec {out}<&-

start_ms="none"
# shellcheck disable=SC2154 # started was set by stamp_us, through printf -v
((${#stamps[@]} == 0)) || start_ms="$(((stamps[0] - started) / 1000)) ms"
gaps=()
for ((i = 1; i < ${#stamps[@]}; i++)); do
    gap_ms=$(((stamps[i] - stamps[i - 1]) / 1000))
    gaps+=("$gap_ms ms")
    ((gap_ms >= shortest_gap_ms && gap_ms <= longest_gap_ms)) ||
        problems+=("line $((i + 1)) came $gap_ms ms after line $i, not about a second")
done

printf 'mam free fortnite esse!\r\n' | iconv -f UTF-8 -t CP852 >"$work/line"
: >"$work/expected"
for ((i = 0; i < lines; i++)); do
    cat "$work/line" >>"$work/expected"
done
head -n "$lines" "$work/stdout" >"$work/first-lines"
cmp -s "$work/first-lines" "$work/expected" ||
    problems+=("the first $lines lines of standard output are not first-stage lines ended by CR LF")

# Wine's own messages share the program's standard error; they are told apart by their form.
wine_own='^(wine|wine64|wineserver|wineboot|err|fixme)(:| )|^[0-9a-f]{4}:(err|warn|fixme|trace):'
grep -Ev "$wine_own" "$work/stderr" >"$work/program-stderr" || true
[[ ! -s $work/program-stderr ]] || problems+=("the program wrote to standard error")

if ((${#problems[@]} > 0)); then
    {
        printf '%s\n' "${problems[@]}"
        echo "first line after Wine's start: $start_ms; gaps between lines: ${gaps[*]:-none}"
        echo "standard output:"
        head -c 320 "$work/stdout" | od -c
        echo "standard error, from the program:"
        head -c 2000 "$work/program-stderr"
        echo "standard error, Wine's own:"
        grep -E "$wine_own" "$work/stderr" || true
    } >&2
    fail "boast.exe under Wine: ${problems[0]}"
fi
echo "boast.exe under Wine: the first line $start_ms after Wine's start, then $((lines - 1))" \
    "more ${gaps[*]} apart, all ended by CR LF; nothing on standard error"
