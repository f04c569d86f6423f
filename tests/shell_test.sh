# shellcheck shell=bash
# Sourced by the tests that are shell scripts, and by CI's scripts.
set -euo pipefail

# For a test whose tool configure did not find: skips it (exit 77, which CTest reports as
# skipped), with the reason, which the test run names again at its end. Where the test tools are
# required, configure has stopped instead.
skip() {
    echo "SKIPPED: $1"
    exit 77
}

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Installs the build tree $2, of the build type $3, into the folder $4 with the cmake $1, and leaves
# the tree's install_manifest.txt, which cmake --install writes over, as it was: the list of a
# user's own install, or none.
install_build() {
    local manifest=$2/install_manifest.txt kept
    kept=$(mktemp -d)
    [[ ! -e $manifest ]] || cp -p "$manifest" "$kept/"
    "$1" --install "$2" --config "$3" --prefix "$4" >/dev/null
    rm "$manifest"
    [[ ! -e $kept/install_manifest.txt ]] || cp -p "$kept/install_manifest.txt" "$manifest"
    rm -r "$kept"
}
