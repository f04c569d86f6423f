#!/usr/bin/env bash
# What the documents tell their readers beyond the program's lines and bytes, checked against
# the program, the sources and the build:
#
#   endings   Each way to end the program that README.md, boast.1 (as man shows it) and
#             cmake/README.in name, read by its words in the table below: Ctrl-C or Control-C
#             (SIGINT), a closed console (SIGHUP) or a signal by its name. The real program,
#             started under `sh -c` and sent that signal once its first line is out, must end,
#             and the shell must report the number that boast.1 says it adds to the signal's;
#             a signal said to be ignored (SIGPIPE) must leave it running for 5 s. A signal,
#             Ctrl-C, console or exit status that no row reads fails. README.txt's Ctrl-C and
#             closed window are Windows's own console, which no check here runs.
#   paths     Each path that README.md and CONTRIBUTING.md name in backticks or as a link (a word
#             with a slash, or a file name: a word ending in a lower-case extension, so that a
#             test's Suite.Name is none) must be: tracked, or a folder of tracked files; in the
#             build tree, for `build/...`, or named as one of its paths by the CMakeLists.txt of
#             its folder (the Wine prefix, which only a test run makes); a tree that a tracked
#             file configures, for `build-NAME/`; in an install of the build, for the paths of
#             the Linux download; or, a bare name, the name of a tracked file, of a file in the
#             build tree or the install, or a word of a tracked CMake file (what the build makes:
#             the zip's README.txt). Left out: words with VERSION (a package's name, made only by
#             a release), `~`, an absolute path (the reader's own system), a backslash (a
#             Windows path, which no check here can follow), shell syntax ($, |, = and the like,
#             which are commands rather than paths), and a lone `.ext` (`.sha256`, which a
#             dotfile cannot be told from). Each setting that they give as -DNAME=VALUE must be
#             one that configure reads: a cache entry of the build tree, or CMake's own.
#   windows   Each command that README.md, boast.1 and cmake/README.txt.in give for PowerShell
#             or cmd, and that starts boast.exe, must start it as that shell runs a program of
#             the current folder: `.\boast.exe` in PowerShell, `boast.exe` or `.\boast.exe` in
#             cmd. A command for a shell is a code span of a clause "in PowerShell: ..." or a
#             line of a fence in that shell's language (Markdown), or a line of a block under a
#             paragraph whose last clause names the shell and ends in ":" (plain text, and the
#             man page as man shows it). A block line starting boast.exe under no shell fails,
#             and so does a document that gives no PowerShell command starting boast.exe.
#
# No standard tool reads such claims out of prose: the tables and rules above say how.
# Usage: check_document_claims.sh endings|paths|windows PROGRAM CMAKE BUILD CONFIG MAN
#   (PROGRAM: the built boast; BUILD: its tree; an empty MAN: not installed)
set -euo pipefail

mode=$1 program=$2 cmake=$3 build=$4 config=$5 man=${6:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd -P)
# shellcheck source=shell_test.sh
source "$here/shell_test.sh"
# shellcheck source=documents.sh
source "$here/documents.sh"

