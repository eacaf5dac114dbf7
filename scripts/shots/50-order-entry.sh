# The order entry window as a trader opens it from the order menu: a product typed into the code
# box, the Enhanced Stop condition chosen and its sell side taken, which locks the form to Sell.
shot() {
    qx_login TRADER demo1234
    qx_wait_window ' - \[TRADER\] ' >/dev/null
    qx_menu o e
    qx_settle 1
    xdotool mousemove 217 140 click 1 # into the code box
    qx_type CU2505
    qx_keys Tab
    qx_settle 0.5
    xdotool mousemove 417 105 click 1 # the condition list
    qx_settle 0.5
    qx_keys Down Return
    qx_settle 0.5
    xdotool mousemove 424 134 click 1 # the panel's sell side
    qx_grab_screen order-entry
}
