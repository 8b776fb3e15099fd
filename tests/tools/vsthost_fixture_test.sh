#!/usr/bin/env bash
# Drives the fixture plug-in with the test host. The fixture is a stereo gain with
# a latency of 7 samples, a state chunk and bypass, announces its latency from a
# thread of its own, and prints "fixture: ..." to stderr for every breach of the
# host's side of the interface (order of the lifecycle calls, block sizes, time
# info, process level), so every test here also demands a clean stderr.
#
# usage: vsthost_fixture_test.sh PATH/TO/vsthost PATH/TO/vsthost_fixture.so PATH/TO/vsthost_fixture_main.so
set -uo pipefail

vsthost=${1:?usage: $0 VSTHOST FIXTURE FIXTURE_MAIN}
fixture=${2:?usage: $0 VSTHOST FIXTURE FIXTURE_MAIN}
fixture_main=${3:?usage: $0 VSTHOST FIXTURE FIXTURE_MAIN}

. "$(dirname "$0")/vsthost_test_lib.sh"

no_complaints() {
    if grep -q '^fixture:' "$1"; then
        fail "the fixture found faults in the host: $(grep '^fixture:' "$1" | head -3)"
    fi
}

"$vsthost" generate guitar --out "$work/guitar.wav" --channels 2 > /dev/null || exit 1

# ---------------------------------------------------------------------------

test_list_shows_defaults_and_the_latency_after_resume() {
    "$vsthost" list "$fixture" > "$work/list.txt" 2> "$work/err.txt" || fail "list exited $?"
    no_complaints "$work/err.txt"
    grep -qx 'name vsthost fixture' "$work/list.txt" || fail "no effect name"
    grep -qx 'uniqueId 0x56684678' "$work/list.txt" || fail "unique id is wrong"
    grep -qx 'flags 0x30 replacing chunks' "$work/list.txt" || fail "flags are wrong"
    grep -qx 'initialDelay 0' "$work/list.txt" || fail "latency before resume is not 0"
    grep -qx 'latency 7' "$work/list.txt" || fail "latency after resume is not 7"
    grep -qxP '0\tGain\t1\.00 x\t0\.500000' "$work/list.txt" || fail "parameter 0 line is wrong"
    grep -qxP '1\tInvert\tOff\t0\.000000' "$work/list.txt" || fail "parameter 1 line is wrong"
}

test_render_records_the_latency_change_sent_from_the_plugin_thread() {
    "$vsthost" render "$fixture" --signal guitar --out "$work/out.wav" --print-callbacks --trace-callbacks \
        > "$work/render.txt" 2> "$work/err.txt" || fail "render exited $?"
    no_complaints "$work/err.txt"
    grep -qx 'latency 7' "$work/render.txt" || fail "latency is not 7"
    grep -qx 'ioChanged 1 delay 7' "$work/render.txt" || fail "the latency change was not recorded"
    grep -qx 'callback audioMasterIOChanged count 1 threads other' "$work/render.txt" ||
        fail "audioMasterIOChanged not logged once from the plug-in's thread"
    grep -qx 'callback audioMasterGetTime count 345 threads audio' "$work/render.txt" ||
        fail "audioMasterGetTime not logged once per block from the audio thread"
    grep -qE '^callback audioMasterUpdateDisplay count [0-9]+ threads other$' "$work/render.txt" ||
        fail "the plug-in thread's polling was not logged"
    grep -qE '^vsthost: callback audioMasterIOChanged .* initialDelay 7 .*\[other\]$' "$work/err.txt" ||
        fail "--trace-callbacks did not print the latency change"
}

test_output_is_the_input_delayed_by_the_latency_and_scaled_by_the_gain() {
    "$vsthost" render "$fixture" --in "$work/guitar.wav" --out "$work/unity.wav" > /dev/null 2> "$work/err.txt" ||
        fail "render exited $?"
    no_complaints "$work/err.txt"
    "$vsthost" compare "$work/guitar.wav" "$work/unity.wav" --delay 7 --max-diff 0 > /dev/null ||
        fail "unity gain output is not the input 7 samples later"

    "$vsthost" render "$fixture" --in "$work/guitar.wav" --out "$work/half.wav" --set 0=0.25 > /dev/null ||
        fail "render --set exited $?"
    "$vsthost" compare "$work/guitar.wav" "$work/half.wav" > "$work/cmp.txt"
    num "$(awk '$1 == "rmsA" { a = $2 } $1 == "rmsB" { b = $2 } END { print b / a }' "$work/cmp.txt")" gt 0.499 &&
        num "$(awk '$1 == "rmsA" { a = $2 } $1 == "rmsB" { b = $2 } END { print b / a }' "$work/cmp.txt")" lt 0.501 ||
        fail "gain 0.25 did not halve the level"
}

