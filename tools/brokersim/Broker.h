// The simulated broker's protocol: it takes whole frames from its connections and gives back the
// frames to send (or the connections to drop), with no sockets of its own, so that the login
// sequence, the request catalogue, orders and market data can be driven directly by tests. The
// directory, main, trade and price servers are one broker: a connection's role comes from its
// first request. Every public operation takes the broker's one lock; none calls out while holding
// it, the caller sends the outputs afterwards.
#pragma once

#include "tools/brokersim/AccountBook.h"
#include "tools/brokersim/FaultPlan.h"
#include "tools/brokersim/MarketSimulator.h"
#include "tools/brokersim/RequestJournal.h"
#include "tools/brokersim/Scenario.h"

#include "platform/Kelvara/KelvaraServer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct tagMESSAGEHEADER;
struct tagORDERPUSH;
struct tagACCOUNTLIMITBODY;

namespace brokersim {

using ConnectionId = uint64_t;

// The control request of the tests (not a request of the client's protocol): a plain record whose
// body is the 8-bit text "key=value" of one fault (see FaultPlan.h) or one action that pushes to
// every logged-in session at once:
//   product-state = CODE:STATE   push 26 (7 forces the log-out); the product keeps the state
//   scroll-message = TEXT        push 22 with the text (UTF-8)
//   message = USER:TEXT          push 11 to that user's sessions
//   margin-call = USER:0|1       the user's margin-call flag: push 24, and push 25 for each
//                                group whose value changes, to the administrators
//   broadcast = MARKET:TEXT      book data kind 5 with the text (UTF-8, sent in GBK) to the
//                                market's subscribers on main connections
// The reply's status is 0 when it was done, 0x8A000002 when not.
inline constexpr uint16_t kControlRequest = 0x7F01;

// What the network layer must do after a call: send a frame, or drop a connection.
struct Output {
    enum Kind { Send, Close } kind = Send;
    ConnectionId connection = 0;
    std::vector<uint8_t> frame;
};
using Outputs = std::vector<Output>;

struct BrokerOptions {
    std::u16string address = u"127.0.0.1"; // announced in the server list
    uint32_t warmupSteps = 0;              // market steps before the first client (the day so far)
    uint32_t broadcastEvery = 400;         // market steps between broadcast texts
    uint32_t broadcastSeconds = 0;         // and at least this long between them (0: steps alone)
    // Accept the control request (kControlRequest) that switches faults while running.
    bool controlEnabled = false;
    // UTC now in 100-ns units since 1601; tests fix it.
    std::function<uint64_t()> clock;
    // Where accepted requests of the journalled kinds are written (none: not journalled).
    std::shared_ptr<RequestJournal> journal;
};

// A request record on its way through the handlers.
struct Request;

class Broker {
public:
    Broker(Scenario scenario, std::shared_ptr<const kelvara::BrokerKey> key, BrokerOptions options);
    ~Broker();
    Broker(const Broker &) = delete;
    Broker &operator=(const Broker &) = delete;

    void connected(ConnectionId id, std::u16string peer);
    void received(ConnectionId id, const uint8_t *frame, size_t size, Outputs &out);
    void closed(ConnectionId id, Outputs &out);
    // The connection belongs to a logged-in session, or is a control connection.
    bool established(ConnectionId id) const;
    // `steps` trades of the simulated market, with every push they cause.
    void advance(uint32_t steps, Outputs &out);
    // Once a second (by the clock): the figures (push 9) of the users each administrator watches.
    void tick(Outputs &out);
    // A fault switched on or off while running (the control command).
    bool setFault(const std::string &key, const std::string &value);

    // For tests and the program's status line.
    size_t productCount() const;
    std::vector<MarketTick> ticksOf(const std::string &code) const;
    ProductMarket marketOf(const std::string &code) const;
    uint32_t simulatedDate() const;
    uint32_t simulatedTime() const;

    struct Session;
    struct Connection;
    struct Account;

private:
    using Handler = void (Broker::*)(Request &);
    struct HandlerEntry;
    static const HandlerEntry kHandlers[];

    // Framing and dispatch.
    void dispatch(Connection &conn, uint32_t mode, std::vector<uint8_t> &record, Outputs &out);
    bool applyStepFault(Request &request);
    bool allowed(const HandlerEntry &entry, Request &request);
    bool applyFault(const std::string &key, const std::string &value);
    bool runAction(const std::string &key, const std::string &value, Outputs &out);
    bool tradeAt(const std::string &code, const std::string &priceText, Outputs &out);
    void sendRecord(Connection &conn, uint32_t mode, const std::vector<uint8_t> &record, Outputs &out);
    void reply(Request &request, const std::vector<uint8_t> &body, uint32_t mode);
    void reply(Request &request, const std::vector<uint8_t> &body);
    void replyStatus(Request &request, uint32_t status);
    void push(Session &session, uint32_t role, uint16_t kind, std::vector<uint8_t> body, Outputs &out);
    void pushTo(Connection &conn, uint32_t mode, uint16_t kind, std::vector<uint8_t> body, Outputs &out);
    Connection *connection(ConnectionId id);
    Connection *roleConnection(Session &session, uint32_t role);
    Session *sessionOfToken(std::u16string_view token);
    Session *sessionOfUser(const std::string &user);
    Account *account(const std::string &user);
    Account *accountOf(const Request &request);
    bool mayView(const Request &request, const std::string &user) const;
    void endSession(Session &session, Outputs &out);
    void announce(Session &session, bool online, Outputs &out);

