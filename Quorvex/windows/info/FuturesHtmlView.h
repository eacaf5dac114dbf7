// The help window's view: pages of the program's help folder in a text browser that runs no
// scripts and loads nothing from outside that folder. Web links go to the system browser.
#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <functional>

class CFuturesHtmlView : public QTextBrowser {
public:
    // `openWeb` takes http(s) links (the window manager's OpenHtmlPage).
    explicit CFuturesHtmlView(std::function<void(const QUrl &)> openWeb, QWidget *parent = nullptr);

    // Shows a local page; its folder becomes the one the view reads from. A missing page shows
    // one line that names the address looked for.
    void ShowLocalPage(const QUrl &page);
    QUrl CurrentPage() const { return m_page; }

    // Only files inside the page's folder; nothing else is read.
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void onLink(const QUrl &link);
    bool inFolder(const QUrl &url) const;

    std::function<void(const QUrl &)> m_openWeb;
    QString m_folder; // canonical, ends with "/"
    QUrl m_page;
};
