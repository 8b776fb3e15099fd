#!/usr/bin/env bash
# The plug-in called the ways careless hosts call it, through our test host:
# blocks far longer than the announced block size into output channels that
# share one buffer or have none, null pointers where an opcode expects one,
# nonsense block sizes, processing while suspended. The plug-in survives, logs
# each kind of fault, and sounds as it does for a host that behaves.
#   vandrel_host_abuse_test.sh VSTHOST PLUGIN.so
set -u
. "$(dirname "$0")/vsthost_test_lib.sh"
plugin_test_arguments "$@"
log="$VANDREL_DATA_ROOT/Pellamar/Vandrel Orbalune/OblLogFile.txt"

# Channel Pan 0 off centre, so that the two outputs differ and a comparison
# shows which channel a shared output buffer holds.
off_centre=(--set "72=0.25")
# The test host's runs differ from one another by a few units in the last place.
same=0.000001

guitar() {
    [ -f "$work/in.wav" ] || "$host" generate guitar --rate 48000 --seconds 2 --out "$work/in.wav" >/dev/null ||
        fail "generate"
}

# Renders the guitar as a host that behaves would, in blocks of BLOCK frames, to OUT.
reference() {
    "$host" render "$plugin" --in "$work/in.wav" --out "$2" --block "$1" "${off_centre[@]}" >/dev/null ||
        fail "reference render at block $1 exited $?"
}

# Runs the abuse command once for the tests that read its output.
abuse_output() {
    if [ ! -f "$work/abuse.txt" ] && [ ! -f "$work/abuse.failed" ]; then
        if "$host" abuse "$plugin" --block 256 >"$work/abuse.out" 2>"$work/abuse-err.txt"; then
            mv "$work/abuse.out" "$work/abuse.txt"
        else
            echo $? >"$work/abuse.failed"
        fi
    fi
    [ -f "$work/abuse.txt" ] || fail "abuse exited $(cat "$work/abuse.failed") after \"$(tail -n 1 "$work/abuse.out")\":" \
        "$(grep -m 1 -E 'ERROR|runtime error' "$work/abuse-err.txt")"
}

