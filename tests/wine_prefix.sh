#!/usr/bin/env bash
# The Wine prefix that the tests run boast.exe in, kept from run to run, since making one takes
# many seconds. A prefix is the tests' own only where it carries their marker, boast-wine-prefix,
# written before anything else goes in and naming the Wine that finished it; a folder without it
# is someone else's, and nothing here touches it. `make` makes the prefix where the folder is
# missing, and makes it again where the marker names another Wine or none (unfinished), then
# leaves its server running, with Wine's own programs started, so that no test waits for them
# or has them write into its log; `stop` stops the server, removes the temporary folder inside
# the prefix, where Wine keeps its server's socket, and fails where any process that was started
# in the prefix (WINEPREFIX in its environment) still runs. Each holds a lock on the folder that
# holds the prefix, as the tests that run boast.exe do, so that two runs (of two build trees that
# share the prefix) never use it at once. CTest runs `make` before the tests under Wine and `stop`
# after them.
# Usage: wine_prefix.sh make|stop, with BOAST_WINE and BOAST_WINESERVER, in the environment that
# the tests give Wine: WINEPREFIX, TMPDIR...
set -euo pipefail

action=$1
# shellcheck source=skip_and_fail.sh
source "$(dirname "${BASH_SOURCE[0]}")/skip_and_fail.sh"
wine=$BOAST_WINE wineserver=$BOAST_WINESERVER
export WINESERVER=$wineserver
[[ $WINEPREFIX == /* ]] || fail "WINEPREFIX must be an absolute path, not $WINEPREFIX"
# Emptied once the tests end: it must lie inside the prefix, never be the system's.
[[ $TMPDIR == "$WINEPREFIX/boast-tmp" ]] || fail "TMPDIR must be $WINEPREFIX/boast-tmp, not $TMPDIR"
marker=$WINEPREFIX/boast-wine-prefix

mkdir -p "$(dirname "$WINEPREFIX")"
exec {lock}<"$(dirname "$WINEPREFIX")"
flock "$lock"

if [[ -e $WINEPREFIX && ! -f $marker ]]; then
    if [[ $action == stop ]]; then
        echo "$WINEPREFIX is not the tests' own prefix: left alone"
        exit 0
    fi
    fail "BOAST_WINE_PREFIX names $WINEPREFIX, which holds no $marker: it is not a prefix that" \
        "boast's tests made, and they leave it as it is. Configure again with" \
        "-DBOAST_WINE_PREFIX= naming a folder that does not exist yet, or without it for the" \
        "build tree's own."
fi

# Starts the prefix's server, to run until `stop` or a minute after its last program, where a run
# was cut short, and Wine's own programs with it. The lock stays with this script: a wineserver
# that outlived it would hold it otherwise.
start_server() {
    "$wineserver" -p60 {lock}<&- </dev/null >/dev/null 2>&1 || true # where it runs already
    "$wine" cmd /c exit >"$TMPDIR/start.log" 2>&1 {lock}<&- ||
        fail "Wine could not start in the prefix (exit $?): $(cat "$TMPDIR/start.log")"
    rm "$TMPDIR/start.log"
}

# The processes, but this script, that were started in the prefix: PID and command, one a line.
# One grep reads every process's environment, those that it lists named before it starts.
running_in_prefix() {
    local environs=(/proc/[0-9]*/environ) found environ pid
    mapfile -t found < <(grep -lsxzF "WINEPREFIX=$WINEPREFIX" "${environs[@]}" || true)
    for environ in "${found[@]}"; do
        pid=${environ//[^0-9]/}
        if ((pid != $$ && pid != BASHPID)); then
            echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null || true)"
        fi
    done
}

case $action in
make)
    wine_version=$("$wine" --version)
    if [[ -f $WINEPREFIX/system.reg && $(<"$marker") == "$wine_version" ]]; then
        mkdir -p "$TMPDIR"
        start_server
        echo "The Wine prefix $WINEPREFIX is ready, made by $wine_version"
        exit 0
    fi
    if [[ -d $WINEPREFIX ]]; then # the tests' own, unfinished or of another Wine
        "$wineserver" -k 2>/dev/null || true # a server left by a prefix half made
        "$wineserver" -w
        find "$WINEPREFIX" -mindepth 1 -delete
    fi
    mkdir -p "$WINEPREFIX"
    echo unfinished >"$marker"
    mkdir "$TMPDIR"
    log=$TMPDIR/wineboot.log
    "$wine" wineboot --init >"$log" 2>&1 {lock}<&- ||
        fail "wineboot could not make the prefix: $(cat "$log")"
    "$wineserver" -w # the prefix is written out in full once the server has ended
    rm "$log"
    printf '%s\n' "$wine_version" >"$marker"
    start_server
    echo "The Wine prefix $WINEPREFIX is made, by $wine_version"
    ;;
stop)
    # Without the folder that holds its socket no server can run for the prefix.
    if [[ -d $TMPDIR ]]; then
        "$wineserver" -k 2>/dev/null || true # none may be running
        "$wineserver" -w
        rm -rf "$TMPDIR"
    fi
    # Wine's programs end as their server does, a moment after it. A server left running would
    # end by itself a minute after its last program (-p60): it must be seen before then.
    end=$((SECONDS + 10))
    while left=$(running_in_prefix) && [[ -n $left ]] && ((SECONDS < end)); do
        sleep 1
    done
    [[ -z $left ]] || fail "still running in $WINEPREFIX after its server was stopped:" \
        "$left"
    echo "Nothing runs in $WINEPREFIX, and $TMPDIR is gone"
    ;;
*) fail "no such action: $action" ;;
esac
