// Feeds every market-data applier of the data store with outside bytes: the input's first byte
// picks the applier and the point count, the rest is the pushed data. One long-lived store, so
// series, books and tickers grow across inputs as they do in a session.
#include "Quorvex/session/TradingDataStore.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

int zlibUncompress(unsigned char *dest, unsigned long *destLen, const unsigned char *src, unsigned long srcLen) {
    uLongf len = *destLen;
    int r = uncompress(dest, &len, src, srcLen);
    *destLen = len;
    return r;
}

CTradingDataStore &fuzzStore() {
    static CTradingDataStore *s = [] {
        auto *created = new CTradingDataStore;
        created->SetUncompress(&zlibUncompress);
        created->AddProduct(u"IF01");
        return created;
    }();
    return *s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    CTradingDataStore &s = fuzzStore();
    const uint8_t selector = data[0];
    const uint8_t *body = data + 1;
    const size_t bodySize = size - 1;
    switch (selector % 6) {
    case 0: {
        tagPRODUCTRECORD r;
        if (store::readQuoteData(u"IF01", body, bodySize, r))
            s.ApplyQuote(r);
        break;
    }
    case 1:
        s.ApplyDepthBook(u"IF01", body, bodySize);
        break;
    case 2:
        // Point counts from 1 to 64 keep the inflate buffers small; a huge count is one case too.
        s.ApplyMinuteData(u"IF01", body, bodySize, selector >= 0xF0 ? 0xFFFFFFFFu : (selector >> 2) + 1u);
        break;
    case 3:
        s.AddBroadcastMessage(body, bodySize);
        break;
    case 4:
        s.ApplyValidProducts(body, bodySize, selector >> 3);
        break;
    default:
        s.ApplyProductGroups(u"M", selector >> 3, body, bodySize);
        s.ApplyGroupProducts(u"G", selector >> 4, body, bodySize);
        break;
    }
    std::vector<tagMINUTEDATA> bars;
    std::vector<tagTICKDATA> ticks;
    tagDBFETCHREQUEST request;
    request.code[0] = u'I', request.code[1] = u'F', request.code[2] = u'0', request.code[3] = u'1';
    request.minuteList = &bars;
    request.tickList = &ticks;
    // Fetch only the newest records, as a pump that keeps up does.
    const uint32_t ticksHeld = s.chartSeries.empty() ? 0 : s.chartSeries[0]->tickCount;
    const uint32_t barsHeld = s.chartSeries.empty() ? 0 : s.chartSeries[0]->barCount;
    s.FetchMinuteBarsFrom(barsHeld > 4 ? barsHeld - 4 : 0, &request);
    s.FetchTicksFrom(ticksHeld > 8 ? ticksHeld - 8 : 0, &request);
    // Keep the long-lived store bounded.
    if ((s.chartSeries.size() && s.chartSeries[0]->tickCount > 200000) || s.groupProducts.size() > 5000 ||
        s.products.size() > 5000)
        s.Clear();
    return 0;
}
