// The about box.
#include "Quorvex/shell/gui/AboutDlg.h"

#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ResourceModule.h"

namespace {
constexpr uint32_t kTemplate = 100;
} // namespace

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent) {
    if (const QxResDialog *layout = platform::ui::resources().dialog(kTemplate))
        platform::ui::buildControls(this, *layout);
    // The template's size, as every template dialog: the desktop offers no resizing of it.
    setFixedSize(size());
}
