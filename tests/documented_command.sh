# shellcheck shell=bash
# Reads a command that a document gives its reader, so that the tests and CI run it as it stands.
set -euo pipefail

# The command of the Markdown document $2 (README.md by default, from the sources' root) whose
# fence is marked with the name $1 after its language, as in "```sh test": its lines as they
# stand, for a shell to run as a reader pastes them. Fails where no fence, or more than one, has
# that name. No standard tool reads a fence by its name.
documented_command() {
    local name=$1 document
    document="$(dirname "${BASH_SOURCE[0]}")/../${2:-README.md}"
    # CI holds every command to being run: each that is read is noted where it asks.
    [[ -z ${BOAST_COMMANDS_RUN:-} ]] || echo "${2:-README.md} $name" >>"$BOAST_COMMANDS_RUN"
    awk -v name="$name" -v document="$document" '
        $0 ~ /^```/ && block {block = 0; next}
        $0 ~ /^```[a-z]+ / && $2 == name {block = 1; found++; next}
        block {command = command $0 "\n"}
        END {
            if (found != 1) {
                printf "%s has %d commands marked \"%s\", not one\n", document, found, name \
                    > "/dev/stderr"
                exit 1
            }
            printf "%s", command
        }' "$document"
}
