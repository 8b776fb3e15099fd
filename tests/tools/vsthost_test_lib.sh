# Helpers shared by the test host's test scripts (sourced, not run).

# The value after KEY on the line that starts with KEY.
field() { awk -v key="$2" '$1 == key { print $2; exit }' "$1"; }

# Succeeds when the number A relates to B as OP (lt, gt, le, ge).
num() { awk -v a="$1" -v b="$3" -v op="$2" 'BEGIN {
    ok = (op == "lt" && a < b) || (op == "gt" && a > b) || (op == "le" && a <= b) || (op == "ge" && a >= b)
    exit ok ? 0 : 1 }'; }

fail() { echo "    $*"; return 1; }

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
