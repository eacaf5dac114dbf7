# The market menu of a logged-in trader: commands whose window is not built yet are disabled.
shot() {
    qx_login TRADER demo1234
    qx_wait_window ' - \[TRADER\] ' >/dev/null
    qx_menu m # "市场资讯(&M)"
    qx_grab_screen market-menu
    qx_keys Escape
}
