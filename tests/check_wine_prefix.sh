#!/usr/bin/env bash
# A folder that BOAST_WINE_PREFIX names but that the tests did not make, a prefix of the user's
# own, is left as it was: wine_prefix.sh's `make` stops, naming the folder and how to choose
# another, and `stop` leaves it alone, touching neither it nor a Wine server of its.
# Usage: check_wine_prefix.sh WINE_PREFIX_SCRIPT, with BOAST_WINE and BOAST_WINESERVER
set -euo pipefail

script=$1
# shellcheck source=skip_and_fail.sh
source "$(dirname "${BASH_SOURCE[0]}")/skip_and_fail.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/home/own-prefix
mkdir -p "$prefix/drive_c"
echo "the user's own" >"$prefix/drive_c/precious.txt"
listing() {
    (cd "$work/home" && find . -printf '%p %y %s %T@\n' | LC_ALL=C sort)
}
before=$(listing)
for action in make stop; do
    status=0
    WINEPREFIX=$prefix TMPDIR=$prefix/boast-tmp bash "$script" "$action" >"$work/$action.log" \
        2>&1 || status=$?
    said=$(cat "$work/$action.log")
    echo "$action: exit $status: $said"
    if [[ $action == make ]]; then
        ((status == 1)) || fail "make of someone else's prefix exited $status, not 1"
        [[ $said == *"$prefix"*-DBOAST_WINE_PREFIX=* ]] ||
            fail "make did not name the folder and how to choose another"
    else
        ((status == 0)) || fail "stop of someone else's prefix exited $status"
    fi
    [[ $(listing) == "$before" ]] || fail "$action changed $prefix:"$'\n'"$(listing)"
done
