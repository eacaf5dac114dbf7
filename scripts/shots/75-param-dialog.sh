# The indicator parameter dialog on the MACD page, opened from the professional chart's context
# menu over its MACD pane.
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
    xdotool mousemove 600 680 click 1 # the MACD pane
    qx_settle 0.5
    xdotool click 3                   # its context menu, opening upwards from the cursor
    qx_settle 1
    xdotool mousemove 640 464 click 1 # its second item: this indicator's parameters
    qx_settle 2
    qx_grab_screen param-dialog
}
