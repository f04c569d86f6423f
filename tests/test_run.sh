#!/usr/bin/env bash
# The folders that every test runs in, a HOME and a TMPDIR of its own (tests/TestTools.cmake),
# and what a test run leaves behind:
#   start  before the tests: makes both folders afresh, empty, and notes what the build tree
#          holds;
#   end    after them: fails where either folder holds anything, or the build tree a file or
#          folder that it did not hold before, naming each.
# CTest's own Testing folders and the Wine prefix, which the tests keep from run to run, are left
# out. No standard tool lists what a test run has left.
# Usage: test_run.sh start|end BUILD_TREE RUN_FOLDER WINE_PREFIX
set -euo pipefail

action=$1 build=$2 run=$3 wine_prefix=$4
# shellcheck source=skip_and_fail.sh
source "$(dirname "${BASH_SOURCE[0]}")/skip_and_fail.sh"

# What the build tree holds, one path a line.
build_tree() {
    find "$build" \( -path "$build/Testing" -o -path "$build/tests/Testing" -o -path "$run" \
        -o -path "$wine_prefix" \) -prune -o -print | LC_ALL=C sort
}

case $action in
start)
    rm -rf "$run"
    mkdir -p "$run/home" "$run/tmp"
    build_tree >"$run/build-tree"
    echo "The tests run with HOME=$run/home and TMPDIR=$run/tmp, both empty"
    ;;
end)
    [[ -f $run/build-tree ]] || fail "no test run began in $run"
    left=$(cd "$run" && find home tmp -mindepth 1 | LC_ALL=C sort)
    new=$(comm -13 "$run/build-tree" <(build_tree))
    [[ -z $left$new ]] || fail "the tests left behind:"$'\n'"$left${left:+$'\n'}$new"
    echo "The tests left HOME and TMPDIR empty, and nothing new in $build"
    ;;
*) fail "test_run.sh: no such action: $action (start or end)" ;;
esac
