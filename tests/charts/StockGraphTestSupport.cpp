// Shared pieces of the chart engine tests.
#include "tests/charts/StockGraphTestSupport.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

#include "Quorvex/series/StProfile.h"
#include "Quorvex/series/TechniqueParamCopy.h"
#include "tests/charts/ChartTestSupport.h"

namespace charttest {

namespace {

// Keeps its calls in the owner's list when it goes.
class KeptRecordingDC : public platform::ui::RecordingDC {
public:
    explicit KeptRecordingDC(std::vector<platform::ui::DrawCall> &into) : m_into(into) {}
    // Runs while the base part still exists, so its calls can be read. Only a reference to the
    // list is held, so the list must outlive the context. Calls reach it when the context is
    // destroyed, not as they are drawn.
    ~KeptRecordingDC() override { m_into.insert(m_into.end(), Calls().begin(), Calls().end()); }

private:
    std::vector<platform::ui::DrawCall> &m_into;
};

} // namespace

std::unique_ptr<CDC> RecordingOwner::WindowDC() {
    if (window)
        return std::make_unique<platform::ui::PainterDC>(*window);
    return std::make_unique<KeptRecordingDC>(drawn);
}

tagKLINEDATA keyedBar(uint32_t key, float price, float volume) {
    // Value-initialised, so fields not set below are zero. Key 5 gives time 300, one minute per
    // key.
    tagKLINEDATA bar{};
    bar.key = key;
    bar.time = static_cast<int64_t>(key) * 60;
    bar.open = bar.high = bar.low = bar.close = price;
    bar.volume = volume;
    return bar;
}

std::vector<QString> TextsOf(const platform::ui::RecordingDC &dc) {
    std::vector<QString> texts;
    for (const platform::ui::DrawCall &c : dc.CallsOf(platform::ui::DrawCall::Text))
        texts.push_back(c.text);
    return texts;
}

bool runEventsUntil(const std::function<bool()> &done) {
    using namespace std::chrono_literals;
    // A steady clock keeps the limit unaffected by changes of the system time. The condition is
    // tested before the deadline, so one met late still counts as success.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

void installPictureLook() {
    installDistinctScheme();
    CTechniqueParamSet defaults;
    // Ids 1 to 53 are copied from a fresh set, which undoes parameter changes left by an earlier
    // test.
    for (int id = 1; id <= 53; ++id)
        CopyTechniqueParams(GetStProfile().paramSet, defaults, id);
}

void setSubChartList(std::initializer_list<uint32_t> ids) {
    CStProfile &profile = GetStProfile();
    profile.GetSubChartTechs(); // the defaults are given once, before the list is set
    stprofile::setList(profile.subChartTechs, std::vector<uint32_t>(ids));
}

} // namespace charttest
