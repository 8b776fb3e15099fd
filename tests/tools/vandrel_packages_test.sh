#!/usr/bin/env bash
# Installed cabinet packages through our test host: a package placed in the
# plug-in's cabinet folder is unpacked into its data file and pictures, shows
# up in the "Miking Cabinet" texts at the first index after the built-in
# cabinets, and, chosen, plays exactly as the bank it was made from.
#   vandrel_packages_test.sh VSTHOST PLUGIN.so MAKE_PACKAGE BUILTIN_CABINET_FOLDER
set -u
. "$(dirname "$0")/vsthost_test_lib.sh"
plugin_test_arguments "$@"
make_package=${3:?usage: $0 VSTHOST PLUGIN.so MAKE_PACKAGE BUILTIN_CABINET_FOLDER}
builtins=${4:?usage: $0 VSTHOST PLUGIN.so MAKE_PACKAGE BUILTIN_CABINET_FOLDER}
cabinets=$VANDREL_DATA_ROOT/Pellamar/Cabinets

# Ferrow: Morvenna's bank and pictures under another name.
install_ferrow() {
    rm -rf "$VANDREL_DATA_ROOT"
    mkdir -p "$cabinets"
    "$make_package" "$builtins/morvenna.bank" Ferrow "$cabinets/Ferrow.pmcab" "$builtins/morvenna_front.png" \
        "$builtins/morvenna_thumb.png" "$builtins/morvenna_back.png" "$builtins/morvenna_picture.png" ||
        fail "vandrel_make_package exited $?"
}

# Channel 0 on cabinet index INDEX (the Miking Cabinet value is index / 1000),
# in the simulation mode, the guitar in, into OUT.
render_on() {
    "$host" render "$plugin" --signal guitar --seconds 2 --set 2=0 --set "10=$1" --out "$2" >"$work/render.txt" ||
        fail "render exited $?"
}

test_a_package_in_the_cabinet_folder_is_unpacked_and_listed() {
    install_ferrow
    "$host" state "$plugin" --set 10=0.002 --save "$work/state.bin" --print >"$work/list.txt" ||
        fail "state exited $?"
    grep -qP '^10\tMiking Cabinet 0\tFerrow\t0\.002' "$work/list.txt" ||
        fail "no Ferrow at index 2: $(grep -P '^10\t' "$work/list.txt")"
    local file
    for file in Ferrow.obl FerrowF FerrowT FerrowB FerrowC; do
        [ -s "$cabinets/$file" ] || fail "$file was not unpacked"
    done
    cmp -s "$cabinets/FerrowF" "$builtins/morvenna_front.png" || fail "the front picture differs from the one packed"
}

test_a_chosen_package_plays_as_the_bank_it_was_made_from() {
    install_ferrow
    render_on 0.002 "$work/ferrow.wav"
    render_on 0.001 "$work/morvenna.wav"
    render_on 0 "$work/caldora.wav"
    "$host" compare "$work/ferrow.wav" "$work/morvenna.wav" --max-diff 0 >"$work/compare.txt" ||
        fail "Ferrow does not play as Morvenna: $(grep maxAbsDiff "$work/compare.txt")"
    "$host" compare "$work/ferrow.wav" "$work/caldora.wav" --min-diff 0.01 >"$work/compare.txt" ||
        fail "Ferrow plays as Caldora: $(grep maxAbsDiff "$work/compare.txt")"
}

run_tests