# The paths are read from the Markdown documents alone; the other checks read the man page too.
[[ -n $man || $mode == paths ]] || skip "no man (Debian package man-db) to read the man page with"
# The documents are UTF-8, and are read in UTF-8.
export LC_ALL=C.UTF-8
work=$(mktemp -d)
live_pid=$work/live.pid
trap 'stop_the_program_in "$live_pid"; rm -rf "$work"' EXIT
faults=()
fault() {
    faults+=("$*")
}
end_with_faults() {
    ((${#faults[@]} == 0)) || fail "$(printf '%s\n' "${faults[@]}")"
}

# ---- endings

# The table: a document and the words in which it names ways to end the program, an extended
# regular expression in which {e} is an ending and {n} a number; the endings of "ignored" rows
# must leave it running, and "windows" rows are read but left to Windows's console.
ending_documents=() ending_words=()
ending() {
    ending_documents+=("$1")
    shift
    ending_words+=("$*")
}
ending README.md 'stop it with {e}\)'
ending README.md 'ends at once on {e}, {e} or {e}\.'
ending README.md 'and then waits for {e}\.'
ending boast.1 '{e}, as from {e} at a terminal, or {e} ends it at once, even in the middle of a' \
    "pause, and the shell reports the signal as an exit status of {n} plus the signal's number\."
ending 'boast.1 ignored' 'A reader that goes away does not end it, since {e} is ignored'
ending cmake/README.in '\({e} ends it\)'
ending 'cmake/README.txt.in windows' '[0-9]\. {e} ends it\.'
ending 'cmake/README.txt.in windows' 'Closing the window ends it\.'
ending_form='(Ctrl-C|Control-C|a closed console|SIG[A-Z0-9]+)'
unread_ending='\<SIG[A-Z0-9]+\>|Ctrl-C|Control-C|console (is )?closed|closed console|'
unread_ending+='[Cc]los(e|es|ing) the (window|console)|exit status'

# The signal that the ending $1 names, by its name without SIG; empty for none.
signal_of() {
    case $1 in
    Ctrl-C | Control-C) echo INT ;;
    'a closed console') echo HUP ;;
    SIG*) if kill -l "${1#SIG}" >/dev/null 2>&1; then echo "${1#SIG}"; fi ;;
    esac
}

# Sends the signal $1 to the program once it has written its first line to $2, and kills it
# where the signal has not ended it within 5 s, noting why in $work/note.
signal_when_running() {
    local i pid
    for ((i = 0; i < 50; i++)); do
        [[ -s $live_pid && -s $2 ]] && break
        sleep 0.1
    done
    pid=$(cat "$live_pid" 2>/dev/null || true)
    if [[ ! -s $2 ]]; then
        echo "wrote no line within 5 s of its start" >"$work/note"
    elif ! kill -0 "$pid" 2>/dev/null; then
        echo "had ended before the signal" >"$work/note"
    else
        kill -s "$1" "$pid"
        for ((i = 0; i < 50; i++)); do
            kill -0 "$pid" 2>/dev/null || return 0
            sleep 0.1
        done
        echo "ran on for 5 s after SIG$1" >"$work/note"
    fi
    [[ -z $pid ]] || kill -KILL "$pid" 2>/dev/null || true
}

# The status that `sh -c` reports for the real program ended by the signal $1, or why none.
status_on() {
    local status
    rm -f "$live_pid" "$work/note" "$work/out"
    printf '#!/bin/sh\necho $$ >"%s"\nexec "%s"\n' "$live_pid" "$program" >"$work/boast"
    chmod +x "$work/boast"
    signal_when_running "$1" "$work/out" &
    # The shell starts with every signal at its default, as a user's login shell does: one that
    # this test inherits ignored (a job in the background ignores SIGINT, and nohup SIGHUP)
    # would stay ignored in a shell, which cannot undo that. Its stderr, where sh says
    # "Terminated", is for the tests of what the program writes.
    # shellcheck disable=SC2016 # expanded by that shell
    status=$(env --default-signal sh -c '"$1" >"$2"; echo "$?"' sh "$work/boast" "$work/out" \
        2>/dev/null)
    wait "$!"
    if [[ -s $work/note ]]; then
        echo "none: the program $(cat "$work/note")"
    else
        echo "$status"
    fi
}

# Notes that the signal $1 must end the program or, where $2 is "ignored", leave it running,
# as the words $3 say.
name_ending() {
    local key=$1${2:+ $2}
    [[ ${named[$key]:-} == *"$3"* ]] || named[$key]+="${named[$key]:+, }$3"
}

