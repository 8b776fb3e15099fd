#!/usr/bin/env bash
# Proves the test host against real third-party Linux VST 2 plug-ins (Debian's
# dpf-plugins-vst): listing, rendering, parameters, state, block sizes, load
# cycles, the editor, and the failures a broken or missing library must give.
#
# usage: vsthost_thirdparty_test.sh PATH/TO/vsthost
# Exits 77 (skipped) when the plug-ins are not installed.
set -uo pipefail

vsthost=${1:?usage: $0 PATH/TO/vsthost}
vstdir=${VSTHOST_THIRDPARTY_DIR:-/usr/lib/vst}
eq=$vstdir/3BandEQ-vst.so         # stereo EQ, 6 parameters, unity gain by default, has an editor
mverb=$vstdir/MVerb-vst.so        # stereo reverb, 9 parameters
monoverb=$vstdir/MaFreeverb-vst.so # one input, one output

for plugin in "$eq" "$mverb" "$monoverb"; do
    if [ ! -f "$plugin" ]; then
        echo "SKIP: $plugin is not installed (Debian package dpf-plugins-vst)"
        exit 77
    fi
done

. "$(dirname "$0")/vsthost_test_lib.sh"

# ---------------------------------------------------------------------------

test_list_prints_header_and_every_parameter() {
    "$vsthost" list "$eq" > "$work/list.txt" || fail "list exited $?"
    grep -qx 'name 3 Band EQ' "$work/list.txt" || fail "no effect name line"
    grep -qx 'vendor DISTRHO' "$work/list.txt" || fail "no vendor line"
    grep -qE '^uniqueId 0x[0-9A-F]+$' "$work/list.txt" || fail "no unique id in hex"
    for key in product version numInputs numOutputs numParams initialDelay latency; do
        grep -q "^$key " "$work/list.txt" || fail "no $key line"
    done
    [ "$(field "$work/list.txt" numInputs)" = 2 ] || fail "numInputs is not 2"
    [ "$(field "$work/list.txt" numOutputs)" = 2 ] || fail "numOutputs is not 2"
    local count
    count=$(field "$work/list.txt" numParams)
    [ "$count" = 6 ] || fail "numParams is $count, expected 6"
    # index, name, display text with unit, default value: four tab-separated fields
    [ "$(grep -cP '^\d+\t[^\t]+\t[^\t]*\t\d+\.\d{6}$' "$work/list.txt")" = "$count" ] ||
        fail "not one well-formed line per parameter"
    grep -qxP '0\tLow\t0\.000000 dB\t0\.500000' "$work/list.txt" || fail "parameter 0 line is wrong"
    grep -qxP '4\tLow-Mid Freq\t220\.000000 Hz\t0\.220000' "$work/list.txt" || fail "parameter 4 line is wrong"

    "$vsthost" list "$mverb" > "$work/mverb.txt" || fail "list of MVerb exited $?"
    [ "$(grep -cP '^\d+\t' "$work/mverb.txt")" = "$(field "$work/mverb.txt" numParams)" ] ||
        fail "MVerb: parameter lines do not match numParams"
}

test_render_at_unity_passes_the_guitar_signal_through() {
    "$vsthost" generate guitar --out "$work/guitar.wav" --channels 2 > /dev/null || fail "generate exited $?"
    "$vsthost" render "$eq" --signal guitar --out "$work/unity.wav" > "$work/render.txt" || fail "render exited $?"
    "$vsthost" wavinfo "$work/unity.wav" > "$work/info.txt" || fail "wavinfo exited $?"
    [ "$(field "$work/info.txt" format)" = float32 ] || fail "output is not float32"
    [ "$(field "$work/info.txt" channels)" = 2 ] || fail "output is not stereo"
    [ "$(field "$work/info.txt" frames)" = 176400 ] || fail "guitar signal is not 4 s at 44.1 kHz"
    num "$(field "$work/info.txt" peak)" gt 0.05 || fail "output is (nearly) silent"
    [ "$(field "$work/info.txt" nonFinite)" = 0 ] || fail "output has NaN or Inf"
    grep -qx 'latency 0' "$work/render.txt" || fail "no latency line"
    grep -qx 'ioChanged 0' "$work/render.txt" || fail "no ioChanged line"
    # All bands at 0 dB: the EQ gives its input back, so the host fed and collected the right samples.
    "$vsthost" compare "$work/guitar.wav" "$work/unity.wav" --max-diff 1e-5 > /dev/null ||
        fail "unity EQ output differs from the input"
}

