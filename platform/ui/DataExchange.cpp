// Data exchange between members and controls.
#include "platform/ui/DataExchange.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStringList>

#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

namespace platform::ui {

bool parseInt(const QString &text, int32_t &value) {
    bool ok = false;
    // Parsed into a local first, so a text that fails, an empty one included, leaves the caller's
    // value as it was.
    const int parsed = text.trimmed().toInt(&ok, 10);
    if (ok)
        value = parsed;
    return ok;
}

bool parseDouble(const QString &text, double &value) {
    bool ok = false;
    const double parsed = text.trimmed().toDouble(&ok);
    if (ok)
        value = parsed;
    return ok;
}

QWidget *DataExchange::controlOf(uint32_t id) const {
    return findControl(host_, id);
}

// Tries the widget kinds in turn. A missing control reads as an empty text, which the numeric
// overloads then treat as a failed parse.
QString DataExchange::controlText(uint32_t id) const {
    QWidget *w = controlOf(id);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return plain->toPlainText();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    return w ? w->windowTitle() : QString();
}

// Counterpart of controlText, but without the window title fallback: other widget kinds and
// missing controls are left alone. A combo box takes the text only if it is editable.
void DataExchange::setControlText(uint32_t id, const QString &text) {
    QWidget *w = controlOf(id);
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        plain->setPlainText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        combo->setEditText(text);
    else if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setText(text);
}

// Reports a failed step and stops the exchange. A quiet exchange returns before failed_ is set, so
// its later steps still run.
void DataExchange::fail(uint32_t id, uint32_t stringId, const QString &fallback, const QStringList &args) {
    if (quiet_)
        return;
    const char16_t *resource = resources().string(stringId);
    QString text = resource ? toQString(resource) : fallback;
    // Placeholders count from 1 while the list counts from 0: args {"1", "99"} turn "between %1
    // and %2" into "between 1 and 99".
    for (int i = 0; i < args.size(); ++i)
        text.replace(QLatin1Char('%') + QString::number(i + 1), args[i]);
    messageBox(host_, text, MB_OK | MB_ICONWARNING);
    if (QWidget *w = controlOf(id)) {
        w->setFocus();
        // The rejected text is selected so that typing replaces it.
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->selectAll();
    }
    failed_ = true;
}

void DataExchange::text(uint32_t id, QString &value) {
    if (failed_)
        return;
    if (save_)
        value = controlText(id);
    else
        setControlText(id, value);
}

void DataExchange::text(uint32_t id, int32_t &value) {
    if (failed_)
        return;
    if (!save_) {
        setControlText(id, QString::number(value));
        return;
    }
    // On failure the member keeps its old value, and failed_ stops a following minMax from showing
    // a second box for it.
    if (!parseInt(controlText(id), value))
        fail(id, AFX_IDP_PARSE_INT, QStringLiteral("Please enter an integer."));
}

void DataExchange::text(uint32_t id, double &value) {
    if (failed_)
        return;
    if (!save_) {
        // Fifteen significant digits survive a double, so 0.1 shows as 0.1 without binary rounding
        // noise.
        setControlText(id, QString::number(value, 'g', 15));
        return;
    }
    if (!parseDouble(controlText(id), value))
        fail(id, AFX_IDP_PARSE_REAL, QStringLiteral("Please enter a number."));
}

// A control that is missing or is not a check box leaves the value untouched in both directions.
void DataExchange::check(uint32_t id, int32_t &value) {
    auto *box = qobject_cast<QCheckBox *>(controlOf(id));
    if (failed_ || box == nullptr)
        return;
    if (save_)
        value = box->checkState() == Qt::Checked ? 1 : box->checkState() == Qt::PartiallyChecked ? 2 : 0;
    else
        box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void DataExchange::radio(uint32_t firstId, int32_t &value) {
    auto *first = qobject_cast<QRadioButton *>(controlOf(firstId));
    if (failed_ || first == nullptr)
        return;
    // The value is a position in the group's button list, so the order in which buttons joined the
    // group defines the numbers. A button without a group counts as a list of one.
    QList<QAbstractButton *> buttons = first->group() ? first->group()->buttons() : QList<QAbstractButton *>{first};
    if (save_) {
        // Stays -1 if no button is checked.
        value = -1;
        for (int i = 0; i < buttons.size(); ++i)
            if (buttons[i]->isChecked())
                value = i;
        return;
    }
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setChecked(i == value);
}

// Works on a combo box or a list widget; for other kinds neither side changes. Loading -1 clears
// the selection.
void DataExchange::comboIndex(uint32_t id, int32_t &value) {
    QWidget *w = controlOf(id);
    if (failed_ || w == nullptr)
        return;
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (save_)
            value = combo->currentIndex();
        else
            combo->setCurrentIndex(value);
    } else if (auto *list = qobject_cast<QListWidget *>(w)) {
        if (save_)
            value = list->currentRow();
        else
            list->setCurrentRow(value);
    }
}

// Both bounds are allowed values: with 1 to 99, 99 passes and 100 fails. Loading is not checked,
// so an out-of-range member can still be shown.
void DataExchange::minMax(uint32_t id, int32_t value, int32_t low, int32_t high) {
    if (failed_ || !save_ || (value >= low && value <= high))
        return;
    fail(id, AFX_IDP_PARSE_INT_RANGE, QStringLiteral("Please enter an integer between %1 and %2."),
         {QString::number(low), QString::number(high)});
}

void DataExchange::minMax(uint32_t id, double value, double low, double high) {
    // NaN fails both comparisons, so it is rejected like a number outside the range.
    if (failed_ || !save_ || (value >= low && value <= high))
        return;
    fail(id, AFX_IDP_PARSE_REAL_RANGE, QStringLiteral("Please enter a number between %1 and %2."),
         {QString::number(low, 'g', 15), QString::number(high, 'g', 15)});
}

// Works in both directions: a load limits what the line edit accepts, a save checks the length of
// the value. The length counts UTF-16 units.
void DataExchange::maxChars(uint32_t id, const QString &value, int count) {
    // Setting the limit also cuts a longer text already in the control.
    if (auto *edit = qobject_cast<QLineEdit *>(controlOf(id)); edit && !save_)
        edit->setMaxLength(count);
    if (failed_ || !save_ || value.size() <= count)
        return;
    fail(id, AFX_IDP_PARSE_STRING_SIZE, QStringLiteral("Please enter no more than %1 characters."),
         {QString::number(count)});
}

} // namespace platform::ui