    // The login sequence.
    void onGetUss(Request &r);
    void onPreLogin(Request &r);
    void onLogin(Request &r);
    void onSharedKey(Request &r);
    void onConnectUss(Request &r);
    void onGetRights(Request &r);
    void onGetUserInfo(Request &r);
    void onAccountingInfo(Request &r);
    void onValidProducts(Request &r);
    void onProductGroups(Request &r);
    void onProductCodes(Request &r);
    void onReqexParams(Request &r);
    void onGetOrders(Request &r);
    void onUserBank(Request &r);

    // The rest of the catalogue.
    void onChangePassword(Request &r);
    void onAccountRefresh(Request &r);
    void onViewUserAccount(Request &r);
    void onLeaveUserAccount(Request &r);
    void onStatement(Request &r);
    void onStatementConfirm(Request &r);
    // One journal line for an accepted request, with the session's user.
    void journal(std::string_view request, const Request &r, std::initializer_list<RequestJournal::Field> fields);
    void onBankTransfer(Request &r);
    void onBankTransferQuery(Request &r);
    void onShortMessage(Request &r);
    void onAdminDirectory(Request &r);
    void onAdminGroupUsers(Request &r);
    void onMarginCheckDir(Request &r);
    void onMarginCheck(Request &r);
    void onMarginCheckUsers(Request &r);
    std::vector<uint8_t> figuresOfUser(Account &acc, const char (&userId)[10]);
    std::vector<const GroupSpec *> childGroups(const std::string &parent) const;
    bool groupInCall(const GroupSpec &group, int depth = 0);
    bool setMarginCall(const std::string &user, bool inCall, Outputs &out);
    void pushToAdministrators(uint16_t kind, const std::vector<uint8_t> &body, Outputs &out);
    void onAdminUserInfo(Request &r);
    void onAdminUserOnline(Request &r);
    void onSetAccountControl(Request &r);
    void onAccountLimit(Request &r);
    uint32_t accountLimitStatus(const Request &r, const tagACCOUNTLIMITBODY &b, const std::string &id);
    void onKickUser(Request &r);
    void onAdminMessage(Request &r);
    void onControl(Request &r);

    // Orders.
    void onNewOrder(Request &r);
    void onCancelOrder(Request &r);
    void onActivateOrder(Request &r);
    void pushOrderEvents(Account &account, const std::vector<OrderEvent> &events, Outputs &out);
    void pushOrderRejection(Request &r, uint16_t kind, uint32_t error);
    bool marginAllows(const Account &account, const NewOrder &order) const;
    std::vector<uint8_t> orderListBuffer(const Account &account) const;
    std::vector<uint8_t> statementRecord(const Account &account, uint32_t firstDate, uint32_t lastDate) const;
    void sendParts(Request &r, uint16_t kind, const std::vector<uint8_t> &data);

    // Market data.
    void onSubscribe(Request &r);
    void onMainSubscribe(Request &r);
    void feedProduct(size_t product, Outputs &out);
    void feedMinuteData(Connection &conn, uint32_t id, size_t product, size_t firstTick, Outputs &out);
    void broadcast(Outputs &out);
    bool broadcastDue();
    // The control request's broadcast: the text to every main-connection subscription of the
    // market; false for a market no product belongs to or an empty or overlong text.
    bool broadcastTo(const std::string &market, const std::string &text, Outputs &out);
    std::vector<uint8_t> quoteData(size_t product) const;
    std::vector<uint8_t> depthData(size_t product) const;
    std::vector<uint8_t> longDepthData(size_t product) const;

    uint64_t nowFileTime() const;
    void clockToSim(uint32_t &date, uint32_t &time) const;
    bool advanceClock(const std::string &secondsText);
    void settleMarket(size_t product, Outputs &out);

    mutable std::mutex lock_;
    Scenario scenario_;
    std::shared_ptr<const kelvara::BrokerKey> key_;
    BrokerOptions options_;
    FaultPlan faults_;
    MarketSimulator market_;
    uint32_t date_ = 0;
    uint64_t startTime_ = 0;
    uint64_t lastFigures_ = 0;  // when the watched users' figures were last pushed
    uint32_t startSeconds_ = 0; // simulated seconds of the day at start
    uint64_t steps_ = 0;
    uint64_t lastBroadcast_ = 0; // clock of the last broadcast texts (0: none yet)
    uint32_t nextSubscription_ = 1;
    uint64_t nextSession_ = 1;
    std::map<ConnectionId, std::unique_ptr<Connection>> connections_;
    std::vector<std::unique_ptr<Session>> sessions_;
    std::map<std::string, std::unique_ptr<Account>, UserNameLess> accounts_; // by user name
    // Per product, the (connection, subscription) pairs to feed, by kind.
    struct Feed {
        ConnectionId connection;
        uint32_t id;
        uint32_t kind;
    };
    std::vector<std::vector<Feed>> feeds_;
    struct MarketFeed {
        ConnectionId connection;
        uint32_t id;
        std::string market;
    };
    std::vector<MarketFeed> marketFeeds_;
};

} // namespace brokersim
