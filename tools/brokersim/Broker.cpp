// The broker's core: connections and sessions, the frame in and out, the handler table with its
// role, login and right checks, and the faults that act on a whole request.
#include "tools/brokersim/BrokerState.h"

#include "tools/brokersim/BrokerWire.h"

#include "Quorvex/session/ReplyRecords.h"
#include "Quorvex/session/RequestRecords.h"

#include "platform/Kelvara/ServerFrames.h"
#include "platform/core/DebugTrace.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brokersim {

// ---------------------------------------------------------------------------------------------
// Helpers

namespace wire {

std::vector<uint8_t> record(uint16_t type, uint16_t error, uint64_t sequence, const std::vector<uint8_t> &body) {
    tagMESSAGEHEADER header{type, error, uint32_t(body.size()), sequence};
    std::vector<uint8_t> out(sizeof header + body.size());
    std::memcpy(out.data(), &header, sizeof header);
    if (!body.empty())
        std::memcpy(out.data() + sizeof header, body.data(), body.size());
    return out;
}

std::string dateText(uint32_t date) {
    char text[16];
    std::snprintf(text, sizeof text, "%08u", date % 100000000u);
    return text;
}

std::string timeText(uint32_t time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", (time / 10000) % 100, (time / 100) % 100, time % 100);
    return text;
}

} // namespace wire

bool secretsEqual(std::string_view a, std::string_view b) {
    size_t n = std::max(a.size(), b.size());
    unsigned diff = unsigned(a.size() != b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = i < a.size() ? uint8_t(a[i]) : 0;
        unsigned char y = i < b.size() ? uint8_t(b[i]) : 0;
        diff |= unsigned(x ^ y);
    }
    return diff == 0;
}

void wipe(void *data, size_t size) {
    volatile uint8_t *p = static_cast<volatile uint8_t *>(data);
    for (size_t i = 0; i < size; ++i)
        p[i] = 0;
}

std::vector<std::u16string> rightsOf(const UserSpec &user) {
    std::vector<std::u16string> rights = user.rightsA;
    for (const auto &r : user.rightsB)
        if (std::find(rights.begin(), rights.end(), r) == rights.end())
            rights.push_back(r);
    return rights;
}

