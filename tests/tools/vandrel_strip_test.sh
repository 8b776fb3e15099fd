#!/usr/bin/env bash
# Channel 0's strip (power amplifier, equaliser, exciter, compressor, reverb
# around the cabinet) playing the guitar through the test host: each stage
# audibly changes the sound, and switching a stage mid-stream adds no click.
#   vandrel_strip_test.sh VSTHOST PLUGIN.so
set -u
. "$(dirname "$0")/vsthost_test_lib.sh"
plugin_test_arguments "$@"

# One line per stage: name, host index of its on switch, and the settings it
# plays with (host index=value; its switch on among them).
stage_table() {
    cat <<'EOF'
power-amp 3 3=1 5=0.5
equaliser 18 18=1 49=1 22=0.8 51=1 24=0.2
exciter 26 26=1 27=0.6 28=0.6
compressor 29 29=1 30=0.619 31=0.5 32=0.3 33=0.5 34=0.159
reverb 35 35=1 36=0.3 40=0.5
EOF
}
# power-amp: PP 6L6 driven at 15 dB. equaliser (guitar mode): band 2 up 12 dB,
# band 4 down 12 dB. exciter: both gains at 60 %. compressor: -24 dB threshold,
# 7.4:1, 5.5 ms attack, 74 ms release, 10 dB make-up. reverb: the Loft, 50 % wet.

# Renders the guitar to $work/NAME.wav with the given host settings (INDEX=VALUE
# pairs) and render options; the host's report goes to $work/NAME.txt.
render_guitar() {
    local name=$1
    # The full simulation rather than Arcade mode, so that the stage
    # parameters reach the channel.
    local args=(--set "2=0")
    shift
    while [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; do
        args+=(--set "$1")
        shift
    done
    "$host" render "$plugin" --signal guitar --seconds 2.6 --rate 44100 --block 512 "${args[@]}" "$@" \
        --out "$work/$name.wav" </dev/null >"$work/$name.txt" || fail "render $name exited $?"
    [ "$(field "$work/$name.txt" nonFinite)" = 0 ] || fail "render $name has non-finite samples"
}

# Every setting of every stage, so all five are on.
every_stage() {
    local name switch settings
    while read -r name switch settings; do
        echo "$settings"
    done < <(stage_table)
}

# With everything else on, switching a stage on changes the sound clearly: the
# RMS of the difference is no more than 14 dB under the RMS of the render
# without the stage (a change of level by 1 dB alone, about the smallest one
# hears, makes -19 dB). A stage that does nothing, or next to nothing, fails.
test_each_stage_audibly_changes_the_guitar() {
    local name switch settings
    # shellcheck disable=SC2046 # the settings are words by design
    render_guitar strip $(every_stage)
    while read -r name switch settings; do
        # shellcheck disable=SC2046
        render_guitar "without-$name" $(every_stage) "$switch=0"
        "$host" compare "$work/without-$name.wav" "$work/strip.wav" --min-rel-diff -14 >"$work/compare.txt" \
            || fail "$name on changes the strip by only $(field "$work/compare.txt" relDiffDb) dB"
    done < <(stage_table)
}

# The largest step in FILE.wav from frame FIRST to frame END (host rate 44.1 kHz).
step_between() {
    "$host" steps "$1" --from "$(awk -v f="$2" 'BEGIN { printf "%.6f", f / 44100 }')" \
        --to "$(awk -v f="$3" 'BEGIN { printf "%.6f", f / 44100 }')" </dev/null >"$work/steps.txt" || fail "steps $1"
    field "$work/steps.txt" maxStep
}

# Each stage is switched on and off twice mid-stream in the full strip, as a
# host automating its switch does, at times when the guitar only rings. From
# 20 ms before each switch to 50 ms after it (the crossfade takes one block),
# the switched render steps no more than the larger of the steady renders with
# the stage on and with it off, plus 10 %: the switched render is no exact mix
# of the two, since the compressor's envelope and the reverb's tail carry the
# switched stage's history on, and a stage switched on again picks up the state
# it stopped with. A hard switch between the two sounds steps by up to their
# whole difference, 1.6 to 6 times the guitar's own steps at one or more of
# these switches for every stage.
test_switching_a_stage_mid_stream_adds_no_click() {
    local name switch frame first end on off switched limit
    # shellcheck disable=SC2046
    render_guitar strip $(every_stage)
    while read -r name switch _; do
        # shellcheck disable=SC2046
        render_guitar "$name-off" $(every_stage) "$switch=0"
        # shellcheck disable=SC2046
        render_guitar "$name-switched" $(every_stage) "$switch=0" --set-at "0.40:$switch=1" \
            --set-at "0.90:$switch=0" --set-at "1.40:$switch=1" --set-at "2.40:$switch=0"
        [ "$(grep -c '^setAt ' "$work/$name-switched.txt")" = 4 ] || fail "$name: the host made no timed changes"
        while read -r frame; do
            first=$((frame - 882))
            end=$((frame + 2205))
            on=$(step_between "$work/strip.wav" "$first" "$end")
            off=$(step_between "$work/$name-off.wav" "$first" "$end")
            switched=$(step_between "$work/$name-switched.wav" "$first" "$end")
            limit=$(awk -v a="$on" -v b="$off" 'BEGIN { print 1.10 * (a > b ? a : b) }')
            num "$switched" le "$limit" ||
                fail "$name switched at frame $frame steps $switched; steady on $on, off $off"
        done < <(awk '$1 == "setAt" { print $NF }' "$work/$name-switched.txt")
    done < <(stage_table)
}

run_tests
