# Sourced by the tests of the Windows program. A tool that is missing skips the test (exit 77,
# which CTest reports as skipped), except under CI=true, where CI must have installed it.
skip_or_fail() {
    if [[ ${CI:-} == true ]]; then
        echo "FAILED: $1 (CI must test the Windows program)" >&2
        exit 1
    fi
    echo "SKIPPED: $1"
    exit 77
}

fail() {
    echo "FAILED: $*" >&2
    exit 1
}
