// The market price window's plain parts: the column catalogue (text and click price of every
// entry), the display positions and the column editor's moves, the price lists, the group tree
// and its branch drops, and the view-state record (tag 400) byte for byte with the records its
// reader refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Quorvex/shell/core/TagValueStore.h"
#include "Quorvex/windows/market/MarketPriceColumns.h"
#include "Quorvex/windows/market/MarketPriceState.h"
#include "Quorvex/windows/market/ProductTree.h"
#include "platform/core/Utf16.h"

namespace {

// Nearly every field has a value of its own, so a column that reads the wrong field shows up in
// the table below.
tagPRODUCTRECORD sampleProduct() {
    tagPRODUCTRECORD p{};
    platform::copyField(p.code, u"CU2503");
    platform::copyField(p.nameSimplified, u"沪铜2503");
    platform::copyField(p.nameTraditional, u"滬銅2503");
    platform::copyField(p.nameEnglish, u"Copper 2503");
    platform::copyField(p.market, u"SHFE");
    p.tradingState = 2;
    p.bidQty = 11;
    p.bid = 100.25;
    p.ask = 100.5;
    p.askQty = 12;
    // Three decimals separate the two uses of the price: the cell shows 100.38, while a click
    // passes on 100.376 unrounded.
    p.last = 100.376;
    p.equilibrium = 99.5;
    p.lastQty = 3;
    p.openInterest = 7;
    p.lotSize = 5;
    p.contractValue = 501.876;
    p.change = -1.5;
    // The change is stored as a ratio, not a percentage: 0.0123 is shown as "1.2%".
    p.changePercent = 0.0123;
    p.volume = 4000;
    p.high = 101;
    p.low = 98.5;
    p.close = 100.1;
    p.settlement = 100.2;
    p.upperLimit = 110;
    p.lowerLimit = 90;
    p.open = 99;
    p.previousClose = 98;
    platform::copyField(p.closeDate, u"20250314");
    p.strike = 3800;
    platform::copyField(p.expiry, u"20250325");
    return p;
}

ColumnTextContext context(uint32_t language = 2052) {
    ColumnTextContext c;
    c.language = language;
    // The state number is added to '0' as one character, which gives a digit only for states 0 to
    // 9.
    for (uint32_t s = 0; s < kTradingStateCount; ++s)
        c.stateTexts[s] = u"state" + std::u16string(1, char16_t(u'0' + s));
    return c;
}

// The index is the catalogue entry and the value its display column, with -1 for hidden. {0, -1,
// 1} puts entry 0 first, hides entry 1 and puts entry 2 second; every entry not named is hidden.
// The list must not be longer than the catalogue.
ColumnPositions positionsOf(std::initializer_list<int32_t> shownFirst) {
    ColumnPositions p;
    p.fill(-1);
    size_t i = 0;
    for (int32_t v : shownFirst)
        p[i++] = v;
    return p;
}

ColumnPositions allShown() {
    ColumnPositions p;
    for (size_t i = 0; i < kColumnCount; ++i)
        p[i] = static_cast<int32_t>(i);
    return p;
}

} // namespace

// Clicking a price cell passes that cell's own price. Codes, names, quantities and changes pass
// the last price, and the date entries and entry 27 pass 0.
TEST(MarketPriceColumns, EveryEntryShowsItsValueAndPassesItsPrice) {
    const tagPRODUCTRECORD p = sampleProduct();
    struct Row {
        size_t entry;
        const char16_t *text;
        double click;
    };
    const Row rows[] = {
        {0, u"CU2503", 100.376}, {1, u"沪铜2503", 100.376}, {2, u"SHFE", 100.376},   {3, u"state2", 100.376},
        {4, u"11", 100.376},     {5, u"100.25", 100.25},    {6, u"100.50", 100.5},   {7, u"12", 100.376},
        {8, u"100.38", 100.376}, {9, u"99.50", 99.5},       {10, u"3", 100.376},     {11, u"7", 100.376},
        {12, u"5", 100.376},     {13, u"501.88", 100.376},  {14, u"-1.50", 100.376}, {15, u"1.2%", 100.376},
        {16, u"4000", 100.376},  {17, u"101.00", 101},      {18, u"98.50", 98.5},    {19, u"100.10", 100.1},
        {20, u"100.20", 100.2},  {21, u"110.00", 110},      {22, u"90.00", 90},      {23, u"99.00", 99},
        {24, u"98.00", 98},      {25, u"20250314", 0},      {26, u"3800.00", 3800},  {27, u"", 0},
        {28, u"20250325", 0},
    };
    // A new catalogue entry fails here until it gets a row in the table.
    ASSERT_EQ(std::size(rows), kColumnCount);
    for (const Row &row : rows) {
        EXPECT_EQ(MarketColumnText(p, row.entry, context()), row.text) << "entry " << row.entry;
        EXPECT_EQ(MarketColumnClickPrice(p, row.entry), row.click) << "entry " << row.entry;
    }
    // kColumnCount is the first index past the catalogue; it must give an empty text and 0 rather
    // than read beyond the end.
    EXPECT_EQ(MarketColumnText(p, kColumnCount, context()), u"");
    EXPECT_EQ(MarketColumnClickPrice(p, kColumnCount), 0.0);
}

