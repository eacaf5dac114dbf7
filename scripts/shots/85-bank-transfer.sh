# The bank-futures transfer from 户口 > 银期转帐 with its on-screen keyboard: the bank password and
# the amount typed, the fund password clicked, then 密码键盘: the keyboard opens at the pointer,
# its captions shuffled, and six of its keys type into the fund password.
shot() {
    local x y
    qx_desktop TRADER demo1234
    qx_menu a Up Up Return # 银期转帐, the last but one command
    qx_wait_window '^银期转帐$' >/dev/null
    qx_settle 1
    xdotool mousemove --sync 647 422 click 1 # the bank password
    qx_type 123456
    xdotool mousemove --sync 647 448 click 1 # the amount
    qx_keys ctrl+a
    qx_type 500
    xdotool mousemove --sync 647 397 click 1 # the fund password: the keyboard types there
    xdotool mousemove --sync 748 397 click 1 # 密码键盘
    qx_wait_window '^软件盘' >/dev/null
    qx_settle
    while read -r x y; do # six keys of its first rows, whatever they carry now
        xdotool mousemove --sync "$x" "$y" click 1
    done <<<$'773 441\n797 464\n821 487\n845 511\n869 441\n893 464'
    xdotool mousemove 1000 700 # the pointer out of the way
    qx_grab_screen bank-transfer
}
