#!/usr/bin/env bash
# The man page: mandoc's lint finds nothing at the level of warnings and above, and man renders
# it with no complaint, as a user's `man boast` would, on a UTF-8 terminal and in plain ASCII
# (where a character that groff can only show in Unicode is lost, with a warning); and its footer
# names the program's version, not "BSD".
# Usage: check_man_page.sh PAGE VERSION, with BOAST_MANDOC and BOAST_MAN
set -euo pipefail

page=$1 version=$2
# shellcheck source=skip_and_fail.sh
source "$(dirname "${BASH_SOURCE[0]}")/skip_and_fail.sh"
mandoc=$BOAST_MANDOC man=$BOAST_MAN

lint=$("$mandoc" -Tlint -Wwarning "$page" 2>&1) || fail "mandoc -Tlint:"$'\n'"$lint"
[[ -z $lint ]] || fail "mandoc -Tlint:"$'\n'"$lint"

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
for locale in C.UTF-8 C; do
    rendered=$(LC_ALL=$locale MANWIDTH=80 "$man" -l "$page" 2>"$errors")
    [[ ! -s $errors ]] || fail "man -l, with LC_ALL=$locale, complained: $(cat "$errors")"
    for section in NAME SYNOPSIS DESCRIPTION 'EXIT STATUS' EXAMPLES 'SEE ALSO'; do
        grep -q "^$section\$" <<<"$rendered" ||
            fail "man -l, with LC_ALL=$locale, shows no $section"
    done
    footer=$(tail -n 1 <<<"$rendered")
    [[ $footer == "boast $version "* ]] || fail "the footer does not name boast $version: $footer"
done
echo "boast.1: mandoc lints it clean; man renders all its sections, in UTF-8 and in ASCII," \
    "as boast $version"
