# The indicator parameter dialog on the MACD page, opened from the professional chart's context
# menu over its MACD pane.
shot() {
    qx_open_chart p
    xdotool mousemove 600 680 click 1 # the MACD pane
    qx_settle 0.5
    xdotool click 3                   # its context menu, opening upwards from the cursor
    qx_settle 1
    xdotool mousemove 640 464 click 1 # its second item: this indicator's parameters
    qx_settle 2
    qx_grab_screen param-dialog
}
