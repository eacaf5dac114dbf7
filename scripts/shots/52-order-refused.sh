# An order the broker refuses: a buy of 1,000,000,000 CU2503 at 68,000 goes beyond the demo
# account's margin, and the broker's refusal is shown over the order entry window in the error
# table's words, the form still holding what was typed.
shot() {
    qx_desktop TRADER demo1234
    qx_order_entry CU2503
    xdotool mousemove 234 191 click --repeat 3 1 # the price edit, its text selected
    qx_type 68000
    xdotool mousemove 234 241 click --repeat 3 1 # the quantity edit
    qx_type 1000000000
    xdotool mousemove 190 285 click 1 # Buy
    qx_settle 1
    qx_keys Return # the confirmation
    qx_settle 2
    qx_grab_screen order-refused
}
