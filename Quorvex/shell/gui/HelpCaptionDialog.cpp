// The help button in a dialog's caption.
#include "Quorvex/shell/gui/HelpCaptionDialog.h"

// Keeps the page and the callback until a caption click arrives as a message; the button itself
// appears only after AddHelpButton.
CHelpCaptionDialog::CHelpCaptionDialog(std::u16string page, OpenHelpPage openHelp, QWidget *parent)
    : QDialog(parent), m_page(std::move(page)), m_openHelp(std::move(openHelp)) {}

void CHelpCaptionDialog::AddHelpButton() {
    // Must equal the position onRegisteredMessage compares with wParam.
    m_helpButton.m_index = 1;
    m_helpButton.m_bitmapNormal = m_helpButton.m_bitmapPressed = kHelpImage;
    m_helpButton.SetOwner(this);
    // Registered only once the hook into the frame has succeeded.
    if (m_helpButton.HookFrame())
        m_helpButton.Register();
}

intptr_t CHelpCaptionDialog::onRegisteredMessage(platform::ui::RegisteredMessage message, uintptr_t wParam, intptr_t) {
    if (message == platform::ui::RegisteredMessage::HitCaptionButton && wParam == 1 && m_openHelp)
        m_openHelp(m_page);
    return 0;
}
