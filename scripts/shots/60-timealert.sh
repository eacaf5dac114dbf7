# A broker whose clock is 90 seconds behind the computer's: after the login the computer-time
# alert offers to set the clock (the picture is taken before anything is chosen).
QX_BROKER_KEYS=("clock-offset = -90")
shot() {
    qx_login TRADER demo1234
    qx_grab_window timealert '^(电脑时间|Computer Time|電腦時間)$'
}
