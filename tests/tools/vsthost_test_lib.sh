# shellcheck shell=bash
# Helpers shared by the test host's test scripts (sourced, not run). Sourcing
# it also gives the script $work, a scratch folder removed when the script exits.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# For the scripts that drive the plug-in itself, run as SCRIPT VSTHOST PLUGIN.so:
# $host and $plugin from those arguments, and the plug-in's data tree in $work.
# shellcheck disable=SC2034 # $host and $plugin are the sourcing script's
plugin_test_arguments() {
    host=${1:?usage: $0 VSTHOST PLUGIN.so}
    plugin=${2:?usage: $0 VSTHOST PLUGIN.so}
    export VANDREL_DATA_ROOT=$work/data
}

# The value after KEY on the line that starts with KEY.
field() { awk -v key="$2" '$1 == key { print $2; exit }' "$1"; }

# Succeeds when the number A relates to B as OP (lt, gt, le, ge).
num() { awk -v a="$1" -v b="$3" -v op="$2" 'BEGIN {
    ok = (op == "lt" && a < b) || (op == "gt" && a > b) || (op == "le" && a <= b) || (op == "ge" && a >= b)
    exit ok ? 0 : 1 }'; }

fail() { echo "    $*"; return 1; }

# Succeeds when PLUGIN renders the guitar from the saved chunk STATE exactly as
# it does with the parameters set directly:
#   renders_from_state_as_set VSTHOST PLUGIN STATE INDEX=VALUE...
# Call it as a check of its own (not before || or &&) so that it stops a test
# at its first failure.
renders_from_state_as_set() {
    local exe=$1 plugin=$2 state=$3 pair
    local sets=()
    shift 3
    for pair in "$@"; do
        sets+=(--set "$pair")
    done
    "$exe" render "$plugin" --signal guitar --state "$state" --out "$work/state.wav" > /dev/null ||
        fail "render --state exited $?"
    "$exe" render "$plugin" --signal guitar "${sets[@]}" --out "$work/set.wav" > /dev/null ||
        fail "render --set exited $?"
    "$exe" compare "$work/state.wav" "$work/set.wav" --max-diff 0 > /dev/null ||
        fail "rendering from the saved state differs from setting the parameters"
}

# Runs every function whose name starts with test_, each in a subshell that stops
# at its first failed check, and prints one line per test and a closing count.
run_tests() {
    local test passed=0 failed=0
    for test in $(declare -F | awk '$3 ~ /^test_/ { print $3 }'); do
        ( set -e; "$test" )
        if [ $? -eq 0 ]; then
            echo "ok - ${test#test_}"
            passed=$((passed + 1))
        else
            echo "FAIL - ${test#test_}"
            failed=$((failed + 1))
        fi
    done
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
