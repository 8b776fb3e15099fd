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
# shellcheck source=ardour/prepare.sh
. "$(dirname "$0")/ardour/prepare.sh"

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
