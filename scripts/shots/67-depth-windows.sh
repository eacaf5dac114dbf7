# The market-data windows as a trader opens them from their commands, each given CU2503 through
# its caption button's product box: price depth (市场资讯 > 价格深度) with the buy and sell shares,
# long price depth (市场资讯 > 详细价格深度), the ticker (成交 > 市场成交记录) and trade
# statistics (成交 > 成交统计) moved below the ticker's rows, a few seconds of the broker's pushes
# later.
qx_product_button() { # qx_product_button X Y: the caption button at (X, Y) gets CU2503
    xdotool mousemove "$1" "$2" click 1
    qx_wait_window '^输入产品$' >/dev/null
    qx_type CU2503
    qx_keys Return
    qx_wait_gone '^输入产品$'
}
shot() {
    qx_desktop TRADER demo1234
    qx_menu m d
    qx_settle 1
    qx_product_button 936 109
    qx_menu m l
    qx_settle 1
    qx_product_button 386 209
    qx_menu t t
    qx_settle 1
    qx_product_button 736 209
    qx_menu t s
    qx_settle 1
    # Trade statistics dragged by its title below the ticker's rows.
    xdotool mousemove --sync 700 328 mousedown 1
    qx_settle 0.3
    xdotool mousemove --sync 700 450
    qx_settle 0.3
    xdotool mousemove --sync 700 600 mouseup 1
    qx_settle 5
    qx_grab_screen depth-windows
}