test_bypass_passes_the_input_unchanged_but_for_the_latency() {
    "$vsthost" render "$fixture" --in "$work/guitar.wav" --out "$work/bypass.wav" --set 0=0 --bypass \
        > "$work/render.txt" 2> "$work/err.txt" || fail "render --bypass exited $?"
    no_complaints "$work/err.txt"
    grep -qx 'bypass 1' "$work/render.txt" || fail "the plug-in did not accept effSetBypass"
    "$vsthost" compare "$work/guitar.wav" "$work/bypass.wav" --delay 7 --max-diff 0 > /dev/null ||
        fail "bypassed output is not the input"
}

test_odd_block_sizes_keep_time_info_and_output_exact() {
    "$vsthost" render "$fixture" --signal noise --block 300 --out "$work/fixed.wav" > /dev/null 2> "$work/err1.txt" ||
        fail "render exited $?"
    "$vsthost" render "$fixture" --signal noise --block 300 --odd-blocks --seed 7 --out "$work/odd.wav" \
        > /dev/null 2> "$work/err2.txt" || fail "render --odd-blocks exited $?"
    no_complaints "$work/err1.txt"
    no_complaints "$work/err2.txt"
    "$vsthost" compare "$work/fixed.wav" "$work/odd.wav" --max-diff 0 > /dev/null ||
        fail "varying block sizes changed the output"

    "$vsthost" render "$fixture" --signal sine:1000 --rate 96000 --block 64 --seconds 1 --out "$work/96k.wav" \
        > /dev/null 2> "$work/err3.txt" || fail "render at 96 kHz exited $?"
    no_complaints "$work/err3.txt"
}

test_state_chunk_round_trip() {
    "$vsthost" state "$fixture" --save "$work/fixture.state" --set 0=0.8 --set 1=1 > "$work/save.txt" \
        2> "$work/err.txt" || fail "state --save exited $?"
    grep -qx "saved 12 bytes to $work/fixture.state" "$work/save.txt" || fail "chunk not saved: $(cat "$work/save.txt")"
    "$vsthost" state "$fixture" --load "$work/fixture.state" --print > "$work/load.txt" 2>> "$work/err.txt" ||
        fail "state --load exited $?"
    no_complaints "$work/err.txt"
    grep -qxP '0\tGain\t1\.60 x\t0\.800000' "$work/load.txt" || fail "gain not restored"
    grep -qxP '1\tInvert\tOn\t1\.000000' "$work/load.txt" || fail "invert not restored"

    renders_from_state_as_set "$vsthost" "$fixture" "$work/fixture.state" 0=0.8 1=1
}

test_entry_point_named_main_is_found() {
    "$vsthost" list "$fixture_main" > "$work/list.txt" 2> "$work/err.txt" || fail "list exited $?"
    grep -qx 'name vsthost fixture' "$work/list.txt" || fail "the plug-in behind main was not loaded"
}

test_host_version_decides_whether_the_plugin_is_created() {
    local status=0
    "$vsthost" list "$fixture" --host-version 0 > /dev/null 2> "$work/err.txt" || status=$?
    [ "$status" -eq 1 ] || fail "host version 0 gave exit status $status"
    grep -qxF "vsthost: $fixture: the plug-in returned no effect (host version 0?)" "$work/err.txt" ||
        fail "message was '$(cat "$work/err.txt")'"
    "$vsthost" list "$fixture" --host-version 2300 > /dev/null || fail "host version 2300 was refused"
}

test_concurrent_instances_load_and_unload_cleanly() {
    "$vsthost" cycle "$fixture" --times 24 --concurrent 4 > "$work/cycle.txt" 2> "$work/err.txt" ||
        fail "cycle exited $?"
    no_complaints "$work/err.txt"
    grep -qx 'cycled 24 instances, 4 alive at most, 4 blocks each' "$work/cycle.txt" || fail "unexpected cycle report"
}

