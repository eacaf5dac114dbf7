# The account-information dialog that greets a trader after the login: the account and its
# organisation on top, the holder's particulars below.
shot() {
    qx_login TRADER demo1234
    qx_wait_window ' - \[TRADER\] ' >/dev/null
    qx_wait_window '^登入资讯$' >/dev/null
    qx_grab_window account-dialog '^登入资讯$'
}
