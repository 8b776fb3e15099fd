#!/usr/bin/env bash
# The plug-in as a host sees it, through our test host: the descriptor, the
# 1403 parameters, the host-version rule, bypass and the latency report.
#   vandrel_plugin_test.sh VSTHOST PLUGIN.so
set -u
. "$(dirname "$0")/vsthost_test_lib.sh"
plugin_test_arguments "$@"

test_descriptor_is_what_a_host_reads() {
    "$host" list "$plugin" >"$work/list.txt" || fail "list failed"
    grep -qx "name Vandrel Orbalune" "$work/list.txt" || fail "effect name"
    grep -qx "vendor Pellamar" "$work/list.txt" || fail "vendor"
    grep -qx "product Vandrel Orbalune" "$work/list.txt" || fail "product"
    grep -qx "uniqueId 0x4F424C" "$work/list.txt" || fail "unique id"
    grep -qx "version 263172" "$work/list.txt" || fail "version 0x040404"
    grep -qx "numOutputs 2" "$work/list.txt" || fail "two outputs"
    grep -qx "numParams 1403" "$work/list.txt" || fail "1403 parameters"
}

test_lists_every_parameter_by_name() {
    "$host" list "$plugin" >"$work/list.txt" || fail "list failed"
    [ "$(grep -cP '^\d+\t' "$work/list.txt")" -eq 1403 ] || fail "not 1403 parameter lines"
    grep -qP '^0\tInVolume\t' "$work/list.txt" || fail "first global"
    grep -qP '^3\tPwAmp OnOff 0\t' "$work/list.txt" || fail "first channel parameter"
    grep -qP '^1402\tChannel Pan 19\t' "$work/list.txt" || fail "last channel parameter"
}

test_host_version_zero_gets_no_plugin() {
    if "$host" list "$plugin" --host-version 0 >"$work/out.txt" 2>"$work/err.txt"; then
        fail "a host answering version 0 got a plug-in"
    fi
    grep -q "returned no effect" "$work/err.txt" || fail "no clear message: $(cat "$work/err.txt")"
}

test_bypass_passes_audio_unchanged() {
    "$host" generate guitar --rate 48000 --out "$work/in.wav" >/dev/null || fail "generate"
    "$host" render "$plugin" --in "$work/in.wav" --out "$work/bypassed.wav" --rate 48000 --block 256 \
        --bypass >"$work/render.txt" || fail "render failed"
    grep -qx "bypass 1" "$work/render.txt" || fail "effSetBypass not accepted: $(grep bypass "$work/render.txt")"
    "$host" compare "$work/in.wav" "$work/bypassed.wav" --max-diff 0.000001 >/dev/null \
        || fail "bypassed output differs from the input"
}

test_latency_reaches_the_host() {
    for pair in 44100:22 48000:23 96000:22 192000:68; do
        rate=${pair%%:*}
        latency=${pair##*:}
        "$host" render "$plugin" --signal impulse --seconds 0.2 --out "$work/imp.wav" --rate "$rate" \
            --block 128 >"$work/render.txt" || fail "render at $rate failed"
        grep -qx "ioChanged 1 delay $latency" "$work/render.txt" \
            || fail "at $rate Hz the host heard: $(grep -E 'latency|ioChanged' "$work/render.txt" | tr '\n' ' ')"
    done
}

# With its defaults the plug-in plays the guitar through Caldora: the share of
# the energy above 8 kHz falls by at least 20 dB, the share below 60 Hz by at
# least 6 dB, and the level stays that of a miked cabinet, not of a fault.
test_defaults_play_the_guitar_through_a_cabinet() {
    "$host" generate guitar --rate 48000 --channels 2 --out "$work/in.wav" >/dev/null || fail "generate"
    "$host" render "$plugin" --in "$work/in.wav" --out "$work/cabinet.wav" --rate 48000 --block 512 \
        >/dev/null || fail "render failed"
    "$host" bands "$work/in.wav" >"$work/in-bands.txt" || fail "bands of the input"
    "$host" bands "$work/cabinet.wav" >"$work/out-bands.txt" || fail "bands of the output"
    "$host" compare "$work/in.wav" "$work/cabinet.wav" >"$work/compare.txt" || fail "compare"
    high_in=$(field "$work/in-bands.txt" above8kHz)
    high_out=$(field "$work/out-bands.txt" above8kHz)
    low_in=$(field "$work/in-bands.txt" below60Hz)
    low_out=$(field "$work/out-bands.txt" below60Hz)
    num "$high_out" le "$(awk -v a="$high_in" 'BEGIN { print a - 20 }')" \
        || fail "above 8 kHz: $high_in dB in, $high_out dB out"
    num "$low_out" le "$(awk -v a="$low_in" 'BEGIN { print a - 6 }')" \
        || fail "below 60 Hz: $low_in dB in, $low_out dB out"
    rms_in=$(field "$work/compare.txt" rmsA)
    rms_out=$(field "$work/compare.txt" rmsB)
    num "$rms_out" gt "$(awk -v a="$rms_in" 'BEGIN { print a / 10 }')" || fail "output RMS $rms_out of $rms_in"
}

run_tests