namespace {

// The simulated day starts at 09:00:00 in the market's time (UTC+8).
constexpr uint32_t kMarketOpenSeconds = 9 * 3600;
constexpr int64_t kMarketZoneSeconds = 8 * 3600;

uint32_t secondsToTime(uint32_t seconds) {
    seconds = std::min<uint32_t>(seconds, 23 * 3600 + 59 * 60 + 59);
    return (seconds / 3600) * 10000 + (seconds / 60 % 60) * 100 + seconds % 60;
}

uint32_t marketDate(uint64_t fileTime) {
    int64_t unixSeconds = int64_t((fileTime - platform::kFileTimeUnixEpoch) / 10000000ULL) + kMarketZoneSeconds;
    int64_t year;
    unsigned month, day;
    platform::civilFromDays(unixSeconds / 86400, year, month, day);
    return uint32_t(year) * 10000 + month * 100 + day;
}

uint64_t systemClock() {
    return platform::fileTimeValue(platform::currentFileTime());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The handler table: type, the connection roles it is served on, whether it needs an
// established session and whether it needs the right "Account Control".

const Broker::HandlerEntry Broker::kHandlers[] = {
    {REQ_GETUSS, ROLE_DIRECTORY, false, false, &Broker::onGetUss},
    {REQ_PRELOGIN, ROLE_MAIN, false, false, &Broker::onPreLogin},
    {REQ_LOGIN, ROLE_MAIN, false, false, &Broker::onLogin},
    {REQ_SHAREDKEY, ROLE_MAIN, false, false, &Broker::onSharedKey},
    {REQ_CONNECTUSS, ROLE_TRADE | ROLE_PRICE, false, false, &Broker::onConnectUss},
    {REQ_GETRIGHTS, ROLE_MAIN, true, false, &Broker::onGetRights},
    {REQ_GETUSERINFO, ROLE_MAIN, true, false, &Broker::onGetUserInfo},
    {REQ_ACCOUNTINGINFO, ROLE_MAIN, true, false, &Broker::onAccountingInfo},
    {REQ_GETALLVALIDPRODUCT, ROLE_MAIN, true, false, &Broker::onValidProducts},
    {REQ_GETPRODUCTGROUP, ROLE_MAIN, true, false, &Broker::onProductGroups},
    {REQ_GETPRODUCTCODE, ROLE_MAIN, true, false, &Broker::onProductCodes},
    {REQ_GETREQEXPARAMS, ROLE_MAIN, true, false, &Broker::onReqexParams},
    {REQ_GETORDERS, ROLE_MAIN, true, false, &Broker::onGetOrders},
    {REQ_GETUSERBANK, ROLE_MAIN, true, false, &Broker::onUserBank},
    {REQ_CHANGEPASSWORD, ROLE_MAIN, true, false, &Broker::onChangePassword},
    {REQ_ACCOUNTREFRESH, ROLE_MAIN, true, false, &Broker::onAccountRefresh},
    {REQ_VIEWUSERACCOUNT, ROLE_MAIN, true, true, &Broker::onViewUserAccount},
    {REQ_LEAVEUSERACCOUNT, ROLE_MAIN, true, false, &Broker::onLeaveUserAccount},
    {REQ_STATEMENT, ROLE_MAIN, true, false, &Broker::onStatement},
    {REQ_STATEMENTCONFIRM, ROLE_MAIN, true, false, &Broker::onStatementConfirm},
    {REQ_BANKTRANSFER, ROLE_MAIN, true, false, &Broker::onBankTransfer},
    {REQ_BANKTRANSFERQUERY, ROLE_MAIN, true, false, &Broker::onBankTransferQuery},
    {REQ_SHORTMESSAGE, ROLE_MAIN, true, true, &Broker::onShortMessage},
    {REQ_ADMINDIRECTORY, ROLE_MAIN, true, true, &Broker::onAdminDirectory},
    {REQ_ADMINGROUPUSERS, ROLE_MAIN, true, true, &Broker::onAdminGroupUsers},
    {REQ_MARGINCHECKDIR, ROLE_MAIN, true, true, &Broker::onMarginCheckDir},
    {REQ_MARGINCHECKUSERS, ROLE_MAIN, true, true, &Broker::onMarginCheckUsers},
    {REQ_MARGINCHECKSELF, ROLE_MAIN, true, false, &Broker::onMarginCheck},
    {REQ_ADMINUSERINFO, ROLE_MAIN, true, true, &Broker::onAdminUserInfo},
    {REQ_ADMINUSERONLINE, ROLE_MAIN, true, true, &Broker::onAdminUserOnline},
    {REQ_SETACCOUNTCONTROL, ROLE_MAIN, true, true, &Broker::onSetAccountControl},
    // A user's own withdrawal needs no right: the handler checks.
    {REQ_ACCOUNTLIMIT, ROLE_MAIN, true, false, &Broker::onAccountLimit},
    {REQ_KICKUSER, ROLE_MAIN, true, true, &Broker::onKickUser},
    {REQ_ADMINMESSAGE, ROLE_MAIN, true, true, &Broker::onAdminMessage},
    {REQ_NEWORDER, ROLE_TRADE, true, false, &Broker::onNewOrder},
    {REQ_CANCELORDER, ROLE_TRADE, true, false, &Broker::onCancelOrder},
    {REQ_ACTIVATEORDER, ROLE_TRADE, true, false, &Broker::onActivateOrder},
    {REQ_SUBSCRIBE, ROLE_PRICE, true, false, &Broker::onSubscribe},
    {REQ_MAINSUBSCRIBE, ROLE_MAIN, true, false, &Broker::onMainSubscribe},
    {kControlRequest, ROLE_CONTROL, false, false, &Broker::onControl},
};

// The role a connection takes from its first request.
static uint32_t roleOfFirstRequest(uint16_t type, const uint8_t *body, size_t size) {
    switch (type) {
    case REQ_GETUSS:
        return ROLE_DIRECTORY;
    case REQ_PRELOGIN:
        return ROLE_MAIN;
    case kControlRequest:
        return ROLE_CONTROL;
    case REQ_CONNECTUSS: {
        tagCONNECTUSSBODY b{};
        platform::ByteReader reader(body, size);
        if (!reader.record(b))
            return ROLE_NONE;
        return b.kind == 2 ? ROLE_TRADE : b.kind == 4 ? ROLE_PRICE : ROLE_NONE;
    }
    default:
        return ROLE_NONE;
    }
}

// ---------------------------------------------------------------------------------------------
// Construction and the public operations

Broker::Broker(Scenario scenario, std::shared_ptr<const kelvara::BrokerKey> key, BrokerOptions options)
    : scenario_(std::move(scenario)), key_(std::move(key)), options_(std::move(options)),
      market_(scenario_.products, scenario_.seed, 0) {
    if (!options_.clock)
        options_.clock = systemClock;
    std::string error;
    if (!loadFaultPlan(scenario_.faults, faults_, error))
        platform::DebugTrace("brokersim: %s\n", error.c_str());
    startTime_ = options_.clock();
    date_ = marketDate(startTime_);
    market_ = MarketSimulator(scenario_.products, scenario_.seed, date_);
    feeds_.resize(market_.size());
    // The day so far: one simulated second per warm-up step from the opening.
    for (uint32_t i = 0; i < options_.warmupSteps; ++i)
        market_.step(secondsToTime(kMarketOpenSeconds + i));
    startSeconds_ = kMarketOpenSeconds + options_.warmupSteps;
    uint32_t base = 100001;
    for (const auto &user : scenario_.users) {
        auto acc = std::make_unique<Account>(user, base);
        base += 100000;
        for (const auto &p : user.positions)
            acc->book.addPreviousPosition(p.code, p.isLong, p.quantity, p.price);
        accounts_[user.name] = std::move(acc);
    }
}

Broker::~Broker() {
    for (auto &[name, acc] : accounts_)
        wipe(acc->spec.password.data(), acc->spec.password.size());
}

uint64_t Broker::nowFileTime() const {
    return options_.clock();
}

void Broker::clockToSim(uint32_t &date, uint32_t &time) const {
    uint64_t now = nowFileTime();
    uint64_t elapsed = now > startTime_ ? (now - startTime_) / 10000000ULL : 0;
    date = date_;
    time = secondsToTime(uint32_t(std::min<uint64_t>(startSeconds_ + elapsed, 86399)));
}

uint32_t Broker::simulatedDate() const {
    std::lock_guard guard(lock_);
    return date_;
}

uint32_t Broker::simulatedTime() const {
    std::lock_guard guard(lock_);
    uint32_t d, t;
    clockToSim(d, t);
    return t;
}

size_t Broker::productCount() const {
    std::lock_guard guard(lock_);
    return market_.size();
}

std::vector<MarketTick> Broker::ticksOf(const std::string &code) const {
    std::lock_guard guard(lock_);
    size_t i = market_.find(code);
    return i == MarketSimulator::npos ? std::vector<MarketTick>{} : market_.ticks(i);
}

ProductMarket Broker::marketOf(const std::string &code) const {
    std::lock_guard guard(lock_);
    size_t i = market_.find(code);
    return i == MarketSimulator::npos ? ProductMarket{} : market_.market(i);
}

bool Broker::setFault(const std::string &key, const std::string &value) {
    std::lock_guard guard(lock_);
    return applyFault(key, value);
}

bool Broker::applyFault(const std::string &key, const std::string &value) {
    if (!faults_.set(key, value))
        return false;
    if (key == "drop-after-pushes")
        for (auto &[id, conn] : connections_)
            conn->pushesLeft = (conn->role & faults_.dropRole) ? faults_.dropAfterPushes : 0;
    return true;
}

void Broker::connected(ConnectionId id, std::u16string peer) {
    std::lock_guard guard(lock_);
    auto conn = std::make_unique<Connection>();
    conn->id = id;
    conn->peer = std::move(peer);
    connections_[id] = std::move(conn);
}

bool Broker::established(ConnectionId id) const {
    std::lock_guard guard(lock_);
    auto it = connections_.find(id);
    if (it == connections_.end())
        return false;
    const Connection &conn = *it->second;
    return conn.role == ROLE_CONTROL || (conn.session && conn.session->loggedIn);
}

void Broker::closed(ConnectionId id, Outputs &out) {
    std::lock_guard guard(lock_);
    auto it = connections_.find(id);
    if (it == connections_.end())
        return;
    Connection &conn = *it->second;
    for (auto &feeds : feeds_)
        feeds.erase(std::remove_if(feeds.begin(), feeds.end(), [&](const Feed &f) { return f.connection == id; }),
                    feeds.end());
    marketFeeds_.erase(std::remove_if(marketFeeds_.begin(), marketFeeds_.end(),
                                      [&](const MarketFeed &f) { return f.connection == id; }),
                       marketFeeds_.end());
    if (Session *s = conn.session) {
        if (s->main == id)
            endSession(*s, out);
        else if (s->trade == id)
            s->trade = 0;
        else if (s->price == id)
            s->price = 0;
    }
    connections_.erase(it);
}

// A session ends with its main connection: its trade and price connections go with it.
void Broker::endSession(Session &session, Outputs &out) {
    if (session.keys.ready())
        announce(session, false, out);
    for (ConnectionId other : {session.trade, session.price}) {
        auto it = connections_.find(other);
        if (it == connections_.end())
            continue;
        it->second->session = nullptr;
        out.push_back({Output::Close, other, {}});
    }
    if (auto it = connections_.find(session.main); it != connections_.end())
        it->second->session = nullptr;
    sessions_.erase(std::remove_if(sessions_.begin(), sessions_.end(),
                                   [&](const std::unique_ptr<Session> &s) { return s.get() == &session; }),
                    sessions_.end());
}

void Broker::received(ConnectionId id, const uint8_t *frame, size_t size, Outputs &out) {
    std::lock_guard guard(lock_);
    Connection *conn = connection(id);
    if (!conn)
        return;
    const kelvara::SessionKeys *keys = conn->session && conn->session->keys.ready() ? &conn->session->keys : nullptr;
    uint32_t mode = 0;
    std::vector<uint8_t> record;
    if (!kelvara::decodeClientFrame(frame, size, keys, key_.get(), mode, record)) {
        platform::DebugTrace("brokersim: dropped a frame that does not decode on connection %llu\n",
                             static_cast<unsigned long long>(id));
        return;
    }
    dispatch(*conn, mode, record, out);
    wipe(record.data(), record.size());
}

// ---------------------------------------------------------------------------------------------
// Dispatch

void Broker::dispatch(Connection &conn, uint32_t mode, std::vector<uint8_t> &record, Outputs &out) {
    tagMESSAGEHEADER header{};
    platform::ByteReader reader(record.data(), record.size());
    if (!reader.record(header) || header.length < sizeof header || header.length > record.size())
        return; // not a request record: nothing to answer
    Request request{conn, header, mode, record.data() + sizeof header, header.length - sizeof header, out};
    if (conn.role == ROLE_NONE) {
        conn.role = roleOfFirstRequest(header.type, request.body, request.bodySize);
        if (conn.role == ROLE_CONTROL && (!options_.controlEnabled || mode != FRAME_PLAIN))
            conn.role = ROLE_NONE;
        if (conn.role == ROLE_NONE) {
            replyStatus(request, 0x8A000003); // the first request of a connection is not valid
            return;
        }
        if (faults_.dropRole & conn.role)
            conn.pushesLeft = faults_.dropAfterPushes;
    }
    const HandlerEntry *entry = nullptr;
    for (const auto &e : kHandlers)
        if (e.type == header.type)
            entry = &e;
    if (!entry) {
        replyStatus(request, 0x8A000006); // not supported
        return;
    }
    if (!allowed(*entry, request))
        return;
    if (applyStepFault(request))
        return;
    (this->*entry->handler)(request);
}

bool Broker::allowed(const HandlerEntry &entry, Request &request) {
    if (!(entry.roles & request.conn.role)) {
        replyStatus(request, 0x8A000004); // not valid on this connection
        return false;
    }
    Session *s = request.conn.session;
    if (entry.needsLogin && (!s || !s->loggedIn || !s->keys.ready())) {
        replyStatus(request, 0x8A000007); // no session yet
        return false;
    }
    if (entry.needsControl) {
        Account *acc = account(s->user);
        if (!acc || !acc->spec.administrator()) {
            replyStatus(request, 0x3204); // no right
            return false;
        }
    }
    return true;
}

bool Broker::applyStepFault(Request &request) {
    StepKey key{request.header.type, 0};
    if (request.header.type == REQ_CONNECTUSS)
        key.connectKind = request.conn.role == ROLE_TRADE ? 2 : 4;
    auto matches = [&](const std::optional<StepKey> &step) {
        return step && step->type == key.type && (step->connectKind == 0 || step->connectKind == key.connectKind);
    };
    if (matches(faults_.stallStep))
        return true;
    if (matches(faults_.dropStep)) {
        request.out.push_back({Output::Close, request.conn.id, {}});
        return true;
    }
    if (matches(faults_.malformedStep)) {
        // A frame whose second word is 0: the client can take nothing from it.
        std::vector<uint8_t> frame;
        wire::appendU32(frame, 8 + 16);
        wire::appendU32(frame, 0);
        wire::appendU32(frame, 0);
        frame.resize(12 + 16, 0xEE);
        request.out.push_back({Output::Send, request.conn.id, std::move(frame)});
        return true;
    }
    if (matches(faults_.failStep)) {
        if (request.header.type == REQ_GETUSS) {
            // The server list has no status word: its failure is the header's error word.
            std::vector<uint8_t> body(sizeof(tagSERVERLISTHEAD), 0);
            sendRecord(request.conn, 0, wire::record(0, 1, request.header.sequence, body), request.out);
        } else {
            replyStatus(request, faults_.failCode);
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Sending

void Broker::sendRecord(Connection &conn, uint32_t mode, const std::vector<uint8_t> &record, Outputs &out) {
    const kelvara::SessionKeys *keys = conn.session && conn.session->keys.ready() ? &conn.session->keys : nullptr;
    if (mode == FRAME_SESSIONKEY && !keys) {
        // Never in the clear what the session key should cover: no key yet, no record.
        platform::DebugTrace("brokersim: no session key on connection %llu, record not sent\n",
                             static_cast<unsigned long long>(conn.id));
        return;
    }
    Output o{Output::Send, conn.id, {}};
    if (!kelvara::buildServerFrame(mode, record.data(), record.size(), keys, key_.get(), o.frame)) {
        platform::DebugTrace("brokersim: could not build a frame of mode %u\n", mode);
        return;
    }
    out.push_back(std::move(o));
}

void Broker::reply(Request &request, const std::vector<uint8_t> &body, uint32_t mode) {
    request.answered = true;
    sendRecord(request.conn, mode, wire::record(0, 0, request.header.sequence, body), request.out);
}

void Broker::reply(Request &request, const std::vector<uint8_t> &body) {
    reply(request, body, request.mode == FRAME_PUBLICKEY ? FRAME_SESSIONKEY : request.mode);
}

void Broker::replyStatus(Request &request, uint32_t status) {
    std::vector<uint8_t> body;
    wire::appendU32(body, status);
    reply(request, body, request.mode == FRAME_PUBLICKEY ? FRAME_PLAIN : request.mode);
}

void Broker::pushTo(Connection &conn, uint32_t mode, uint16_t kind, std::vector<uint8_t> body, Outputs &out) {
    if (faults_.pushErrorKind == kind && kind != PUSH_BOOKDATA && body.size() >= 4) {
        uint32_t code = faults_.pushErrorCode;
        std::memcpy(body.data(), &code, sizeof code);
        faults_.pushErrorKind = 0; // once
    }
    sendRecord(conn, mode, wire::record(kind, 0, 0, body), out);
    if (conn.pushesLeft > 0 && --conn.pushesLeft == 0)
        out.push_back({Output::Close, conn.id, {}});
}

void Broker::push(Session &session, uint32_t role, uint16_t kind, std::vector<uint8_t> body, Outputs &out) {
    Connection *conn = roleConnection(session, role);
    if (conn)
        pushTo(*conn, role == ROLE_PRICE ? FRAME_PLAIN : FRAME_SESSIONKEY, kind, std::move(body), out);
}

// ---------------------------------------------------------------------------------------------
// Look-ups

Broker::Connection *Broker::connection(ConnectionId id) {
    auto it = connections_.find(id);
    return it == connections_.end() ? nullptr : it->second.get();
}

Broker::Connection *Broker::roleConnection(Session &session, uint32_t role) {
    ConnectionId id = role == ROLE_MAIN ? session.main : role == ROLE_TRADE ? session.trade : session.price;
    return id ? connection(id) : nullptr;
}

Broker::Session *Broker::sessionOfToken(std::u16string_view token) {
    if (token.empty())
        return nullptr;
    for (auto &s : sessions_)
        if (s->loggedIn && s->keys.ready() && secretsEqual(platform::toUtf8(s->token), platform::toUtf8(token)))
            return s.get();
    return nullptr;
}

Broker::Session *Broker::sessionOfUser(const std::string &user) {
    for (auto &s : sessions_)
        if (s->loggedIn && sameUser(s->user, user))
            return s.get();
    return nullptr;
}

Broker::Account *Broker::account(const std::string &user) {
    auto it = accounts_.find(user);
    return it == accounts_.end() ? nullptr : it->second.get();
}

// The account a request works on: the one being viewed, else the session's own.
Broker::Account *Broker::accountOf(const Request &request) {
    Session *s = request.conn.session;
    if (!s)
        return nullptr;
    return account(s->viewing.empty() ? s->user : s->viewing);
}

// Only an administrator may read or act on an account other than its own.
bool Broker::mayView(const Request &request, const std::string &user) const {
    Session *s = request.conn.session;
    if (!s)
        return false;
    if (sameUser(user, s->user))
        return true;
    auto it = accounts_.find(s->user);
    return it != accounts_.end() && it->second->spec.administrator() && accounts_.count(user);
}

} // namespace brokersim

namespace brokersim {

bool Broker::runAction(const std::string &key, const std::string &value, Outputs &out) {
    size_t colon = value.find(':');
    std::vector<uint8_t> body;
    std::string onlyUser;
    uint16_t kind = 0;
    if (key == "product-state" && colon != std::string::npos) {
        size_t i = market_.find(value.substr(0, colon));
        char *end = nullptr;
        unsigned long state = std::strtoul(value.c_str() + colon + 1, &end, 10);
        if (i == MarketSimulator::npos || *end || state > 8)
            return false;
        scenario_.products[i].tradingState = uint32_t(state);
        auto push = wire::zeroed<wire::ProductStatePush>();
        wire::put8(push.code, value.substr(0, colon));
        push.state = uint32_t(state);
        body = wire::bytesOf(push);
        kind = PUSH_PRODUCTSTATE;
    } else if (key == "broadcast" && colon != std::string::npos) {
        return broadcastTo(value.substr(0, colon), value.substr(colon + 1), out);
    } else if (key == "last-price" && colon != std::string::npos) {
        return tradeAt(value.substr(0, colon), value.substr(colon + 1), out);
    } else if (key == "advance-clock") {
        return advanceClock(value);
    } else if (key == "scroll-message") {
        wire::appendU32(body, 0);
        for (char16_t c : platform::fromUtf8(value))
            wire::append(body, c);
        wire::append(body, char16_t(0));
        kind = PUSH_SCROLLMESSAGE;
    } else if (key == "margin-call" && colon != std::string::npos) {
        const std::string flag = value.substr(colon + 1);
        return (flag == "0" || flag == "1") && setMarginCall(value.substr(0, colon), flag == "1", out);
    } else if (key == "message" && colon != std::string::npos) {
        onlyUser = value.substr(0, colon);
        body = wire::bytesOf(wire::zeroed<wire::MessageBoxPush>());
        for (char16_t c : platform::fromUtf8(value.substr(colon + 1)))
            wire::append(body, c);
        wire::append(body, char16_t(0));
        kind = PUSH_MESSAGEBOX;
    } else {
        return false;
    }
    for (auto &s : sessions_)
        if (s->loggedIn && s->keys.ready() && (onlyUser.empty() || sameUser(s->user, onlyUser)))
            push(*s, ROLE_MAIN, kind, body, out);
    return true;
}

// A trade at the given price: quotes go out, and conditions and working orders meet it.
bool Broker::tradeAt(const std::string &code, const std::string &priceText, Outputs &out) {
    const size_t i = market_.find(code);
    char *end = nullptr;
    const double price = std::strtod(priceText.c_str(), &end);
    if (i == MarketSimulator::npos || end == priceText.c_str() || *end || !std::isfinite(price) || price <= 0)
        return false;
    uint32_t date, time;
    clockToSim(date, time);
    market_.tradeAt(i, price, time);
    feedProduct(i, out);
    settleMarket(i, out);
    return true;
}

// The market's clock jumps forward by whole seconds (at most to the day's end), so that a test
// sees a minute close without waiting for it.
bool Broker::advanceClock(const std::string &secondsText) {
    char *end = nullptr;
    const unsigned long seconds = std::strtoul(secondsText.c_str(), &end, 10);
    if (secondsText.empty() || secondsText[0] == '-' || *end || seconds > 86399)
        return false;
    startSeconds_ = uint32_t(std::min<uint64_t>(uint64_t{startSeconds_} + seconds, 86399));
    return true;
}

void Broker::onControl(Request &r) {
    std::string text(reinterpret_cast<const char *>(r.body), r.bodySize);
    text = text.substr(0, text.find('\0'));
    auto trim = [](const std::string &t) {
        size_t b = t.find_first_not_of(" \t"), e = t.find_last_not_of(" \t\r\n");
        return b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
    };
    size_t equals = text.find('=');
    bool ok = false;
    if (equals != std::string::npos) {
        std::string key = trim(text.substr(0, equals)), value = trim(text.substr(equals + 1));
        ok = runAction(key, value, r.out) || applyFault(key, value);
    }
    platform::DebugTrace("brokersim: control %s: %s\n", ok ? "set" : "refused", text.c_str());
    replyStatus(r, ok ? 0 : 0x8A000002);
}

} // namespace brokersim
