/*
 * Packs the column positions and price lists of a market price view into one flat record, unpacks
 * it again, and moves the record in and out of a tag value store. Writer and reader walk the same
 * field order, so a change to one needs the same change to the other. Reading fills a separate
 * state and hands it over only after the whole record has passed its checks.
 */
#include "Quorvex/windows/market/MarketPriceState.h"

#include "Quorvex/shell/core/TagValueStore.h"
#include "platform/core/ByteReader.h"
#include "platform/core/ByteWriter.h"
#include "platform/core/Utf16.h"

namespace {

// A fixed text field taken only when a zero unit ends it inside the field.
bool readTerminated(platform::ByteReader &reader, size_t units, std::u16string &out) {
    // The string spans the whole field, so the search below covers exactly its units and finding
    // no zero means the terminator is missing.
    std::u16string field(units, u'\0');
    if (!reader.bytes(field.data(), units * sizeof(char16_t)))
        return false;
    const size_t end = field.find(u'\0');
    if (end == std::u16string::npos)
        return false;
    field.resize(end);
    out = std::move(field);
    return true;
}

bool readList(platform::ByteReader &reader, std::u16string &name, std::vector<std::u16string> &codes) {
    uint32_t count = 0;
    if (!readTerminated(reader, kListNameUnits, name) || !reader.u32(count))
        return false;
    // The count cannot ask for more codes than the record still holds.
    if (count > reader.remaining() / kViewStateCodeSize)
        return false;
    codes.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        if (!readTerminated(reader, kCodeWidth, codes.emplace_back()))
            return false;
    return true;
}

} // namespace

std::vector<uint8_t> WriteMarketPriceViewState(const tagCOLUMNINFO (&columns)[kColumnCount],
                                               const tagPRICELIST (&lists)[kPriceListCount]) {
    size_t products = 0;
    for (const tagPRICELIST &list : lists)
        products += list.products.size();
    // Three products in all give 556 + 3 x 100 = 856 bytes, the same sum the reader checks the
    // length against.
    platform::ByteWriter writer(kViewStateFixedSize + products * kViewStateCodeSize);
    for (const tagCOLUMNINFO &column : columns)
        writer.i32(column.position);
    for (const tagPRICELIST &list : lists) {
        writer.bytes(list.name, sizeof list.name); // as held, the terminator inside
        writer.u32(static_cast<uint32_t>(list.products.size()));
        // The pointers are followed without a check, so a list must hold no null product.
        for (const tagPRODUCTRECORD *product : list.products)
            writer.bytes(product->code, kViewStateCodeSize);
    }
    return writer.take();
}

bool ReadMarketPriceViewState(const void *data, size_t size, MarketPriceViewState &out) {
    platform::ByteReader reader(data, size);
    MarketPriceViewState state;
    for (int32_t &position : state.positions)
        if (!reader.i32(position))
            return false;
    uint64_t products = 0;
    for (size_t i = 0; i < kPriceListCount; ++i) {
        if (!readList(reader, state.names[i], state.codes[i]))
            return false;
        products += state.codes[i].size();
    }
    // The length must match exactly: with two codes counted, 756 bytes pass, while 757 are refused
    // for the stray byte.
    if (uint64_t{size} != kViewStateFixedSize + products * kViewStateCodeSize || reader.remaining() != 0)
        return false;
    if (!IsValidColumnLayout(state.positions))
        return false;
    out = std::move(state);
    return true;
}

void WriteMarketPriceViewTag(CTagValueStore &store, const std::vector<uint8_t> &record) {
    store.Add(WST_MARKET_PRICE_VIEW, record.data(), static_cast<uint32_t>(record.size()));
}

bool ReadMarketPriceViewTag(const CTagValueStore &store, MarketPriceViewState &out) {
    // This call passes no buffer and is used for the length alone; the second call must report
    // that same length or the record is dropped.
    const uint32_t length = store.Find(WST_MARKET_PRICE_VIEW, nullptr, 0);
    if (length == 0)
        return false;
    std::vector<uint8_t> record(length);
    if (store.Find(WST_MARKET_PRICE_VIEW, record.data(), length) != length)
        return false;
    return ReadMarketPriceViewState(record.data(), record.size(), out);
}
