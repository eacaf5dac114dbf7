// Building widgets from dialog templates.
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/SecretEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>

#include "platform/ui/ResourceModule.h"

namespace platform::ui {

namespace {

// Scales value by numerator/denominator, rounding halves away from zero: 5 * 6 / 4 is 7.5 and
// gives 8, -5 gives -8. The product is formed in 64 bits so it cannot overflow, and the rounding
// relies on a positive denominator.
int mulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

QWidget *makeButton(QWidget *host, const QxResControl &c) {
    auto *button = new QPushButton(toQString(c.text), host);
    button->setDefault(c.kind == QX_DEFBUTTON);
    // Qt makes push buttons in a QDialog auto-default, so the focused one would take over Enter.
    // Turned off, only the template's QX_DEFBUTTON is the default.
    button->setAutoDefault(false);
    // Only a QDialog host has accept and reject to connect to; on another host the IDOK and
    // IDCANCEL buttons are left unconnected.
    if (auto *dialog = qobject_cast<QDialog *>(host)) {
        if (c.id == IDOK)
            QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
        else if (c.id == IDCANCEL)
            QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
    }
    return button;
}

// The multiline style is tested first, so the password and right-align styles have no effect on a
// multiline edit.
QWidget *makeEdit(QWidget *host, const QxResControl &c) {
    if (c.style & QX_STYLE_MULTILINE) {
        auto *edit = new QPlainTextEdit(toQString(c.text), host);
        edit->setReadOnly(c.style & QX_STYLE_READONLY);
        return edit;
    }
    // A password edit keeps its characters in secure memory, never in Qt's text.
    auto *edit = c.style & QX_STYLE_PASSWORD ? new SecretEdit(host) : new QLineEdit(toQString(c.text), host);
    edit->setReadOnly(c.style & QX_STYLE_READONLY);
    if (c.style & QX_STYLE_RIGHT)
        edit->setAlignment(Qt::AlignRight);
    return edit;
}

QWidget *makeStatic(QWidget *host, const QxResControl &c) {
    auto *label = new QLabel(toQString(c.text), host);
    label->setWordWrap(true);
    // Centre wins when a template sets both the centre and right styles.
    label->setAlignment((c.style & QX_STYLE_CENTER)  ? Qt::AlignHCenter | Qt::AlignTop
                        : (c.style & QX_STYLE_RIGHT) ? Qt::AlignRight | Qt::AlignTop
                                                     : Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QWidget *makePicture(QWidget *host, const QxResControl &c) {
    auto *label = new QLabel(host);
    // The control's text holds the image's resource number in decimal. Text that is no number
    // converts to 0, and a null image leaves the label empty.
    const QImage image = resources().image(toQString(c.text).toUInt());
    if (!image.isNull())
        label->setPixmap(QPixmap::fromImage(image));
    return label;
}

// A group box's title keeps to the right when the template says so, leaving its top line's left
// part to a check box that stands there.
QWidget *makeGroupBox(QWidget *host, const QxResControl &c) {
    auto *group = new QGroupBox(toQString(c.text), host);
    if (c.style & QX_STYLE_RIGHT)
        group->setAlignment(Qt::AlignRight);
    return group;
}

QWidget *makeCombo(QWidget *host, const QxResControl &c) {
    auto *combo = new QComboBox(host);
    combo->setEditable(c.kind == QX_COMBOEDIT);
    return combo;
}

// A row as high as the tallest glyphs of the view's font, with a pixel of room above and below.
class TextRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize hint = QStyledItemDelegate::sizeHint(option, index);
        // The ink of an ideograph, an accented capital, a descender and a bar is measured, since
        // glyphs can stand taller than the style's own hint. With a hint of 15 and ink of 17 the
        // row becomes 19 high; a larger hint is kept.
        const int ink = option.fontMetrics.boundingRect(QStringLiteral("\u56FD\u00C9g|")).height();
        hint.setHeight(std::max(hint.height(), ink + 2));
        return hint;
    }
};

QWidget *makeListBox(QWidget *host) {
    auto *list = new QListWidget(host);
    fitListRows(list);
    return list;
}

// Must name exactly the kinds for which makeControl returns a QComboBox, because buildControls
// casts without a check on the strength of it.
bool isCombo(const QxResControl &c) {
    return c.kind == QX_COMBO || c.kind == QX_COMBOEDIT;
}

// A template gives a combo box the height of its dropped-down list; the box itself is one line
// of the dialog's font high, and the list shows as many rows as that height holds.
void fitCombo(QComboBox *combo, const QRect &templateRect) {
    const int lineHeight = combo->sizeHint().height();
    combo->setGeometry(templateRect.x(), templateRect.y(), templateRect.width(), lineHeight);
    const int rowHeight = std::max(1, combo->fontMetrics().height());
    // A template height of 100 with a 20-pixel box and 16-pixel rows leaves 80 / 16 = 5 rows. A
    // template height no larger than the box still gives one.
    combo->setMaxVisibleItems(std::max(1, (templateRect.height() - lineHeight) / rowHeight));
}

// One function per control kind, by kind number.
QWidget *makeControl(QWidget *host, const QxResControl &c) {
    switch (c.kind) {
    case QX_STATIC:
        return makeStatic(host, c);
    case QX_BUTTON:
    case QX_DEFBUTTON:
        return makeButton(host, c);
    case QX_CHECKBOX:
        return new QCheckBox(toQString(c.text), host);
    case QX_RADIO:
        return new QRadioButton(toQString(c.text), host);
    case QX_GROUPBOX:
        return makeGroupBox(host, c);
    case QX_EDIT:
        return makeEdit(host, c);
    case QX_COMBO:
    case QX_COMBOEDIT:
        return makeCombo(host, c);
    case QX_LISTBOX:
        return makeListBox(host);
    case QX_TAB:
        return new QTabWidget(host);
    case QX_TREE: {
        auto *tree = new QTreeWidget(host);
        tree->setHeaderHidden(true);
        return tree;
    }
    case QX_DATETIME:
        return new QDateTimeEdit(host);
    case QX_SPIN:
        return new QSpinBox(host);
    case QX_PROGRESS:
        return new QProgressBar(host);
    case QX_PICTURE:
        return makePicture(host, c);
    default:
        // An unknown kind still gets a plain widget with its id and geometry, so fillPlaceholder
        // can later put a real control there.
        return new QWidget(host);
    }
}

// Radio buttons form a group from one marked QX_STYLE_GROUP (or the first) to the next mark;
// a group box in between does not end it, as on the platform.
void groupRadios(QWidget *host, const QxResDialog &dialog) {
    QButtonGroup *group = nullptr;
    for (uint32_t i = 0; i < dialog.count; ++i) {
        const QxResControl &c = dialog.controls[i];
        if (c.kind != QX_RADIO) {
            // Another control ends the run only if it carries the mark itself; the next radio then
            // opens a new group.
            if (c.style & QX_STYLE_GROUP)
                group = nullptr;
            continue;
        }
        // Qt treats all auto-exclusive radios under one parent as a single set, so each run needs
        // its own QButtonGroup to hold a choice independently.
        if (group == nullptr || (c.style & QX_STYLE_GROUP)) {
            group = new QButtonGroup(host);
            group->setExclusive(true);
        }
        // The lookup goes by object name, so this has to run after buildControls has named the
        // widgets.
        if (auto *radio = qobject_cast<QRadioButton *>(findControl(host, c.id)))
            group->addButton(radio);
    }
}

} // namespace

DialogUnits::DialogUnits(const QFont &font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average letter width, rounded: 52 letters measuring 390 pixels give 390 / 26 = 15, twice
    // the average, and (15 + 1) / 2 = 8.
    baseX_ = (letters / 26 + 1) / 2;
    baseY_ = metrics.height();
    if (baseX_ <= 0)
        baseX_ = 1;
    if (baseY_ <= 0)
        baseY_ = 1;
}

// A horizontal unit is a quarter of baseX_, a vertical one an eighth of baseY_. With baseX_ 7, 50
// units are 87.5 and become 88 pixels.
int DialogUnits::toPixelsX(int x) const {
    return mulDiv(x, baseX_, 4);
}
int DialogUnits::toPixelsY(int y) const {
    return mulDiv(y, baseY_, 8);
}

// With baseX_ 7, a control at x 2 and one unit wide runs from pixel 4 to 5, where its neighbour at
// x 3 begins. Converting the width alone would give 2 and overlap it.
QRect DialogUnits::toPixels(int x, int y, int cx, int cy) const {
    const int left = toPixelsX(x);
    const int top = toPixelsY(y);
    // Edges convert separately, so neighbouring controls stay flush.
    return QRect(left, top, toPixelsX(x + cx) - left, toPixelsY(y + cy) - top);
}

QFont templateFont(const QxResDialog &dialog) {
    QFont font(toQString(dialog.fontFace ? dialog.fontFace : u"SimSun"));
    font.setPointSize(dialog.pointSize > 0 ? dialog.pointSize : 9);
    return font;
}

QString toQString(const char16_t *text) {
    return text ? QString::fromUtf16(text) : QString();
}

// This decimal object name is the only link from a template id to its widget: buildControls and
// fillPlaceholder set it, findControl searches for it.
QString idName(uint32_t id) {
    return QString::number(id);
}

void buildControls(QWidget *host, const QxResDialog &dialog) {
    const QFont font = templateFont(dialog);
    const DialogUnits units(font);
    // Set before any control is made, so that children inherit it and fitCombo measures its line
    // height in the font the units come from.
    host->setFont(font);
    for (uint32_t i = 0; i < dialog.count; ++i) {
        const QxResControl &c = dialog.controls[i];
        QWidget *widget = makeControl(host, c);
        widget->setObjectName(idName(c.id));
        const QRect rect = units.toPixels(c.x, c.y, c.cx, c.cy);
        if (isCombo(c))
            fitCombo(static_cast<QComboBox *>(widget), rect);
        else
            widget->setGeometry(rect);
        widget->setEnabled(!(c.style & QX_STYLE_DISABLED));
        // Said explicitly for shown controls too, because Qt does not show a child added to an
        // already visible host by itself.
        widget->setVisible(!(c.style & QX_STYLE_HIDDEN));
    }
    groupRadios(host, dialog);
    // A host that is not a top-level dialog, such as a page inside another window, keeps its
    // window flags.
    if (auto *window = qobject_cast<QDialog *>(host); window && window->isWindow())
        setDialogFrame(*window, dialog.style & QX_DLG_SYSMENU);
    host->resize(units.toPixelsX(dialog.cx), units.toPixelsY(dialog.cy));
    if (dialog.caption != nullptr)
        host->setWindowTitle(toQString(dialog.caption));
}

// built remembers the layout now in the host and is compared by address, so asking for the same
// template again does nothing. An unknown id leaves the present controls alone. After a true
// result, earlier pointers to the host's child widgets are dangling.
bool rebuildFixedControls(QWidget *host, uint32_t templateId, const QxResDialog *&built) {
    const QxResDialog *layout = resources().dialog(templateId);
    if (!layout || layout == built)
        return false;
    for (QWidget *child : host->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete child;
    built = layout;
    buildControls(host, *layout);
    host->setFixedSize(host->size());
    return true;
}

// CustomizeWindowHint drops the default decorations, leaving just the hints named here. Changing
// the flags hides a widget in Qt, so a dialog already on screen must be shown again.
void setDialogFrame(QDialog &dialog, bool closeButton) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeButton)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    dialog.setWindowFlags(flags);
}

