# A professional chart opened without a product and maximised at once: its product and help
# buttons stand in the menu bar beside the minimise, restore and close buttons, and the product
# button there gives it CU2503.
shot() {
    qx_desktop TRADER demo1234
    qx_menu t p
    qx_settle 1
    xdotool mousemove 697 109 click 1 # caption button: maximise
    qx_settle 1
    xdotool mousemove 1044 88 click 1 # the menu bar's product button
    qx_wait_window '^输入产品$' >/dev/null
    qx_type CU2503
    qx_keys Return
    qx_settle 3
    xdotool mousemove 700 300 # the crosshair off the buttons, on the chart
    qx_grab_screen maximised-chart
}
