# The margin-check window as an administrator opens it from 系统管理 > 保证金查核: the groups
# opened down to 华东客户 (red: a client in it is in margin call) and that group's clients with
# their figures, the client in margin call in red; the window maximised.
shot() {
    qx_margin_check 147 # 华东客户
    xdotool mousemove 430 108 click --repeat 2 --delay 80 1 # the title bar: maximised
    qx_settle 1
    qx_grab_screen margin-check
}