test_render_with_a_changed_parameter_differs_from_the_input() {
    "$vsthost" render "$eq" --signal guitar --out "$work/default.wav" > /dev/null || fail "render exited $?"
    "$vsthost" render "$eq" --signal guitar --out "$work/cut.wav" --set 0=0 --set 1=0.2 > /dev/null ||
        fail "render with --set exited $?"
    "$vsthost" wavinfo "$work/cut.wav" > "$work/cut.txt"
    num "$(field "$work/cut.txt" peak)" gt 0.005 || fail "output with low and mid cut is silent"
    "$vsthost" compare "$work/default.wav" "$work/cut.wav" > "$work/cmp.txt" || fail "compare exited $?"
    num "$(field "$work/cmp.txt" maxAbsDiff)" gt 0.01 || fail "changing parameters did not change the sound"
    num "$(field "$work/cmp.txt" rmsB)" lt "$(field "$work/cmp.txt" rmsA)" || fail "cutting bands did not lower the level"
}

test_wav_input_of_every_sample_format_renders_like_the_builtin_signal() {
    "$vsthost" render "$eq" --signal guitar --out "$work/builtin.wav" > /dev/null || fail "render exited $?"
    local format tolerance
    while read -r format tolerance; do
        "$vsthost" generate guitar --out "$work/in-$format.wav" --channels 2 --format "$format" > /dev/null ||
            fail "generate $format exited $?"
        "$vsthost" wavinfo "$work/in-$format.wav" > "$work/in-$format.txt" || fail "wavinfo exited $?"
        [ "$(field "$work/in-$format.txt" format)" = "$format" ] || fail "$format file reads back as another format"
        "$vsthost" render "$eq" --in "$work/in-$format.wav" --out "$work/out-$format.wav" > /dev/null ||
            fail "render of $format input exited $?"
        "$vsthost" compare "$work/builtin.wav" "$work/out-$format.wav" --max-diff "$tolerance" > /dev/null ||
            fail "$format input renders differently from the built-in signal"
    done <<'EOF'
float32 1e-6
pcm32 1e-6
pcm24 1e-6
pcm16 1e-4
EOF
}

test_odd_block_sizes_and_other_rates_render_the_same_sound() {
    "$vsthost" render "$eq" --signal guitar --set 0=0.2 --set 2=0.9 --block 777 --out "$work/fixed.wav" > /dev/null ||
        fail "render exited $?"
    "$vsthost" render "$eq" --signal guitar --set 0=0.2 --set 2=0.9 --block 777 --odd-blocks \
        --out "$work/odd.wav" > "$work/odd.txt" || fail "render --odd-blocks exited $?"
    grep -qx 'block 777 odd' "$work/odd.txt" || fail "odd blocks not reported"
    num "$(field "$work/odd.txt" blocks)" gt 227 || fail "odd blocks were not smaller than the block size"
    "$vsthost" compare "$work/fixed.wav" "$work/odd.wav" --max-diff 1e-5 > /dev/null ||
        fail "varying block sizes changed the output"

    "$vsthost" render "$eq" --signal guitar --rate 96000 --block 64 --out "$work/96k.wav" > /dev/null ||
        fail "render at 96 kHz exited $?"
    "$vsthost" wavinfo "$work/96k.wav" > "$work/96k.txt"
    [ "$(field "$work/96k.txt" rate)" = 96000 ] || fail "96 kHz output has another rate"
    [ "$(field "$work/96k.txt" frames)" = 384000 ] || fail "96 kHz output is not 4 s long"
}

test_mono_plugin_and_reverb_tail() {
    "$vsthost" render "$monoverb" --signal guitar --out "$work/mono.wav" > "$work/mono.txt" || fail "render exited $?"
    grep -qx 'channels 1 in 1 out' "$work/mono.txt" || fail "mono plug-in not driven with one channel"
    "$vsthost" wavinfo "$work/mono.wav" > "$work/monoinfo.txt"
    num "$(field "$work/monoinfo.txt" peak)" gt 0.001 || fail "mono reverb output is silent"

    # An impulse through a reverb, with a longer render than the input, leaves a tail.
    "$vsthost" render "$mverb" --signal impulse --seconds 2 --out "$work/tail.wav" > /dev/null || fail "render exited $?"
    "$vsthost" wavinfo "$work/tail.wav" > "$work/tail.txt"
    num "$(field "$work/tail.txt" rms)" gt 1e-5 || fail "reverb impulse response is silent"
}

