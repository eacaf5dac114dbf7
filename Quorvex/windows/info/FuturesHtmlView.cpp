/*
 * Shows local help pages and answers the browser's resource requests from disk. ShowLocalPage sets
 * the folder; link clicks and loadResource resolve their address against the current source, then
 * ask inFolder whether the file lies below that folder. Web addresses that are clicked go to the
 * callback instead.
 */
#include "Quorvex/windows/info/FuturesHtmlView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Quorvex/shell/gui/HelpAddress.h"
#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/shell/gui/TextFormat.h"

namespace {
constexpr uint32_t IDS_HELP_PAGE_MISSING = 3610;
} // namespace

CFuturesHtmlView::CFuturesHtmlView(std::function<void(const QUrl &)> openWeb, QWidget *parent)
    : QTextBrowser(parent), m_openWeb(std::move(openWeb)) {
    // With both off, a click does not navigate by itself; it arrives at onLink.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &CFuturesHtmlView::onLink);
}

bool CFuturesHtmlView::inFolder(const QUrl &url) const {
    if (!url.isLocalFile() || m_folder.isEmpty())
        return false;
    // The canonical path has links and ".." resolved and is empty for a file that does not exist,
    // so the prefix test sees the real location.
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    return !path.isEmpty() && path.startsWith(m_folder);
}

void CFuturesHtmlView::ShowLocalPage(const QUrl &page) {
    if (!page.isLocalFile())
        return;
    const QFileInfo file(page.toLocalFile());
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    m_page = page;
    if (!file.exists() || folder.isEmpty()) {
        clear();
        const std::u16string address = QDir::toNativeSeparators(file.absoluteFilePath()).toStdU16String();
        setPlainText(QString::fromStdU16String(shelltext::FormatText(LoadResString(IDS_HELP_PAGE_MISSING), {address})));
        return;
    }
    // The slash keeps siblings out: "/help/" does not match "/help2/a.html". The folder must be
    // set before setSource, which loads the page through loadResource.
    m_folder = folder + u'/';
    setSource(QUrl::fromLocalFile(file.canonicalFilePath()), QTextDocument::HtmlResource);
}

void CFuturesHtmlView::onLink(const QUrl &link) {
    const QUrl target = source().resolved(link);
    if (shell::isWebAddress(target)) {
        if (m_openWeb)
            m_openWeb(target);
        return;
    }
    if (inFolder(target))
        ShowLocalPage(target);
}

QVariant CFuturesHtmlView::loadResource(int type, const QUrl &name) {
    const QUrl target = source().resolved(name);
    if (!inFolder(target))
        return {};
    QFile file(target.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    (void)type;
    return file.readAll();
}
