# The clock from 工具 > 本机时钟, made larger by its lower right corner: the digits follow the
# window's height.
shot() {
    qx_desktop TRADER demo1234
    qx_menu l Return
    qx_settle 1
    xdotool mousemove --sync 480 195 mousedown 1 # the clock's lower right corner
    qx_settle 0.3
    xdotool mousemove --sync 600 240
    qx_settle 0.3
    xdotool mousemove --sync 760 255 mouseup 1
    xdotool mousemove 1000 700 # the pointer out of the way
    qx_settle 1.5
    qx_grab_screen clock
}
