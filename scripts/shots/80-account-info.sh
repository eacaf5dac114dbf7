# The account-information dialog that greets a trader after the login; then, the dialog closed
# with its OK, the account information window from the account menu on its order page, with the
# balance and position summaries in the left column.
shot() {
    qx_login TRADER demo1234
    qx_wait_window ' - \[TRADER\] ' >/dev/null
    qx_wait_window '^登入资讯$' >/dev/null
    qx_grab_window account-dialog '^登入资讯$'
    qx_keys Return # its OK
    qx_wait_gone '^登入资讯$'
    qx_menu a a
    qx_settle 1
    qx_grab_screen account-info
}
