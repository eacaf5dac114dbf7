// What the chart engine tests share: an owner that records what the engine asks of its view,
// bars with ascending keys, and an engine with a product, bars and a laid-out rectangle.
#pragma once

#include <QImage>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "Quorvex/charts/GraphOwner.h"
#include "Quorvex/charts/StockGraph.h"
#include "platform/ui/DeviceContext.h"

namespace charttest {

class RecordingOwner : public charts::GraphOwner {
public:
    void Invalidate() override { ++invalidates; }
    // Draws on `window` when one is set, else records the calls into `drawn`.
    std::unique_ptr<CDC> WindowDC() override;
    void CaptureMouse() override { ++captures; }
    void ReleaseMouse() override { ++releases; }
    void SetMouseCursor(uint32_t cursorId) override { cursors.push_back(cursorId); }
    bool MousePosition(platform::Point *point) override {
        if (mouse)
            *point = *mouse;
        return mouse.has_value();
    }
    // The pump's new-data message: counted, then handled as a test says (as a view would).
    void DataArrived() override {
        ++dataArrivals;
        if (onDataArrived)
            onDataArrived();
    }

    int invalidates = 0;
    int dataArrivals = 0;
    std::function<void()> onDataArrived;
    int captures = 0;
    int releases = 0;
    std::vector<uint32_t> cursors;
    std::vector<platform::ui::DrawCall> drawn;
    QImage *window = nullptr;
    std::optional<platform::Point> mouse;
};

// A bar with key `key` and all four prices at `price`.
tagKLINEDATA keyedBar(uint32_t key, float price = 100, float volume = 1000);

// The texts a recording drew, in order.
std::vector<QString> TextsOf(const platform::ui::RecordingDC &dc);

// Runs the GUI thread's events until the condition holds; false when it never does (a safety
// net of 20 s that a passing run never comes near).
bool runEventsUntil(const std::function<bool()> &done);

// The distinct colour scheme and every indicator's default parameters, as the chart pictures are
// drawn.
void installPictureLook();

// The profile's sub-chart list, set directly.
void setSubChartList(std::initializer_list<uint32_t> ids);

// An engine of either configuration with a product, `bars` one-minute bars (keys 1..bars,
// prices rising by 1 from 100), laid out in `rect` and with its window fitted.
template <class Graph> struct EngineSetup {
    explicit EngineSetup(int bars, platform::Rect rect = {0, 0, 600, 500}) {
        graph.SetOwner(&owner);
        graph.SetProductCode(u"CU2501");
        for (int i = 0; i < bars; ++i)
            graph.GetStock().GetKData(KTYPE_MIN1).Add(keyedBar(static_cast<uint32_t>(i + 1), 100.0f + i));
        graph.PrepareData();
        graph.RecalcLayout(rect);
        graph.PrepareVisibleRange();
        owner.invalidates = 0;
    }
    RecordingOwner owner;
    Graph graph;
};

} // namespace charttest
