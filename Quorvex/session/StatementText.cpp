// Reading the statement record and laying out its text.
#include "Quorvex/session/StatementText.h"

#include "Quorvex/session/StatementRecords.h"
#include "platform/core/ByteReader.h"
#include "platform/core/Gbk.h"

#include <charconv>
#include <initializer_list>
#include <string_view>

namespace {

using platform::ByteReader;

// ---------------------------------------------------------------------------------------------
// Reading

// A text field of an entry, read at its offset and never past its width.
std::u16string gbkAt(ByteReader &r, size_t offset, size_t width) {
    // A failed seek or read yields an empty text and no error of its own. The field readers all
    // work this way; readHead and readEntries ask ok() once after the last field.
    std::string bytes;
    if (!r.seek(offset) || !r.text8(bytes, width))
        return {};
    return platform::fromGbk(bytes);
}

// The width counts UTF-16 units, not bytes.
std::u16string utf16At(ByteReader &r, size_t offset, size_t width) {
    std::u16string text;
    if (!r.seek(offset))
        return {};
    r.text16(text, width);
    return text;
}

// Copies the bytes into a local value, so the data need not be aligned for T. A field that cannot
// be reached reads as zero.
template <class T> T scalarAt(ByteReader &r, size_t offset) {
    T value{};
    if (r.seek(offset))
        r.bytes(&value, sizeof value);
    return value;
}

// Expands to three arguments: reader, offset and width in bytes.
#define FIELD_AT(r, record, field) (r), offsetof(record, field), sizeof(record::field)
#define TEXT8(r, record, field) gbkAt(FIELD_AT(r, record, field))
// The division applies only to the last argument of FIELD_AT, the width: customerName has 46
// bytes, hence 23 units.
#define TEXT16(r, record, field) utf16At(FIELD_AT(r, record, field) / sizeof(char16_t))
// The type comes from the record's field, so the number of bytes read follows the struct.
#define SCALAR(r, record, field) scalarAt<decltype(record::field)>(r, offsetof(record, field))

// Takes the reader by value, so seeking about in the head does not move the caller's reader. The
// head's userId is not carried into the record.
bool readHead(ByteReader r, StatementRecord &s, uint32_t (&counts)[3]) {
    using H = tagSTATEMENTHEAD;
    s.customerNo = TEXT8(r, H, customerNo);
    s.firstDate = TEXT8(r, H, firstDate);
    s.lastDate = TEXT8(r, H, lastDate);
    s.customerName = TEXT16(r, H, customerName);
    double *funds[] = {&s.previousEquity, &s.deposits,  &s.positionProfit, &s.closingProfit, &s.fees,   &s.equity,
                       &s.marginInUse,    &s.available, &s.riskRate,       &s.marginToAdd,   &s.pledged};
    // Amount i lies at 152 + 8 * i; riskRate, the ninth, is at 152 + 64 = 216. The order of funds
    // must therefore be that of tagSTATEMENTHEAD.
    for (size_t i = 0; i < std::size(funds); ++i)
        *funds[i] = scalarAt<double>(r, offsetof(H, previousEquity) + i * sizeof(double));
    // The order trades, closings, positions is the one ReadStatementRecord relies on for its size
    // sum and its three reads.
    counts[0] = SCALAR(r, H, tradeCount);
    counts[1] = SCALAR(r, H, closingCount);
    counts[2] = SCALAR(r, H, positionCount);
    return r.ok();
}

StatementTrade readTrade(ByteReader &r) {
    using E = tagSTATEMENTTRADE;
    StatementTrade t;
    t.date = TEXT8(r, E, date);
    t.product = TEXT8(r, E, product);
    t.exchange = TEXT16(r, E, exchange);
    t.quantity = SCALAR(r, E, quantity);
    t.buy = SCALAR(r, E, buy) != 0;
    t.open = SCALAR(r, E, open) != 0;
    t.price = SCALAR(r, E, price);
    t.amount = SCALAR(r, E, amount);
    t.fee = SCALAR(r, E, fee);
    return t;
}

StatementClosing readClosing(ByteReader &r) {
    using E = tagSTATEMENTCLOSING;
    StatementClosing c;
    c.openDate = TEXT8(r, E, openDate);
    c.tradeDate = TEXT8(r, E, tradeDate);
    c.product = TEXT8(r, E, product);
    c.quantity = SCALAR(r, E, quantity);
    c.buy = SCALAR(r, E, buy) != 0;
    c.closePrice = SCALAR(r, E, closePrice);
    c.openPrice = SCALAR(r, E, openPrice);
    c.previousSettlement = SCALAR(r, E, previousSettlement);
    c.profit = SCALAR(r, E, profit);
    c.floatingProfit = SCALAR(r, E, floatingProfit);
    return c;
}

StatementPosition readPosition(ByteReader &r) {
    using E = tagSTATEMENTPOSITION;
    StatementPosition p;
    p.product = TEXT8(r, E, product);
    p.quantity = SCALAR(r, E, quantity);
    p.buy = SCALAR(r, E, buy) != 0;
    p.settlement = SCALAR(r, E, settlement);
    p.previousSettlement = SCALAR(r, E, previousSettlement);
    p.openPrice = SCALAR(r, E, openPrice);
    p.profit = SCALAR(r, E, profit);
    p.margin = SCALAR(r, E, margin);
    return p;
}

#undef SCALAR
#undef TEXT16
#undef TEXT8
#undef FIELD_AT

// Each entry through a reader over exactly its own bytes.
template <class Entry, class Item>
bool readEntries(ByteReader &r, uint32_t count, std::vector<Item> &out, Item (*read)(ByteReader &)) {
    // The caller has compared the counts with the record's size beforehand, so a huge count does
    // not get as far as this allocation.
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Field offsets count from the start of the entry, which is why each one gets a reader of
        // its own.
        ByteReader entry;
        if (!r.sub(sizeof(Entry), entry))
            return false;
        out.push_back(read(entry));
        // A damaged entry is already in the list at this point. That does no harm, because the
        // caller drops the whole record on false.
        if (!entry.ok())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Layout

constexpr char16_t kLineEnd[] = u"\r\n";
// The trade table's width in fixed-pitch cells, a Chinese character taking two:
// 11+11+9+10+10+11+15+13+11 = 101.
constexpr size_t kSeparatorWidth = 101;
constexpr char16_t kBuy[] = u"买入";
constexpr char16_t kSell[] = u"卖出";

// Widths count UTF-16 units, while a Chinese character fills two cells in a fixed-pitch font. A
// title's width is thus its column's cells less one for each such character: the four characters
// of the trade date title in width 7 give 3 spaces and 8 cells, 11 in all, like the date below.
struct Column {
    const char16_t *title;
    size_t width;
};

// The column titles of each section and the widths they are right-aligned to.
constexpr Column kTradeTitles[] = {{u"成交日期", 7}, {u"合  约", 9},    {u"手数", 7},     {u"买/卖", 8}, {u"开/平", 8},
                                   {u"价格", 9},     {u"成交金额", 11}, {u"交易费用", 9}, {u"交易所", 8}};
constexpr Column kClosingTitles[] = {{u"成交日期", 7}, {u"合  约", 7},   {u"手数", 5},     {u"买/卖", 5},
                                     {u"平仓价", 6},   {u"前结算价", 6}, {u"盈亏(盯)", 8}, {u"开仓日期", 7},
                                     {u"开仓价", 6},   {u"盈亏(浮)", 8}};
constexpr Column kPositionTitles[] = {{u"合  约", 9},  {u"手数", 8},    {u"买/卖", 8},     {u"结算价", 11},
                                      {u"前结价", 11}, {u"开仓价", 11}, {u"盯市盈亏", 10}, {u"持仓保证金", 8}};
constexpr Column kFundsTitles1[] = {
    {u"上日权益", 12}, {u"资金存取", 11}, {u"持仓盈亏(盯)", 12}, {u"平仓盈亏(盯)", 12}, {u"手续费", 10}};
constexpr Column kFundsTitles2[] = {{u"本日权益", 12}, {u"保证金占用", 10}, {u"可用资金", 13},
                                    {u"风险率", 13},   {u"追加保证金", 13}, {u"质押资金", 9}};

// Widths of the data and total lines.
constexpr size_t kTradeWidths[] = {11, 11, 9, 8, 8, 11, 15, 13, 9};
// The total lines need widths of their own because their cells hold other characters. The
// two-character label in width 9 fills 11 cells, as a date of width 11 does; the blank under
// buy/sell needs 10 where the two-character side needs 8.
constexpr size_t kTradeTotalWidths[] = {9, 11, 9, 10, 10, 11, 15, 13, 11};
constexpr size_t kClosingWidths[] = {11, 9, 7, 5, 9, 10, 11, 11, 9, 11};
constexpr size_t kClosingTotalWidths[] = {9, 9, 7, 7, 7, 10, 11, 11, 9, 11};
constexpr size_t kPositionWidths[] = {11, 10, 8, 14, 14, 14, 14, 13};
// The same adjustment as for the trades: label 9 for 11, blank side 10 for 8. Both lines come to
// 100 cells.
constexpr size_t kPositionTotalWidths[] = {9, 10, 10, 14, 14, 14, 14, 13};
constexpr size_t kFundsWidths1[] = {16, 15, 17, 17, 13};
// The second funds line has six columns, each as wide in cells as its title: the five-character
// title of width 13 takes 18.
constexpr size_t kFundsWidths2[] = {16, 15, 17, 16, 18, 13};

// Titles are right-aligned to this width so that they end up centred: nine units leave 43 spaces,
// and the text then covers cells 43 to 57 of the 101.
constexpr size_t kTitleWidth = 52;
constexpr size_t kWideTitleWidth = 54; // positions and funds

// Widens char by char, which is right only for ASCII. Its callers pass the output of to_chars and
// to_string.
std::u16string ascii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

// "%0.2f", independent of the process's locale.
std::u16string money(double value) {
    char buffer[400]; // the longest fixed form of a double with two decimals fits
    // to_chars writes no terminator, so the length comes from result.ptr. The longest value has a
    // sign, 309 digits, the point and two decimals, 313 characters, so the error code is not
    // looked at. Infinity and NaN come out as words such as "inf".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return ascii(std::string_view(buffer, result.ptr - buffer));
}

// Takes 64 bits because the total lines pass sums of 32-bit quantities.
std::u16string count(uint64_t value) {
    return ascii(std::to_string(value));
}

// The value is already in percent and is not multiplied: 85.5 gives "85.50%".
std::u16string percent(double value) {
    return money(value) + u"%";
}

const char16_t *side(bool buy) {
    return buy ? kBuy : kSell;
}

// The comparison also guards the subtraction, which is unsigned and would wrap for a longer value.
// "12.50" in width 11 gets six spaces; a value as wide as its column touches the one before it.
void alignRight(std::u16string &out, std::u16string_view value, size_t width) {
    if (value.size() < width)
        out.append(width - value.size(), u' ');
    out += value;
}

void alignLeft(std::u16string &out, std::u16string_view value, size_t width) {
    out += value;
    if (value.size() < width)
        out.append(width - value.size(), u' ');
}

// N is deduced from the widths and from the values, so a line with a cell too many or too few does
// not compile.
template <size_t N> void row(std::u16string &out, const size_t (&widths)[N], const std::u16string (&values)[N]) {
    for (size_t i = 0; i < N; ++i)
        alignRight(out, values[i], widths[i]);
    out += kLineEnd;
}

template <size_t N> void headings(std::u16string &out, const Column (&columns)[N]) {
    for (const Column &c : columns)
        alignRight(out, c.title, c.width);
    out += kLineEnd;
}

void separator(std::u16string &out) {
    out.append(kSeparatorWidth, u'-');
    out += kLineEnd;
}

void title(std::u16string &out, std::u16string_view text, size_t width) {
    alignRight(out, text, width);
    out += kLineEnd;
}

// Title, separator and headings of a section; its lines follow.
template <size_t N>
void sectionHead(std::u16string &out, std::u16string_view text, size_t width, const Column (&columns)[N]) {
    title(out, text, width);
    separator(out);
    headings(out, columns);
}

void sectionTail(std::u16string &out) {
    separator(out);
    out += kLineEnd;
}

// Number and name are padded on the right, so the labels after them start at the same place
// whatever their length.
void header(std::u16string &out, const StatementRecord &s) {
    title(out, u"客 户 结 算 单", kTitleWidth);
    out += u"客户号:";
    alignLeft(out, s.customerNo, 16);
    out += u"客户名称:";
    alignLeft(out, s.customerName, 43);
    out += u"起止日期:" + s.firstDate + u"-" + s.lastDate;
    out += kLineEnd;
    out += kLineEnd;
}

// With no trades the section still has its headings and a total line of 0 and 0.00. The other two
// tables behave alike.
void trades(std::u16string &out, const StatementRecord &s) {
    sectionHead(out, u"成 交 记 录 单", kTitleWidth, kTradeTitles);
    uint64_t quantity = 0;
    double amount = 0, fees = 0;
    for (const StatementTrade &t : s.trades) {
        row(out, kTradeWidths,
            {t.date, t.product, count(t.quantity), side(t.buy), t.open ? u"开仓" : u"平仓", money(t.price),
             money(t.amount), money(t.fee), t.exchange});
        quantity += t.quantity;
        amount += t.amount;
        fees += t.fee;
    }
    // Every column needs a cell, so those without a total get an empty text, which alignRight
    // turns into spaces.
    row(out, kTradeTotalWidths, {u"合计", u"", count(quantity), u"", u"", u"", money(amount), money(fees), u""});
    sectionTail(out);
}

void closings(std::u16string &out, const StatementRecord &s) {
    sectionHead(out, u"平 仓 盈 亏 单", kTitleWidth, kClosingTitles);
    uint64_t quantity = 0;
    double profit = 0, floating = 0;
    for (const StatementClosing &c : s.closings) {
        // The cells follow kClosingTitles, not the record: the trade date comes first and the
        // opening date eighth.
        row(out, kClosingWidths,
            {c.tradeDate, c.product, count(c.quantity), side(c.buy), money(c.closePrice), money(c.previousSettlement),
             money(c.profit), c.openDate, money(c.openPrice), money(c.floatingProfit)});
        quantity += c.quantity;
        profit += c.profit;
        floating += c.floatingProfit;
    }
    // The two profits must stay in the seventh and tenth cells to stand under their columns.
    row(out, kClosingTotalWidths,
        {u"合计", u"", count(quantity), u"", u"", u"", money(profit), u"", u"", money(floating)});
    sectionTail(out);
}

void positions(std::u16string &out, const StatementRecord &s) {
    sectionHead(out, u"持 仓 盈 亏 汇 总", kWideTitleWidth, kPositionTitles);
    uint64_t quantity = 0;
    double profit = 0, margin = 0;
    for (const StatementPosition &p : s.positions) {
        row(out, kPositionWidths,
            {p.product, count(p.quantity), side(p.buy), money(p.settlement), money(p.previousSettlement),
             money(p.openPrice), money(p.profit), money(p.margin)});
        quantity += p.quantity;
        profit += p.profit;
        margin += p.margin;
    }
    row(out, kPositionTotalWidths, {u"合计", count(quantity), u"", u"", u"", u"", money(profit), money(margin)});
    sectionTail(out);
}

// Both groups of figures share one section: the second headings follow the first line with no
// separator between them.
void funds(std::u16string &out, const StatementRecord &s) {
    title(out, u"资 金 清 单", kWideTitleWidth);
    separator(out);
    headings(out, kFundsTitles1);
    row(out, kFundsWidths1,
        {money(s.previousEquity), money(s.deposits), money(s.positionProfit), money(s.closingProfit), money(s.fees)});
    headings(out, kFundsTitles2);
    row(out, kFundsWidths2,
        {money(s.equity), money(s.marginInUse), money(s.available), percent(s.riskRate), money(s.marginToAdd),
         money(s.pledged)});
    sectionTail(out);
}

void notices(std::u16string &out, const StatementRecord &s) {
    // Strictly above 100: a rate of exactly 100 gives no warning, and neither does NaN. The
    // closing note below is added in either case.
    if (s.riskRate > 100.0) {
        const std::u16string reached = s.customerName + u"请及时追加保证金,您的风险率已达" + percent(s.riskRate);
        out += u"追保通知:" + reached + u".\r\n\r\n\r\n\r\n";
        out += u"强平警告:" + reached + u",如不及时追加资金本公司可能采取强平措施.\r\n\r\n\r\n";
    }
    out += u"注：" + s.customerName +
           u"若有异议，请在下一交易日开市前通过书面提出，否则视为对本账单所做事项确认．\r\n\r\n\t客户(或受托人)签字:   "
           u"   ";
}

} // namespace

bool ReadStatementRecord(const uint8_t *data, size_t size, StatementRecord &out) {
    ByteReader r(data, size);
    // Taking the head off first leaves r at the first trade, where the entry reads begin.
    ByteReader head;
    if (!r.sub(sizeof(tagSTATEMENTHEAD), head))
        return false;
    // Filled apart from out, so that a failure halfway leaves the caller's record as it was.
    StatementRecord s;
    uint32_t counts[3] = {};
    if (!readHead(head, s, counts))
        return false;
    // Two trades, one closing and one position need 256 + 240 + 136 + 104 = 736 bytes. Three
    // counts of the largest 32-bit value still fit 64 bits, whereas a 32-bit sum could wrap to a
    // small number and pass.
    const uint64_t needed = uint64_t(sizeof(tagSTATEMENTHEAD)) + uint64_t(sizeof(tagSTATEMENTTRADE)) * counts[0] +
                            uint64_t(sizeof(tagSTATEMENTCLOSING)) * counts[1] +
                            uint64_t(sizeof(tagSTATEMENTPOSITION)) * counts[2];
    // Only a record that is too short fails; bytes after the last entry are ignored.
    if (needed > size)
        return false;
    // The three reads share r and must run in the order the lists lie in the record. The first
    // failure stops the rest.
    if (!readEntries<tagSTATEMENTTRADE>(r, counts[0], s.trades, &readTrade) ||
        !readEntries<tagSTATEMENTCLOSING>(r, counts[1], s.closings, &readClosing) ||
        !readEntries<tagSTATEMENTPOSITION>(r, counts[2], s.positions, &readPosition))
        return false;
    out = std::move(s);
    return true;
}

// The sections are appended to one string, so the order of the calls is the order on the page.
std::u16string BuildStatementText(const StatementRecord &record) {
    std::u16string out;
    header(out, record);
    trades(out, record);
    closings(out, record);
    positions(out, record);
    funds(out, record);
    notices(out, record);
    out += kLineEnd;
    return out;
}

std::string StatementFileBytes(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + text.size() * 2);
    for (char16_t unit : text) {
        // Low byte first, whatever the machine's own order: U+4E70 becomes 70 4E. A surrogate pair
        // goes out as its two units.
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    return bytes;
}
