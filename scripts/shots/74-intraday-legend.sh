# The intraday chart of a demo product with its legend box, which the chart's context menu shows.
shot() {
    qx_desktop TRADER demo1234
    qx_menu t i
    qx_settle 1
    xdotool mousemove 636 109 click 1 # caption button 2: the product box
    qx_wait_window '^输入产品$' >/dev/null
    qx_focus '^输入产品$' >/dev/null
    qx_type CU2503
    qx_keys Return
    qx_wait_gone '^输入产品$'
    qx_settle 4                       # the chart's first fetch
    xdotool mousemove 400 300 click 3 # the context menu
    qx_settle 1
    xdotool mousemove 440 378 click 1 # its legend item (图例)
    qx_settle 1
    qx_grab_screen intraday-legend
}
