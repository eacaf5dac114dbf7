// Window refreshes during a batch of pushes: one per kind and product, at the batch's end, in
// the order first asked for, showing the newest request; outside a batch at once.
#include <gtest/gtest.h>

#include "Quorvex/shell/RefreshCoalescer.h"

#include <string>
#include <vector>

namespace {

struct Ask {
    uint32_t kind;
    const char16_t *code;
    const char *label; // what the refresh records when it runs
};

struct Row {
    const char *name;
    bool batch;
    std::vector<Ask> asks;
    std::vector<std::string> ranBeforeEnd;
    std::vector<std::string> ranAfterEnd;
};

const Row kRows[] = {
    {"outside a batch each runs at once", false, {{1, u"A", "a1"}, {1, u"A", "a2"}}, {"a1", "a2"}, {}},
    {"one product asked three times runs once, newest",
     true,
     {{1, u"A", "a1"}, {1, u"A", "a2"}, {1, u"A", "a3"}},
     {},
     {"a3"}},
    {"products and kinds apart, in first-asked order",
     true,
     {{1, u"A", "qa"}, {1, u"B", "qb"}, {2, u"A", "da"}, {1, u"A", "qa2"}, {3, u"", "all"}},
     {},
     {"qa2", "qb", "da", "all"}},
};

TEST(RefreshCoalescer, MergesWhatABatchAsksFor) {
    for (const Row &row : kRows) {
        CRefreshCoalescer coalescer;
        std::vector<std::string> ran;
        if (row.batch)
            coalescer.Begin();
        for (const Ask &ask : row.asks)
            coalescer.Request(ask.kind, ask.code, [&ran, label = std::string(ask.label)] { ran.push_back(label); });
        EXPECT_EQ(ran, row.ranBeforeEnd) << row.name;
        ran.clear();
        if (row.batch)
            coalescer.End();
        EXPECT_EQ(ran, row.ranAfterEnd) << row.name;
        EXPECT_FALSE(coalescer.InBatch());
    }
}

TEST(RefreshCoalescer, NestedBatchesRunOnceAtTheOutermostEnd) {
    CRefreshCoalescer coalescer;
    int runs = 0;
    coalescer.Begin();
    coalescer.Begin();
    coalescer.Request(1, u"A", [&] { ++runs; });
    coalescer.End();
    EXPECT_EQ(runs, 0);
    coalescer.Request(1, u"A", [&] { ++runs; });
    coalescer.End();
    EXPECT_EQ(runs, 1);
    coalescer.End(); // one end too many changes nothing
    coalescer.Request(1, u"A", [&] { ++runs; });
    EXPECT_EQ(runs, 2);
}

TEST(RefreshCoalescer, ARefreshThatAsksAgainRunsItAtOnce) {
    CRefreshCoalescer coalescer;
    std::vector<std::string> ran;
    coalescer.Begin();
    coalescer.Request(1, u"A", [&] {
        ran.push_back("outer");
        coalescer.Request(1, u"A", [&] { ran.push_back("inner"); });
    });
    coalescer.End();
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));
}

} // namespace
