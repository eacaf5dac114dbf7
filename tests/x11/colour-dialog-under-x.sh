#!/usr/bin/env bash
# The colour dialog of the chart settings, in the real program under Xvfb with a window manager,
# driven by real X input (xdotool) as a user would: the professional chart's context menu opens
# the chart settings, a click on the rising-bar colour button opens its colour popup, a click on
# the popup's "更多颜色..." opens the colour dialog. The dialog must take the keyboard and the
# mouse: Escape closes it, and a second time its own close button does; the chart settings then
# close with Escape. A popup that kept its grab would leave every one of these unanswered.
#
#   tests/x11/colour-dialog-under-x.sh BIN_FOLDER
# Exit 0: passed; 77: no X server, window manager or xdotool here (skipped); else failed.
set -uo pipefail
QX_BIN="$(cd "${1:?the program folder}" && pwd)"
QX_DOCS="$(mktemp -d "${TMPDIR:-/tmp}/quorvex-x11-docs-XXXXXX")"
export QX_BIN QX_DOCS
for tool in Xvfb jwm xdotool xwininfo xprop; do
    command -v "$tool" >/dev/null || { echo "colour dialog: $tool is not installed, skipped"; exit 77; }
done
# shellcheck source=scripts/shots/lib.sh
source "$(dirname "$0")/../../scripts/shots/lib.sh"
trap 'qx_cleanup; rm -rf "$QX_DOCS"' EXIT

SETTINGS_TITLE='^(图表设置|Chart Settings)$'
DIALOG_TITLE='^(选择颜色|Select Color)$'

fail() {
    echo "colour dialog: $*" >&2
    echo "--- program log" >&2
    tail -n 40 "$QX_TMP/quorvex.log" >&2
    exit 1
}

# The colour button's popup, then its "更多颜色..." box (the popup's last row): the colour dialog.
open_colour_dialog() {
    xdotool mousemove --sync 600 341 click 1 # the rising-bar colour button
    local x y w h
    read -r x y w h < <(qx_popup_geometry) || fail "the colour popup did not open"
    xdotool mousemove --sync $((x + w / 2)) $((y + h - 8)) click 1
    qx_wait_window "$DIALOG_TITLE" >/dev/null || fail "the colour dialog did not open"
}

qx_start_display || exit 1
qx_start_broker || exit 1
qx_start_program || fail "the program did not start"
qx_open_chart p
xdotool mousemove --sync 600 300 click 3 # the price pane's context menu
qx_settle 1
xdotool mousemove --sync 640 444 click 1 # its chart settings item
qx_wait_window "$SETTINGS_TITLE" >/dev/null || fail "the chart settings did not open"

# Escape, typed to the dialog in front.
open_colour_dialog
qx_keys Escape
qx_wait_gone "$DIALOG_TITLE" || fail "the colour dialog ignored Escape"

# The close box of its title bar (the window manager's, right on the title bar above the
# dialog), clicked.
open_colour_dialog
dialog="$(qx_wait_window "$DIALOG_TITLE")"
read -r x y w < <(xwininfo -id "$dialog" |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} END {print x, y, w}')
xdotool mousemove --sync $((x + w - 14)) $((y - 11)) click 1
qx_wait_gone "$DIALOG_TITLE" || fail "the colour dialog ignored its close box"

# The program goes on answering: the chart settings close with Escape.
qx_focus "$SETTINGS_TITLE" >/dev/null
qx_keys Escape
qx_wait_gone "$SETTINGS_TITLE" || fail "the chart settings stayed"
kill -0 "$QX_PROGRAM_PID" 2>/dev/null || fail "the program ended"
echo "colour dialog: 1 passed, 0 failed"
