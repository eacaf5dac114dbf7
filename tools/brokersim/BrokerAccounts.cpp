// The account, bank, statement, password and administrator requests. The data is simple but
// consistent: figures come from the account's book and the market, the administrator directory is
// one group "CLIENTS" holding every user without the right "Account Control", bank transfers move
// cash and are listed by the query, and the statement is built from the day's trades and positions.
#include "tools/brokersim/BrokerState.h"

#include "tools/brokersim/BrokerWire.h"

#include "Quorvex/session/ReplyRecords.h"
#include "Quorvex/session/RequestRecords.h"
#include "Quorvex/session/StoreWire.h"

#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>

namespace brokersim {

using J = RequestJournal;

namespace {

constexpr char kClientGroup[] = "CLIENTS";
constexpr uint32_t kDone = 0x3200; // "检查通过"

double feeOf(const ProductSpec &p, uint32_t quantity, double price) {
    return (p.feeMode == 0 ? quantity * price : double(quantity)) * p.feeRate * p.multiplier;
}

// Average price of what is open on a position record, and the net open quantity.
double openPrice(const BrokerPosition &p) {
    double qty = double(p.previousQty) + (p.isLong ? p.boughtToday : p.soldToday);
    double cost =
        p.previousQty * p.previousPrice + (p.isLong ? p.boughtToday * p.boughtAverage : p.soldToday * p.soldAverage);
    return qty > 0 ? cost / qty : 0.0;
}

// The calendar day before a YYYYMMDD date.
uint32_t previousDay(uint32_t date) {
    int64_t days = platform::daysFromCivil(date / 10000, date / 100 % 100, date % 100) - 1;
    int64_t year;
    unsigned month, day;
    platform::civilFromDays(days, year, month, day);
    return uint32_t(year) * 10000 + month * 100 + day;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Account figures

struct AccountFigures {
    double positionProfit = 0.0;
    double margin = 0.0;
    double fees = 0.0;
};

static AccountFigures figuresOf(const Broker::Account &acc, const MarketSimulator &market) {
    AccountFigures f;
    for (const auto &p : acc.book.positions()) {
        size_t i = market.find(p.code);
        if (i == MarketSimulator::npos || p.net() == 0)
            continue;
        const ProductSpec &spec = market.spec(i);
        double last = market.market(i).last;
        double diff = (last - openPrice(p)) * (p.isLong ? 1.0 : -1.0);
        f.positionProfit += diff * p.net() * spec.multiplier;
        f.margin +=
            (spec.marginMode == 0 ? p.net() * last * spec.marginRate : p.net() * spec.marginRate) * spec.multiplier;
    }
    for (const auto &t : acc.book.trades()) {
        size_t i = market.find(t.code);
        if (i != MarketSimulator::npos)
            f.fees += feeOf(market.spec(i), t.quantity, t.price);
    }
    return f;
}

// ---------------------------------------------------------------------------------------------
// Password, refresh, account view

void Broker::onChangePassword(Request &r) {
    tagCHANGEPASSWORDBODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    Session *s = r.conn.session;
    Account *acc = account(s->user);
    std::string oldPassword = platform::toUtf8(platform::fieldView(b.oldPassword));
    std::string newPassword = platform::toUtf8(platform::fieldView(b.newPassword));
    bool ok = acc && platform::fieldView(b.userId) == s->userId && secretsEqual(oldPassword, acc->spec.password) &&
              !newPassword.empty();
    if (ok) {
        wipe(acc->spec.password.data(), acc->spec.password.size());
        acc->spec.password = newPassword; // kept in memory only, for this run
    }
    wipe(oldPassword.data(), oldPassword.size());
    wipe(newPassword.data(), newPassword.size());
    wipe(&b, sizeof b);
    replyStatus(r, ok ? 0 : 0x8A010006);
}

void Broker::onAccountRefresh(Request &r) {
    tagTWOID8X50BODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    std::string id = wire::text8(b.first);
    Account *acc = mayView(r, id) ? account(id) : nullptr;
    if (!acc) {
        replyStatus(r, 0x8A020003);
        return;
    }
    auto body = wire::zeroed<store::AccountRefreshBody>();
    std::memcpy(body.accountId, b.first, sizeof b.first);
    body.totalCash = acc->book.cash();
    body.creditLimit = acc->creditLimit;
    reply(r, wire::bytesOf(body));
}

void Broker::onViewUserAccount(Request &r) {
    tagTWOID50BODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    std::string id = wire::text16(b.second);
    if (!mayView(r, id)) {
        replyStatus(r, 0x8A020002);
        return;
    }
    r.conn.session->viewing = sameUser(id, r.conn.session->user) ? std::string() : account(id)->spec.name;
    replyStatus(r, 0);
}

void Broker::onLeaveUserAccount(Request &r) {
    r.conn.session->viewing.clear();
    replyStatus(r, 0);
}

// ---------------------------------------------------------------------------------------------
// Statement

std::vector<uint8_t> Broker::statementRecord(const Account &acc, uint32_t firstDate, uint32_t lastDate) const {
    AccountFigures f = figuresOf(acc, market_);
    auto head = wire::zeroed<wire::StatementHead>();
    wire::put8(head.userId, acc.spec.name);
    wire::put8(head.customerNo, acc.spec.accountCode);
    wire::put8(head.firstDate, wire::dateText(firstDate ? firstDate : date_));
    wire::put8(head.lastDate, wire::dateText(lastDate ? lastDate : date_));
    wire::put16(head.customerName, std::u16string_view(acc.spec.fullName));
    head.previousEquity = acc.book.cash() - acc.depositsToday;
    head.deposits = acc.depositsToday;
    head.positionProfit = f.positionProfit;
    head.fees = f.fees;
    std::vector<uint8_t> entries, closings;
    for (const auto &t : acc.book.trades()) {
        size_t i = market_.find(t.code);
        auto e = wire::zeroed<wire::StatementTrade>();
        wire::put8(e.date, wire::dateText(t.date));
        wire::put8(e.product, t.code);
        if (i != MarketSimulator::npos)
            wire::put16(e.exchange, market_.spec(i).market);
        e.quantity = t.quantity;
        e.buy = t.buy ? 1 : 0;
        e.open = t.open ? 1 : 0;
        e.price = t.price;
        e.amount = i != MarketSimulator::npos ? t.price * t.quantity * market_.spec(i).multiplier : 0.0;
        e.fee = i != MarketSimulator::npos ? feeOf(market_.spec(i), t.quantity, t.price) : 0.0;
        wire::append(entries, e);
        ++head.tradeCount;
    }
    // Closings: every closing trade against the side it closes, valued from its opening price and
    // from the previous settlement.
    for (const auto &t : acc.book.trades()) {
        size_t i = market_.find(t.code);
        if (t.open || i == MarketSimulator::npos)
            continue;
        const ProductSpec &spec = market_.spec(i);
        bool closesLong = !t.buy;
        auto held = std::find_if(acc.book.positions().begin(), acc.book.positions().end(),
                                 [&](const BrokerPosition &p) { return p.code == t.code && p.isLong == closesLong; });
        double opened = held != acc.book.positions().end() ? openPrice(*held) : t.price;
        double sign = closesLong ? 1.0 : -1.0;
        auto e = wire::zeroed<wire::StatementClosing>();
        wire::put8(
            e.openDate,
            wire::dateText(held != acc.book.positions().end() && held->previousQty ? previousDay(date_) : t.date));
        wire::put8(e.tradeDate, wire::dateText(t.date));
        wire::put8(e.product, t.code);
        e.quantity = t.quantity;
        e.buy = t.buy ? 1 : 0;
        e.closePrice = t.price;
        e.openPrice = opened;
        e.previousSettlement = market_.market(i).previousClose;
        e.profit = (t.price - e.previousSettlement) * sign * t.quantity * spec.multiplier;
        e.floatingProfit = (t.price - opened) * sign * t.quantity * spec.multiplier;
        head.closingProfit += e.profit;
        wire::append(closings, e);
        ++head.closingCount;
    }
    wire::appendBytes(entries, closings);
    for (const auto &p : acc.book.positions()) {
        size_t i = market_.find(p.code);
        if (p.net() == 0 || i == MarketSimulator::npos)
            continue;
        const ProductSpec &spec = market_.spec(i);
        double last = market_.market(i).last;
        auto e = wire::zeroed<wire::StatementPosition>();
        wire::put8(e.product, p.code);
        e.quantity = p.net();
        e.buy = p.isLong ? 1 : 0;
        e.settlement = last;
        e.previousSettlement = market_.market(i).previousClose;
        e.openPrice = openPrice(p);
        e.profit = (last - e.openPrice) * (p.isLong ? 1.0 : -1.0) * p.net() * spec.multiplier;
        e.margin =
            (spec.marginMode == 0 ? p.net() * last * spec.marginRate : p.net() * spec.marginRate) * spec.multiplier;
        wire::append(entries, e);
        ++head.positionCount;
    }
    head.equity = acc.book.cash() + f.positionProfit + head.closingProfit - f.fees;
    head.marginInUse = f.margin;
    head.available = head.equity - f.margin;
    head.riskRate = head.equity > 0 ? f.margin / head.equity * 100.0 : 0.0;
    head.marginToAdd = head.available < 0 ? -head.available : 0.0;
    std::vector<uint8_t> data = wire::bytesOf(head);
    wire::appendBytes(data, entries);
    return data;
}

void Broker::onStatement(Request &r) {
    tagDATERANGEBODY b{};
    if (!r.read(b))
        return;
    std::string id = wire::text8(b.id);
    Account *acc = mayView(r, id) ? account(id) : nullptr;
    if (!acc) {
        auto part = wire::zeroed<tagSTATEMENTPART>();
        part.error = 0x8A020001;
        std::memcpy(part.userId, b.id, sizeof part.userId);
        part.userId[sizeof part.userId - 1] = 0;
        pushTo(r.conn, FRAME_SESSIONKEY, PUSH_STATEMENT, wire::bytesOf(part), r.out);
        return;
    }
    journal("Statement", r, {{"account", id}, {"first", J::number(b.firstDate)}, {"last", J::number(b.lastDate)}});
    sendParts(r, PUSH_STATEMENT, statementRecord(*acc, b.firstDate, b.lastDate));
}

void Broker::onStatementConfirm(Request &r) {
    // Noted; the client expects no answer.
    tagID8X50BODY b{};
    if (r.read(b))
        journal("StatementConfirm", r, {{"account", wire::text8(b.id)}});
}

void Broker::journal(std::string_view request, const Request &r, std::initializer_list<J::Field> fields) {
    if (options_.journal)
        options_.journal->record(request, r.conn.session ? r.conn.session->user : std::string(), fields);
}

// ---------------------------------------------------------------------------------------------
// Bank

void Broker::onBankTransfer(Request &r) {
    tagBANKTRANSFERBODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    std::string id = wire::text8(b.account);
    std::string bankCode(platform::fieldView8(b.bankCode));
    std::string fundPassword(platform::fieldView8(b.fundPassword));
    Account *acc = sameUser(id, r.conn.session->user) ? account(id) : nullptr;
    wire::BankTransferReply result{0, kDone, b.amount};
    const BankSpec *bank = nullptr;
    if (acc)
        for (const auto &candidate : acc->spec.banks)
            if (candidate.code == bankCode)
                bank = &candidate;
    if (!acc || !bank || !secretsEqual(fundPassword, acc->spec.password))
        result.transferStatus = 0x3204; // no right
    else if (!std::isfinite(b.amount) || b.amount == 0.0 || acc->book.cash() + b.amount < 0.0)
        result.transferStatus = 0x3202; // not enough money
    wipe(fundPassword.data(), fundPassword.size());
    wipe(&b, sizeof b);
    reply(r, wire::bytesOf(result));
    if (result.transferStatus != kDone)
        return;
    journal("BankTransfer", r, {{"account", id}, {"bank", bankCode}, {"amount", J::amount(result.amount)}});
    acc->book.adjustCash(result.amount);
    acc->depositsToday += result.amount;
    BankTransferRecord record;
    record.bankCode = bank->code;
    record.bankName = bank->name;
    record.direction = result.amount > 0 ? 0 : 1;
    record.serialNo = "BT" + std::to_string(100000 + acc->transfers.size() + 1);
    record.amount = std::fabs(result.amount);
    clockToSim(record.date, record.time);
    acc->transfers.push_back(record);
    auto note = wire::zeroed<wire::FundTransferPush>();
    wire::put8(note.account, acc->spec.name);
    wire::put8(note.notice, std::u16string_view(u"银期转账完成"));
    note.status = kDone;
    note.amount = result.amount;
    note.totalCash = acc->book.cash();
    pushTo(r.conn, FRAME_SESSIONKEY, PUSH_FUNDTRANSFER, wire::bytesOf(note), r.out);
}

void Broker::onBankTransferQuery(Request &r) {
    tagDATERANGEBODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    std::string id = wire::text8(b.id);
    Account *acc = mayView(r, id) ? account(id) : nullptr;
    std::vector<uint8_t> body;
    wire::appendU32(body, 0);
    std::vector<uint8_t> rows;
    uint32_t count = 0;
    if (acc) {
        for (const auto &t : acc->transfers) {
            if ((b.firstDate && t.date < b.firstDate) || (b.lastDate && t.date > b.lastDate))
                continue;
            auto row = wire::zeroed<store::BankTransferWireRow>();
            wire::put8(row.bankCode, t.bankCode);
            wire::put16(row.bankName, std::u16string_view(t.bankName));
            wire::put16(row.currency, std::u16string_view(u"人民币"));
            row.direction = t.direction;
            wire::put8(row.serialNo, t.serialNo);
            row.amount = t.amount;
            wire::put8(row.date, wire::dateText(t.date));
            wire::put8(row.time, wire::timeText(t.time));
            wire::put16(row.remark, std::u16string_view(t.direction == 0 ? u"银行转期货" : u"期货转银行"));
            wire::append(rows, row);
            if (++count == 150)
                break; // one reply's worth
        }
    }
    wire::appendU32(body, count);
    wire::appendBytes(body, rows);
    reply(r, body);
}

void Broker::onShortMessage(Request &r) {
    // The broker has no telephone network; the message is only journalled, without an answer.
    tagSHORTMESSAGEBODY b{};
    if (r.read(b))
        journal("ShortMessage", r, {{"phone", wire::text8(b.phone)}, {"text", wire::text16(b.text)}});
}

// ---------------------------------------------------------------------------------------------
// Administrator

// Push 17 to every administrator's session: a user has logged in (with its address) or out.
void Broker::announce(Session &session, bool online, Outputs &out) {
    auto body = wire::zeroed<wire::AdminUserPush>();
    wire::put8(body.userId, session.user);
    if (Connection *c = online ? roleConnection(session, ROLE_MAIN) : nullptr)
        wire::put8(body.address, std::u16string_view(c->peer));
    body.offline = online ? 0 : 1;
    for (auto &s : sessions_) {
        Account *acc = account(s->user);
        if (s.get() != &session && s->loggedIn && s->keys.ready() && acc && acc->spec.administrator())
            push(*s, ROLE_MAIN, PUSH_ADMINUSER, wire::bytesOf(body), out);
    }
}

namespace {

wire::MarginCheckDirReply groupValue(std::string_view name, bool inCall) {
    auto body = wire::zeroed<wire::MarginCheckDirReply>();
    wire::put8(body.groupId, name);
    body.value = inCall ? 1 : 0;
    return body;
}

std::vector<uint8_t> directoryList(const std::vector<tagDIRECTORYENTRY> &entries) {
    std::vector<uint8_t> body;
    wire::appendU32(body, 0);
    wire::appendU32(body, static_cast<uint32_t>(entries.size()));
    for (const auto &e : entries)
        wire::append(body, e);
    return body;
}

tagDIRECTORYENTRY directoryEntry(std::string_view name, uint32_t kind, std::u16string_view description) {
    auto e = wire::zeroed<tagDIRECTORYENTRY>();
    wire::put16(e.name, name);
    e.kind = kind;
    wire::put16(e.description, description);
    return e;
}

} // namespace

std::vector<const GroupSpec *> Broker::childGroups(const std::string &parent) const {
    std::vector<const GroupSpec *> children;
    for (const auto &g : scenario_.groups)
        if (parent.empty() ? g.parent.empty() : sameUser(g.parent, parent))
            children.push_back(&g);
    return children;
}

// A group is in margin call while a user in it, or in a group below it, is. The depth bound
// keeps a scenario whose groups name each other as parents from looping.
bool Broker::groupInCall(const GroupSpec &group, int depth) {
    if (depth > 16)
        return false;
    for (const auto &user : group.users)
        if (Account *acc = account(user); acc && acc->marginCall)
            return true;
    for (const GroupSpec *child : childGroups(group.name))
        if (groupInCall(*child, depth + 1))
            return true;
    return false;
}

void Broker::pushToAdministrators(uint16_t kind, const std::vector<uint8_t> &body, Outputs &out) {
    for (auto &s : sessions_) {
        Account *acc = account(s->user);
        if (s->loggedIn && s->keys.ready() && acc && acc->spec.administrator())
            push(*s, ROLE_MAIN, kind, body, out);
    }
}

// The control action: push 24 for the user, push 25 for every group whose value changed.
bool Broker::setMarginCall(const std::string &user, bool inCall, Outputs &out) {
    Account *acc = account(user);
    if (!acc)
        return false;
    std::vector<bool> before;
    for (const auto &g : scenario_.groups)
        before.push_back(groupInCall(g));
    acc->marginCall = inCall;
    auto value = wire::zeroed<wire::AdminUserValuePush>();
    wire::put8(value.userId, acc->spec.name);
    value.value = inCall ? 1 : 0;
    pushToAdministrators(PUSH_ADMINUSERVALUE, wire::bytesOf(value), out);
    for (size_t i = 0; i < scenario_.groups.size(); ++i) {
        const bool now = groupInCall(scenario_.groups[i]);
        if (now == before[i])
            continue;
        auto push = wire::zeroed<wire::AdminGroupValuePush>();
        wire::put8(push.groupId, scenario_.groups[i].name);
        push.value = now ? 1 : 0;
        pushToAdministrators(PUSH_ADMINGROUPVALUE, wire::bytesOf(push), out);
    }
    return true;
}

void Broker::onAdminGroupUsers(Request &r) {
    // The administrator's own group: its top groups (all clients when the scenario has no tree).
    std::vector<tagDIRECTORYENTRY> entries;
    if (scenario_.groups.empty())
        entries.push_back(directoryEntry(kClientGroup, 0, u"全部客户"));
    for (const GroupSpec *g : childGroups({}))
        entries.push_back(directoryEntry(g->name, 0, g->description));
    reply(r, directoryList(entries));
}

void Broker::onAdminDirectory(Request &r) {
    tagID50BODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    const std::string name = platform::toUtf8(platform::fieldView(b.id));
    std::vector<tagDIRECTORYENTRY> entries;
    if (scenario_.groups.empty()) {
        if (sameUser(name, "CLIENTS"))
            for (const auto &[user, acc] : accounts_)
                if (!acc->spec.administrator())
                    entries.push_back(directoryEntry(user, acc->spec.kind, acc->spec.fullName));
    } else if (const GroupSpec *group = scenario_.findGroup(name)) {
        for (const GroupSpec *child : childGroups(group->name))
            entries.push_back(directoryEntry(child->name, 0, child->description));
        for (const auto &user : group->users)
            if (Account *acc = account(user))
                entries.push_back(directoryEntry(acc->spec.name, acc->spec.kind, acc->spec.fullName));
    }
    reply(r, directoryList(entries));
}

void Broker::onMarginCheckDir(Request &r) {
    tagMARGINCHECKDIRBODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    const std::string name = wire::text8(b.groupId);
    const GroupSpec *group = scenario_.findGroup(name);
    reply(r, wire::bytesOf(groupValue(name, group && groupInCall(*group))));
}

void Broker::onMarginCheck(Request &r) {
    replyStatus(r, 0);
}

// The users named become the ones whose figures this session gets each second.
void Broker::onMarginCheckUsers(Request &r) {
    tagMARGINCHECKUSERSHEAD head{};
    if (!r.read(head)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    std::vector<std::string> users;
    platform::ByteReader reader(r.body, r.bodySize);
    reader.seek(sizeof head);
    for (uint32_t i = 0; i < head.count && i < 1000; ++i) {
        tagID50BODY entry{};
        if (!reader.record(entry))
            break;
        users.push_back(platform::toUtf8(platform::fieldView(entry.id)));
    }
    if (r.conn.session)
        r.conn.session->watched = std::move(users);
    replyStatus(r, 0);
}

std::vector<uint8_t> Broker::figuresOfUser(Account &acc, const char (&userId)[10]) {
    AccountFigures f = figuresOf(acc, market_);
    auto fig = wire::zeroed<wire::AdminFigures>();
    std::memcpy(fig.userId, userId, sizeof fig.userId);
    fig.userId[sizeof fig.userId - 1] = 0;
    wire::put8(fig.currency, "CNY");
    fig.cash = acc.book.cash();
    fig.creditLimit = acc.creditLimit;
    fig.initialMargin = f.margin;
    fig.maintenanceMargin = f.margin * 0.75;
    fig.fee = f.fees;
    fig.netEquity = fig.cash + f.positionProfit - f.fees;
    fig.buyingPower = fig.creditLimit + fig.cash + f.positionProfit - f.margin - f.fees;
    fig.marginLevel = f.margin > 0 ? fig.netEquity / f.margin : 0.0;
    fig.totalEquity = fig.netEquity;
    fig.maxMargin = acc.maxMargin;
    fig.riskLimit = acc.riskLimit;
    fig.marginCallFlag = acc.marginCall ? 1 : 0;
    std::vector<uint8_t> positions;
    for (const auto &p : acc.book.positions()) {
        if (p.net() == 0)
            continue;
        auto e = wire::zeroed<wire::AdminPosition>();
        wire::put8(e.code, p.code);
        e.quantity = p.net();
        e.isShort = p.isLong ? 0 : 1;
        e.openPrice = openPrice(p);
        wire::append(positions, e);
        ++fig.positionCount;
    }
    fig.count1 = fig.positionCount;
    std::vector<uint8_t> body = wire::bytesOf(fig);
    wire::appendBytes(body, positions);
    return body;
}

void Broker::onAdminUserInfo(Request &r) {
    tagID8X10BODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    Account *acc = account(wire::text8(b.id));
    if (!acc) {
        replyStatus(r, 0x8A020002);
        return;
    }
    reply(r, figuresOfUser(*acc, b.id));
}

void Broker::tick(Outputs &out) {
    std::lock_guard guard(lock_);
    const uint64_t now = options_.clock();
    if (now - lastFigures_ < 10000000) // one second in 100-ns units
        return;
    lastFigures_ = now;
    for (auto &s : sessions_) {
        if (!s->loggedIn || !s->keys.ready() || s->watched.empty())
            continue;
        for (const std::string &user : s->watched) {
            Account *acc = account(user);
            if (!acc)
                continue;
            char id[10] = {};
            wire::put8(id, user);
            push(*s, ROLE_MAIN, PUSH_ADMINFIGURES, figuresOfUser(*acc, id), out);
        }
    }
}

void Broker::onAdminUserOnline(Request &r) {
    std::vector<uint8_t> entries;
    uint32_t count = 0;
    for (const auto &[name, acc] : accounts_) {
        if (acc->spec.administrator())
            continue;
        auto e = wire::zeroed<wire::OnlineEntry>();
        wire::put8(e.userId, name);
        if (Session *s = sessionOfUser(name))
            if (Connection *c = roleConnection(*s, ROLE_MAIN))
                wire::put8(e.address, std::u16string_view(c->peer));
        wire::put8(e.phone, acc->spec.mobile);
        e.riskLimit = acc->riskLimit;
        wire::append(entries, e);
        ++count;
    }
    std::vector<uint8_t> body;
    wire::appendU32(body, 0);
    wire::appendU32(body, count);
    wire::appendBytes(body, entries);
    reply(r, body);
}

void Broker::onSetAccountControl(Request &r) {
    tagACCOUNTCONTROLBODY b{};
    if (!r.read(b) || b.usageLevel > 3) {
        replyStatus(r, 0x8A000002);
        return;
    }
    std::string id = wire::text16(b.userId);
    Account *acc = account(id);
    if (!acc) {
        replyStatus(r, 0x8A020008);
        return;
    }
    acc->usageLevel = b.usageLevel;
    replyStatus(r, 0);
    journal("SetAccountControl", r, {{"account", id}, {"level", J::number(b.usageLevel)}});
    auto body = wire::zeroed<store::AccountControlBody>();
    wire::put8(body.accountId, id);
    body.creditLimit = acc->creditLimit;
    body.maxMargin = acc->maxMargin;
    body.usageLevel = acc->usageLevel;
    wire::put16(body.userText, std::u16string_view(acc->spec.fullName));
    body.online = sessionOfUser(id) ? 1 : 0;
    body.totalCash = acc->book.cash();
    body.riskLimit = acc->riskLimit;
    for (auto &s : sessions_)
        if (s->loggedIn && (sameUser(s->user, id) || s.get() == r.conn.session))
            push(*s, ROLE_MAIN, PUSH_ACCOUNTCONTROL, wire::bytesOf(body), r.out);
}

// An account limit's outcome: a user may ask for its own withdrawal or deposit (kind 2, the
// amount signed: negative withdraws); limits and other accounts need "Account Control".
uint32_t Broker::accountLimitStatus(const Request &r, const tagACCOUNTLIMITBODY &b, const std::string &id) {
    const std::string &user = r.conn.session->user;
    Account *requester = account(user);
    const bool own = sameUser(id, user) && b.limitKind == 2;
    if (!own && !(requester && requester->spec.administrator()))
        return 0x3204; // no right
    Account *acc = account(id);
    if (!acc || b.limitKind > 2 || !std::isfinite(b.amount))
        return 0x3203;
    if (b.limitKind == 2 ? b.amount == 0.0 : b.amount < 0.0)
        return 0x3203;
    if (b.limitKind == 2 && -b.amount > acc->book.cash())
        return 0x3202; // not enough cash
    return kDone;
}

void Broker::onAccountLimit(Request &r) {
    tagACCOUNTLIMITBODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    std::string id = wire::text8(b.account);
    wire::AccountLimitReply result{0, 0, accountLimitStatus(r, b, id), b.limitKind};
    reply(r, wire::bytesOf(result));
    if (result.limitStatus != kDone)
        return;
    journal("AccountLimit", r, {{"account", id}, {"kind", J::number(b.limitKind)}, {"amount", J::amount(b.amount)}});
    Account *acc = account(id);
    double value = 0.0;
    if (b.limitKind == 0)
        value = acc->creditLimit = b.amount;
    else if (b.limitKind == 1)
        value = acc->maxMargin = b.amount;
    else {
        acc->book.adjustCash(b.amount);
        acc->depositsToday += b.amount;
        value = acc->book.cash();
    }
    auto body = wire::zeroed<wire::CashFigurePush>();
    body.selector = b.limitKind;
    body.value = value;
    // A client takes the figure only for the account id exactly as it holds it: the owner's
    // client as it logged in, a viewing administrator as it asked for the account.
    for (auto &s : sessions_) {
        if (!s->loggedIn)
            continue;
        std::fill(std::begin(body.account), std::end(body.account), '\0');
        if (sameUser(s->user, id))
            wire::put8(body.account, std::u16string_view(s->userId));
        else if (sameUser(s->viewing, id))
            wire::put8(body.account, s.get() == r.conn.session ? id : s->viewing);
        else
            continue;
        push(*s, ROLE_MAIN, PUSH_CASHFIGURE, wire::bytesOf(body), r.out);
    }
}

void Broker::onKickUser(Request &r) {
    tagTWOID8X50BODY b{};
    if (!r.read(b))
        return;
    journal("KickUser", r, {{"account", wire::text8(b.first)}});
    if (Session *s = sessionOfUser(wire::text8(b.first)))
        push(*s, ROLE_MAIN, PUSH_FORCELOGOUT, std::vector<uint8_t>(4, 0), r.out);
}

void Broker::onAdminMessage(Request &r) {
    platform::ByteReader reader(r.body, r.bodySize);
    tagADMINMESSAGEHEAD head{};
    std::u16string text;
    if (!reader.record(head) || head.charCount == 0 || head.charCount > 4096 || !reader.text16(text, head.charCount))
        return;
    Session *s = sessionOfUser(wire::text8(head.recipient));
    if (!s)
        return;
    journal("AdminMessage", r, {{"to", wire::text8(head.recipient)}, {"text", platform::toUtf8(text)}});
    auto top = wire::zeroed<wire::MessageBoxPush>();
    std::memcpy(top.sender, head.ownUserId, sizeof top.sender);
    top.sender[sizeof top.sender - 1] = 0;
    std::vector<uint8_t> body = wire::bytesOf(top);
    for (char16_t c : text)
        wire::append(body, c);
    wire::append(body, char16_t(0));
    push(*s, ROLE_MAIN, PUSH_MESSAGEBOX, std::move(body), r.out);
}

} // namespace brokersim