TEST(MarketPriceColumns, StateNameAndOpenInterestFollowTheirRules) {
    tagPRODUCTRECORD p = sampleProduct();
    struct Case {
        uint32_t state;
        uint32_t openInterest;
        const char16_t *shownInterest;
        const char16_t *shownState;
    };
    // In state 0 the open interest is halved in whole numbers, so 7 shows as "3"; in the other
    // states tested it is shown as stored.
    const Case cases[] = {
        {0, 7, u"3", u"state0"}, // before trading the store holds it twice over
        {2, 7, u"7", u"state2"},
        {8, 9, u"9", u"state8"},
        {9, 9, u"9", u""}, // no such state
    };
    for (const Case &c : cases) {
        p.tradingState = c.state;
        p.openInterest = c.openInterest;
        EXPECT_EQ(MarketColumnText(p, 11, context()), c.shownInterest) << c.state;
        EXPECT_EQ(MarketColumnText(p, 3, context()), c.shownState) << c.state;
    }
    // The language picks one of the record's three names. One that has none, such as 1041, gives
    // an empty text and doesn't fall back to another name.
    const std::pair<uint32_t, const char16_t *> names[] = {
        {2052, u"沪铜2503"}, {1028, u"滬銅2503"}, {1033, u"Copper 2503"}, {1041, u""}};
    for (const auto &[language, name] : names)
        EXPECT_EQ(MarketColumnText(p, 1, context(language)), name) << language;
    p.changePercent = -0.0456;
    EXPECT_EQ(MarketColumnText(p, 15, context()), u"-4.6%");
}

