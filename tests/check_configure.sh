#!/usr/bin/env bash
# How the sources configure where a packager or another system meets them, in a tree of this
# test's own that goes with it:
#   packager  -DBOAST_LINK_STATIC=OFF takes the ordinary link, as configure says: boast loads
#             the shared C++ runtime, as readelf shows, and the package target makes no package
#             of it, saying why.
#   windows   Configured for Windows (MinGW-w64's toolchain file), the tests are off, as
#             configure says, and the test run fails, saying why, rather than pass on no tests.
# Usage: check_configure.sh CMAKE CTEST SOURCES READELF packager|windows, the latter with
#   BOAST_MINGW_CXX
set -euo pipefail

cmake=$1 ctest=$2 sources=$3 readelf=$4 mode=$5
# shellcheck source=skip_and_fail.sh
source "$(dirname "${BASH_SOURCE[0]}")/skip_and_fail.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# Where the command that follows fails, saying $1 (with its lines joined, as CMake wraps them).
fails_saying() {
    local said status=0 expected=$1
    shift
    said=$("$@" 2>&1) || status=$?
    ((status != 0)) || fail "it passed: $*"
    [[ $(tr -s ' \n' ' ' <<<"$said") == *"$expected"* ]] ||
        fail "$* did not say: $expected"$'\n'"$said"
}

case $mode in
packager)
    said=$("$cmake" -S "$sources" -B "$tree" -DBUILD_TESTING=OFF -DBOAST_LINK_STATIC=OFF)
    [[ $said == *'-- Linking boast: the ordinary link (BOAST_LINK_STATIC is OFF)'* ]] ||
        fail "configure chose another link: $said"
    "$cmake" --build "$tree" --target boast >/dev/null
    "$readelf" --dynamic "$tree/boast" | grep -q 'Shared library: \[libstdc++\.so' ||
        fail "boast does not load the shared C++ runtime"
    fails_saying "No package is made of this build: a package must run with nothing beside it" \
        "$cmake" --build "$tree" --target package
    [[ -z $(compgen -G "$tree/boast-*.tar.gz*" || true) ]] || fail "a package was left in $tree"
    ;;
windows)
    mingw=$BOAST_MINGW_CXX
    said=$("$cmake" -S "$sources" -B "$tree" -DCMAKE_CXX_COMPILER="$mingw" \
        -DCMAKE_TOOLCHAIN_FILE="$sources/cmake/mingw-w64-x86_64.cmake")
    [[ $said == *'The tests are off: they run on Linux only, and this is Windows'* ]] ||
        fail "configure for Windows did not say that the tests are off: $said"
    fails_saying "No tests were built: they run on Linux only" \
        "$ctest" --test-dir "$tree" --output-on-failure
    ;;
*) fail "check_configure.sh: no such check: $mode (packager or windows)" ;;
esac
echo "as it should be: $mode"
