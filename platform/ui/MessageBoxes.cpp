// Message boxes over QMessageBox, and the recording stand-in of the tests.
#include "platform/ui/MessageBoxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "platform/core/SystemError.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ResourceModule.h"

namespace platform::ui {

namespace {

QtMessageBoxes g_qtBoxes;
IMessageBoxes *g_boxes = &g_qtBoxes;
// Every box of the program carries the program's name.
constexpr char16_t kCaption[] = u"Quorvex";

QMessageBox::StandardButtons buttonsOf(uint32_t type) {
    switch (type & 0xF) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon iconOf(uint32_t type) {
    switch (type & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int resultOf(int button) {
    switch (button) {
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDOK;
    }
}

// Room a title bar takes beside its caption: the window manager's icon and buttons.
constexpr int kTitleBarRoom = 120;

// A box with a short text is as narrow as that text, and the window manager then cuts its caption
// ("Qu...vex"): the box is kept at least as wide as its caption needs.
void keepCaptionWhole(QMessageBox &box, const QString &caption) {
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    const int width =
        QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(caption) + kTitleBarRoom;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace

int QtMessageBoxes::show(QWidget *parent, const QString &text, const QString &caption, uint32_t type) {
    QMessageBox box(iconOf(type), caption, text, buttonsOf(type), parent);
    box.setTextFormat(Qt::PlainText); // texts from the server are shown as they stand, never as markup
    keepCaptionWhole(box, caption);
    // Laid out now, so it can be centred on its owner before it shows.
    box.adjustSize();
    centreOn(box, parent);
    return resultOf(box.exec());
}

int RecordingMessageBoxes::show(QWidget *parent, const QString &text, const QString &caption, uint32_t type) {
    shown.push_back({text, caption, type, parent});
    return answer;
}

IMessageBoxes &messageBoxes() {
    return *g_boxes;
}
void setMessageBoxes(IMessageBoxes *boxes) {
    g_boxes = boxes ? boxes : &g_qtBoxes;
}

int messageBoxById(QWidget *parent, uint32_t stringId, uint32_t type) {
    return messageBox(parent, toQString(resources().string(stringId)), type);
}

QWidget *messageBoxOwner(QWidget *parent) {
    if (QWidget *front = QApplication::activeModalWidget())
        return front;
    return parent;
}

int messageBox(QWidget *parent, const QString &text, uint32_t type) {
    return g_boxes->show(messageBoxOwner(parent), text, QString::fromUtf16(kCaption), type);
}

void saveFailedBox(QWidget *parent, const QString &file, int error) {
    messageBox(parent, file + QStringLiteral("\n") + QString::fromStdString(systemErrorText(error)),
               MB_OK | MB_ICONERROR);
}

} // namespace platform::ui
