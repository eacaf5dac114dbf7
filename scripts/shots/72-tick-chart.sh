# The ticker chart of a demo product as a trader opens it from the trades menu and gives it a
# product through its product button, at its own size, a click into it and End: the crosshair on
# the newest tick with its time, price and volume.
shot() {
    qx_desktop TRADER demo1234
    qx_menu t c
    qx_settle 1
    xdotool mousemove 636 109 click 1 # caption button 2: the product box
    qx_wait_window '^输入产品$' >/dev/null
    qx_focus '^输入产品$' >/dev/null
    qx_type CU2503
    qx_keys Return
    qx_wait_gone '^输入产品$'
    qx_settle 4                       # the chart's first fetch
    xdotool mousemove 200 300 click 1 # into the chart
    qx_settle 1
    qx_keys End
    qx_grab_screen tick-chart
}
