#!/usr/bin/env bash
# What the documents name, held to what is there; no standard tool reads a Markdown document's
# code spans for paths:
#   paths    Each path that a Markdown document of the sources names in backticks or as a link (a
#            word with a slash, or a file name: a word with a lower-case extension) is in the
#            sources (a file, or a folder of files), in the build tree (build/..., or a path
#            that the CMakeLists.txt of its folder names there, made by a test run), a tree that
#            a preset configures (build-NAME/), in an install of the build (the downloads'
#            bin/... and share/...), or, a bare name, that of a file of the sources or of the
#            install, or a word of the sources' CMake files (README.txt, which the build makes).
#            The sources are the files under their folder but the build trees (each a folder
#            with a CMakeCache.txt) and git's own, in a checkout as in the source download.
#            Words with VERSION, ~, an absolute path, a backslash or shell syntax are the
#            reader's own or commands, and are left out. Each -DNAME= that they give is a
#            setting that configure reads: a cache entry of the build tree, or CMake's own.
#   windows  Each line that starts boast.exe, in boast.1 as man shows it and in the zip's
#            README.txt, starts it as both cmd and PowerShell run a program of the current
#            folder: .\boast.exe. A document that starts it nowhere fails: this would check
#            nothing of it.
# Usage: check_documents.sh CMAKE BUILD CONFIG paths|windows, the latter with BOAST_MAN
set -euo pipefail

cmake=$1 build=$2 config=$3 mode=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd -P)
# shellcheck source=skip_and_fail.sh
source "$here/skip_and_fail.sh"
export LC_ALL=C.UTF-8 # the documents are UTF-8

# The document $1, of the sources, as its reader reads it: a man page as man shows it, on a UTF-8
# terminal, its lines unbroken.
document_as_read() {
    case $1 in
    *.1) MANWIDTH=2000 "$man" -l "$root/$1" ;;
    *) cat "$root/$1" ;;
    esac
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
faults=()

# The words in backticks, and the targets of links, of the Markdown document $1, outside its
# fenced commands; one a line.
named_words() {
    # shellcheck disable=SC2016 # the backticks are Markdown's
    awk '/^```/ {fenced = !fenced; next} !fenced' "$root/$1" | tr '\n' ' ' |
        grep -oE '`[^`]+`|\]\([^)]+\)' | sed -E 's/^`(.*)`$/\1/; s/^\]\((.*)\)$/\1/' |
        tr ' ' '\n' | { grep -E '/|\.[a-z0-9]+$' || true; } |
        grep -vE 'VERSION|^~|^/|\\|[][$|<>&;*?'\''"=()]|^\.[a-z0-9]+$' | sort -u
}

# Whether the path $1 is where the documents' reader finds it.
found() {
    local path=${1%/}
    case $path in
    build | build/*) # or one that only a test run makes, which its folder's CMakeLists.txt names
        [[ -e $build/${path#build} ]] || grep -qF "\${CMAKE_CURRENT_BINARY_DIR}/${path##*/}\"" \
            "$root/$(dirname "${path#build/}")/CMakeLists.txt" 2>/dev/null ;;
    build-*) grep -qF "\"binaryDir\": \"\${sourceDir}/$path\"" "$root/CMakePresets.json" ;;
    bin/* | share/*) [[ -e $work/install/$path ]] ;;
    */*) grep -qxF -e "$path" "$work/sources" || grep -q "^$path/" "$work/sources" ;;
    *) grep -qE "(^|/)$path\$" "$work/sources" || [[ -n $(find "$work/install" -name "$path") ]] ||
        (cd "$root" && grep -qwF -e "$path" -- "${cmake_files[@]}") ;;
    esac
}

check_paths() {
    local document documents word name
    (cd "$root" && find . \( -name .git -o -type d -exec test -e '{}/CMakeCache.txt' \; \) -prune \
        -o -type f -print | sed 's|^\./||' | LC_ALL=C sort) >"$work/sources"
    mapfile -t cmake_files < <(grep -E '(^|/)CMakeLists\.txt$|\.cmake$' "$work/sources")
    "$cmake" -DBUILD="$build" -DCONFIG="$config" -DPREFIX="$work/install" \
        -P "$root/packaging/install_into.cmake"
    mapfile -t documents < <(grep '\.md$' "$work/sources")
    for document in "${documents[@]}"; do
        while IFS= read -r word; do
            if found "$word"; then
                echo "$document: $word"
            else
                faults+=("$document names $word, which is neither in the sources, the build tree \
($build) nor its install")
            fi
        done < <(named_words "$document")
        while IFS= read -r name; do
            if [[ $name == CMAKE_* ]] || grep -q "^$name:" "$build/CMakeCache.txt"; then
                echo "$document: -D$name, which configure reads"
            else
                faults+=("$document names -D$name, which nothing in the configuration reads")
            fi
        done < <(grep -oE -e '-D[A-Za-z_][A-Za-z0-9_]*=' "$root/$document" | sed 's/^-D//; s/=$//' |
            sort -u)
    done
}

check_windows_commands() {
    local document started line
    for document in boast.1 packaging/zip-README.txt.in; do
        started=0
        while IFS= read -r line; do
            started=$((started + 1))
            [[ $line =~ ^\ *\.\\boast\.exe$ ]] ||
                faults+=("$document starts boast.exe otherwise than as .\\boast.exe: $line")
        done < <(document_as_read "$document" | grep -E '^ *[^ ]*boast\.exe( |$)' || true)
        ((started > 0)) || faults+=("$document starts boast.exe nowhere")
        echo "$document starts boast.exe $started times"
    done
}

case $mode in
paths) check_paths ;;
windows)
    man=$BOAST_MAN
    check_windows_commands
    ;;
*) fail "check_documents.sh: no such check: $mode (paths or windows)" ;;
esac
((${#faults[@]} == 0)) || fail "$(printf '%s\n' "${faults[@]}")"
