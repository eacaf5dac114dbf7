# Helpers of the picture script (scripts/screenshots.sh); sourced, not run. QX_BIN is the
# program folder, QX_DOCS where pictures go. Everything runs on a private X display with a window
# manager, a private per-user data and config folder, and a broker of its own.

# shellcheck source=scripts/demo-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../demo-lib.sh"

QX_TMP=""
QX_XVFB_PID=""
QX_WM_PID=""
QX_PROGRAM_PID=""
QX_GDB_PID=""
QX_ADDRESS=""
# The template font's dialog base units (the Song face the setup script installs: 6 x 12).
QX_BASE_X=6
QX_BASE_Y=12
# The login dialog's caption in 2052, 1033 and 1028.
QX_LOGIN_TITLE='^(登陆|Login|登陸)$'
# The account-information dialog that greets the user after the login, in the three languages.
QX_GREETING_TITLE='^(登入资讯|Login Information|登入資訊)$'

qx_cleanup() {
    [ -n "$QX_GDB_PID" ] && kill "$QX_GDB_PID" 2>/dev/null && wait "$QX_GDB_PID" 2>/dev/null
    qx_stop_program
    qx_stop_broker
    [ -n "$QX_WM_PID" ] && kill "$QX_WM_PID" 2>/dev/null && wait "$QX_WM_PID" 2>/dev/null
    [ -n "$QX_XVFB_PID" ] && kill "$QX_XVFB_PID" 2>/dev/null && wait "$QX_XVFB_PID" 2>/dev/null
    [ -n "$QX_TMP" ] && rm -rf "$QX_TMP"
    return 0
}

# A private Xvfb (a free display number of its own; QX_SCREEN sets its size) with a window manager,
# and private XDG folders.
qx_start_display() {
    QX_TMP="$(mktemp -d "${TMPDIR:-/tmp}/quorvex-shots-XXXXXX")"
    export XDG_DATA_HOME="$QX_TMP/data" XDG_CONFIG_HOME="$QX_TMP/config" XDG_RUNTIME_DIR="$QX_TMP/runtime"
    mkdir -p "$XDG_DATA_HOME/Quorvex" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    exec {fd}>"$QX_TMP/display"
    Xvfb -displayfd "$fd" -screen 0 "${QX_SCREEN:-1280x800x24}" -nolisten tcp >"$QX_TMP/xvfb.log" 2>&1 &
    QX_XVFB_PID=$!
    exec {fd}>&-
    for _ in $(seq 100); do
        [ -s "$QX_TMP/display" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$QX_TMP/display")"
    # jwm honours a window's hints (a dialog has no minimise or maximise button), as a desktop does.
    jwm -f "$(dirname "${BASH_SOURCE[0]}")/jwmrc" >"$QX_TMP/wm.log" 2>&1 &
    QX_WM_PID=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        sleep 0.1
    done
    echo "screenshots: the window manager did not start" >&2
    return 1
}

# Scenario keys a picture changes ("key = value" lines of [broker]); a picture file sets them and
# the script empties them before the next one.
QX_BROKER_KEYS=()

# The demo scenario with the picture's [broker] keys in place of the demo's.
qx_scenario() {
    local scenario="$QX_TMP/scenario.ini" line
    cp "$QX_BIN/brokersim-demo.ini" "$scenario"
    for line in "${QX_BROKER_KEYS[@]}"; do
        sed -i "s|^${line%% =*} =.*|$line|" "$scenario"
    done
    echo "$scenario"
}

# brokersim on a random loopback address of its own (another when that one is in use), and an
# address file that opens the login dialog with that address and TRADER.
qx_start_broker() {
    local status scenario
    scenario="$(qx_scenario)"
    for _ in $(seq 20); do
        QX_ADDRESS="127.$((RANDOM % 254 + 1)).$((RANDOM % 256)).$((RANDOM % 254 + 1))"
        status=0
        demo_start_broker "$QX_BIN" "$QX_ADDRESS" "$XDG_DATA_HOME/Quorvex" "$QX_TMP/brokersim.log" "$scenario" ||
            status=$?
        [ "$status" -eq 2 ] && continue
        [ "$status" -eq 0 ] && break
        cat "$QX_TMP/brokersim.log" >&2
        return 1
    done
    demo_write_address_file "$XDG_DATA_HOME/Quorvex" "$QX_ADDRESS" TRADER
}

qx_stop_broker() {
    [ -n "${DEMO_BROKER_PID:-}" ] || return 0
    kill "$DEMO_BROKER_PID" 2>/dev/null || true
    wait "$DEMO_BROKER_PID" 2>/dev/null || true
    DEMO_BROKER_PID=""
}

# The program, started as a user starts it; returns once its login dialog is up.
qx_start_program() {
    # QX_WRAP runs it under a tool (a heap profiler, say).
    ASAN_OPTIONS=detect_leaks=0 ${QX_WRAP:-} "$QX_BIN/Quorvex" >"$QX_TMP/quorvex.log" 2>&1 &
    QX_PROGRAM_PID=$!
    qx_wait_window "$QX_LOGIN_TITLE" >/dev/null
}

qx_stop_program() {
    [ -n "$QX_PROGRAM_PID" ] || return 0
    kill "$QX_PROGRAM_PID" 2>/dev/null || true
    wait "$QX_PROGRAM_PID" 2>/dev/null || true
    QX_PROGRAM_PID=""
}

# qx_wait_window TITLE_REGEX: prints the id of the visible window with that title once it shows.
qx_wait_window() {
    local id
    for _ in $(seq 300); do
        id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n1)" && [ -n "$id" ] && {
            echo "$id"
            return 0
        }
        sleep 0.1
    done
    echo "screenshots: no window \"$1\" (program log: $QX_TMP/quorvex.log)" >&2
    return 1
}

