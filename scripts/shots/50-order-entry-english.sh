# The same order entry window in English: the login dialog's "English" button chosen first.
source scripts/shots/50-order-entry.sh

shot() {
    local dialog
    dialog="$(qx_focus "$QX_LOGIN_TITLE")"
    qx_click_control "$dialog" 37 173 # "English" (button 1000)
    qx_wait_window '^Login$' >/dev/null
    qx_desktop TRADER demo1234
    order_entry_enhanced_stop_sell
    qx_grab_screen order-entry-1033
}