# Reads every row: fills `named` (an ending's signal by the words that name it, each with
# where), `added` (the number that the shell adds) and `unread` (each document's text with the
# rows' words taken out); a row whose words are missing, or an ending with no signal, faults.
read_endings() {
    local row document where expression rest group
    for row in "${!ending_words[@]}"; do
        read -r document where <<<"${ending_documents[row]}"
        [[ -v unread[$document] ]] ||
            unread[$document]=$(document_as_read "$document" "$man" joined)
        expression=${ending_words[row]//'{e}'/"$ending_form"}
        expression=${expression//'{n}'/([0-9]+)}
        rest=${unread[$document]}
        [[ $rest =~ $expression ]] ||
            fault "$document no longer names how the program ends in the words that this test" \
                "reads it by: ${ending_words[row]}"
        while [[ $rest =~ $expression ]]; do
            unread[$document]=${unread[$document]//"${BASH_REMATCH[0]}"/ }
            rest=${rest#*"${BASH_REMATCH[0]}"}
            if [[ $where == windows ]]; then
                echo "$document: left to Windows's console: ${BASH_REMATCH[0]}"
                continue
            fi
            for group in "${BASH_REMATCH[@]:1}"; do
                if [[ $group =~ ^[0-9]+$ ]]; then
                    added=$group
                elif [[ -z $(signal_of "$group") ]]; then
                    fault "$document names $group, which is no signal, as an end of the program"
                else
                    name_ending "$(signal_of "$group")" "$where" "$document's $group"
                fi
            done
        done
    done
}

# The signal $1 must end the program, the shell reporting $added plus its number; or, where $2
# is "ignored", leave it running; as $3 say.
check_ending() {
    local status number
    status=$(status_on "$1")
    number=$(kill -l "$1")
    if [[ $2 == ignored ]]; then
        if [[ $status == *"ran on for 5 s after SIG$1" ]]; then
            echo "SIG$1 leaves it running: $3"
        else
            fault "SIG$1 ($3) is said to leave it running, but sh reports $status"
        fi
    elif [[ $status =~ ^[0-9]+$ ]] && ((status == ${added:-128} + number)); then
        echo "SIG$1 ends it, and sh reports $status = $added + $number: $3"
    else
        fault "SIG$1 ($3): sh reports $status, not ${added:-(no number)} + $number"
    fi
}

check_endings() {
    local -A named=() unread=()
    local added='' key signal where document match
    read_endings
    [[ -n $added ]] || fault "no document says what number the shell adds to a signal's"
    for key in "${!named[@]}"; do
        read -r signal where <<<"$key"
        check_ending "$signal" "$where" "${named[$key]}"
    done
    for document in "${!unread[@]}"; do
        while IFS= read -r match; do
            fault "$document says \"$match\" of how the program ends, which no row reads"
        done < <(grep -oE "$unread_ending" <<<"${unread[$document]}" || true)
    done
    end_with_faults
}

# ---- paths

# The words in backticks, and the targets of links, of the Markdown document $1, outside its
# fenced commands; one a line.
named_words() {
    # shellcheck disable=SC2016 # the backticks are Markdown's
    awk '/^```/ {fenced = !fenced; next} !fenced' "$root/$1" | tr '\n' ' ' |
        grep -oE '`[^`]+`|\]\([^)]+\)' | sed -E 's/^`(.*)`$/\1/; s/^\]\((.*)\)$/\1/' |
        tr ' ' '\n' | sed '/^$/d'
}

# Why the word $1, a path or a file name, is not checked; nothing where it is checked, and
# "no path" where it is neither.
left_out() {
    [[ $1 == */* || $1 =~ \.[a-z0-9]+$ ]] || {
        echo "no path"
        return
    }
    case $1 in
    *VERSION*) echo "a package's name" ;;
    '~'* | /*) echo "the reader's own system" ;;
    *\\*) echo "a Windows path" ;;
    *[\$\|\<\>\&\;\*\?\'\"=\(\)]*) echo "shell syntax" ;;
    .*/*) ;;
    .*) echo "a lone extension, or a dotfile" ;;
    esac
}

# Runs git's command $1 (ls-files or grep, with the arguments after it) on the sources: those
# that git tracks in a checkout, and in sources that are none (a source download, a copy) every
# file but those that .gitignore leaves out (the build trees), through a repository made for the
# purpose.
in_sources() {
    if [[ $(git -C "$root" rev-parse --show-toplevel 2>/dev/null) != "$root" ]]; then
        if [[ ! -d $work/sources.git ]]; then
            git init --quiet --bare "$work/sources.git"
            # Less what .gitignore leaves out.
            git -C "$root" --git-dir="$work/sources.git" --work-tree="$root" add --all
        fi
        git -C "$root" --git-dir="$work/sources.git" --work-tree="$root" "$@"
        return
    fi
    git -C "$root" "$@"
}

# Where the path $1 is found, as this test looks for it; nothing where it is nowhere.
found_at() {
    local path=${1%/} name=${1##*/} rest folder
    if [[ $path == build || $path == build/* ]]; then
        rest=${path#build} rest=${rest#/}
        [[ ! -e $build/$rest ]] || echo "in the build tree"
        folder=$(dirname "$rest")
        if [[ -n $rest ]] &&
            grep -qsF "\${CMAKE_CURRENT_BINARY_DIR}/$name\"" "$root/$folder/CMakeLists.txt"; then
            echo "named by $folder/CMakeLists.txt"
        fi
    elif [[ $path == build-* ]]; then
        in_sources grep -qE -e "/$path\"|-B $path\\>" && echo "a tree that the sources configure"
    else
        awk -v p="$path" '$0 == p {found = 1} END {exit !found}' "$work/sources" &&
            echo "in the sources"
        awk -v p="$path/" 'index($0, p) == 1 {found = 1} END {exit !found}' "$work/sources" &&
            echo "a folder of the sources"
        [[ ! -e $work/install/$path ]] || echo "in the install"
        [[ $path != */* ]] || return 0
        awk -v n="$name" '$0 == n || substr($0, length($0) - length(n)) == "/" n {found = 1}
            END {exit !found}' "$work/sources" && echo "the name of a tracked file"
        [[ -z $(find "$build" "$work/install" -name "$name" -print -quit) ]] ||
            echo "the name of a built or installed file"
        in_sources grep -qwF -e "$name" -- CMakeLists.txt '*.cmake' '*/CMakeLists.txt' &&
            echo "a word of the sources' CMake files"
    fi
    return 0
}

check_paths() {
    local document word why where
    in_sources ls-files >"$work/sources"
    install_build "$cmake" "$build" "$config" "$work/install"
    for document in README.md CONTRIBUTING.md; do
        while IFS= read -r word; do
            why=$(left_out "$word")
            if [[ -n $why ]]; then
                [[ $why == 'no path' ]] ||
                    echo "$document: left out: $word ($why)"
                continue
            fi
            where=$(found_at "$word")
            if [[ -n $where ]]; then
                echo "$document: $word: ${where%%$'\n'*}"
            else
                fault "$document names $word, which is in neither the sources, the build tree" \
                    "($build) nor its install"
            fi
        done < <(named_words "$document" | awk '!seen[$0]++')
        check_settings "$document"
    done
    end_with_faults
}

# Every setting that the document $1 gives as -DNAME=VALUE, in its text or its commands, is one
# that configure reads: a cache entry of the build tree, or one of CMake's own (CMAKE_...).
check_settings() {
    local name
    while IFS= read -r name; do
        if [[ $name == CMAKE_* ]] || grep -q "^$name:" "$build/CMakeCache.txt"; then
            echo "$1: -D$name: a setting that configure reads"
        else
            fault "$1 names -D$name, a setting that nothing in the configuration reads"
        fi
    done < <(grep -o -e '-D[A-Za-z_][A-Za-z0-9_]*=' "$root/$1" | sed 's/^-D//; s/=$//' | sort -u)
}

# ---- windows

# The commands of the Markdown document $1 for cmd or PowerShell, a line each as "SHELLS<TAB>
# COMMAND": the code spans of a clause "in SHELL: ..." up to its ")" or its sentence's end, and
# the lines of a fence whose language is a shell of Windows.
# shellcheck disable=SC2016 # the backticks are Markdown's
markdown_commands() {
    awk '/^```(powershell|pwsh|ps1) / {shell = "PowerShell"; next}
        /^```(cmd|bat) / {shell = "cmd"; next}
        /^```/ {shell = ""; next}
        shell {print shell "\t" $0}' "$root/$1"
    awk '/^```/ {fenced = !fenced; next} !fenced' "$root/$1" | tr '\n' ' ' |
        grep -oE '\<[Ii]n (cmd|PowerShell)( or (cmd|PowerShell))?: ([^).`]|`[^`]*`)*' |
        while IFS= read -r clause; do
            grep -oE '`[^`]+`' <<<"${clause#*:}" | tr -d '`' |
                sed "s/^/$(grep -oE 'cmd|PowerShell' <<<"${clause%%:*}" | paste -sd ' ')\t/"
        done
}

# The commands of the plain text or man page $1, as "SHELLS<TAB>COMMAND": each line of a block,
# more indented than the paragraph before it, whose last clause names the shells and ends in
# ":"; a block line under any other paragraph is listed with the shells "none".
block_commands() {
    document_as_read "$1" "$man" | awk '
        function indent(line) {match(line, /^ */); return RLENGTH}
        /^ *$/ {
            if (para != "") {
                shells = "none"
                clause = para
                sub(/.*(\. |; )/, "", clause)
                if (clause ~ /:$/) {
                    if (clause ~ /(^|[^a-z])cmd([^a-z]|$)/) shells = shells " cmd"
                    if (clause ~ /PowerShell/) shells = shells " PowerShell"
                    sub(/^none /, "", shells)
                }
                block_indent = para_indent
                para = ""
                in_block = 1
            }
            next
        }
        in_block && indent($0) > block_indent {
            line = $0
            sub(/^ */, "", line)
            print shells "\t" line
            next
        }
        {in_block = 0; para = para (para == "" ? "" : " ") $0; para_indent = indent($0)}'
}

# Each word of the command $2 that starts boast.exe must do so as each of the shells $1 runs a
# program of the current folder, where $1 is not "none"; faults name the document $3. Adds the
# shells that it starts boast.exe in to `started`.
check_start() {
    local shells=$1 words word
    read -ra words <<<"$2"
    for word in "${words[@]}"; do
        [[ $word == *boast.exe ]] || continue
        started+=$shells
        if [[ $shells == none ]]; then
            fault "$3 starts boast.exe in a command for no shell that it names: $2"
        elif [[ $shells == *PowerShell* && $word != '.\boast.exe' ]]; then
            fault "$3 gives PowerShell \"$2\", which starts no program of the current" \
                "folder by its bare name: .\\boast.exe"
        elif [[ $shells == *cmd* && $word != boast.exe && $word != '.\boast.exe' ]]; then
            fault "$3 gives cmd \"$2\", which is neither boast.exe nor .\\boast.exe"
        fi
    done
}

check_windows_commands() {
    local document shells command started
    for document in README.md boast.1 cmake/README.txt.in; do
        started=''
        while IFS=$'\t' read -r shells command; do
            check_start "$shells" "$command" "$document"
            [[ $command != *boast.exe* ]] || echo "$document: $shells: $command"
        done < <(case $document in
            *.md) markdown_commands "$document" ;;
            *) block_commands "$document" ;;
            esac)
        [[ $started == *PowerShell* ]] ||
            fault "$document gives no command for PowerShell that starts boast.exe"
    done
    end_with_faults
}

case $mode in
endings) check_endings ;;
paths) check_paths ;;
windows) check_windows_commands ;;
*) fail "check_document_claims.sh: no such check: $mode (endings, paths or windows)" ;;
esac
