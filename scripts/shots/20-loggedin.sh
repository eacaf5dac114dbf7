# Logged in as TRADER: the main frame with its menu and the scrolling message band.
shot() {
    qx_desktop TRADER demo1234
    qx_settle 2
    qx_grab_screen loggedin
}
