// A dialog with the help button in its caption (position 1, image 141): a click on it opens the
// dialog's help page. The general-settings and password dialogs are built on it.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <string_view>

#include "Quorvex/shell/gui/CaptionButton.h"
#include "platform/ui/GuiBridge.h"

class CHelpCaptionDialog : public QDialog, public platform::ui::IMessageTarget {
public:
    using OpenHelpPage = std::function<void(std::u16string_view page)>;

    CHelpCaptionDialog(std::u16string page, OpenHelpPage openHelp, QWidget *parent);

    // The caption button's click (wParam its position): position 1 opens the help page.
    intptr_t onRegisteredMessage(platform::ui::RegisteredMessage message, uintptr_t wParam, intptr_t lParam) override;

    static constexpr uint32_t kHelpImage = 141;

protected:
    // Hooks and registers the caption button; called once the template's controls exist.
    void AddHelpButton();

private:
    std::u16string m_page;
    OpenHelpPage m_openHelp;
    CCaptionButton m_helpButton;
};
