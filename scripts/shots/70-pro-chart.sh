# The professional chart of a demo product, maximised, a bar clicked and the cursor moved: the
# crosshair and the info line.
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
    xdotool mousemove 300 330 click 1 # a bar: the cursor
    qx_settle 0.5
    qx_keys Left Left
    qx_settle 1
    qx_grab_screen pro-chart
}
