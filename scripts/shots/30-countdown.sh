# Logged in with automatic relogin; the broker goes away: the relogin count-down in front.
shot() {
    qx_desktop TRADER demo1234 autorelogin
    qx_stop_broker
    qx_grab_window countdown '^(重新登陆|Log In Again|重新登陸)$'
}
