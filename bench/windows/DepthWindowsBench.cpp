// Depth pushes of full ten-level books at 2,000 a second into 10 open price depth windows, in
// the wide (argument 0) and the tall (1) layout, each window showing 10 levels a side. The pushes
// go through the GUI bridge as the dispatcher sends them, each a new book of one of the 10
// products handed to CWindowManager::RefreshDepthWindows, which refills that product's window
// (fonts fitted, both grids and the shares written). Reports the refills a second and the GUI
// thread's event latency and busy share (GuiThreadLoad.h).
//
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_depth_windows
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bin/bench_depth_windows
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiArea>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Quorvex/session/StoreRecords.h"
#include "Quorvex/shell/MainFrame.h"
#include "Quorvex/shell/QuorvexApp.h"
#include "Quorvex/shell/WindowType.h"
#include "Quorvex/windows/PriceDepthFrm.h"
#include "Quorvex/windows/PriceDepthView.h"
#include "Quorvex/windows/TradingWindows.h"
#include "bench/windows/GuiThreadLoad.h"
#include "platform/core/Utf16.h"

namespace {

constexpr int kWindows = 10;
constexpr int kBooksPerSecond = 2000;
constexpr uint32_t kLevels = 10;

// A full book of a product that moves with each tick.
void fillBook(tagDEPTHBOOK &book, int tick) {
    const double mid = 68500.0 + (tick * 37 % 41) * 5.0;
    for (uint32_t i = 0; i < kLevels; ++i) {
        book.bidPrice[i] = mid - 5.0 * (i + 1);
        book.askPrice[i] = mid + 5.0 * (i + 1);
        book.bidQty[i] = 1 + (tick * 13 + i * 7) % 500;
        book.askQty[i] = 1 + (tick * 17 + i * 11) % 500;
    }
    book.bidCount = kLevels;
    book.askCount = kLevels;
}

void BM_DepthWindows(benchmark::State &state) {
    for (auto _ : state) {
        CQuorvexApp app;
        app.InitInstance(*static_cast<QApplication *>(QCoreApplication::instance()));
        {
            CMainFrame frame(app);
            frame.resize(1900, 1050);
            frame.show();
            app.m_windowManager.SetApplication(&app);
            RegisterTradingWindows(app.m_windowManager);
            std::vector<std::u16string> codes;
            std::vector<CPriceDepthView *> views;
            for (int w = 0; w < kWindows; ++w) {
                auto *depth = dynamic_cast<CPriceDepthFrm *>(app.m_windowManager.OpenWindowByType(WT_PRICEDEPTH));
                codes.push_back(u"P" + QString::number(1000 + w).toStdU16String());
                depth->SetProductCode(codes.back().c_str());
                depth->View()->ToggleLevels();
                if (state.range(0) == 1)
                    depth->SwitchLayout();
                views.push_back(depth->View());
            }
            frame.MdiArea()->tileSubWindows();
            QCoreApplication::processEvents();

            auto book = std::make_unique<tagDEPTHBOOK>();
            std::memset(book.get(), 0, sizeof(tagDEPTHBOOK));
            bench_windows::measureGuiLoad(
                state, *app.Bridge(), kBooksPerSecond,
                [&](int tick) {
                    const std::u16string &code = codes[size_t(tick % kWindows)];
                    platform::copyField(book->code, code);
                    fillBook(*book, tick);
                    app.m_windowManager.RefreshDepthWindows(code, *book);
                },
                "refills_per_s");
            app.m_windowManager.CloseAllWindows();
        }
        app.ExitInstance();
    }
}

} // namespace

BENCHMARK(BM_DepthWindows)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
