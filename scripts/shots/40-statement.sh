# A broker that asks for the settlement statement at login: after the login the statement dialog
# opens in confirmation mode with the statement the login fetched.
QX_BROKER_KEYS=("statement-at-login = 1")
shot() {
    qx_login TRADER demo1234
    qx_grab_window statement '^(结算单|Settlement Statement|結算單)$'
}
