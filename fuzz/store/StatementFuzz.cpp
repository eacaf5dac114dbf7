// Feeds the settlement statement reader with outside bytes, as the joined parts of push 30
// reach it: the record is read, laid out as text and applied to the store.
#include "Quorvex/session/StatementText.h"
#include "Quorvex/session/TradingDataStore.h"

#include <cstdint>

namespace {

CTradingDataStore &fuzzStore() {
    static CTradingDataStore *s = new CTradingDataStore;
    return *s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    StatementRecord record;
    if (ReadStatementRecord(data, size, record)) {
        const std::u16string text = BuildStatementText(record);
        if (text.empty())
            __builtin_trap(); // a statement always has its sections
    }
    fuzzStore().ApplyStatementText(data, size);
    return 0;
}
