# The market menu of a logged-in trader, opened from the keyboard.
shot() {
    qx_desktop TRADER demo1234
    qx_menu m # "市场资讯(&M)"
    qx_grab_screen market-menu
    qx_keys Escape
}
