// The settlement statement: its joined record read field by field through the bounded reader,
// and the fixed-pitch text of five sections made of it (titles, headings, data and total lines,
// the funds, the risk notices and the closing note). Column widths count UTF-16 units; a value
// wider than its column pushes the rest of its line right and is never cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct StatementTrade {
    std::u16string date, product, exchange;
    uint32_t quantity = 0;
    bool buy = false;
    bool open = false;
    double price = 0, amount = 0, fee = 0;
};

struct StatementClosing {
    std::u16string openDate, tradeDate, product;
    uint32_t quantity = 0;
    bool buy = false;
    double closePrice = 0, openPrice = 0, previousSettlement = 0, profit = 0, floatingProfit = 0;
};

struct StatementPosition {
    std::u16string product;
    uint32_t quantity = 0;
    bool buy = false;
    double settlement = 0, previousSettlement = 0, openPrice = 0, profit = 0, margin = 0;
};

struct StatementRecord {
    std::u16string customerNo, firstDate, lastDate, customerName;
    double previousEquity = 0, deposits = 0, positionProfit = 0, closingProfit = 0, fees = 0;
    double equity = 0, marginInUse = 0, available = 0, riskRate = 0, marginToAdd = 0, pledged = 0;
    std::vector<StatementTrade> trades;
    std::vector<StatementClosing> closings;
    std::vector<StatementPosition> positions;
};

// The entries the head counts must fit the record (checked in 64 bits before any entry is read);
// texts are read only up to their fields. False, with `out` untouched, when anything does not fit.
bool ReadStatementRecord(const uint8_t *data, size_t size, StatementRecord &out);

std::u16string BuildStatementText(const StatementRecord &record);

// A statement text as the statement dialog saves it: the byte-order mark FF FE, then the text
// in UTF-16 little-endian, without a terminator.
std::string StatementFileBytes(std::u16string_view text);
