/*
 * Lets the user pick one price level with a row of radio buttons and maps levels to control ids
 * and back. The caller runs Setup before DoModal, which ticks the button of the preset level. A
 * click writes m_level at once, not at OK, so after a cancel it may differ from the preset.
 */
#include "Quorvex/windows/orders/HitJoinSelectDlg.h"

#include <QLabel>
#include <QRadioButton>

#include "platform/ui/DialogBuilder.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/ResourceModule.h"

namespace {
constexpr uint32_t kTemplate = 183;
constexpr uint32_t kCaptionStatic = 1193;
constexpr uint32_t kCurrentPriceButton = 1115;
constexpr uint32_t kFirstLevelButton = 1103; // A1; B5 is 1112
constexpr HitJoinLevel kLastLevel = 10;
} // namespace

uint32_t HitJoinLevelButton(HitJoinLevel level) {
    // The ten book levels have consecutive ids: level 1 is 1103, level 7 (B2) is 1109, level 10 is
    // 1112. Level 0 and a level out of range both give the current-price button.
    return level >= 1 && level <= kLastLevel ? kFirstLevelButton + static_cast<uint32_t>(level - 1)
                                             : kCurrentPriceButton;
}

HitJoinLevel HitJoinButtonLevel(uint32_t controlId) {
    if (controlId == kCurrentPriceButton)
        return 0;
    // The inverse of the mapping above: 1109 is 6 past the first id, so it gives level 7.
    if (controlId >= kFirstLevelButton && controlId < kFirstLevelButton + kLastLevel)
        return static_cast<HitJoinLevel>(controlId - kFirstLevelButton) + 1;
    return -1;
}

CHitJoinSelectDlg::CHitJoinSelectDlg(QWidget *parent) : QDialog(parent) {
    setObjectName(platform::ui::idName(kTemplate));
    if (const QxResDialog *layout = platform::ui::resources().dialog(kTemplate))
        platform::ui::buildControls(this, *layout);
    // Level 0 is included, so the current-price button is wired by the same loop.
    for (HitJoinLevel level = 0; level <= kLastLevel; ++level)
        if (auto *radio = platform::ui::control<QRadioButton>(this, HitJoinLevelButton(level)))
            connect(radio, &QRadioButton::clicked, this, [this, level] { m_level = level; });
}

void CHitJoinSelectDlg::Setup(HitJoinLevel level, const QString &caption, const QString &title) {
    m_level = level;
    m_caption = caption;
    m_title = title;
}

int CHitJoinSelectDlg::OnInitDialog() {
    // setChecked does not emit clicked, so presetting the button leaves m_level alone.
    if (auto *radio = platform::ui::control<QRadioButton>(this, HitJoinLevelButton(m_level)))
        radio->setChecked(true);
    setWindowTitle(m_title);
    if (auto *caption = platform::ui::control<QLabel>(this, kCaptionStatic))
        caption->setText(m_caption);
    return 1;
}

int CHitJoinSelectDlg::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? platform::ui::IDOK : platform::ui::IDCANCEL;
}
