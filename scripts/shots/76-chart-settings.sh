# The chart settings dialog with a colour button's popup open, from the professional chart's
# context menu.
shot() {
    qx_login TRADER demo1234
    qx_wait_window ' - \[TRADER\] ' >/dev/null
    qx_menu t p
    qx_settle 1
    xdotool mousemove 636 109 click 1 # caption button: the product box
    qx_wait_window '^输入产品$' >/dev/null
    qx_type CU2503
    qx_keys Return
    qx_settle 3
    xdotool mousemove 697 109 click 1 # caption button: maximise
    qx_settle 1
    xdotool mousemove 600 300 click 3 # the price pane's context menu
    qx_settle 1
    xdotool mousemove 640 444 click 1 # its chart settings item
    qx_settle 2
    xdotool mousemove 600 341 click 1 # the rising-bar colour button: its colour popup
    qx_settle 1
    qx_grab_screen chart-settings
}
