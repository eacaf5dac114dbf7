# The bank-transfer check from the account menu's last command (户口 > 银行出入金查询), after a
# transfer of 50,000 from the demo bank made in 户口 > 银期转帐: today's query lists it.
shot() {
    qx_desktop TRADER demo1234
    qx_menu a Up Up Return # 银期转帐, the last but one command
    qx_wait_window '^银期转帐$' >/dev/null
    qx_settle 1
    xdotool mousemove --sync 647 397 click 1 # the fund password
    qx_type demo1234
    xdotool mousemove --sync 647 422 click 1 # the bank password
    qx_type 123456
    xdotool mousemove --sync 647 448 click 1 # the amount
    qx_keys ctrl+a
    qx_type 50000
    xdotool mousemove --sync 588 480 click 1 # 确定
    qx_focus '^Quorvex$' >/dev/null # the transfer's outcome
    qx_keys Return
    qx_wait_gone '^Quorvex$'
    qx_menu a Up Return # 银行出入金查询, the last command
    qx_settle 2
    xdotool mousemove --sync 460 142 click 1 # 确定: today's transfers
    qx_settle 2
    qx_grab_screen bank-check
}
