#!/usr/bin/env bash
# The plug-in in a real third-party host: Ardour 7, headless, on its dummy
# audio backend. Creates a session with a tone through the plug-in, sets a
# parameter and plays a user WAV impulse on channel 1, saves, reloads in a new
# process and checks the parameters, the impulse and the sound came back.
#   ardour_host_test.sh PLUGIN.so
set -euo pipefail
plugin=$(readlink -f "$1")
name="Vandrel Orbalune"
param=${PARAM:-75}      # PwAmp Volume of channel 1
value=${VALUE:-0.25}
cabinet=10              # Miking Cabinet of channel 1 (the first)
impulse=0.002           # the first user impulse, after the two built-in cabinets
rate=${RATE:-48000}
block=${BLOCK:-512}
here=$(cd "$(dirname "$0")" && pwd)

command -v ardour7-lua >/dev/null || { echo "ardour7-lua is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home                  # Ardour's settings and plug-in cache stay private
export VANDREL_DATA_ROOT=$work/data
mkdir -p "$HOME" "$work/vst" "$work/run"
cp "$plugin" "$work/vst/"
copy="$work/vst/$(basename "$plugin")"
# Ardour treats a cache entry as stale when the library is newer than it to the
# second; date the copy back so the entry the scanner writes is used.
touch -d '-1 minute' "$copy"

# ardour7-lua reads only Ardour's plug-in cache: index the plug-in with Ardour's
# own scanner first (it exits 0 even when it rejects a file).
scan=$(LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -f "$copy" 2>&1 || true)
echo "$scan" | grep -q "Found Plugin" || { echo "FAIL: Ardour's scanner rejected the plug-in:"; echo "$scan"; exit 1; }
export LXVST_PATH=$work/vst

# Ardour's AVX-512 routines corrupt its heap now and then: allow it only up to AVX/FMA.
flags=$((0x1 | 0x2 | 0x4 | 0x8))
grep -qw avx /proc/cpuinfo && flags=$((flags | 0x10))
grep -qw fma /proc/cpuinfo && flags=$((flags | 0x40))
export ARDOUR_FPU_FLAGS=$flags

# A user impulse folder holding one WAV file, named in the configuration the
# plug-in reads when it is built.
impulses=$work/data/impulses
config="$work/data/Pellamar/Vandrel Orbalune"
mkdir -p "$impulses" "$config"
ardour7-lua "$here/ardour/session.lua" impulse "$impulses/Echoes.wav"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<Orbalune><UserImpulses Path="%s"/></Orbalune>\n' "$impulses" \
    >"$config/Vandrel Orbalune.cfg"

ardour7-lua "$here/ardour/session.lua" create "$work/run" "$name" "$rate" "$block" "$param" "$value" "$cabinet" "$impulse"
ardour7-lua "$here/ardour/session.lua" reload "$work/run" "$param" "$value" "$block" "$cabinet" "$impulse"
echo "1 passed, 0 failed"