TEST(MarketPriceColumns, PositionsGiveColumnsAndValidLayouts) {
    EXPECT_EQ(MarketColumnCount(allShown()), 29);
    // The count is the highest position plus one: positions 0 and 1 give 2, and the hidden entry
    // between them doesn't matter.
    EXPECT_EQ(MarketColumnCount(positionsOf({0, -1, 1})), 2);
    ColumnPositions none;
    none.fill(-1);
    EXPECT_EQ(MarketColumnCount(none), 1) << "the scan starts from 0";
    // The lookup goes the other way, from display column to catalogue entry: column 1 belongs to
    // entry 2, and column 2 has no entry.
    EXPECT_EQ(EntryAtColumn(positionsOf({0, -1, 1}), 1), 2u);
    EXPECT_EQ(EntryAtColumn(positionsOf({0, -1, 1}), 2), std::nullopt);

    struct Case {
        const char *name;
        ColumnPositions positions;
        bool valid;
    };
    // Swapping two positions still uses each of 0 to 28 once, so it is a valid layout as long as
    // entry 0 stays at 0.
    ColumnPositions swapped = allShown();
    std::swap(swapped[3], swapped[4]);
    ColumnPositions idMoved = allShown();
    std::swap(idMoved[0], idMoved[1]);
    ColumnPositions minusTwo = positionsOf({0, 1});
    // Apart from this value the layout is valid, so the refusal can only come from the -2.
    minusTwo[5] = -2;
    const Case cases[] = {
        {"all shown", allShown(), true},
        {"a reordering", swapped, true},
        {"only *ID", positionsOf({0}), true},
        {"*ID not first", idMoved, false},
        {"*ID hidden", positionsOf({-1, 0}), false},
        {"a gap", positionsOf({0, 2}), false},
        {"a repeat", positionsOf({0, 1, 1}), false},
        {"hidden is only -1", minusTwo, false},
        {"past the columns", positionsOf({0, 29}), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsValidColumnLayout(c.positions), c.valid) << c.name;
}

TEST(MarketPriceColumns, EditorMovesKeepTheLayout) {
    // Only "*ID" shown: an insert lands at 1 whatever is selected.
    for (std::optional<size_t> selected : {std::optional<size_t>(), std::optional<size_t>(0)}) {
        ColumnPositions p = positionsOf({0});
        // The second argument counts within the hidden entries, not the catalogue. With only entry
        // 0 shown the hidden ones are 1, 2, 3, 4, 5 and so on, so index 4 means entry 5.
        ASSERT_TRUE(InsertColumn(p, 4, selected));
        EXPECT_EQ(p[5], 1) << "the fifth hidden entry is entry 5";
        EXPECT_TRUE(IsValidColumnLayout(p));
    }
    // Inserting before the selected column moves it and the ones after it on.
    ColumnPositions p = positionsOf({0, 1, 2});
    // The hidden list starts at entry 3, so index 0 means entry 3. It takes position 1, and
    // entries 1 and 2 move on to 2 and 3.
    ASSERT_TRUE(InsertColumn(p, 0, 1)); // entry 3, before "Name"
    EXPECT_EQ(ShownEntries(p), (std::vector<size_t>{0, 3, 1, 2}));
    EXPECT_FALSE(InsertColumn(p, 99, std::nullopt)) << "no such hidden entry";

    // Hiding position 3 of 5 keeps the other four at 0 to 3 in their old order.
    p = positionsOf({0, 4, 1, 3, 2});
    ASSERT_TRUE(HideColumn(p, 3));
    EXPECT_EQ(ShownEntries(p), (std::vector<size_t>{0, 2, 4, 1}));
    // Hidden entries are listed in catalogue order, so the entry just hidden comes back at the
    // front, before 5 and the later ones.
    EXPECT_EQ(HiddenEntries(p).front(), 3u);
    EXPECT_TRUE(IsValidColumnLayout(p));
    EXPECT_FALSE(HideColumn(p, 0)) << "*ID stays";
    EXPECT_FALSE(HideColumn(p, 9)) << "nothing there";

    // Moving: never before *ID, never past the end.
    p = positionsOf({0, 1, 2});
    // The flag is true for a move towards the front and false towards the end. The result is the
    // column's new position, or nothing when the move is refused and the layout stays as it was.
    EXPECT_EQ(MoveColumn(p, 1, true), std::nullopt);
    EXPECT_EQ(MoveColumn(p, 2, false), std::nullopt);
    EXPECT_EQ(MoveColumn(p, 0, false), std::nullopt);
    EXPECT_EQ(ShownEntries(p), (std::vector<size_t>{0, 1, 2}));
    // The returned position lets the caller keep the moved column selected; passing it to the
    // opposite move below restores the old order.
    EXPECT_EQ(MoveColumn(p, 1, false), 2u);
    EXPECT_EQ(ShownEntries(p), (std::vector<size_t>{0, 2, 1}));
    EXPECT_EQ(MoveColumn(p, 2, true), 1u);
    EXPECT_EQ(ShownEntries(p), (std::vector<size_t>{0, 1, 2}));
}

TEST(MarketPriceColumns, ListsHoldAProductOnceAndCutTheirNames) {
    tagPRODUCTRECORD a = sampleProduct();
    tagPRODUCTRECORD b = sampleProduct();
    platform::copyField(b.code, u"AL2503");
    tagPRICELIST list{};
    // The list stores the address, not a copy, so both records must live as long as the list does.
    EXPECT_TRUE(AddToPriceList(list, &a));
    EXPECT_FALSE(AddToPriceList(list, &a)) << "added twice, one row";
    EXPECT_FALSE(AddToPriceList(list, nullptr));
    EXPECT_TRUE(AddToPriceList(list, &b));
    EXPECT_TRUE(PriceListHolds(list, u"AL2503"));
    EXPECT_FALSE(PriceListHolds(list, u"al2503")) << "exact comparison";
    EXPECT_FALSE(RemoveFromPriceList(list, u"XX"));
    EXPECT_TRUE(RemoveFromPriceList(list, u"CU2503"));
    ASSERT_EQ(list.products.size(), 1u);
    // Comparing addresses shows that the remaining row is still the caller's own record.
    EXPECT_EQ(list.products[0], &b);

    // The name field has 20 units, one of them for the terminator, so 19 characters of this text
    // remain.
    SetPriceListName(list, u"Metals and more than nineteen");
    EXPECT_EQ(platform::fieldView(list.name), u"Metals and more tha");
    // 18 letters and one surrogate pair make 20 units. A plain cut at 19 would keep half the pair,
    // so the whole pair has to go.
    std::u16string pair(18, u'x');
    pair += u"\U0001F600";
    SetPriceListName(list, pair);
    EXPECT_EQ(platform::fieldView(list.name), std::u16string(18, u'x')) << "a cut keeps surrogate pairs whole";
}

TEST(MarketPriceColumns, GroupTreeCarriesKindsAndBranchesTakeTheirProducts) {
    const ProductTreeGroup group{u"IO",
                                 {{u"F1", PRODUCT_FUTURE, 0, u""},
                                  {u"C1", PRODUCT_OPTION, OPTION_CALL, u"HS300"},
                                  {u"P1", PRODUCT_OPTION, OPTION_PUT, u"HS300"},
                                  {u"C2", PRODUCT_OPTION, OPTION_CALL, u"HS300"},
                                  {u"U1", PRODUCT_UNDERLYING, 0, u""},
                                  {u"S1", PRODUCT_SPREAD, 0, u""},
                                  {u"GONE", PRODUCT_UNKNOWN, 0, u""}}};
    // The first value is the index of the parent within this same list, -1 for the root, so a
    // parent always stands before its children. The branches come in a fixed order although the
    // group starts with a future. C1 and C2 share the HS300 node at index 5 under Call, Put has
    // its own at 8, and the product of unknown kind gets no node.
    const std::vector<ProductTreeNode> expected = {
        {-1, u"IO", MTK_GROUP},   {0, u"Underlying", MTK_UNDERLYINGS},
        {1, u"U1", MTK_PRODUCT},  {0, u"Options", MTK_OPTIONS},
        {3, u"Call", MTK_CALLS},  {4, u"HS300", MTK_UNDERLYING_NODE},
        {5, u"C1", MTK_PRODUCT},  {5, u"C2", MTK_PRODUCT},
        {3, u"Put", MTK_PUTS},    {8, u"HS300", MTK_UNDERLYING_NODE},
        {9, u"P1", MTK_PRODUCT},  {0, u"Futures", MTK_FUTURES},
        {11, u"F1", MTK_PRODUCT}, {0, u"Spreads", MTK_SPREADS},
        {13, u"S1", MTK_PRODUCT},
    };
    EXPECT_EQ(BuildProductTree({group}, {.underlyingBranch = true, .kindData = true}), expected);

    using Codes = std::vector<std::u16string>;
    // Codes come in the group's order, not the tree's. The whole group leaves out the product of
    // unknown kind, and the last two node kinds yield no codes.
    const std::pair<uint32_t, Codes> drops[] = {
        {MTK_GROUP, {u"F1", u"C1", u"P1", u"C2", u"U1", u"S1"}},
        {MTK_UNDERLYINGS, {u"U1"}},
        {MTK_OPTIONS, {u"C1", u"P1", u"C2"}},
        {MTK_CALLS, {u"C1", u"C2"}},
        {MTK_PUTS, {u"P1"}},
        {MTK_FUTURES, {u"F1"}},
        {MTK_SPREADS, {u"S1"}},
        {MTK_UNDERLYING_NODE, {}},
        {MTK_PRODUCT, {}},
    };
    for (const auto &[kind, codes] : drops)
        EXPECT_EQ(CodesOfBranch(group, kind), codes) << "node kind " << kind;
}

// --- the view-state record ---

namespace {

// The price lists hold plain pointers, and the products vector owns the records behind them. Each
// record is allocated on its own, so its address stays valid when the vector grows.
struct Lists {
    std::vector<std::unique_ptr<tagPRODUCTRECORD>> products;
    tagPRICELIST lists[kPriceListCount] = {};
    tagCOLUMNINFO columns[kColumnCount] = {};

    Lists() {
        for (size_t i = 0; i < kPriceListCount; ++i) {
            const std::string name = std::to_string(i + 1);
            // The names are decimal digits, so widening them character by character is enough; the
            // lists are called "1" to "10".
            platform::copyField(lists[i].name, std::u16string(name.begin(), name.end()));
        }
        for (size_t i = 0; i < kColumnCount; ++i)
            columns[i].position = static_cast<int32_t>(i);
    }
    void add(size_t list, const char16_t *code) {
        auto product = std::make_unique<tagPRODUCTRECORD>();
        *product = {};
        platform::copyField(product->code, code);
        // The pointer is taken before the move; moving the unique_ptr hands over ownership but
        // leaves the record where it is.
        lists[list].products.push_back(product.get());
        products.push_back(std::move(product));
    }
};

// The bytes go out lowest first, whatever the byte order of the machine: 3 becomes 3, 0, 0, 0.
void put32(std::vector<uint8_t> &out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(v >> shift));
}
// Writes exactly the given number of units, low byte first, and fills the rest with zeros. A text
// as long as the field would get no terminator.
void putText(std::vector<uint8_t> &out, std::u16string_view text, size_t units) {
    for (size_t i = 0; i < units; ++i) {
        const char16_t c = i < text.size() ? text[i] : u'\0';
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
    }
}

// The record built field by field at its documented offsets.
std::vector<uint8_t> expectedRecord(const ColumnPositions &positions,
                                    const std::vector<std::pair<std::u16string, std::vector<std::u16string>>> &lists) {
    // The 29 positions take 116 bytes. Each list then takes 40 for its name, 4 for its count and
    // 100 for each code.
    std::vector<uint8_t> out;
    for (int32_t p : positions)
        put32(out, uint32_t(p));
    for (const auto &[name, codes] : lists) {
        putText(out, name, 20);
        put32(out, uint32_t(codes.size()));
        for (const auto &code : codes)
            putText(out, code, 50);
    }
    return out;
}

// These names must match the ones the Lists constructor sets, since the record built from them is
// compared byte for byte.
std::vector<std::pair<std::u16string, std::vector<std::u16string>>> defaultLists() {
    std::vector<std::pair<std::u16string, std::vector<std::u16string>>> lists;
    for (size_t i = 0; i < kPriceListCount; ++i) {
        const std::string name = std::to_string(i + 1);
        lists.push_back({std::u16string(name.begin(), name.end()), {}});
    }
    return lists;
}

} // namespace

