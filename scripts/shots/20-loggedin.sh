# Logged in as TRADER: the main frame with its menu and the scrolling message band.
shot() {
    qx_login TRADER demo1234
    qx_wait_window ' - \[TRADER\] ' >/dev/null
    qx_settle 2
    qx_grab_screen loggedin
}
