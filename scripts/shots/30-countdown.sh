# Logged in with automatic relogin; the broker goes away: the relogin count-down in front.
shot() {
    qx_login TRADER demo1234 autorelogin
    qx_wait_window ' - \[TRADER\] ' >/dev/null
    qx_stop_broker
    qx_grab_window countdown '^(重新登陆|Log In Again|重新登陸)$'
}
