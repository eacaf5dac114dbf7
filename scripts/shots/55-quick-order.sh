# The quick order window on a demo product, expanded to show both groups, as a trader opens it
# from the order menu and types a product code; then the code tree that the "..." of its product
# box opens, with a futures group and the option group unfolded.
shot() {
    local box
    qx_desktop TRADER demo1234
    qx_menu o q
    qx_settle 1
    xdotool mousemove 302 143 click 1 # into the code box
    qx_type CU2503
    qx_keys Tab
    qx_settle 1
    xdotool mousemove 376 109 click 1 # caption button 3: expand
    qx_settle 1
    qx_grab_screen quick-order
    xdotool mousemove 396 109 click 1 # caption button 2: the product box
    box="$(qx_wait_window '^输入产品$')"
    qx_click_control "$box" 142 14 # "..." (button 1049)
    qx_wait_window '^选择代号$' >/dev/null
    qx_focus '^选择代号$' >/dev/null
    qx_keys Home asterisk End asterisk
    qx_settle 0.5
    qx_grab_window product-tree '^选择代号$'
}
