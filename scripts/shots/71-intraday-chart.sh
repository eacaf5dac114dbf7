# The intraday chart of a demo product, maximised, a bar clicked and the cursor moved: the
# crosshair and the info line.
shot() {
    qx_open_chart i
    xdotool mousemove 300 330 click 1 # a bar: the cursor
    qx_settle 0.5
    qx_keys Left Left
    qx_settle 1
    qx_grab_screen intraday-chart
}
