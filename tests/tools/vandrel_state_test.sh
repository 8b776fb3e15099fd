#!/usr/bin/env bash
# The plug-in's state chunk as a host keeps it, through our test host: a saved
# chunk brings the parameter values back in a new instance, and a damaged one
# is refused without harm.
#   vandrel_state_test.sh VSTHOST PLUGIN.so
set -u
. "$(dirname "$0")/vsthost_test_lib.sh"
plugin_test_arguments "$@"
log="$VANDREL_DATA_ROOT/Pellamar/Vandrel Orbalune/OblLogFile.txt"

# The value column of parameter INDEX in a --print listing.
value_of() { awk -F'\t' -v i="$2" '$1 == i { print $4; exit }' "$1"; }

test_a_saved_chunk_restores_the_parameters() {
    "$host" state "$plugin" --save "$work/state.bin" --set 75=0.7 --set 0=0.25 >"$work/save.txt" \
        || fail "save failed"
    grep -q "^saved [0-9]* bytes" "$work/save.txt" || fail "no chunk saved: $(cat "$work/save.txt")"
    "$host" state "$plugin" --load "$work/state.bin" --print >"$work/load.txt" || fail "load failed"
    [ "$(value_of "$work/load.txt" 75)" = "0.700000" ] || fail "PwAmp Volume 1 is $(value_of "$work/load.txt" 75)"
    [ "$(value_of "$work/load.txt" 0)" = "0.250000" ] || fail "InVolume is $(value_of "$work/load.txt" 0)"
}

test_rendering_from_a_saved_state_gives_finite_audio() {
    "$host" state "$plugin" --save "$work/state.bin" --set 75=0.7 >/dev/null || fail "save failed"
    "$host" render "$plugin" --signal guitar --seconds 0.5 --rate 48000 --state "$work/state.bin" \
        --out "$work/out.wav" >"$work/render.txt" || fail "render failed"
    grep -qx "nonFinite 0" "$work/render.txt" || fail "$(grep nonFinite "$work/render.txt")"
}

test_a_damaged_chunk_is_refused_and_logged() {
    "$host" state "$plugin" --save "$work/state.bin" --set 75=0.7 >/dev/null || fail "save failed"
    head -c 200 "$work/state.bin" >"$work/cut.bin"
    "$host" state "$plugin" --load "$work/cut.bin" --print >"$work/load.txt" || fail "loading a cut chunk failed"
    [ "$(value_of "$work/load.txt" 75)" = "0.000000" ] || fail "PwAmp Volume 1 is $(value_of "$work/load.txt" 75)"
    grep -q "State chunk of 200 bytes not restored" "$log" || fail "nothing logged"
}

run_tests
