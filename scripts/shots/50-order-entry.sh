# The order entry window on a demo product: its form with the price, the quantity and the
# condition list, as a trader opens it from the order menu and types a product code.
shot() {
    qx_login TRADER demo1234
    qx_wait_window ' - \[TRADER\] ' >/dev/null
    qx_menu o e
    qx_settle 1
    xdotool mousemove 217 140 click 1 # into the code box
    qx_type CU2505
    qx_settle 0.5
    qx_keys Tab
    qx_grab_screen order-entry
}
