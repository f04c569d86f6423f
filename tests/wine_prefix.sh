#!/usr/bin/env bash
# The Wine prefix that the tests run boast.exe in, kept from run to run, since making one takes
# many seconds. `make` makes it where it is missing, unfinished or of another Wine, and leaves
# Wine idle; `stop` stops its server and removes the temporary folder beside it, in which Wine
# keeps its server's socket in a wine-XXXXXX folder. Each holds the prefix's lock, as the test
# that runs boast.exe does, so that two runs (of two build trees that share the prefix) never
# use it at once. CTest runs `make` before the tests under Wine and `stop` after them.
# Usage: wine_prefix.sh make|stop WINE WINESERVER LOCK   (an empty WINE or WINESERVER: not found
# by configure), in the environment that the tests give Wine: WINEPREFIX, TMPDIR, WINESERVER...
set -euo pipefail

action=$1 wine=$2 wineserver=$3 lock_file=$4
# shellcheck source=shell_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/shell_test.sh"

[[ -n $wine ]] || skip "no Wine to run boast.exe with (see configure's summary)"
[[ -n $wineserver ]] || skip "no wineserver beside $wine (see configure's summary)"
[[ $WINEPREFIX == /* ]] || fail "WINEPREFIX must be an absolute path, not $WINEPREFIX"
# Removed whole once the tests end: it must be the prefix's own, never the system's.
[[ $TMPDIR == "$WINEPREFIX.tmp" ]] || fail "TMPDIR must be $WINEPREFIX.tmp, not $TMPDIR"

exec {lock}>"$lock_file"
flock "$lock"

case $action in
make)
    mkdir -p "$TMPDIR"
    # The prefix is ready once this names the Wine that finished making it.
    ready=$WINEPREFIX/boast-prefix-ready
    wine_version=$("$wine" --version)
    if [[ -f $ready && $(<"$ready") == "$wine_version" && -f $WINEPREFIX/system.reg ]]; then
        echo "The Wine prefix $WINEPREFIX is ready, made by $wine_version"
        exit 0
    fi
    "$wineserver" -k 2>/dev/null || true # a server left by a prefix half made
    "$wineserver" -w
    rm -rf "$WINEPREFIX"
    # The lock stays with this script: a wineserver that outlived it would hold it otherwise.
    log=$TMPDIR/wineboot.log
    "$wine" wineboot --init >"$log" 2>&1 {lock}>&- ||
        fail "wineboot could not make the prefix: $(cat "$log")"
    "$wineserver" -w # the prefix is written out in full once the server has ended
    rm "$log"
    printf '%s\n' "$wine_version" >"$ready"
    echo "The Wine prefix $WINEPREFIX is made, by $wine_version"
    ;;
stop)
    # Without the folder that holds its socket no server can run for the prefix.
    if [[ -d $TMPDIR ]]; then
        "$wineserver" -k 2>/dev/null || true # none may be running
        "$wineserver" -w
        rm -rf "$TMPDIR"
    fi
    echo "No wineserver runs for $WINEPREFIX, and $TMPDIR is gone"
    ;;
*) fail "no such action: $action" ;;
esac
