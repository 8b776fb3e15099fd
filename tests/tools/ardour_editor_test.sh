#!/usr/bin/env bash
# The plug-in's editor in a real third-party host: Ardour 7's GUI on an X
# server of its own. A session with the plug-in on one track is saved with the
# plug-in's window marked open; Ardour opens it, and the test passes only when
# Ardour's plug-in window holds, below its own frame, a window of the page's
# size that the plug-in drew (not the black of an empty window). The
# screenshots (the whole screen and the plug-in's window) stay in SHOTS.
#   ardour_editor_test.sh PLUGIN.so VSTHOST SHOTS [SECONDS]
set -euo pipefail
plugin=$(readlink -f "$1")
host=$2
shots=$3
wait_seconds=${4:-60}
name="Vandrel Orbalune"
# The simulation page at three-quarter size, as the configuration below asks.
page=1492x765
here=$(cd "$(dirname "$0")" && pwd)

for tool in ardour ardour7-lua Xvfb xwininfo; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid=""
ardour_pid=""
# Ends Ardour and the X server this script started, keeping the script's result.
cleanup() {
    local result=$?
    if [ -n "$ardour_pid" ] && kill "$ardour_pid" 2>/dev/null; then
        sleep 1
        kill -9 "$ardour_pid" 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
    fi
    wait 2>/dev/null || true
    rm -rf "$work"
    exit "$result"
}
trap cleanup EXIT
mkdir -p "$shots"
rm -f "$shots"/ardour-*.ppm

# shellcheck source=ardour/prepare.sh
. "$(dirname "$0")/ardour/prepare.sh"

# The plug-in's configuration: the full simulation at three-quarter size.
config="$VANDREL_DATA_ROOT/Pellamar/Vandrel Orbalune"
mkdir -p "$config"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<Orbalune><GUISize value="0.75"/><ArcadeMode value="0"/></Orbalune>\n' \
    >"$config/Vandrel Orbalune.cfg"

ardour7-lua "$here/ardour/session.lua" plain "$work/run" "$name" 48000 1024 >"$work/create.log" ||
    { cat "$work/create.log"; exit 1; }
session=$work/run/sess/sess.ardour

# Ardour keeps its processor windows as <Extra><UI><Window name="P-<route>-<processor>" visible=...>.
route=$(grep -o '<Route [^>]*id="[0-9]*" name="T"' "$session" | grep -o ' id="[0-9]*"' | tr -dc 0-9)
processor=$(grep -o '<Processor id="[0-9]*" [^>]*type="lxvst"' "$session" | head -1 | grep -o 'id="[0-9]*"' |
    tr -dc 0-9)
if [ -z "$route" ] || [ -z "$processor" ]; then
    echo "FAIL: no track or plug-in in the saved session"
    exit 1
fi
sed -i "s#</Session>#<Extra><UI><Window name=\"P-$route-$processor\" visible=\"1\" x-off=\"0\" y-off=\"0\" x-size=\"-1\" y-size=\"-1\" custom-ui=\"1\"/></UI></Extra></Session>#" "$session"

# Ardour's own settings: no first-run wizard, no plug-in indexing prompt, and
# the dummy backend started at once instead of the audio setup dialog.
touch "$HOME/.config/ardour7/.a7"
cat >"$HOME/.config/ardour7/config" <<CONFIG
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="plugin-cache-version" value="7002"/>
    <Option name="discover-plugins-on-start" value="0"/>
    <Option name="plugin-path-lxvst" value="$work/vst"/>
    <Option name="limit-n-automatables" value="0"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
CONFIG

# An X server of its own, on the first free display.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
DISPLAY=:$(head -1 "$work/display")
export DISPLAY

ardour "$work/run/sess" >"$work/ardour.log" 2>&1 &
ardour_pid=$!

# Ardour's plug-in window is "T: <name> (by <maker>) [VST]". The plug-in's own
# window lies at least three levels below it (Ardour's window, its GTK
# socket, the parent handed to effEditOpen, the plug-in's window), at the
# page's size once the page is built.
frame=""
inner=""
found=""
for second in $(seq 1 "$wait_seconds"); do
    sleep 1
    kill -0 "$ardour_pid" 2>/dev/null || break
    frame=$(xwininfo -root -tree 2>/dev/null | grep -F "\"T: $name " | grep -F '[VST]"' | awk '{ print $1; exit }' || true)
    [ -n "$frame" ] || continue
    xwininfo -tree -id "$frame" >"$work/tree" 2>/dev/null || continue
    # The deepest window of the page's size: the children of the frame are
    # indented by 5 spaces, and each level below by 3 more.
    inner=$(awk -v size="$page" '
        $1 ~ /^0x/ { depth = (match($0, /[^ ]/) - 3) / 3
                     for (i = 2; i <= NF; i++) if ($i ~ ("^" size "\\+")) if (depth > best) { best = depth; id = $1 } }
        END { if (best >= 3) print id }' "$work/tree")
    if [ -n "$inner" ]; then
        found=$second
        break
    fi
done

if [ -n "$found" ]; then
    sleep 2 # the page's first paint
    "$host" grab "$inner" --out "$shots/ardour-plugin-window.ppm" || true
fi
root=$(xwininfo -root 2>/dev/null | awk '/Window id:/ { print $4 }')
if [ -n "$root" ]; then
    "$host" grab "$root" --out "$shots/ardour-screen.ppm" >/dev/null 2>&1 || true
fi

if [ -z "$frame" ]; then
    echo "FAIL: Ardour showed no window 'T: $name ... [VST]' within ${wait_seconds}s; its log ends:"
    tail -20 "$work/ardour.log"
    exit 1
fi
if [ -z "$found" ]; then
    echo "FAIL: Ardour's plug-in window holds no window of the page's size $page drawn by the plug-in:"
    cat "$work/tree"
    exit 1
fi
info=$("$host" imageinfo "$shots/ardour-plugin-window.ppm" --pixel 4,4) || {
    echo "FAIL: the plug-in's window could not be read"
    exit 1
}
echo "$info"
size=$(echo "$info" | awk '$1 == "size" { print $2 }')
black=$(echo "$info" | awk '$1 == "black" { print $2 }')
[ "$size" = "$page" ] || { echo "FAIL: the plug-in's window is $size, not $page"; exit 1; }
awk -v b="$black" 'BEGIN { exit b < 0.01 ? 0 : 1 }' ||
    { echo "FAIL: $black of the plug-in's window is undrawn black"; exit 1; }
echo "PASS: the editor is drawn inside Ardour's window after ${found}s (screenshots in $shots)"
