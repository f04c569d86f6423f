# shellcheck shell=bash
# Sourced by the tests that are shell scripts, and by CI's scripts.
set -euo pipefail

# Skips the test (exit 77, which CTest reports as skipped), saying why.
skip() {
    echo "SKIPPED: $1"
    exit 77
}

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# A test that needs a tool that configure did not find is handed why, and skips; each tool that
# it needs it is handed in the variable of the tool (tests/TestTools.cmake).
[[ -z ${BOAST_TEST_MISSING:-} ]] || skip "$BOAST_TEST_MISSING"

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
