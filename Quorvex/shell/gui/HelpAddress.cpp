// Help page addresses: "/" between base and page, the page percent-encoded by QUrl.
#include "Quorvex/shell/gui/HelpAddress.h"

#include <QString>

namespace shell {
namespace {

// Turns a help base and a page name into an address, on the web or in the local help folder. The
// name is checked first, so separators, colons, control characters and dot names yield an invalid
// address.
bool isPlainFileName(const QString &page) {
    if (page.isEmpty() || page == QLatin1String(".") || page == QLatin1String(".."))
        return false;
    for (QChar c : page)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

} // namespace

bool isWebAddress(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QUrl helpPageAddress(std::u16string_view helpBase, std::u16string_view page, const std::filesystem::path &helpFolder) {
    const QString name = QString::fromUtf16(page.data(), static_cast<qsizetype>(page.size()));
    if (!isPlainFileName(name))
        return {};
    // Strict parsing rejects a malformed base instead of repairing it, and the local folder is
    // used then.
    const QUrl base(QString::fromUtf16(helpBase.data(), static_cast<qsizetype>(helpBase.size())).trimmed(),
                    QUrl::StrictMode);
    if (isWebAddress(base)) {
        QUrl url = base;
        QString path = url.path(QUrl::FullyDecoded);
        if (!path.endsWith(u'/'))
            path += u'/';
        // Decoded mode takes the name literally: a percent sign in it is encoded, not read as an
        // escape. Base path "/help" and page "a b.htm" give "/help/a%20b.htm".
        url.setPath(path + name, QUrl::DecodedMode);
        url.setQuery(QString());
        url.setFragment(QString());
        return url;
    }
    return QUrl::fromLocalFile(QString::fromStdString((helpFolder / name.toStdString()).string()));
}

} // namespace shell
