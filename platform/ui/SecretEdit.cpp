// The password edit over stand-ins.
#include "platform/ui/SecretEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>

namespace platform::ui {

namespace {

constexpr char16_t kFirstStandIn = 0xE000; // the private-use area: 6,400 slots
constexpr size_t kSlots = 0x1900;

std::u16string_view unitsOf(const QString &text) {
    return {reinterpret_cast<const char16_t *>(text.utf16()), static_cast<size_t>(text.size())};
}

bool isStandIn(char16_t unit, size_t slotCount) {
    return unit >= kFirstStandIn && static_cast<size_t>(unit - kFirstStandIn) < slotCount;
}

// Overwrites a text's characters where they are, when `text` holds the last reference to them.
void wipeLastReference(QString &text) {
    platform::wipeMemory(const_cast<QChar *>(text.constData()), static_cast<size_t>(text.size()) * sizeof(QChar));
    text = QString();
}

} // namespace

SecretEdit::SecretEdit(QWidget *parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
    connect(this, &QLineEdit::textChanged, this, [this] { takeInPlainText(); });
}

SecretEdit::~SecretEdit() = default;

void SecretEdit::readSecret(platform::SecretText &out) const {
    out.clear();
    const QString shown = text(); // the view below must not outlive it
    for (char16_t unit : unitsOf(shown))
        out.append(isStandIn(unit, m_slots.size()) ? m_slots[unit - kFirstStandIn] : unit);
}

void SecretEdit::setSecret(std::u16string_view secret) {
    clearSecret();
    setText(standInsFor(secret));
}

void SecretEdit::clearSecret() {
    m_replacing = true;
    setText(QString()); // not clear(): that keeps an undo step of stand-ins of wiped slots
    m_replacing = false;
    platform::wipeMemory(m_slots.data(), m_slots.capacity() * sizeof(char16_t));
    m_slots.clear();
}

QString SecretEdit::standInsFor(std::u16string_view secret) {
    if (m_slots.size() + secret.size() > kSlots)
        renumber(); // out of slots: thousands of keys in one opening
    QString standIns;
    standIns.reserve(static_cast<qsizetype>(secret.size()));
    for (size_t i = 0; i < secret.size() && m_slots.size() < kSlots; ++i) {
        standIns.append(QChar(static_cast<char16_t>(kFirstStandIn + m_slots.size())));
        m_slots.push_back(secret[i]);
    }
    return standIns;
}

void SecretEdit::takeInPlainText() {
    if (m_replacing)
        return;
    QString shown = text();
    const std::u16string_view units = unitsOf(shown);
    if (std::all_of(units.begin(), units.end(), [this](char16_t unit) { return isStandIn(unit, m_slots.size()); }))
        return;
    renumber();
    wipeLastReference(shown); // the plain characters in the text Qt just let go of
}

void SecretEdit::renumber() {
    platform::SecretText all;
    readSecret(all);
    const int cursor = cursorPosition();
    clearSecret();
    m_replacing = true;
    setText(standInsFor(all.view()));
    m_replacing = false;
    setCursorPosition(cursor);
}

void SecretEdit::keyPressEvent(QKeyEvent *event) {
    const QString typed = event->text();
    const bool insertsText = !isReadOnly() && !typed.isEmpty() && typed.at(0).isPrint() &&
                             !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (!insertsText) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    insert(standInsFor(unitsOf(typed))); // replaces a selection, as typing does
    event->accept();
}

// A secret shows no composition; only what the input method commits goes in, as stand-ins.
void SecretEdit::inputMethodEvent(QInputMethodEvent *event) {
    QInputMethodEvent replaced(QString(), {});
    if (!isReadOnly() && !event->commitString().isEmpty())
        replaced.setCommitString(standInsFor(unitsOf(event->commitString())), event->replacementStart(),
                                 event->replacementLength());
    QLineEdit::inputMethodEvent(&replaced);
    event->accept();
}

void readSecret(const QLineEdit *edit, platform::SecretText &out) {
    if (const auto *secret = dynamic_cast<const SecretEdit *>(edit)) {
        secret->readSecret(out);
        return;
    }
    out.clear();
    if (edit)
        out.assign(unitsOf(edit->text()));
}

void setSecret(QLineEdit *edit, std::u16string_view text) {
    if (auto *secret = dynamic_cast<SecretEdit *>(edit))
        secret->setSecret(text);
    else if (edit)
        edit->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

void clearSecret(QLineEdit *edit) {
    if (auto *secret = dynamic_cast<SecretEdit *>(edit))
        secret->clearSecret();
    else if (edit)
        edit->setText(QString());
}

} // namespace platform::ui
