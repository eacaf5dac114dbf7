# The market price window as a trader opens it from the market menu: a product group dragged from
# the tree into the first list, the quotes filling its rows, the column editor that a double
# click on the captions opens, and the window maximised with a group of the tree unfolded.
shot() {
    qx_desktop TRADER demo1234
    qx_menu m p # "价格资讯(&P)"
    qx_settle 2
    # The group "Agriculture-SR" dragged from the tree over the grid.
    xdotool mousemove --sync 205 158 mousedown 1
    qx_settle 0.3
    xdotool mousemove --sync 230 170
    qx_settle 0.3
    xdotool mousemove --sync 450 260
    qx_settle 0.3
    xdotool mousemove --sync 550 300 mouseup 1
    qx_settle 2
    xdotool mousemove --sync 380 165 click --repeat 2 --delay 80 1 # the caption row
    qx_wait_window '^编辑栏目$' >/dev/null
    qx_grab_window column-editor '^编辑栏目$'
    qx_keys Escape
    qx_wait_gone '^编辑栏目$'
    xdotool mousemove --sync 737 109 click 1 # maximise the window
    qx_settle 1
    xdotool mousemove --sync 151 158 click 1 # unfold the first group
    qx_settle 3
    qx_grab_screen market-price
}
