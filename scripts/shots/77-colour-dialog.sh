# The colour dialog of the chart settings: the rising-bar colour button's popup, then its
# "更多颜色..." box; the dialog moved aside so that the chart settings show under it.
shot() {
    qx_open_chart p
    xdotool mousemove 600 300 click 3 # the price pane's context menu
    qx_settle 1
    xdotool mousemove 640 444 click 1 # its chart settings item
    qx_wait_window '^图表设置$' >/dev/null
    xdotool mousemove 600 341 click 1 # the rising-bar colour button: its colour popup
    local x y w h dialog
    read -r x y w h < <(qx_popup_geometry)
    xdotool mousemove $((x + w / 2)) $((y + h - 8)) click 1 # the popup's last row, "更多颜色..."
    dialog="$(qx_wait_window '^选择颜色$')"
    xdotool windowmove --sync "$dialog" 700 250
    qx_grab_screen colour-dialog
}
