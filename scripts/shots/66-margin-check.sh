# The margin-check window as an administrator opens it from 系统管理 > 保证金查核: the groups
# opened down to 华东客户 (red: a client in it is in margin call) and that group's clients with
# their figures, the client in margin call in red; the window maximised.
shot() {
    qx_desktop ADMIN admin1234
    qx_menu n c
    qx_settle 1
    xdotool mousemove 183 129 click 1 # the top group's node: its sub-groups are fetched
    qx_settle 1
    xdotool mousemove 200 147 click 1 # 华东客户: its clients and their figures are fetched
    qx_settle 2.5 # the one-second refresh shows the figures
    xdotool mousemove 430 108 click --repeat 2 --delay 80 1 # the title bar: maximised
    qx_settle 1
    qx_grab_screen margin-check
}
