// The general-message window's view: the broadcast texts received since login, newest on top.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

class QListWidget;

class CGeneralMessageView : public QWidget {
public:
    explicit CGeneralMessageView(QWidget *parent = nullptr);

    // The texts held so far, in arrival order.
    void OnInitialUpdate(const std::vector<std::u16string> &received);
    // A text that arrived while the window is open goes on top.
    void AddGeneralMessage(const std::u16string &text);
    QListWidget *List() const { return m_list; }

private:
    QListWidget *m_list;
};
