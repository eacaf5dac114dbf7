/*
 * Supplies the market windows with the application's store, settings, colours and clock, and holds
 * two helpers they share: one fills a view with a single grid, the other asks the user for a
 * product.
 */
#include "Quorvex/windows/market/MarketWindowServices.h"

#include <QVBoxLayout>

#include "Quorvex/shell/gui/QuorvexApp.h"
#include "Quorvex/windows/grid/GridCtrl.h"
#include "Quorvex/windows/market/ProductPickers.h"
#include "platform/core/Time.h"
#include "platform/ui/MessageBoxes.h"

MarketWindowServices AppMarketWindowServices(CQuorvexApp &app) {
    // The lambdas keep a reference to the application, which must outlive the returned services.
    // Colours are looked up at each call, so a changed setting shows without building the services
    // again.
    return MarketWindowServices{app.m_store,
                                app.m_generalSettings,
                                [&app](bool tickerFont) { return GridStyleOf(app, tickerFont); },
                                [&app] { return app.m_colours[COLOUR_BUY_DATA]; },
                                [&app] { return app.m_colours[COLOUR_SELL_DATA]; },
                                [] { return platform::fileTimeValue(platform::currentFileTime()); }};
}

CGridCtrl *MakeViewGrid(QWidget &view, uint32_t templateId) {
    constexpr uint32_t kGridId = 1000;
    view.setObjectName(QString::number(templateId));
    // The view is the grid's Qt parent and deletes it, so callers must not delete the returned
    // pointer.
    auto *grid = new CGridCtrl(&view);
    grid->setObjectName(QString::number(kGridId));
    auto *layout = new QVBoxLayout(&view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    return grid;
}

bool AskProductCode(const CTradingDataStore &store, QWidget *parent, std::u16string &code, int32_t &locked) {
    CInputProductDlg dialog(store, parent);
    dialog.m_code = QString::fromStdU16String(code);
    dialog.m_lock = locked;
    if (dialog.DoModal() != platform::ui::IDOK)
        return false;
    const QString typed = dialog.m_code.trimmed();
    if (typed.isEmpty())
        return false;
    code = typed.toStdU16String();
    locked = dialog.m_lock;
    return true;
}
