// Font substitutions for the Windows face names of the templates and records.
#include "platform/ui/Fonts.h"

#include <QFont>
#include <QStringList>

namespace platform::ui {

void installFontSubstitutions() {
    const QStringList song = {QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Zen Hei")};
    const QStringList kai = {QStringLiteral("AR PL UKai CN")};
    QFont::insertSubstitutions(QString::fromUtf8("宋体"), song);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), song);
    QFont::insertSubstitutions(QString::fromUtf8("新宋体"), {QStringLiteral("WenQuanYi Zen Hei Mono")});
    // The settlement statement's fixed-pitch face; the Mono face also has the Chinese glyphs.
    QFont::insertSubstitutions(QStringLiteral("Lucida Console"), {QStringLiteral("WenQuanYi Zen Hei Mono")});
    QFont::insertSubstitutions(QString::fromUtf8("楷体"), kai);
    QFont::insertSubstitutions(QStringLiteral("KaiTi"), kai);
    QFont::insertSubstitutions(QString::fromUtf8("楷体_GB2312"), kai);
}

} // namespace platform::ui
