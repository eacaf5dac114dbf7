# The professional chart's record table: the chart of a demo product maximised, then its record
# tab at the bottom clicked.
shot() {
    qx_desktop TRADER demo1234
    qx_menu t p
    qx_settle 1
    xdotool mousemove 636 109 click 1 # caption button 2: the product box
    qx_wait_window '^输入产品$' >/dev/null
    qx_focus '^输入产品$' >/dev/null
    qx_type CU2503
    qx_keys Return
    qx_wait_gone '^输入产品$'
    xdotool mousemove 697 109 click 1 # maximise inside the desktop
    qx_settle 4                       # the chart's first fetch
    xdotool mousemove 229 786 click 1 # the record tab
    qx_settle 1
    qx_grab_screen record-table
}