# When the outputs share one buffer, each block leaves the right channel's
# samples in it (the last channel written), and those equal the right channel
# of the same audio processed in announced-size blocks.
test_overlong_blocks_into_shared_outputs_sound_as_announced_blocks() {
    guitar
    for pair in 256:2048 64:1000 512:512; do
        block=${pair%%:*}
        host_block=${pair##*:}
        reference "$block" "$work/ref.wav"
        "$host" render "$plugin" --in "$work/in.wav" --out "$work/shared.wav" --block "$block" \
            --host-block "$host_block" --shared-outputs "${off_centre[@]}" >"$work/render.txt" ||
            fail "block $block, host block $host_block, shared outputs: render exited $?"
        grep -qx "nonFinite 0" "$work/render.txt" || fail "block $block/$host_block: $(grep nonFinite "$work/render.txt")"
        "$host" compare "$work/ref.wav" "$work/shared.wav" --channel 1 --max-diff $same >"$work/cmp.txt" ||
            fail "block $block, host block $host_block: not the right channel ($(field "$work/cmp.txt" maxAbsDiff))"
        "$host" compare "$work/ref.wav" "$work/shared.wav" --channel 0 --min-diff 0.01 >/dev/null ||
            fail "block $block, host block $host_block: the left channel equals the right one; the check shows nothing"
    done
}

# Before any effSetBlockSize the adapter's own default of 1024 frames applies;
# host blocks of four times that once ran past its temporary buffers.
test_overlong_blocks_before_any_block_size_sound_as_default_blocks() {
    guitar
    reference 1024 "$work/ref.wav"
    "$host" render "$plugin" --in "$work/in.wav" --out "$work/shared.wav" --no-block-size --host-block 4096 \
        --shared-outputs "${off_centre[@]}" >/dev/null || fail "render exited $?"
    "$host" compare "$work/ref.wav" "$work/shared.wav" --channel 1 --max-diff $same >"$work/cmp.txt" ||
        fail "differs by $(field "$work/cmp.txt" maxAbsDiff)"
}

# A channel without a buffer costs the other channel nothing.
test_a_missing_output_leaves_the_other_channel_as_announced_blocks() {
    guitar
    reference 256 "$work/ref.wav"
    for pair in 1:0 0:1; do
        missing=${pair%%:*}
        kept=${pair##*:}
        "$host" render "$plugin" --in "$work/in.wav" --out "$work/missing.wav" --block 256 --host-block 1000 \
            --null-output "$missing" "${off_centre[@]}" >/dev/null || fail "output $missing missing: render exited $?"
        "$host" compare "$work/ref.wav" "$work/missing.wav" --channel "$kept" --max-diff $same >"$work/cmp.txt" ||
            fail "output $missing missing: channel $kept differs by $(field "$work/cmp.txt" maxAbsDiff)"
    done
}

# Every opcode that takes a pointer answers 0 to a null one, the plug-in goes
# on answering well-formed calls, and each refusal is in the log.
test_null_pointer_opcodes_are_refused_and_logged() {
    abuse_output
    grep -q "^null " "$work/abuse.txt" || fail "no null-pointer calls made"
    if grep "^null " "$work/abuse.txt" | grep -v -- "-> 0$"; then
        fail "the calls above were not refused"
    fi
    grep -q "^parameter 0 unchanged" "$work/abuse.txt" || fail "$(grep '^parameter 0' "$work/abuse.txt")"
    grep -qx "canDo bypass -> 1" "$work/abuse.txt" || fail "effCanDo \"bypass\" no longer answered"
    grep -qE "^chunk [1-9][0-9]* bytes$" "$work/abuse.txt" || fail "no state chunk after the refusals"
    grep -qx "name Vandrel Orbalune" "$work/abuse.txt" || fail "effect name lost"
    for opcode in effCanDo effGetChunk effEditGetRect effGetSpeakerArrangement effString2Parameter; do
        grep -q "VST 2 host: $opcode with a null pointer was refused" "$log" || fail "no log line for $opcode"
    done
}

# Over-long blocks, shared and missing buffers, negative frame counts, two
# instances told different sizes: all survived with finite output; blocks
# after a suspend are silent rather than a crash.
test_abused_processing_survives_and_is_logged() {
    abuse_output
    grep -qx "abuse survived" "$work/abuse.txt" || fail "abuse stopped after: $(tail -n 1 "$work/abuse.txt")"
    if grep "nonFinite" "$work/abuse.txt" | grep -v "nonFinite 0"; then
        fail "the blocks above gave non-finite samples"
    fi
    grep -qE "^overlong sharedOutputs: peak 0\.[0-9]*[1-9]" "$work/abuse.txt" ||
        fail "over-long shared-output blocks are silent: $(grep '^overlong shared' "$work/abuse.txt")"
    grep -q "^suspended peak 0 " "$work/abuse.txt" || fail "$(grep '^suspended' "$work/abuse.txt")"
    grep -q "^never resumed, then suspended peak 0 " "$work/abuse.txt" ||
        fail "$(grep '^never resumed, then' "$work/abuse.txt")"
    for text in "processed in parts of that size" "processed through the plug-in's own buffers" \
        "read as silence" "negative frame count (-1) was refused" "answered with silence" \
        "block size -5 was refused" "block size 1073741824 was capped"; do
        grep -F "VST 2 host: " "$log" | grep -qF "$text" || fail "no log line with \"$text\""
    done
}

# A host that keeps to the rules leaves no fault in the log.
test_a_host_that_behaves_logs_no_fault() {
    guitar
    export VANDREL_DATA_ROOT=$work/behaved
    "$host" render "$plugin" --in "$work/in.wav" --out "$work/out.wav" --block 256 --odd-blocks >/dev/null ||
        fail "render exited $?"
    "$host" state "$plugin" --save "$work/state.bin" >/dev/null || fail "state save exited $?"
    behaved_log="$VANDREL_DATA_ROOT/Pellamar/Vandrel Orbalune/OblLogFile.txt"
    [ -f "$behaved_log" ] || fail "no log written"
    if grep -F "VST 2 host:" "$behaved_log"; then
        fail "the lines above were logged for a well-behaved host"
    fi
}

run_tests
