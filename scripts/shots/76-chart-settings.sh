# The chart settings dialog with a colour button's popup open, from the professional chart's
# context menu.
shot() {
    qx_open_chart p
    xdotool mousemove 600 300 click 3 # the price pane's context menu
    qx_settle 1
    xdotool mousemove 640 444 click 1 # its chart settings item
    qx_settle 2
    xdotool mousemove 600 341 click 1 # the rising-bar colour button: its colour popup
    qx_settle 1
    qx_grab_screen chart-settings
}
