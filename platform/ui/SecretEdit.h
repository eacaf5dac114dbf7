// The password edit. Its characters never enter Qt's text: the line edit holds one stand-in per
// character (a private-use character numbering a slot) and the characters themselves live in
// secure memory, slot by slot. Whatever Qt copies, keeps for undo or offers an input method is
// stand-ins only. Text that reaches the edit some other way (set by code, pasted, typed by the
// on-screen keyboard) is moved into slots at once.
#pragma once

#include <QLineEdit>
#include <string_view>

#include "platform/core/SecureMemory.h"

namespace platform::ui {

class SecretEdit : public QLineEdit {
public:
    explicit SecretEdit(QWidget *parent = nullptr);
    ~SecretEdit() override;

    // The typed text, into `out` (its old text wiped first).
    void readSecret(platform::SecretText &out) const;
    // Replaces what the edit holds.
    void setSecret(std::u16string_view text);
    // Empties the edit and wipes what it held.
    void clearSecret();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    // The stand-ins for `text`, each a new slot.
    QString standInsFor(std::u16string_view text);
    // Moves characters that are not stand-ins into slots, keeping the cursor where it was.
    void takeInPlainText();
    // Gives every character of the text (stand-in or plain) a new slot, in order from the first.
    void renumber();

    platform::SecureVector<char16_t> m_slots; // slot i: the character of stand-in kFirst + i
    bool m_replacing = false;
};

// What a password edit holds: the secret of a SecretEdit, the plain text of any other edit.
void readSecret(const QLineEdit *edit, platform::SecretText &out);
// Puts `text` into a password edit and empties it, whatever kind of edit it is.
void setSecret(QLineEdit *edit, std::u16string_view text);
void clearSecret(QLineEdit *edit);

} // namespace platform::ui