# qx_wait_gone TITLE_REGEX: until no visible window has that title.
qx_wait_gone() {
    for _ in $(seq 300); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    echo "screenshots: window \"$1\" stays" >&2
    return 1
}

# qx_focus TITLE_REGEX: brings that window to the front and gives it the keyboard.
qx_focus() {
    local id
    id="$(qx_wait_window "$1")"
    xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
    echo "$id"
}

qx_keys() { xdotool key --delay 40 "$@"; }
qx_type() { xdotool type --delay 30 "$1"; }

# qx_click_control WINDOW X Y: a click at dialog units (X, Y) of a dialog template, as the
# program places its controls (base units of the template font).
qx_click_control() {
    local x y
    # xwininfo, not xdotool: the latter counts the frame's offset twice under a window manager.
    x="$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $4}')"
    y="$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $4}')"
    xdotool mousemove --sync $((x + ($2 * QX_BASE_X + 2) / 4)) $((y + ($3 * QX_BASE_Y + 4) / 8)) click 1
}

# qx_login USER PASSWORD [autorelogin]: fills the open login dialog (a click into each field of
# its template, then the keyboard) and logs in; returns once the dialog has closed.
qx_login() {
    local dialog
    dialog="$(qx_focus "$QX_LOGIN_TITLE")"
    qx_click_control "$dialog" 145 120 # the user field (1007)
    qx_keys ctrl+a
    qx_type "$1"
    qx_click_control "$dialog" 145 138 # the password field (1008)
    qx_keys ctrl+a
    qx_type "$2"
    if [ "${3:-}" = autorelogin ]; then
        qx_click_control "$dialog" 75 155 # the automatic-relogin box (1010)
    fi
    qx_keys Return
    qx_wait_gone "$QX_LOGIN_TITLE"
}

# qx_desktop USER PASSWORD [autorelogin]: logs in and closes the account-information dialog that
# greets the user with its OK, leaving the empty desktop.
qx_desktop() {
    qx_login "$@"
    qx_wait_window " - \\[$1\\] " >/dev/null
    qx_focus "$QX_GREETING_TITLE" >/dev/null
    qx_keys Return
    qx_wait_gone "$QX_GREETING_TITLE"
}

# qx_order_entry CODE: on the empty desktop, opens 交易指示 > 输入交易指示 and types CODE into
# its code box; the form then shows the product's last price.
qx_order_entry() {
    qx_menu o e
    qx_settle 1
    xdotool mousemove 222 169 click 1 # into the code box
    qx_type "$1"
    qx_keys Tab
    qx_settle 0.5
}

