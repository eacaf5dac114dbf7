// One account at the simulated broker: its working orders, the day's fills, positions and
// cash. Orders fill against the simulated market when marketable, otherwise they work until
// the market reaches them. Conditional orders wait, marked as waiting, until their trigger:
//   I(kind,price)  kind 1: last >= price, 2: last <= price, 3: either side touched
//   T(date,time)   the simulated clock reaches the date and time
//   E, O, B, H, J  the last price reaches the first amount (either direction)
//   V(kind,date)   a validity, no trigger: the order works at once
// Every change is reported as an event that the protocol layer turns into pushes.
#pragma once

#include "tools/brokersim/MarketSimulator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace brokersim {

struct BrokerOrder {
    std::string id;         // GUID text, upper-case
    std::string orderNo;    // the broker's order number
    std::string extOrderNo; // the exchange's order number
    std::string code;
    bool buy = true;
    bool open = true;
    bool active = true;
    bool waiting = false; // a condition not met yet
    double price = 0.0;
    uint32_t quantity = 0;
    uint32_t traded = 0;
    std::string condition; // 8-bit condition text
    std::u16string initiator;
    std::u16string reference;
    uint32_t date = 0;
    uint32_t time = 0;
    uint32_t remaining() const { return quantity > traded ? quantity - traded : 0; }
};

struct BrokerTrade {
    std::string tradeNo; // unique per fill
    std::string orderId;
    std::string orderNo;
    std::string code;
    bool buy = true;
    bool open = true;
    uint32_t quantity = 0;
    double price = 0.0;
    double orderPrice = 0.0;
    std::u16string initiator;
    std::u16string reference;
    uint32_t date = 0;
    uint32_t time = 0;
};

struct BrokerPosition {
    std::string code;
    bool isLong = true;
    uint32_t previousQty = 0; // carried from the previous day
    double previousPrice = 0.0;
    uint32_t boughtToday = 0;
    double boughtAverage = 0.0;
    uint32_t soldToday = 0;
    double soldAverage = 0.0;
    uint32_t net() const;
};

enum class OrderEventKind {
    Received,    // the order was accepted
    Traded,      // a fill (trade is set)
    Reduced,     // quantity taken off the order (a cancel); quantity is set
    Activated,   // made active again
    Deactivated, // made inactive
    Triggered,   // a waiting condition was met
    Rejected,    // refused; error is set
};

struct OrderEvent {
    OrderEventKind kind;
    BrokerOrder order; // the order as it stands after the event
    BrokerTrade trade;
    uint32_t quantity = 0;
    uint16_t error = 0;
};

struct NewOrder {
    std::string code;
    bool buy = true;
    bool open = true;
    double price = 0.0;
    uint32_t quantity = 0;
    std::string condition;
    std::u16string initiator;
    std::u16string reference;
    std::string replacesOrderNo; // a modification replaces this working order
    bool active = true;          // an inactive order works only once it is activated
};

// Error codes the simulated broker answers with (they are in the client's error table).
enum BrokerError : uint16_t {
    kErrorUnknownProduct = 2,   // "合约找不到"
    kErrorBadQuantity = 37,     // "不合法的数量"
    kErrorBadPrice = 6,         // "报单字段错误"
    kErrorNoSuchOrder = 0x300B, // "找不到原单"
    kErrorNotEnoughCash = 36,   // "资金不足"
    kErrorOverClose = 31,       // "平仓时没有足够的客户持仓"
};

class AccountBook {
public:
    AccountBook(std::string account, double cash, uint32_t orderNoBase);

    const std::string &account() const { return account_; }
    double cash() const { return cash_; }
    const std::vector<BrokerOrder> &orders() const { return orders_; }
    const std::vector<BrokerTrade> &trades() const { return trades_; }
    const std::vector<BrokerPosition> &positions() const { return positions_; }

    void addPreviousPosition(const std::string &code, bool isLong, uint32_t quantity, double price);
    void adjustCash(double amount) { cash_ += amount; }

    std::vector<OrderEvent> place(const NewOrder &order, MarketSimulator &market, uint32_t date, uint32_t time);
    std::vector<OrderEvent> cancel(const std::string &orderNoOrId);
    std::vector<OrderEvent> setActive(const std::string &orderId, bool active, MarketSimulator &market, uint32_t date,
                                      uint32_t time);
    // After the market moved: triggers met conditions and fills what became marketable.
    std::vector<OrderEvent> onMarket(MarketSimulator &market, uint32_t date, uint32_t time);

private:
    BrokerOrder *findOrder(const std::string &orderNoOrId);
    // What a closing order may still close: the position on the side it closes, less what the
    // other working closing orders on that side claim (a replaced order claims nothing).
    uint32_t closable(const NewOrder &order) const;
    bool conditionMet(const BrokerOrder &order, const MarketSimulator &market, uint32_t date, uint32_t time) const;
    void fill(BrokerOrder &order, MarketSimulator &market, uint32_t date, uint32_t time,
              std::vector<OrderEvent> &events);
    void book(const BrokerTrade &trade);
    void removeFinished();
    std::string nextOrderNo();
    std::string nextTradeNo();
    std::string newOrderId();

    std::string account_;
    double cash_;
    uint32_t nextOrder_;
    uint32_t nextTrade_ = 1;
    uint64_t idCounter_ = 1;
    std::vector<BrokerOrder> orders_;
    std::vector<BrokerTrade> trades_;
    std::vector<BrokerPosition> positions_;
};

} // namespace brokersim
