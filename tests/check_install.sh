#!/usr/bin/env bash
# Installs the build into a fresh prefix, as a user or a packager does, and checks what lands
# there: the program itself, as built, its man page, and the README and licence beside each other
# in its documents folder; nothing else.
# Usage: check_install.sh CMAKE BUILD_DIR CONFIG SOURCE_DIR PROGRAM   (PROGRAM: the built boast)
set -euo pipefail

cmake=$1 build=$2 config=$3 source=$4 program=$5
# shellcheck source=shell_test.sh
source "$(dirname "${BASH_SOURCE[0]}")/shell_test.sh"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
install_build "$cmake" "$build" "$config" "$prefix"

expected="bin/boast
share/doc/boast/LICENSE
share/doc/boast/README.md
share/man/man1/boast.1"
installed=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
[[ $installed == "$expected" ]] || fail "installed files:"$'\n'"$installed"

[[ -x $prefix/bin/boast ]] || fail "bin/boast is not executable"
cmp -s "$prefix/bin/boast" "$program" || fail "bin/boast is not the program that was built"
for file in share/doc/boast/LICENSE share/doc/boast/README.md share/man/man1/boast.1; do
    cmp -s "$prefix/$file" "$source/${file##*/}" || fail "$file differs from the source's"
done
echo "cmake --install: ${installed//$'\n'/, }"
