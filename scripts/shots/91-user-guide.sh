# The user guide as the demo shows it: 说明 > 用户使用指南 opens FuturesContents.htm of the help
# folder beside the program (the demo broker sends no web help address).
shot() {
    qx_desktop TRADER demo1234
    qx_menu h u
    qx_settle 1.5
    qx_grab_screen user-guide
}