TEST(MarketPriceViewState, ThreeProductsInListZeroAre856Bytes) {
    Lists held;
    held.add(0, u"CU2503");
    held.add(0, u"AL2505");
    held.add(0, u"IO2503-C-3800");
    held.columns[2].position = -1; // "Market" hidden, the rest close up
    // Entries 3 to 28 move down to positions 2 to 27; without this the hidden entry would leave a
    // gap, which makes a layout invalid.
    for (size_t i = 3; i < kColumnCount; ++i)
        held.columns[i].position = static_cast<int32_t>(i - 1);
    const std::vector<uint8_t> record = WriteMarketPriceViewState(held.columns, held.lists);
    // 116 bytes of positions, ten lists at 44 bytes and three codes at 100 bytes: 116 + 440 + 300
    // = 856.
    ASSERT_EQ(record.size(), 856u);
    auto lists = defaultLists();
    lists[0].second = {u"CU2503", u"AL2505", u"IO2503-C-3800"};
    EXPECT_EQ(record, expectedRecord(PositionsOf(held.columns), lists));
    // Offsets: list 0's count at 156, its first code at 160, list 1's name after the three codes.
    EXPECT_EQ(record[156], 3);
    EXPECT_EQ(record[160], 'C');
    // List 0 ends at 160 + 3 * 100 = 460, where the name "2" of the next list begins.
    EXPECT_EQ(record[460], '2');

    MarketPriceViewState read;
    ASSERT_TRUE(ReadMarketPriceViewState(record.data(), record.size(), read));
    EXPECT_EQ(read.positions, PositionsOf(held.columns));
    EXPECT_EQ(read.names[0], u"1");
    EXPECT_EQ(read.names[9], u"10");
    EXPECT_EQ(read.codes[0], (std::vector<std::u16string>{u"CU2503", u"AL2505", u"IO2503-C-3800"}));
    EXPECT_TRUE(read.codes[1].empty());

    // Through tag 400 of a window state.
    CTagValueStore store;
    WriteMarketPriceViewTag(store, record);
    CTagValueStore back;
    // The blob is read back through a second store, so the values must come from the bytes and not
    // from what the writing store still holds.
    back.SetReadBlob(store.WriteBlob(), store.WriteSize());
    MarketPriceViewState viaTag;
    ASSERT_TRUE(ReadMarketPriceViewTag(back, viaTag));
    EXPECT_EQ(viaTag.codes[0].size(), 3u);
}

