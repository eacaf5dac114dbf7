# The administrator message dialog as an administrator reaches it: the margin check opened to
# 华西客户, "send message" from TRADER's row menu; then a message typed with the sender button in
# front of it, the short-message box checked and a predefined message added below.
shot() {
    local dialog
    qx_margin_check 162 # 华西客户
    xdotool mousemove 380 241 click 3 # trader's row: its menu
    qx_settle
    qx_keys Down Down Return # 发送信息
    dialog="$(qx_focus '^系统管理信息$')"
    qx_click_control "$dialog" 100 80 # the message
    qx_type "请于今日收市前追加保证金。"
    qx_click_control "$dialog" 250 49 # 发送者
    qx_click_control "$dialog" 157 30 # 发送短消息
    qx_click_control "$dialog" 60 172 # the predefined message's edit
    qx_type "今日提前收市"
    qx_click_control "$dialog" 218 172 # 新增
    qx_grab_window admin-message '^系统管理信息$'
}
