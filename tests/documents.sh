# shellcheck shell=bash
# Reads the commands that the documents give their readers, so that the checks run them as written.
# Sourced by the tests and by CI.
set -euo pipefail

# The command of the Markdown document $2 (README.md by default, from the sources' root) whose
# fence is marked with the name $1 after its language, as in "```sh test", its lines joined
# where they end in a backslash. Fails where no fence, or more than one, has that name. No
# standard tool reads a fence by its name.
documented_command() {
    local name=$1 document
    document="$(dirname "${BASH_SOURCE[0]}")/../${2:-README.md}"
    # CI holds every command to being run: each that is read is noted where it asks.
    [[ -z ${BOAST_COMMANDS_RUN:-} ]] || echo "${2:-README.md} $name" >>"$BOAST_COMMANDS_RUN"
    awk -v name="$name" -v document="$document" '
        $0 ~ /^```/ && block {block = 0; next}
        $0 ~ /^```[a-z]+ / && $2 == name {block = 1; found++; next}
        block {command = command (sub(/\\$/, "") ? $0 : $0 "\n")}
        END {
            if (found != 1) {
                printf "%s has %d commands marked \"%s\", not one\n", document, found, name \
                    > "/dev/stderr"
                exit 1
            }
            printf "%s", command
        }' "$document"
}

# The names of the commands of the Markdown documents $@, from the sources' root: "DOCUMENT NAME"
# a line, in the order that they stand.
documented_names() {
    (cd "$(dirname "${BASH_SOURCE[0]}")/.." && awk '/^```[a-z]+ / {print FILENAME, $2}' "$@")
}

# The document $1, of the sources, as its reader reads it (a man page as man $2 shows it, on a
# UTF-8 terminal, its lines unbroken), with its lines joined where $3 is "joined", so that a
# sentence is found wherever its lines break.
document_as_read() {
    local document
    document="$(dirname "${BASH_SOURCE[0]}")/../$1"
    case $1 in
    *.1) LC_ALL=C.UTF-8 MANWIDTH=2000 "$2" -l "$document" ;;
    *) cat "$document" ;;
    esac | if [[ ${3:-} == joined ]]; then tr '\n' ' ' | tr -s ' '; else cat; fi
}
