#!/usr/bin/env bash
# The plug-in's editor in the test host's X window, at each GUI scale, in the
# full simulation and in Arcade mode: the host is told the frame's size, the
# frame takes its page's size at the first editor tick, and the page is drawn
# into the host's window. Screenshots go to SHOTS.
#   vandrel_editor_test.sh VSTHOST PLUGIN.so SHOTS
set -u
. "$(dirname "$0")/vsthost_test_lib.sh"
plugin_test_arguments "$@"
shots=${3:?usage: $0 VSTHOST PLUGIN.so SHOTS}
mkdir -p "$shots"

[ -n "${DISPLAY:-}" ] || { echo "no X display (run under xvfb-run)"; exit 77; }

config_dir="$VANDREL_DATA_ROOT/Pellamar/Vandrel Orbalune"

# Opens the editor with the GUI scale and mode the configuration names and
# checks the sizes and the screenshot:
#   editor_shows SCALE ARCADE FRAME_SIZE PAGE_SIZE NAME [EDITOR OPTIONS]
# Every time the editor was open it had the page's size.
editor_shows() {
    local scale=$1 arcade=$2 frame=$3 page=$4 name=$5
    shift 5
    mkdir -p "$config_dir"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<Orbalune><GUISize value="%s"/><ArcadeMode value="%s"/></Orbalune>\n' \
        "$scale" "$arcade" >"$config_dir/Vandrel Orbalune.cfg"
    "$host" editor "$plugin" --seconds 2.5 --no-audio --screenshot "$shots/$name.ppm" "$@" </dev/null \
        >"$work/$name.txt" 2>"$work/$name.err" || { cat "$work/$name.err"; fail "editor exited $?"; }
    [ "$(field "$work/$name.txt" editorRect)" = "$frame" ] ||
        fail "the host was told $(field "$work/$name.txt" editorRect) before the page, not $frame"
    local sizes
    sizes=$(awk '$1 == "editorRectOpen" { print $2 }' "$work/$name.txt" | sort -u)
    [ "$sizes" = "$page" ] || fail "the open editor was $(echo "$sizes" | xargs), not $page"
    "$host" imageinfo "$shots/$name.ppm" --pixel 4,4 </dev/null >"$work/$name.info" || fail "no screenshot"
    [ "$(field "$work/$name.info" size)" = "$page" ] ||
        fail "the host's window is $(field "$work/$name.info" size), not the page's $page"
    # The window's own background is black: the page covers it all.
    num "$(field "$work/$name.info" black)" lt 0.01 || fail "$(field "$work/$name.info" black) of the window is undrawn"
    [ "$(awk '$1 == "pixel" { print $3 }' "$work/$name.info")" != 000000 ] || fail "the corner is undrawn"
}

test_simulation_page_at_half_size() { editor_shows 0.5 0 995x510 995x510 simulation-0_5; }
test_simulation_page_at_three_quarter_size() { editor_shows 0.75 0 1492x765 1492x765 simulation-0_75; }
test_simulation_page_at_full_size() { editor_shows 1 0 1990x1020 1990x1020 simulation-1; }
test_arcade_page_at_half_size() { editor_shows 0.5 1 995x510 1100x630 arcade-0_5; }
test_arcade_page_at_three_quarter_size() { editor_shows 0.75 1 1492x765 1649x945 arcade-0_75; }
test_arcade_page_at_full_size() { editor_shows 1 1 1990x1020 2199x1260 arcade-1; }

# Calls before any editor, every open twice, calls after close, and the editor
# closed and opened again: each time the page comes back.
test_a_careless_host_reopening_the_editor_sees_the_page() {
    editor_shows 0.5 0 995x510 995x510 simulation-reopened --seconds 1 --reopen 2 --careless
    [ "$(grep -c '^editorRectOpen' "$work/simulation-reopened.txt")" = 3 ] || fail "the editor was not open three times"
}

run_tests