TEST(MarketPriceViewState, ARecordIsTakenOnlyWhole) {
    auto lists = defaultLists();
    lists[1].second = {u"CU2503"};
    const std::vector<uint8_t> good = expectedRecord(allShown(), lists);
    // 116 bytes of positions, ten lists at 44 and one code at 100. The offsets patched below rely
    // on this layout, with list 0 empty and the code in list 1.
    ASSERT_EQ(good.size(), 656u);
    MarketPriceViewState sentinel;
    // A name already in the output shows whether a refused record changed anything in it.
    sentinel.names[0] = u"kept";

    struct Case {
        const char *name;
        std::vector<uint8_t> record;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // The positions alone need 116 bytes, so the record ends within them.
    cases.push_back({"cut inside the positions", std::vector<uint8_t>(good.begin(), good.begin() + 100)});
    cases.push_back({"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    cases.push_back({"one byte over", longer});
    std::vector<uint8_t> hugeCount = good;
    // The offset passes the positions (116), the empty list 0 (44) and list 1's name (40), which
    // gives 200. A count of 0xFFFFFFFF times 100 bytes no longer fits in 32 bits.
    std::memset(&hugeCount[116 + 44 + 40], 0xFF, 4); // list 1's count
    cases.push_back({"a count past the record", hugeCount});
    std::vector<uint8_t> countOneMore = good;
    // The extra code would be read from list 2's bytes and even look terminated. The eight lists
    // after it then need 352 bytes, but only 252 are left.
    countOneMore[116 + 44 + 40] = 2;
    cases.push_back({"a count one more than held", countOneMore});
    std::vector<uint8_t> openName = good;
    // Only the low bytes of list 0's name are set, since the high bytes are already zero. All 20
    // units are then non-zero, so the name has no end within its field.
    for (size_t i = 0; i < 20; ++i)
        openName[116 + 2 * i] = 'N';
    cases.push_back({"a name without its terminator", openName});
    std::vector<uint8_t> openCode = good;
    for (size_t i = 0; i < 50; ++i)
        openCode[116 + 44 + 44 + 2 * i] = 'C';
    cases.push_back({"a code without its terminator", openCode});
    auto hiddenId = allShown();
    // From here on the records have the right size and proper texts, so only the check of the
    // positions can refuse them.
    hiddenId[0] = -1;
    cases.push_back({"*ID hidden", expectedRecord(hiddenId, lists)});
    auto gap = allShown();
    // Entry 28 jumps from position 28 to 40, which leaves 28 to 39 empty and lies beyond the last
    // column.
    gap[28] = 40;
    cases.push_back({"a gap in the positions", expectedRecord(gap, lists)});
    for (const Case &c : cases) {
        // Each case starts from a fresh copy, so a case that did change the output can't affect
        // the next one.
        MarketPriceViewState out = sentinel;
        EXPECT_FALSE(ReadMarketPriceViewState(c.record.data(), c.record.size(), out)) << c.name;
        EXPECT_EQ(out.names[0], u"kept") << c.name;
    }
    MarketPriceViewState out;
    // The unchanged record is accepted, which shows that each refusal above came from its own
    // alteration.
    EXPECT_TRUE(ReadMarketPriceViewState(good.data(), good.size(), out));
    EXPECT_EQ(out.codes[1], std::vector<std::u16string>{u"CU2503"});
}
