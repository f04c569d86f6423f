#!/usr/bin/env bash
# The man page: mandoc's lint finds nothing at the level of warnings and above, and man renders
# it with no complaint, as a user's `man boast` would.
# Usage: check_man_page.sh PAGE MANDOC MAN   (an empty MANDOC or MAN: not installed)
set -euo pipefail

page=$1 mandoc=${2:-} man=${3:-}
# shellcheck source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[[ -n $mandoc ]] || skip_or_fail "no mandoc (Debian package mandoc) to lint the man page with"
[[ -n $man ]] || skip_or_fail "no man (Debian package man-db) to render the man page with"

lint=$("$mandoc" -Tlint -Wwarning "$page" 2>&1) || fail "mandoc -Tlint:"$'\n'"$lint"
[[ -z $lint ]] || fail "mandoc -Tlint:"$'\n'"$lint"

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
rendered=$(MANWIDTH=80 "$man" -l "$page" 2>"$errors")
[[ ! -s $errors ]] || fail "man -l complained: $(cat "$errors")"
for section in NAME SYNOPSIS DESCRIPTION 'EXIT STATUS' EXAMPLES 'SEE ALSO'; do
    grep -q "^$section\$" <<<"$rendered" || fail "man -l shows no $section section"
done
echo "boast.1: mandoc lints it clean; man renders all its sections"
