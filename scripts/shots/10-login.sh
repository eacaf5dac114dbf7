# The login dialog in front of the main frame at start-up, in simplified Chinese, then in English
# and traditional Chinese through the dialog's language buttons.
shot() {
    local dialog
    qx_grab_window login-2052 "$QX_LOGIN_TITLE"
    dialog="$(qx_focus "$QX_LOGIN_TITLE")"
    qx_click_control "$dialog" 37 173 # "English" (button 1000)
    qx_wait_window '^Login$' >/dev/null
    qx_grab_window login-1033 '^Login$'
    dialog="$(qx_focus '^Login$')"
    qx_click_control "$dialog" 102 173 # "繁體中文" (button 1001)
    qx_wait_window '^登陸$' >/dev/null
    qx_grab_window login-1028 '^登陸$'
}
