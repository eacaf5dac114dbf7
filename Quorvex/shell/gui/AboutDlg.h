// The about box (template 100): the program's name and copyright with an OK button, modal.
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget *parent = nullptr);
};
