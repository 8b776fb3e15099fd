#!/usr/bin/env bash
# FFTW's remembered plans in the plug-in's data folder, through our test host:
# the first process saves what it measured, a second one plans from that file
# alone and renders bit for bit what the first rendered, and a damaged file is
# logged, ignored and replaced.
#   vandrel_wisdom_test.sh VSTHOST PLUGIN.so
set -u
. "$(dirname "$0")/vsthost_test_lib.sh"
plugin_test_arguments "$@"

# A data tree of the test's own, so each test starts without a wisdom file.
use_data_tree() {
    export VANDREL_DATA_ROOT=$work/$1
    product="$VANDREL_DATA_ROOT/Pellamar/Vandrel Orbalune"
    wisdom="$product/fftw-wisdom.dat"
    log="$product/OblLogFile.txt"
}

# The guitar at 96 kHz in blocks of changing sizes, so that several FFT sizes
# are planned and used, into the WAV file OUT.
render() {
    "$host" render "$plugin" --signal guitar --seconds 2 --rate 96000 --block 4096 --odd-blocks \
        --out "$1" >"$work/render.txt" || fail "render exited $?"
    grep -qx "nonFinite 0" "$work/render.txt" || fail "$(grep nonFinite "$work/render.txt")"
}

same() {
    "$host" compare "$1" "$2" --max-diff 0 >"$work/compare.txt" ||
        fail "renders differ: $(grep maxAbsDiff "$work/compare.txt")"
}

test_a_second_process_renders_bit_for_bit_what_the_first_did() {
    use_data_tree same
    render "$work/first.wav"
    [ -f "$wisdom" ] || fail "no wisdom file after the first render"
    [ "$(head -n 1 "$wisdom")" = "Vandrel FFT wisdom 1" ] || fail "not a wisdom file: $(head -n 1 "$wisdom")"
    cp "$wisdom" "$work/saved.dat"
    render "$work/second.wav"
    same "$work/first.wav" "$work/second.wav"
    cmp -s "$wisdom" "$work/saved.dat" || fail "the second process measured and saved again"
}

test_a_damaged_wisdom_file_is_logged_ignored_and_replaced() {
    use_data_tree damaged
    render "$work/first.wav"
    local kind
    for kind in cut garbage; do
        case $kind in
            cut) head -c 300 "$wisdom" >"$work/bad.dat"; reason="it is cut short" ;;
            garbage) printf 'not wisdom\n' >"$work/bad.dat"; reason="its header is cut short" ;;
        esac
        cp "$work/bad.dat" "$wisdom"
        render "$work/after-$kind.wav"
        grep -qF "FFT wisdom file '$wisdom' ignored: $reason; it will be replaced" "$log" ||
            fail "$kind: nothing logged"
        [ "$(head -n 1 "$wisdom")" = "Vandrel FFT wisdom 1" ] || fail "$kind: the file was not replaced"
        # The replacement serves the next process like any saved file.
        cp "$wisdom" "$work/saved.dat"
        render "$work/next-$kind.wav"
        same "$work/after-$kind.wav" "$work/next-$kind.wav"
        cmp -s "$wisdom" "$work/saved.dat" || fail "$kind: the replacement was measured again"
    done
}

run_tests
