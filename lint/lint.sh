#!/usr/bin/env bash
# The lints of every tracked file of its kind, as the lint target runs them: shellcheck -x and
# `set -euo pipefail` in every shell script, known by its name or its first line; pyflakes on
# every Python file; a finding for a script (#!) of neither kind, which would go unlinted; each
# file within the width that .editorconfig gives it; the program's sources split by _WIN32
# alone; the version named in project() and boast.1 alone. No one tool knows which file is what
# kind here, nor holds files to .editorconfig's widths. Any finding fails the run.
# Usage: lint.sh GIT SHELLCHECK PYFLAKES PYTHON CLANG_TIDY VERSION, in the sources' top folder.
set -euo pipefail

git=$1 shellcheck=$2 pyflakes=$3 python=$4 clang_tidy=$5 version=$6
failed=()
found() { # the findings $2 of the lint $1, shown, where there are any
    [[ -z $2 ]] || { echo "$2"; failed+=("$1"); }
}

mapfile -t tracked < <("$git" ls-files)
shell=() python_files=() unknown=()
for file in "${tracked[@]}"; do
    first=$(head -n 1 "$file" | tr -d '\0')
    if [[ $file == *.sh || $first =~ ^#!.*[/\ ](ba)?sh$ || $first == '# shellcheck shell='* ]]; then
        shell+=("$file")
    elif [[ $file == *.py || $first =~ ^#!.*python ]]; then
        python_files+=("$file")
    elif [[ $first == '#!'* ]]; then # a script that would go unlinted
        unknown+=("$file: a script that no lint here reads: $first")
    fi
done
found "the scripts' kinds" "$(printf '%s\n' "${unknown[@]}")"

"$shellcheck" -x "${shell[@]}" || failed+=(shellcheck)
found "set -euo pipefail" "$(for script in "${shell[@]}"; do
    grep -qx 'set -euo pipefail' "$script" || echo "$script: does not run under set -euo pipefail"
done)"
# pyflakes given no file would read standard input instead.
((${#python_files[@]} == 0)) || "$pyflakes" "${python_files[@]}" || failed+=(pyflakes)
# Each family of checks that .clang-tidy enables ("  bugprone-*,") has checks that clang-tidy
# runs: a slip in its list (a comma lost) would turn a family off without a word.
enabled=$("$clang_tidy" --list-checks -- 2>/dev/null | sed -n 's/^ \{4\}//p')
found .clang-tidy "$(while read -r family; do
    grep -q "^${family%\*}" <<<"$enabled" ||
        echo ".clang-tidy enables $family, of which clang-tidy runs no check"
done < <(sed -n 's/^ \{2\}\([a-z][a-z-]*-\*\),\{0,1\}$/\1/p' .clang-tidy))"
# The program has two platforms, Windows and the rest: its sources test _WIN32 alone, so that no
# Unix other than the one at hand gets behaviour of its own that no test here can see.
found "the program's platforms" "$(grep -nE '^ *# *(if|ifdef|ifndef|elif)\b' main.cpp \
    posix_sleep.cpp posix_sleep.h | grep -vE 'ifndef +BOAST_[A-Z_]+_H$' |
    grep -vE '(if|ifdef|ifndef) +(_WIN32|!defined\(_WIN32\)|WIN32_LEAN_AND_MEAN|NOMINMAX)$' |
    sed 's/^/the program tests other than _WIN32: /' || true)"
# A release sets the version in project() and in the man page's .Os line, and nowhere else.
found "the version" "$("$git" grep -n -F -e "$version" |
    grep -v -e '^CMakeLists.txt:[0-9]*:  VERSION ' -e '^boast.1:[0-9]*:\.Os boast ' |
    sed "s/^/the version, which a release changes, is named: /" || true)"
# Each file within the width that .editorconfig gives it, by the last of its sections (globs of
# a file's name, as this project writes them) that the file's name matches.
printf '%s\0' "${tracked[@]}" | xargs -0 "$python" -c '
import configparser, fnmatch, os, sys
config = configparser.ConfigParser()
config.read_string("[top]\n" + open(".editorconfig", encoding="utf-8").read())
long = []
for path in sys.argv[1:]:
    limit = [config[glob]["max_line_length"] for glob in config.sections()
             if fnmatch.fnmatch(os.path.basename(path), glob) and "max_line_length" in config[glob]]
    if limit and limit[-1] != "off":
        long += [f"{path}:{number}: longer than {limit[-1]} columns" for number, line
                 in enumerate(open(path, encoding="utf-8", errors="replace"), 1)
                 if len(line.rstrip("\r\n")) > int(limit[-1])]
sys.exit("\n".join(long) if long else 0)' || failed+=("widths")

echo "shellcheck and set -euo pipefail: ${#shell[@]} scripts; pyflakes:" \
    "${#python_files[@]} files; widths: ${#tracked[@]} files"
if ((${#failed[@]} > 0)); then
    IFS=,
    echo "lint: findings of ${failed[*]}" >&2
    exit 1
fi
