#!/usr/bin/env bash
# Arcade mode through the test host: the Arcade controls of channel 0 change
# the rendered guitar the way their mapping onto the simulation says, and
# leave channel 1 and the full simulation alone.
#   vandrel_arcade_test.sh VSTHOST PLUGIN.so
set -u
. "$(dirname "$0")/vsthost_test_lib.sh"
plugin_test_arguments "$@"

# Renders the guitar to $work/NAME.wav with Arcade mode set to MODE and the
# given host settings (INDEX=VALUE pairs).
render_guitar() {
    local name=$1 mode=$2 pair
    local args=(--set "2=$mode")
    shift 2
    for pair in "$@"; do
        args+=(--set "$pair")
    done
    "$host" render "$plugin" --signal guitar --seconds 2.6 --rate 44100 --block 512 "${args[@]}" \
        --out "$work/$name.wav" </dev/null >"$work/$name.txt" || fail "render $name exited $?"
    [ "$(field "$work/$name.txt" nonFinite)" = 0 ] || fail "render $name has non-finite samples"
}

# The RMS of CHANNEL in FILE.wav.
channel_rms() {
    "$host" wavinfo "$1" </dev/null | awk -v c="$2" '$1 == "channel" && $2 == c { print $6 }'
}

# The level of channel C of B over that of A, in dB.
gain_db() {
    local a b
    a=$(channel_rms "$1" "$3")
    b=$(channel_rms "$2" "$3")
    awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", 20 * log(b / a) / log(10) }'
}

# Succeeds when the number V lies from LOW to HIGH.
within() { num "$1" ge "$2" && num "$1" le "$3"; }

# The peak of channel 0 of FILE.wav from FROM to TO seconds.
peak_between() {
    "$host" steps "$1" --channel 0 --from "$2" --to "$3" </dev/null >"$work/steps.txt" || fail "steps $1"
    field "$work/steps.txt" peak
}

# One line per case: name, settings, and the gain of channel 0 the mapping
# gives through its fader (step 90 is 0 dB). The amplifier and the contour
# lower the fader by 6p + 6(t - 0.5) dB, 2 dB more with the amplifier on:
# power 0.5 takes 5 dB, the nearest step being -4.90 dB; contour 1 takes 3 dB
# (-3.19 dB); Arcade Level at step 78 is -4.90 dB itself.
fader_table() {
    cat <<'EOF'
power-amp 60=0.5 -4.90
contour 63=1 -3.19
level 67=0.614173 -4.90
EOF
}

test_level_compensation_moves_the_channel_fader() {
    local name settings expected got
    render_guitar plain 1
    while read -r name settings expected; do
        render_guitar "$name" 1 "$settings"
        got=$(gain_db "$work/plain.wav" "$work/$name.wav" 0)
        within "$got" "$(awk -v e="$expected" 'BEGIN { print e - 0.05 }')" \
            "$(awk -v e="$expected" 'BEGIN { print e + 0.05 }')" ||
            fail "$name: channel 0 changed by $got dB, expected $expected dB"
        got=$(gain_db "$work/plain.wav" "$work/$name.wav" 1)
        within "$got" -0.001 0.001 || fail "$name: channel 1 changed by $got dB"
    done < <(fader_table)
}

# Harmonics at full drive the cabinet's overload to 25 %, and with the destroy
# switch to 100 %: the switch is clearly heard (the difference no more than
# 30 dB under the level of the render without it).
test_destroy_switch_drives_the_overload() {
    render_guitar harmonics 1 64=1
    render_guitar destroyed 1 64=1 65=1
    "$host" compare "$work/harmonics.wav" "$work/destroyed.wav" --min-rel-diff -30 >"$work/compare.txt" ||
        fail "destroy changes the sound by only $(field "$work/compare.txt" relDiffDb) dB"
}

# Full Arcade Compression with the channel's compressor on raises the quiet
# ringing at the end of the guitar by its make-up, which the mapping caps at
# 36 dB.
test_compression_raises_the_quiet_parts() {
    local quiet loud gain
    render_guitar uncompressed 1 29=1
    render_guitar compressed 1 29=1 66=1
    quiet=$(peak_between "$work/uncompressed.wav" 2.3 2.5)
    loud=$(peak_between "$work/compressed.wav" 2.3 2.5)
    gain=$(awk -v a="$quiet" -v b="$loud" 'BEGIN { printf "%.3f", 20 * log(b / a) / log(10) }')
    within "$gain" 30 36.5 || fail "the quiet end rose by $gain dB"
}

# In the full simulation the Arcade controls are only stored.
test_full_simulation_ignores_the_arcade_controls() {
    render_guitar simulation 0
    render_guitar simulation-moved 0 60=0.5 64=1 65=1 66=1 67=0.3
    "$host" compare "$work/simulation.wav" "$work/simulation-moved.wav" --max-diff 0 >/dev/null ||
        fail "Arcade controls changed the full simulation's sound"
}

run_tests
