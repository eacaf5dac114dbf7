// The GUI thread's processor time while the program shows a professional chart on live data: the
// program's application object, main frame and trading windows (as the program starts them),
// logged in to brokersim on a loopback address of its own, with a professional chart of CU2503
// opened from its menu command and given the product through its product box, the chart's pump
// polling as in the program. After two seconds of warm-up, 10 s are measured: the GUI thread's
// CPU time over the wall time (busy_share, 0.01 is 1% of a core). Three runs: logged in without a
// chart, the chart with no quote arriving (the market stands still), and the chart with one trade
// of its product a second (each one quote, a minute-data push and the windows they refresh).
//
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_idle_chart
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "Quorvex/shell/gui/ComputerClock.h"
#include "Quorvex/shell/gui/MainFrameIds.h"
#include "Quorvex/shell/core/WindowType.h"
#include "Quorvex/windows/charts/ChartFrm.h"
#include "Quorvex/windows/charts/ChartView.h"
#include "Quorvex/windows/market/ProductPickers.h"
#include "Quorvex/windows/TradingWindows.h"
#include "tests/pushes/ProgramEndToEnd.h"
#include "tests/pushes/ScriptSteps.h"

namespace {

using namespace std::chrono_literals;
using script_test::Step;

constexpr auto kWarmUp = 2s;
constexpr auto kMeasured = 10s;

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

enum class Scene { NoChart, IdleChart, OneQuoteASecond };

// The program against brokersim, set up by the end-to-end fixture's own steps.
class ProgramRun : public script_test::ProgramEndToEnd {
public:
    void TestBody() override {}

    // Logs in and, unless the scene has none, opens the professional chart on CU2503 and waits
    // for its bars. Empty, or what went wrong.
    std::string Start(Scene scene) {
        StartProgram("idle-chart.ini", {}, {}, 0, TradingWindowStartHooks());
        if (testing::Test::HasFatalFailure())
            return "the program or brokersim did not start";
        std::vector<Step> steps = {
            {"login dialog opens", [&] { return login().IsOpen(); }, [&] { typeLogin(); }},
            {"logged in", [&] { return loggedIn(); }, nullptr},
        };
        if (scene != Scene::NoChart) {
            steps.push_back({"", [] { return true; }, [&] { frame_->OnCommand(ID_PRO_CHART); }});
            steps.push_back({"the professional chart opens", [&] { return chart() != nullptr; },
                             [&] {
                                 CChartFrm *frame = chart();
                                 QTimer::singleShot(0, frame, [frame] { frame->OnHitCaptionButton(2, 1); });
                             }});
            steps.push_back({"its product box opens", [&] { return modal<CInputProductDlg>() != nullptr; },
                             [&] {
                                 auto *box = modal<CInputProductDlg>();
                                 platform::ui::control<QLineEdit>(box, 1112)->setText(QStringLiteral("CU2503"));
                                 platform::ui::control<QPushButton>(box, 1)->click();
                             }});
            steps.push_back({"the chart shows its bars", [&] { return shownBars() > 0; }, nullptr});
        }
        return script_test::runScript(std::move(steps), abandonModals);
    }
    void Stop() { TearDown(); }
    double Last() { return lastPrice(u"CU2503"); }
    login_test::BrokerProcess &Broker() { return *broker_; }

private:
    CChartFrm *chart() {
        CWindowManager &windows = app_.m_windowManager;
        for (uint32_t n = 0; n < windows.OpenWindowCount(); ++n)
            if (windows.OpenWindow(n).type == WT_GRAPH)
                return dynamic_cast<CChartFrm *>(windows.OpenWindow(n).frame);
        return nullptr;
    }
    int shownBars() {
        auto *view = chart() ? dynamic_cast<CMinuteChartView *>(chart()->View()) : nullptr;
        return view ? view->Engine().GetStock().GetKData(KTYPE_MIN1).GetSize() : 0;
    }
};

// Runs the GUI thread's event loop for the warm-up and the measured time; gives its busy share.
double MeasureGuiThread() {
    QEventLoop loop;
    double cpuStarted = 0;
    auto started = std::chrono::steady_clock::now();
    double share = 0;
    QTimer::singleShot(kWarmUp, [&] {
        cpuStarted = threadSeconds();
        started = std::chrono::steady_clock::now();
    });
    QTimer::singleShot(kWarmUp + kMeasured, [&] {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        share = (threadSeconds() - cpuStarted) / wall;
        loop.quit();
    });
    loop.exec();
    return share;
}

void GuiThreadWithChart(benchmark::State &state, Scene scene) {
    for (auto _ : state) {
        ProgramRun run;
        const std::string stuck = run.Start(scene);
        if (!stuck.empty()) {
            run.Stop();
            state.SkipWithError(stuck.c_str());
            return;
        }
        std::atomic<bool> trading{scene == Scene::OneQuoteASecond};
        const double last = run.Last();
        std::thread trader([&] {
            // One trade a second, to and fro by one price step.
            for (int n = 0; trading; ++n) {
                run.Broker().setFault("last-price", "CU2503:" + std::to_string(last + (n % 2) * 10));
                std::this_thread::sleep_for(1s);
            }
        });
        state.counters["busy_share"] = MeasureGuiThread();
        trading = false;
        trader.join();
        run.Stop();
    }
}

} // namespace

BENCHMARK_CAPTURE(GuiThreadWithChart, NoChart, Scene::NoChart)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(GuiThreadWithChart, IdleChart, Scene::IdleChart)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(GuiThreadWithChart, OneQuoteASecond, Scene::OneQuoteASecond)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    shell::RecordingClock neverTheMachinesClock; // the program never moves the machine's clock
    shell::setComputerClock(&neverTheMachinesClock);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
