# A working order opened in the order entry window: a buy of CU2505 below the market entered from
# 交易指示 > 输入交易指示 (the price question and the confirmation answered, the accepted-order
# notice closed with its OK), the form closed, then the order's row double-clicked on the order
# page of 户口 > 户口资料. The form shows the order with Modify (修改买入) and Delete (直接删除).
shot() {
    qx_desktop TRADER demo1234
    qx_order_entry CU2505
    xdotool mousemove 234 192 click 1 # the price
    qx_keys ctrl+a
    qx_type 60000
    xdotool mousemove 189 285 click 1 # Buy
    qx_focus '^Quorvex$' >/dev/null # the price is far from the last: go on
    qx_keys Return
    qx_wait_gone '^Quorvex$'
    qx_focus '^新增指示确认$' >/dev/null # the confirmation: 是
    qx_keys Return
    qx_wait_gone '^新增指示确认$'
    # The notice takes its OK from the keyboard once it has the focus.
    qx_focus '^讯息$' >/dev/null
    qx_keys Return
    qx_wait_gone '^讯息$'
    xdotool mousemove 491 109 click 1 # the form's close button
    qx_settle 1
    qx_menu a a
    qx_settle 2
    xdotool mousemove --sync 440 209 click --repeat 2 --delay 80 1 # the order's row
    qx_settle 2
    qx_grab_screen loaded-order
}