# A 50 Hz sine at unity gain, muted from 0.5 s on: the change lands before the
# block that holds 0.5 s (frame 22050, in the block from 22016), so the output
# steps from the delayed sine straight to silence there, and is silent after.
test_set_at_changes_a_parameter_before_the_block_that_holds_the_time() {
    "$vsthost" render "$fixture" --signal sine:50 --seconds 1 --block 512 --set-at 0.5:0=0 \
        --out "$work/muted.wav" > "$work/render.txt" 2> "$work/err.txt" || fail "render --set-at exited $?"
    no_complaints "$work/err.txt"
    grep -qx 'setAt 0.5 0 0 frame 22016' "$work/render.txt" ||
        fail "change not reported at the block start: $(grep setAt "$work/render.txt")"
    "$vsthost" steps "$work/muted.wav" --from 0.4 --to 0.6 > "$work/steps.txt" || fail "steps exited $?"
    [ "$(field "$work/steps.txt" frame)" = 22016 ] || fail "the largest step is not at the cut: $(cat "$work/steps.txt")"
    # The sine 7 samples before the cut is at 0.5 sin(2 pi 50 22009 / 44100), about -0.143.
    num "$(field "$work/steps.txt" maxStep)" gt 0.14 && num "$(field "$work/steps.txt" maxStep)" lt 0.15 ||
        fail "the step at the cut is $(field "$work/steps.txt" maxStep)"
    "$vsthost" steps "$work/muted.wav" --from 0.5 > "$work/after.txt" || fail "steps --from exited $?"
    [ "$(field "$work/after.txt" peak)" = 0 ] || fail "not silent after the cut: $(cat "$work/after.txt")"
}

# Changes that fall into one block are made in command-line order, so the last
# one given stands; changes in different blocks in time order, whatever the
# order given. Each row: whether the sine sounds after 0.6 s, and the changes.
test_set_at_orders_changes_within_and_across_blocks() {
    local row expect changes peak
    while read -r expect changes; do
        local args=()
        for row in $changes; do
            args+=(--set-at "$row")
        done
        "$vsthost" render "$fixture" --signal sine:50 --seconds 1 --block 512 "${args[@]}" \
            --out "$work/ordered.wav" > /dev/null 2> "$work/err.txt" || fail "render $changes exited $?"
        no_complaints "$work/err.txt"
        "$vsthost" steps "$work/ordered.wav" --from 0.6 > "$work/steps.txt" || fail "steps exited $?"
        peak=$(field "$work/steps.txt" peak)
        case $expect in
        sounds) num "$peak" gt 0.49 || fail "$changes: peak $peak at the end, not the sine" ;;
        silent) [ "$peak" = 0 ] || fail "$changes: peak $peak at the end, not silence" ;;
        esac
    done <<'EOF'
sounds 0.5:0=0 0.5:0=0.5
silent 0.5:0=0.5 0.5:0=0
silent 0.4:0=0 0.2:0=0.5
sounds 0.4:0=0.5 0.2:0=0
EOF
}

test_set_at_refuses_a_time_the_render_never_reaches() {
    local status=0
    "$vsthost" render "$fixture" --signal sine:50 --seconds 1 --set-at 1:0=0 --out "$work/late.wav" \
        > /dev/null 2> "$work/err.txt" || status=$?
    [ "$status" -eq 2 ] || fail "exit status $status"
    grep -q 'the render ends before that time' "$work/err.txt" || fail "message was '$(cat "$work/err.txt")'"
}

# Half the gain leaves a difference of half the signal, -6.02 dB relative to it.
test_compare_measures_the_difference_relative_to_the_first_file() {
    "$vsthost" render "$fixture" --in "$work/guitar.wav" --out "$work/half.wav" --set 0=0.25 > /dev/null ||
        fail "render exited $?"
    "$vsthost" compare "$work/guitar.wav" "$work/half.wav" --delay 7 --min-rel-diff -6.1 > "$work/cmp.txt" ||
        fail "a -6.02 dB difference fell short of -6.1 dB"
    [ "$(field "$work/cmp.txt" relDiffDb)" = -6.021 ] || fail "relDiffDb $(field "$work/cmp.txt" relDiffDb)"
    if "$vsthost" compare "$work/guitar.wav" "$work/half.wav" --delay 7 --min-rel-diff -6 > /dev/null 2>&1; then
        fail "a -6.02 dB difference passed --min-rel-diff -6"
    fi
}

# ---------------------------------------------------------------------------

run_tests
