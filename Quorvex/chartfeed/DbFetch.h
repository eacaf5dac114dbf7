// What the chart data pump asks of its data source: the fetch request, the records the source
// appends (minute bars or ticks) and the callback that the data store serves. The callback runs
// on the pump's worker thread; it appends the records after the first `have` ones it holds.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Quorvex/chartfeed/ProductCode.h"

// One minute bar as the source hands it over.
struct tagMINUTEDATA {
    uint32_t date; // YYYYMMDD
    uint32_t time; // HHMMSS
    float open;
    float high;
    float low;
    float close;
    float volume;
};
static_assert(sizeof(tagMINUTEDATA) == 28);

// One trade as the source hands it over.
struct tagTICKDATA {
    uint32_t date; // YYYYMMDD
    uint32_t time; // HHMMSS
    float price;
    float volume;
};
static_assert(sizeof(tagTICKDATA) == 16);

// Values of tagDBFETCHREQUEST::kind.
enum DbFetchKind : uint32_t {
    DBFETCH_TICKS = 0,
    DBFETCH_MINUTES = 1,
};

// The most ticks a chart holds, the newest; a source keeps at least these.
inline constexpr uint32_t kChartTicksShown = 241;

// The pump's request. The pump sets kind, code and the one list that matches the kind (the
// other stays null); the source sets kind again and the count word, and appends to the list.
// A source that lets its oldest records go appends only those it still holds, and its count
// word says how far the pump's next fetch moves on.
struct tagDBFETCHREQUEST {
    uint32_t kind = DBFETCH_MINUTES;
    uint32_t count = 0;                               // records the source had beyond `have`, held or let go
    char16_t code[kProductCodeField] = {};            // the product code, zero-terminated
    std::vector<tagMINUTEDATA> *minuteList = nullptr; // kind 1
    std::vector<tagTICKDATA> *tickList = nullptr;     // kind 0
};

// The data source: 1 when it appended records, 0 (nothing appended) when it does not know the
// product or holds no more than `have` records of it. It carries what it reads from (the data
// store), which outlives every pump that calls it.
using DbFetchCallback = std::function<int(uint32_t have, tagDBFETCHREQUEST *request)>;
