# The account-control dialog as an administrator opens it: ADMIN opens the margin check, views
# TRADER's account (华西客户, a double click on its row), opens 户口 > 户口资料 and double-clicks
# the control-level row of its balance summary. TRADER is not logged in: 离线, the kick-out
# button disabled, and its usage level 0.
shot() {
    qx_margin_check 162 # 华西客户
    xdotool mousemove 380 241 click --repeat 2 --delay 80 1 # trader's row: its account is viewed
    qx_settle 2
    qx_menu a a # the account information window on trader's account
    qx_settle 2
    xdotool mousemove 650 570 click --repeat 2 --delay 80 1 # the balance's 控制级数 row
    qx_wait_window '^户口控制$' >/dev/null
    qx_grab_window account-control '^户口控制$'
    qx_keys Escape
}
