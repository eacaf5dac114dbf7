# The price depth, long price depth, ticker and trade statistics windows on the desktop, as a
# trader opens them from their menus and gives each its product through its caption button's
# product box: CU2503's depth with the buy and sell shares of the last minute, its full book, its
# latest trades and the account's positions.
QX_DEPTH_CODE=CU2503

# market_product X Y: clicks the product caption button at (X, Y) and types the code into the box.
market_product() {
    local box
    xdotool mousemove "$1" "$2" click 1
    box="$(qx_wait_window '^输入产品$')"
    qx_click_control "$box" 85 14 # the code field (1112)
    qx_keys ctrl+a
    qx_type "$QX_DEPTH_CODE"
    qx_keys Return
    qx_wait_gone '^输入产品$'
    qx_settle 0.5
}

shot() {
    qx_login TRADER demo1234
    qx_wait_window ' - \[TRADER\] ' >/dev/null
    qx_menu m d # 市场资讯 > 价格深度: 900 x 100 at the desktop's top left
    qx_settle 1
    qx_grab_screen market-windows-step1
    qx_menu m l # 市场资讯 > 详细价格深度
    qx_settle 1
    qx_grab_screen market-windows-step2
    qx_menu t t # 成交 > 市场成交记录
    qx_settle 1
    qx_menu t s # 成交 > 成交统计
    qx_settle 1
    qx_grab_screen market-windows-step3
}
