/*
 * Types characters into a line edit from keys whose captions are shuffled, digits among the digit
 * keys and letters among the letter keys. A key's id says only which button was pressed; the
 * character is read from its caption at the click, so shuffling and capitals need no change to the
 * connections.
 */
#include "Quorvex/windows/account/SoftkeyBoardDlg.h"

#include <QCursor>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ResourceModule.h"

namespace {
constexpr uint32_t kTemplate = 191;
}

CSoftkeyBoardDlg::CSoftkeyBoardDlg(QLineEdit *target, RandomBelow random, QWidget *parent)
    : QDialog(parent), m_target(target), m_random(std::move(random)) {
    setObjectName(platform::ui::idName(kTemplate));
    if (const QxResDialog *layout = platform::ui::resources().dialog(kTemplate))
        platform::ui::buildControls(this, *layout);
    // Fixed only now, once the template's controls have been built.
    setFixedSize(size());
    for (std::span<const uint32_t> keys :
         {std::span<const uint32_t>(kDigitKeys), std::span<const uint32_t>(kLetterKeys)})
        for (uint32_t id : keys)
            if (QPushButton *key = Key(id)) {
                // The field being typed into keeps the focus.
                key->setFocusPolicy(Qt::NoFocus);
                // An auto-default button in a dialog can be pressed by Enter, which would type a
                // character nobody chose.
                key->setAutoDefault(false);
                connect(key, &QPushButton::clicked, this, [this, id] { type(id); });
            }
    if (QPushButton *capitals = Key(IDC_CAPITALS)) {
        capitals->setFocusPolicy(Qt::NoFocus);
        connect(capitals, &QPushButton::clicked, this, &CSoftkeyBoardDlg::ToggleCapitals);
    }
    OnInitDialog();
}

QPushButton *CSoftkeyBoardDlg::Key(uint32_t id) const {
    return platform::ui::control<QPushButton>(this, id);
}

void CSoftkeyBoardDlg::OnInitDialog() {
    move(QCursor::pos());
    shuffle(kDigitKeys);
    shuffle(kLetterKeys);
}

// Collects the captions, permutes them and hands them back in id order. It starts from the
// captions on show, so the template's must be in place before the first call.
void CSoftkeyBoardDlg::shuffle(std::span<const uint32_t> ids) {
    std::vector<QString> captions;
    for (uint32_t id : ids)
        captions.push_back(Key(id) ? Key(id)->text() : QString());
    ShuffleKeyCaptions(std::span<QString>(captions), m_random);
    for (size_t i = 0; i < ids.size(); ++i)
        if (QPushButton *key = Key(ids[i]))
            key->setText(captions[i]);
}

// Changes the case of each caption where it stands, so the shuffled order is kept.
void CSoftkeyBoardDlg::ToggleCapitals() {
    for (uint32_t id : kLetterKeys)
        if (QPushButton *key = Key(id))
            key->setText(m_capitals ? key->text().toLower() : key->text().toUpper());
    m_capitals = !m_capitals;
}

// Without a target or a caption the click does nothing. QLineEdit::insert works at the cursor and
// replaces a selection.
void CSoftkeyBoardDlg::type(uint32_t id) {
    const QPushButton *key = Key(id);
    if (m_target && key && !key->text().isEmpty())
        m_target->insert(key->text().left(1));
}
