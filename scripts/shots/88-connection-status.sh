# The connection status from 状况 > 连线状况: the trade, price and information connections, each
# connected, with its server; the price row clicked, the row whose reconnect button (the caption's
# first) brings back a lost price connection.
shot() {
    qx_desktop TRADER demo1234
    qx_menu s c
    qx_settle 1
    xdotool mousemove --sync 185 171 click 1 # the price row
    xdotool mousemove 1000 700
    qx_grab_screen connection-status
}