// Uses the owner's top-level window, or the screen's available area without one. The window needs
// its final size first: a 400 by 300 frame in a 1000 by 800 area at 0, 0 goes to 300, 250.
void centreOn(QWidget &window, const QWidget *owner) {
    const QRect area = owner ? owner->window()->frameGeometry() : window.screen()->availableGeometry();
    QRect frame = window.frameGeometry();
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
}

// The caller owns the result, and must release it before the parent is destroyed, since a Qt
// parent deletes its children.
std::unique_ptr<QDialog> createDialog(const QxResDialog &dialog, QWidget *parent) {
    auto result = std::make_unique<QDialog>(parent);
    result->setObjectName(idName(dialog.id));
    buildControls(result.get(), dialog);
    result->setFixedSize(result->size());
    return result;
}

std::unique_ptr<QDialog> createDialog(uint32_t templateId, QWidget *parent) {
    const QxResDialog *dialog = resources().dialog(templateId);
    return dialog ? createDialog(*dialog, parent) : nullptr;
}

// Returns widget in every case. If no place-holder is found, widget keeps its parent and geometry;
// otherwise host becomes its parent and pointers to the place-holder become invalid.
QWidget *fillPlaceholder(QWidget *host, uint32_t id, QWidget *widget) {
    QWidget *placeholder = findControl(host, id);
    if (!placeholder || placeholder == widget)
        return widget;
    widget->setParent(host);
    widget->setGeometry(placeholder->geometry());
    widget->setEnabled(placeholder->isEnabled());
    // setParent hides the widget, so visibility is set after it. isHidden is asked because
    // isVisible would also be false while the host itself is not yet shown.
    widget->setVisible(!placeholder->isHidden());
    widget->stackUnder(placeholder);
    QWidget::setTabOrder(placeholder, widget); // the place-holder's place in the tab order
    delete placeholder;
    widget->setObjectName(idName(id));
    return widget;
}

void fitListRows(QAbstractItemView *view) {
    // The view does not take ownership of a delegate set on it; making it the parent ties the
    // delegate's life to the view.
    view->setItemDelegate(new TextRowDelegate(view));
}

// Searches nested children too, and gives null for a null host or an id with no widget.
QWidget *findControl(const QWidget *host, uint32_t id) {
    return host ? host->findChild<QWidget *>(idName(id)) : nullptr;
}

} // namespace platform::ui
