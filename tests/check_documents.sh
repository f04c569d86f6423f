#!/usr/bin/env bash
# What the documents tell their readers of the program's lines and bytes, checked against the
# program itself: the recording build, which writes minutes of the script in milliseconds and
# records each pause it is asked for (recording_pause.cpp), and iconv's code page 852.
#
#   facts     Each fact that README.md, boast.1 (as man shows it) and cmake/README.txt.in state
#             of the lines and bytes is read out of the document by its words in the table
#             below, and must be what the program writes. A fact no longer found in its words
#             fails, and so does a line number, byte or code point in a document that no row
#             reads: a new fact needs its row.
#   commands  The README's `utf-8` command and the man page's EXAMPLES pipeline, run as written
#             with the program that they name resolved to the recording build, must show the
#             script's texts in UTF-8, as tests/expected_script.cpp's table holds them; resolved
#             to the real program, each must show its first line at once, as it arrives.
#
# No standard tool reads facts out of prose: the table gives each fact's words.
# Usage: check_documents.sh facts|commands RECORDING PROGRAM MAN   (an empty MAN: not installed)
set -euo pipefail

mode=$1 recording=$2 program=$3 man=${4:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
# shellcheck source=shell_test.sh
source "$here/shell_test.sh"
# shellcheck source=documents.sh
source "$here/documents.sh"

[[ -n $man ]] || skip "no man (Debian package man-db) to read the man page with"
# The program's bytes are code page 852: the shell, grep and sed take them byte for byte. The
# documents are UTF-8, and are read in UTF-8.
export LC_ALL=C
work=$(mktemp -d)
live_pid=$work/live.pid
trap 'stop_the_program_in "$live_pid"; rm -rf "$work"' EXIT
lines_recorded=130 # past line 122 by a margin, so that the last stage is seen to repeat
sep=$'\x1f'        # between the values of a fact

# The document $1 as its reader reads it, its lines joined.
document_text() {
    document_as_read "$1" "$man" joined
}

# Runs the recording build for $lines_recorded pauses, its output in $work/out and its pauses
# in $work/pauses; it must end at its pause limit, writing nothing to stderr.
record() {
    local status=0
    BOAST_TEST_PAUSE_LOG=$work/pauses BOAST_TEST_PAUSE_LIMIT=$lines_recorded \
        "$recording" >"$work/out" 2>"$work/err" || status=$?
    ((status == 0)) || fail "$recording exited $status: $(cat "$work/err")"
    [[ ! -s $work/err ]] || fail "$recording wrote to stderr: $(cat "$work/err")"
}

# ---- facts

# The table: the documents that state a fact, what it is, the name of the program's own value
# (from learn_the_program), and the fact's words: an extended regular expression, matched in the
# document's text, in which {n} is a number (in digits or in words), {x} a byte as 0xHH, {u} a
# code point as U+HHHH, {c} one letter or sign and {t} a text within quotes. The document's
# value is what its {} and (groups) hold, texts encoded by iconv to code page 852.
fact_documents=() fact_whats=() fact_names=() fact_words=()
fact() {
    fact_documents+=("$1") fact_whats+=("$2") fact_names+=("$3")
    shift 3
    fact_words+=("$*") # given in pieces where they are long
}
fact 'README.md boast.1 cmake/README.txt.in' 'the pace' lines_a_second '{n} line a second'
fact 'README.md boast.1' 'the pause after each line' pause_seconds \
    'one line and then a pause of {n} seconds?'
fact 'README.md boast.1' 'the stages, and those that grow louder' stages \
    'The script has {n} stages, of which {n} grow louder'
fact README.md 'the lines of the stages that grow louder' louder_lines \
    'lines {n}–{n}, {n}–{n}, {n}–{n} and {n}–{n}'
fact README.md 'the line where the writer gives up' give_up \
    'the line where the writer gives up \({n}\)'
fact README.md 'the first line with Polish letters' polish_from \
    'Polish letters \(from line {n} on\)'
fact README.md 'the Polish letters and their bytes' letters \
    '{c}, {c} and {c} are the bytes {x}, {x} and {x}'
# shellcheck disable=SC2016 # the backticks are the README's own
fact README.md 'what `boast | head` shows' head_shows '`boast \| head` shows {n} lines'
fact boast.1 'the first stage and its text' first_stage 'lines {n}–{n} “{t}”;'
fact boast.1 'the stages that grow louder after the first' louder_after_first \
    'lines {n}–{n} the same boast, louder from line {n},' \
    'again from line {n} and again from line {n};'
fact boast.1 'the line where the writer gives up' give_up 'line {n} the writer says'
# shellcheck disable=SC1112 # the quotes are those that man shows
fact boast.1 'the last stage, its text and how it comes from the first' last_stage \
    'line {n} on “{t}”, the text of lines {n}–{n} without its final ‘{c}’'
fact boast.1 'the code points and bytes of the Polish letters' code_points \
    '\({u}\), [a-z ]+\({u}\) and [a-z ]+\({u}\) are the bytes {x}, {x} and {x}'
fact boast.1 'the line end on Unix' unix_line_end \
    'a (line feed|carriage return and a line feed) on Unix'
# shellcheck disable=SC1112,SC2016 # the quotes that man shows; and a command's backticks
fact boast.1 'what `boast | head -n 10` shows' head_10_shows \
    '‘boast \| head -n 10’ has shown its {n} lines'
fact boast.1 'where the line counter stops' last_from \
    'line counter stops at {n}, the first line of the last stage'
fact cmake/README.txt.in 'the first line with Polish letters, and when it comes' polish_when \
    'The first Polish letters come on line {n}, {n} seconds in'

numeral='([0-9]+|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve)'
# What in a document's text is a fact of the program's lines and bytes, read by a row or not.
unread_fact='\<(lines? [0-9]+|0x[0-9A-Fa-f]+|U\+[0-9A-Fa-f]+|'
unread_fact+="$numeral"' (lines?|seconds?|stages))\>'

# The extended regular expression of a row's words.
expression() {
    local words=$1 byte='(0x[0-9A-Fa-f]+)' code_point='(U\+[0-9A-Fa-f]+)'
    # shellcheck disable=SC1112 # the quotes that man shows
    local sign='([^ ,.’]+)' text='([^”]+)'
    words=${words//'{n}'/"$numeral"}
    words=${words//'{x}'/"$byte"}
    words=${words//'{u}'/"$code_point"}
    words=${words//'{c}'/"$sign"}
    printf '%s' "${words//'{t}'/"$text"}"
}

# The value that the match $2 of the expression $1 states: its groups, joined by $sep, numbers
# in digits, bytes in capitals and texts in code page 852.
stated_value() {
    local expression=$1 match=$2 groups replacement='' i field value=''
    groups=${expression//'\('/}
    groups=${groups//[!(]/}
    for ((i = 1; i <= ${#groups}; i++)); do
        replacement+="${replacement:+$sep}\\$i"
    done
    while IFS= read -r -d "$sep" field; do
        case $field in
        one) field=1 ;; two) field=2 ;; three) field=3 ;; four) field=4 ;; five) field=5 ;;
        six) field=6 ;; seven) field=7 ;; eight) field=8 ;; nine) field=9 ;; ten) field=10 ;;
        eleven) field=11 ;; twelve) field=12 ;; 0x*) field=${field:2} field=0x${field^^} ;;
        esac
        value+="${value:+$sep}$field"
    done < <(LC_ALL=C.UTF-8 sed -E "s"$'\x01'"^$expression\$"$'\x01'"$replacement"$'\x01' \
        <<<"$match" | tr '\n' "$sep")
    iconv -f UTF-8 -t CP852 <<<"$value" 2>/dev/null | head -c -1 ||
        printf '%s (not all of it in code page 852)' "$value"
}

