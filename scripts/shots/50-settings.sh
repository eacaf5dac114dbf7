# The general-settings dialog from its menu command: 喜好设定(&P) > 一般设定(&G).
shot() {
    qx_desktop TRADER demo1234
    qx_menu p g
    qx_grab_window settings '^(一般设定|General Settings|一般設定)$'
}
