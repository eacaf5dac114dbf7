# The automatic order generator, which no menu carries (command 40121, see the README): CU2505 at
# two orders a second for three seconds, half of each ten at the lower price, sides alternating
# from a sell; the dialog after the run with its start and end times and the placed, traded and
# sent counts.
qx_field() { # qx_field X Y TEXT: the generator's edit at (X, Y) takes TEXT
    xdotool mousemove --sync "$1" "$2" click 1
    qx_keys ctrl+a
    qx_type "$3"
}
shot() {
    qx_desktop TRADER demo1234
    qx_command 40121
    qx_wait_window '^自动下单' >/dev/null
    qx_settle 1
    qx_field 611 319 CU2505 # 产品名
    qx_field 611 344 2      # 每秒发送次数
    qx_field 611 370 0      # 总委托次数
    qx_field 611 395 3      # 发送时间(秒)
    qx_field 611 421 0.5    # 成交率
    qx_field 611 446 69000  # 最高价
    qx_field 611 472 68000  # 最低价
    xdotool mousemove --sync 592 508 click 1 # 确定: the run starts
    qx_settle 6                              # three seconds of orders, then the run ends
    qx_grab_window auto-order '^自动下单'
    qx_keys Escape # the dialog closes, the command returns
    qx_command_done
}
