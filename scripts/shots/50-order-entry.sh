# The order entry window as a trader opens it from the order menu: a product typed into the code
# box, the Enhanced Stop condition chosen and its sell side taken, which locks the form to Sell.
order_entry_enhanced_stop_sell() {
    qx_order_entry CU2505
    xdotool mousemove 417 134 click 1 # the condition list
    qx_settle 0.5
    qx_keys Down Return
    qx_settle 0.5
    xdotool mousemove 412 163 click 1 # the panel's sell side
}

shot() {
    qx_desktop TRADER demo1234
    order_entry_enhanced_stop_sell
    qx_grab_screen order-entry
}