test_state_round_trip_restores_parameters() {
    "$vsthost" state "$eq" --save "$work/eq.state" --set 0=0.25 --set 4=0.9 > "$work/save.txt" ||
        fail "state --save exited $?"
    "$vsthost" state "$eq" --load "$work/eq.state" --print > "$work/load.txt" || fail "state --load exited $?"
    grep -qxP '0\tLow\t-12\.000000 dB\t0\.250000' "$work/load.txt" || fail "parameter 0 not restored"
    grep -qxP '4\tLow-Mid Freq\t900\.000000 Hz\t0\.900000' "$work/load.txt" || fail "parameter 4 not restored"
    grep -qxP '1\tMid\t0\.000000 dB\t0\.500000' "$work/load.txt" || fail "untouched parameter 1 changed"

    renders_from_state_as_set "$vsthost" "$eq" "$work/eq.state" 0=0.25 4=0.9
}

test_load_cycles_with_concurrent_instances() {
    "$vsthost" cycle "$eq" --times 12 --concurrent 3 > "$work/cycle.txt" || fail "cycle exited $?"
    grep -qx 'cycled 12 instances, 3 alive at most, 4 blocks each' "$work/cycle.txt" || fail "unexpected cycle report"
}

test_editor_opens_in_an_x_window() {
    if [ -z "${DISPLAY:-}" ]; then
        echo "    (no DISPLAY: editor not tried)"
        return 0
    fi
    # On a loaded machine the plug-in may not have painted within the first
    # half second: a blank picture is taken again after a longer wait.
    local seconds
    for seconds in 0.5 4; do
        # The plug-in's OpenGL stack leaves allocations behind when it is unloaded; in a
        # build with LeakSanitizer they are not the host's to answer for.
        ASAN_OPTIONS=detect_leaks=0 LSAN_OPTIONS=detect_leaks=0 \
            "$vsthost" editor "$eq" --seconds "$seconds" --screenshot "$work/editor.ppm" > "$work/editor.txt" ||
            fail "editor exited $?"
        grep -qx 'editorRect 392x372' "$work/editor.txt" || fail "editor size not reported"
        grep -qE '^editor opened and closed, [1-9][0-9]* idle calls$' "$work/editor.txt" || fail "editor was not idled"
        [ "$(head -c 15 "$work/editor.ppm" | head -n 2 | tail -n 1)" = "392 372" ] || fail "screenshot has another size"
        # The editor painted something: the picture has many distinct byte values, not one fill colour.
        [ "$(tail -c 30000 "$work/editor.ppm" | od -An -v -tu1 | tr -s ' ' '\n' | sort -u | wc -l)" -gt 50 ] && return 0
    done
    fail "screenshot looks blank"
}

test_unusable_libraries_fail_with_a_clear_message() {
    local args expected status
    while IFS='|' read -r args expected; do
        # shellcheck disable=SC2086 # the table holds whole argument lists
        status=0
        "$vsthost" list $args > /dev/null 2> "$work/err.txt" || status=$?
        [ "$status" -ne 0 ] || fail "list $args succeeded"
        grep -qF "$expected" "$work/err.txt" || fail "list $args: message was '$(cat "$work/err.txt")'"
    done <<EOF
$work/missing-vst.so|vsthost: $work/missing-vst.so: no such file
/usr/lib/x86_64-linux-gnu/libz.so.1|vsthost: /usr/lib/x86_64-linux-gnu/libz.so.1: not a VST 2 plug-in
/etc/hostname|cannot load the library
$eq --host-version 0|vsthost: $eq: the plug-in returned no effect (host version 0?)
EOF
    "$vsthost" render "$eq" --signal guitar --out "$work/x.wav" --set 6=0.5 2> "$work/err.txt" &&
        fail "--set of a parameter past the last one succeeded"
    grep -qF 'the plug-in has 6 parameters' "$work/err.txt" || fail "bad --set index message missing"
    return 0
}

# ---------------------------------------------------------------------------

run_tests
