#!/usr/bin/env bash
# Runs one test of a built tree many times in a row while every core is kept busy, to find out
# whether it fails now and then, and keeps the output of each run that failed (in a folder that
# it names, and removes when every run passed).
# Usage: tests/repeat_under_load.sh [--times N] [--build DIR] [--before COMMAND] TEST
#   TEST         the test's full name, as `ctest --test-dir build -N` lists it
#   --times N    how many runs (default 30)
#   --build DIR  the build tree (default build)
#   --before CMD a shell command run before each run: `rm -rf build/tests/wine-prefix`, say, for
#                a fresh Wine prefix every time
# Exits 0 when every run passed, 1 when any failed, 2 on a usage error.
set -euo pipefail

times=30 build=build before=""
while (($# > 1)); do
    case $1 in
    --times) times=$2 ;;
    --build) build=$2 ;;
    --before) before=$2 ;;
    *) break ;;
    esac
    shift 2
done
if (($# != 1)) || [[ ! $times =~ ^[1-9][0-9]*$ ]]; then
    sed -n 's/^# Usage: //p' "$0" >&2
    exit 2
fi
test_name=$1
only_it="^${test_name//./\\.}\$" # a ctest -R pattern for this test alone
listed=$(ctest --test-dir "$build" -N -R "$only_it")
grep -q '^Total Tests: 1$' <<<"$listed" ||
    { echo "no test named $test_name in $build" >&2; exit 2; }

logs=$(mktemp -d)
busy=()
trap 'kill "${busy[@]}" 2>/dev/null || true' EXIT
for ((core = 0; core < $(nproc); core++)); do
    while :; do :; done &
    busy+=($!)
done

failed=0
for ((run = 1; run <= times; run++)); do
    [[ -z $before ]] || bash -c "$before"
    if ctest --test-dir "$build" -R "$only_it" --output-on-failure >"$logs/$run.log" 2>&1; then
        rm "$logs/$run.log"
        echo "run $run: passed"
    else
        failed=$((failed + 1))
        echo "run $run: FAILED; its output is in $logs/$run.log"
    fi
done
echo "$test_name under load: $((times - failed)) passed, $failed failed, of $times runs"
((failed > 0)) || rmdir "$logs" # every log of a run that passed is gone already
((failed == 0))