# A value as the messages show it: in UTF-8, its parts joined by commas.
shown() {
    iconv -f CP852 -t UTF-8 <<<"${1//"$sep"/, }" | head -c -1
}

declare -A truth
# The stages of the recorded output: the runs of equal lines, by their first and last line and
# their text. The last run lasts to the end of the recording.
read_stages() {
    local number
    mapfile -t written <"$work/out"
    ((${#written[@]} == lines_recorded)) ||
        fail "$recording wrote ${#written[@]} lines in $lines_recorded pauses"
    starts=() ends=() texts=()
    for ((number = 1; number <= ${#written[@]}; number++)); do
        if ((number == 1)) || [[ ${written[number - 1]} != "${written[number - 2]}" ]]; then
            starts+=("$number") texts+=("${written[number - 1]}")
        fi
        ends[${#starts[@]} - 1]=$number
    done
}

# Whether the text $1 is louder than $2: longer, with more "!".
louder_than() {
    local marks=${1//[!!]/} other_marks=${2//[!!]/}
    ((${#1} > ${#2} && ${#marks} > ${#other_marks}))
}

# Sets `at[n]` to the time, in ms, at which line n was written: the sum of the pauses that the
# program asked for before it, told by how much of the output each pause found written.
time_the_lines() {
    local offset=0 elapsed=0 next=0 number pauses=() ms bytes
    mapfile -t pauses <"$work/pauses"
    at=()
    for ((number = 1; number <= ${#written[@]}; number++)); do
        while ((next < ${#pauses[@]})); do
            read -r ms bytes <<<"${pauses[next]}"
            ((bytes <= offset)) || break
            elapsed=$((elapsed + ms)) next=$((next + 1))
        done
        at[number]=$elapsed
        offset=$((offset + ${#written[number - 1]} + 1))
    done
}

# The pause between lines, in seconds, if every line comes that long after the one before and
# the first before any pause; else what the program does.
learn_the_pace() {
    local number gap=$((at[2] - at[1]))
    truth[pause_seconds]="uneven: lines at ${at[*]:1:5}... ms"
    truth[lines_a_second]=${truth[pause_seconds]}
    ((at[1] == 0 && gap > 0)) || return 0
    for ((number = 2; number <= lines_recorded; number++)); do
        ((at[number] - at[number - 1] == gap)) || return 0
    done
    truth[pause_seconds]=$((gap / 1000))
    ((gap % 1000 == 0)) || truth[pause_seconds]="$gap ms"
    truth[lines_a_second]=$((1000 / gap))
    ((1000 % gap == 0)) || truth[lines_a_second]="one each $gap ms"
}

# The line end of the recorded output, in the man page's words.
line_end() {
    local last crs line_feeds
    last=$(tail -c 1 "$work/out" | od -An -tx1)
    crs=$(tr -cd '\r' <"$work/out" | wc -c)
    line_feeds=$(tr -cd '\n' <"$work/out" | wc -c)
    if [[ $last == ' 0a' ]] && ((crs == 0)); then
        echo 'line feed'
    elif [[ $last == ' 0a' ]] && ((crs == line_feeds && $(grep -c $'\r$' "$work/out") == crs))
    then
        echo 'carriage return and a line feed'
    else
        echo "neither: $crs CRs and $line_feeds LFs, the output ending in byte$last"
    fi
}

# How many lines `recording | head ARGUMENTS` shows, where the program runs on to its pause
# limit, undisturbed by the reader that has gone; else how the program ended.
head_shows() {
    local shown status pauses
    shown=$({
        BOAST_TEST_PAUSE_LOG=$work/head-pauses BOAST_TEST_PAUSE_LIMIT=$lines_recorded \
            "$recording" 2>"$work/head-err" && echo 0 >"$work/head-status" ||
            echo $? >"$work/head-status"
    } | head "$@" | wc -l)
    status=$(cat "$work/head-status")
    pauses=$(wc -l <"$work/head-pauses")
    if ((status == 0 && pauses == lines_recorded)) && [[ ! -s $work/head-err ]]; then
        echo "$shown"
    else
        echo "$shown, but the program ended with status $status at pause $pauses:" \
            "$(cat "$work/head-err")"
    fi
}

# The Polish letters, as the bytes that the program first writes outside printable ASCII, in
# the order it first writes them; one a line, in hex.
polish_bytes() {
    tr -d ' -~\n' <"$work/out" | od -An -v -tx1 | tr -s ' ' '\n' | sed '/^$/d' | awk '!seen[$0]++'
}

# Fills `truth`: each fact that a row names, as the program and iconv have it.
learn_the_program() {
    local louder=1 last=$((${#starts[@]} - 1)) i byte hex code bytes=() letters='' codes='' hexes=''
    while ((louder < ${#texts[@]})) && louder_than "${texts[louder]}" "${texts[louder - 1]}"; do
        louder=$((louder + 1))
    done
    truth[stages]="${#starts[@]}$sep$louder"
    truth[louder_lines]=''
    for ((i = 0; i < louder; i++)); do
        truth[louder_lines]+="${truth[louder_lines]:+$sep}${starts[i]}$sep${ends[i]}"
    done
    truth[first_stage]="${starts[0]}$sep${ends[0]}$sep${texts[0]}"
    truth[louder_after_first]="${starts[1]}$sep${ends[louder - 1]}"
    for ((i = 1; i < louder; i++)); do
        truth[louder_after_first]+="$sep${starts[i]}"
    done
    truth[give_up]="lines ${starts[louder]}–${ends[louder]}"
    ((starts[louder] != ends[louder])) || truth[give_up]=${starts[louder]}
    truth[last_from]=${starts[last]}
    local dropped=${texts[0]#"${texts[last]}"}
    [[ ${#dropped} == 1 && ${texts[last]}$dropped == "${texts[0]}" ]] ||
        dropped="(none: the first stage's text is not it with one more at its end)"
    truth[last_stage]="${starts[last]}$sep${texts[last]}$sep${starts[0]}$sep${ends[0]}$sep$dropped"

    local polish_from
    polish_from=$(grep -n -m 1 -v -x '[ -~]*' "$work/out" | cut -d : -f 1 || echo 0)
    truth[polish_from]=$polish_from truth[polish_when]="none in $lines_recorded lines"
    if ((polish_from > 0)); then
        truth[polish_when]="$polish_from$sep$((at[polish_from] / 1000))"
        ((at[polish_from] % 1000 == 0)) ||
            truth[polish_when]="$polish_from$sep${at[polish_from]} ms"
    fi
    mapfile -t bytes < <(polish_bytes)
    for hex in "${bytes[@]}"; do
        printf -v byte '%b' "\\x$hex"
        code=$(printf '%s' "$byte" | iconv -f CP852 -t UTF-32BE | od -An -tx1 | tr -d ' \n')
        printf -v code 'U+%04X' "$((16#$code))"
        letters+="$byte$sep" codes+="$code$sep" hexes+="${hexes:+$sep}0x${hex^^}"
    done
    truth[letters]=$letters$hexes
    truth[code_points]=$codes$hexes
    truth[unix_line_end]=$(line_end)
    truth[head_shows]=$(head_shows)
    truth[head_10_shows]=$(head_shows -n 10)
    learn_the_pace
}

fault() {
    faults+=("$*")
}

# Checks every row against the program, and each document for a fact that no row reads;
# reports every fault it finds.
check_facts() {
    local -A text unread
    local faults=() row document expression match value document_faults
    record
    read_stages
    time_the_lines
    learn_the_program
    for document in README.md boast.1 cmake/README.txt.in; do
        text[$document]=$(document_text "$document")
        unread[$document]=${text[$document]}
    done
    for row in "${!fact_names[@]}"; do
        expression=$(expression "${fact_words[row]}")
        for document in ${fact_documents[row]}; do
            document_faults=${#faults[@]}
            local matches=()
            mapfile -t matches < <(LC_ALL=C.UTF-8 grep -oE "$expression" <<<"${text[$document]}")
            ((${#matches[@]} > 0)) || fault "$document no longer states ${fact_whats[row]}" \
                "in the words that this test reads it by: ${fact_words[row]}"
            for match in "${matches[@]}"; do
                unread[$document]=${unread[$document]//"$match"/ }
                value=$(stated_value "$expression" "$match")
                [[ $value == "${truth[${fact_names[row]}]}" ]] ||
                    fault "$document states ${fact_whats[row]} as $(shown "$value")," \
                        "but the program gives $(shown "${truth[${fact_names[row]}]}")" \
                        "(in \"$match\")"
            done
            ((${#faults[@]} > document_faults)) ||
                echo "$document: ${fact_whats[row]}: $(shown "${truth[${fact_names[row]}]}")"
        done
    done
    for document in "${!unread[@]}"; do
        while IFS= read -r match; do
            fault "$document states \"$match\", which no row of this test reads"
        done < <(LC_ALL=C.UTF-8 grep -oiE "$unread_fact" <<<"${unread[$document]}" || true)
    done
    ((${#faults[@]} == 0)) || fail "$(printf '%s\n' "${faults[@]}")"
}

# ---- commands

# Lines 1 to $1 of the script in UTF-8, from the table of tests/expected_script.cpp, whose rows
# are {lines, bytes, "text"}, the last stage lasting 0 lines, that is for ever.
expected_in_utf8() {
    local rows=() row count text number=0 i
    mapfile -t rows < <(sed -n -E 's/^ *\{([0-9]+), [0-9]+, "([^"\\]*)"\},?$/\1 \2/p' \
        "$here/expected_script.cpp")
    if ((${#rows[@]} < 2)) || [[ ${rows[-1]} != '0 '* ]]; then
        fail "no table of the stages, ended by one of 0 lines, in $here/expected_script.cpp"
    fi
    for row in "${rows[@]}"; do
        count=${row%% *} text=${row#* }
        for ((i = 0; number < $1 && (count == 0 || i < count); i++)); do
            printf '%s\n' "$text"
            number=$((number + 1))
        done
    done
}

# The man page's EXAMPLES display that starts with "boast |", as man shows it, set back to
# the left margin. There must be one.
man_example() {
    LC_ALL=C.UTF-8 MANWIDTH=80 "$man" -l "$root/boast.1" | awk -v RS= '
        /^[A-Z]/ {split($0, first, "\n"); section = first[1]}
        section == "EXAMPLES" && /^ +boast \|/ {
            found++
            match($0, /^ +/)
            count = split($0, lines, "\n")
            for (i = 1; i <= count; i++) print substr(lines[i], RLENGTH + 1)
        }
        END {exit found != 1}' ||
        fail "the man page's EXAMPLES have no one display that starts \"boast |\""
}

# Runs the command $2, a document's $1, as written, in the folder $3, where both ./build/boast
# and boast on PATH are the program $4.
run_as_written() {
    local command=$2 folder=$3
    mkdir -p "$folder/build" "$folder/bin"
    ln -sf "$4" "$folder/build/boast"
    ln -sf "$4" "$folder/bin/boast"
    (cd "$folder" && PATH=$folder/bin:$PATH && eval "$command")
}

# The command $2, a document's $1, run as written, must show the script's lines in UTF-8.
shows_the_texts() {
    local line
    BOAST_TEST_PAUSE_LOG=$work/pauses BOAST_TEST_PAUSE_LIMIT=$lines_recorded \
        run_as_written "$1" "$2" "$work/recorded" "$recording" >"$work/shown" 2>"$work/errors" ||
        fail "$1 exited $?: $(cat "$work/errors")"
    expected_in_utf8 "$lines_recorded" >"$work/expected"
    line=$(cmp "$work/expected" "$work/shown" 2>&1 | sed -n 's/.* line \([0-9]*\)$/\1/p' || true)
    cmp -s "$work/expected" "$work/shown" || fail "$1 showed, from line ${line:-?} on:"$'\n'"$(
        sed -n "${line:-1},+2p" "$work/shown")"$'\n'"rather than:"$'\n'"$(
        sed -n "${line:-1},+2p" "$work/expected")"
    [[ ! -s $work/errors ]] || fail "$1 wrote to stderr: $(head -n 3 "$work/errors")"
    echo "$1 shows the script's $lines_recorded lines in UTF-8: $2"
}

# The command $2, a document's $1, run as written with the real program, must show its first
# line in UTF-8 at once, while the program goes on (a pipe into iconv alone would show nothing
# until the program ended), and end when the program is ended.
shows_each_line_as_it_arrives() {
    local shown='' status=0 out
    mkdir -p "$work/live"
    printf '#!/bin/sh\necho $$ >"%s"\nexec "%s"\n' "$live_pid" "$program" >"$work/live/boast"
    chmod +x "$work/live/boast"
    rm -f "$live_pid"
    exec {out}< <(run_as_written "$1" "$2" "$work/live-run" "$work/live/boast" 2>/dev/null)
    IFS= read -r -t 5 -u "$out" shown || status=$?
    [[ -s $live_pid ]] || fail "$1 did not start the program"
    kill -0 "$(cat "$live_pid")" 2>/dev/null || fail "$1: the program ended by itself"
    stop_the_program_in "$live_pid"
    IFS= read -r -d '' -t 5 -u "$out" _ || (($? < 128)) || fail "$1 did not end with boast"
    exec {out}<&-
    ((status == 0)) || fail "$1 showed no line within 5 s of its start"
    [[ $shown == "$(expected_in_utf8 1)" ]] || fail "$1 showed as its first line: $shown"
    echo "$1 shows each line as it arrives"
}

check_commands() {
    local name command
    for name in "README.md's utf-8 command" "boast.1's EXAMPLES pipeline"; do
        case $name in
        README*) command=$(documented_command utf-8) ;;
        *) command=$(man_example) ;;
        esac
        shows_the_texts "$name" "$command"
        shows_each_line_as_it_arrives "$name" "$command"
    done
}

case $mode in
facts) check_facts ;;
commands) check_commands ;;
*) fail "check_documents.sh: no such check: $mode (facts or commands)" ;;
esac