# qx_open_chart KEY: TRADER logs in, opens the chart of 成交 > KEY, gives it CU2503 through its
# product button, waits for its first fetch and maximises it.
qx_open_chart() {
    qx_desktop TRADER demo1234
    qx_menu t "$1"
    qx_settle 1
    xdotool mousemove 636 109 click 1 # caption button: the product box
    qx_wait_window '^输入产品$' >/dev/null
    qx_type CU2503
    qx_keys Return
    qx_settle 3
    xdotool mousemove 697 109 click 1 # caption button: maximise
    qx_settle 1
}

# qx_margin_check Y: ADMIN logs in and opens 系统管理 > 保证金查核, its top group and then the
# sub-group at height Y of the tree (华东客户 147, 华西客户 162), whose clients' figures show.
qx_margin_check() {
    qx_desktop ADMIN admin1234
    qx_menu n c
    qx_settle 1
    xdotool mousemove 183 129 click 1 # the top group's node: its sub-groups are fetched
    qx_settle 1
    xdotool mousemove 204 "$1" click 1 # the sub-group: its clients and their figures are fetched
    qx_settle 2.5 # the one-second refresh shows the figures
}

# qx_menu KEY...: a menu command from the keyboard, Alt and the menu's mnemonic, then the
# item's mnemonic (or arrow keys).
qx_menu() {
    qx_keys "alt+$1"
    shift
    [ $# -eq 0 ] || qx_keys "$@"
}

# qx_command ID: the main frame runs command ID as its menu items do, for a command that no menu
# carries (the README names them). The program has no other way in, so gdb attaches to the
# running program and calls CMainFrame::OnCommand on the main frame, found as Qt's active window;
# only symbol names are used, so it works without debug information. A command that opens a
# modal dialog returns when the dialog closes: close it, then qx_command_done. Needs a kernel that
# lets a process trace a sibling of the same user (Yama's ptrace_scope 0, or none).
qx_command() {
    qx_focus ' - \[[A-Z]+\] ' >/dev/null # the main frame is the active window
    gdb -p "$QX_PROGRAM_PID" -batch -nx -ex 'set confirm off' -ex 'set language c++' -ex 'set unwindonsignal on' \
        -ex "call ((bool (*)(void *, unsigned))'CMainFrame::OnCommand(unsigned int)')(((void *(*)())'QApplication::activeWindow()')(), $1)" \
        >"$QX_TMP/gdb.log" 2>&1 &
    QX_GDB_PID=$!
}

# qx_command_done: waits for the command of qx_command to return (its dialog closed).
qx_command_done() {
    [ -n "$QX_GDB_PID" ] || return 0
    wait "$QX_GDB_PID" || { cat "$QX_TMP/gdb.log" >&2; QX_GDB_PID=""; return 1; }
    QX_GDB_PID=""
}

# qx_popup_geometry: prints "X Y WIDTH HEIGHT" of the program's open popup (a colour button's
# colour popup: a small window that the window manager does not frame) once it shows.
qx_popup_geometry() {
    local id info
    for _ in $(seq 100); do
        for id in $(xdotool search --onlyvisible --pid "$QX_PROGRAM_PID" 2>/dev/null); do
            info="$(xwininfo -id "$id" 2>/dev/null)" || continue
            grep -q "Override Redirect State: yes" <<<"$info" || continue
            awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
                 END {if (w > 40 && w < 400 && h > 40 && h < 400) print x, y, w, h; else exit 1}' <<<"$info" &&
                return 0
        done
        sleep 0.1
    done
    echo "screenshots: no popup open" >&2
    return 1
}

# Pictures: the whole screen, or the window in front with its frame.
qx_settle() { sleep "${1:-0.7}"; }
qx_grab_screen() {
    qx_settle
    scrot -o "$QX_DOCS/$1.png"
}
qx_grab_window() {
    qx_focus "$2" >/dev/null
    qx_settle
    scrot -o -u -b "$QX_DOCS/$1.png"
}
