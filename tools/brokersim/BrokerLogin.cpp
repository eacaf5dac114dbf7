// The login sequence as the broker answers it: server list, pre-login with the server time and
// the signed proof, login with token, the shared-key exchange, the trade and price connections,
// then rights, user and accounting information, products, groups, codes, parameters and banks.
#include "tools/brokersim/BrokerState.h"

#include "Quorvex/session/ReplyRecords.h"
#include "Quorvex/session/RequestRecords.h"
#include "Quorvex/session/StoreWire.h"

#include "platform/core/DebugTrace.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <random>

namespace brokersim {

namespace {

// The largest reply body a frame to the client can carry (the engine's 64 KiB message bound,
// less the frame and record headers and the cipher's overhead).
constexpr size_t kMaxReplyBody = 65536 - 12 - 16 - 64;
// A port nothing listens on (the discard service), for the unreachable-server fault.
constexpr uint16_t kUnreachablePort = 9;

// Builds 32 hexadecimal characters, one draw of the random device for each. The remainder by 16
// gives an index from 0 to 15, so the literal's closing zero is never picked. onConnectUss later
// finds the session again by this token.
std::u16string newToken() {
    std::random_device device;
    static const char16_t digits[] = u"0123456789ABCDEF";
    std::u16string token;
    for (int i = 0; i < 32; ++i)
        token.push_back(digits[device() % 16]);
    return token;
}

// Starts a list reply with a zero word and the entry count, eight bytes in all. The count is
// written before the entries, so a caller must append exactly that many afterwards.
std::vector<uint8_t> listBody(uint32_t count) {
    std::vector<uint8_t> body;
    wire::appendU32(body, 0);
    wire::appendU32(body, count);
    return body;
}

// A list reply of 50-character UTF-16 names: rights, product groups, product codes. The
// product-group reply's count is 16-bit, so no list goes past 0xFFFF names.
static_assert(kRightNameEntrySize == kGroupNameEntrySize && kGroupNameEntrySize == kProductCodeEntrySize);
// The count in the header and the loop use the same capped value, so they agree even for an
// oversized list: of 70000 names the first 65535 are sent and the rest are dropped.
template <class Name> std::vector<uint8_t> nameListBody(const std::vector<Name> &names) {
    const size_t count = std::min<size_t>(names.size(), 0xFFFF);
    std::vector<uint8_t> body = listBody(uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        // A fresh zeroed entry for each name pads short names with zeros and keeps characters of
        // the previous name out of the reply.
        char16_t entry[kRightNameEntrySize / 2] = {};
        wire::put16(entry, names[i]);
        wire::append(body, entry);
    }
    return body;
}

} // namespace

// Answers with a head and one entry per server. The head is filled first but turned into bytes
// last, because its server count is known only once the fault switches have decided which entries
// exist.
void Broker::onGetUss(Request &r) {
    auto head = wire::zeroed<tagSERVERLISTHEAD>();
    std::string highest = faults_.badVersions ? "0.0.0.1" : scenario_.highestVersion;
    std::string lowest = faults_.badVersions ? "0.0.0.1" : scenario_.lowestVersion;
    wire::put16(head.highestVersion, highest);
    wire::put16(head.lowestVersion, lowest);
    wire::put16(head.updateAddress, std::u16string_view(scenario_.updateAddress));
    std::vector<tagSERVERENTRY> servers;
    auto add = [&](uint16_t port, uint32_t kind) {
        auto e = wire::zeroed<tagSERVERENTRY>();
        wire::put16(e.host, std::u16string_view(options_.address));
        // The fault setting is a bit mask over the server kinds, so one or several servers can be
        // made unreachable at once. The entry stays in the list and just its port changes.
        e.port = (faults_.unreachableServer & kind) ? kUnreachablePort : port;
        e.kind = kind;
        servers.push_back(e);
    };
    if (!faults_.noMainServer)
        add(scenario_.mainPort, SERVER_MAIN);
    add(scenario_.tradePort, SERVER_TRADE);
    add(scenario_.pricePort, SERVER_PRICE);
    head.serverCount = uint32_t(servers.size());
    std::vector<uint8_t> body = wire::bytesOf(head);
    for (const auto &e : servers)
        wire::append(body, e);
    reply(r, body, FRAME_PLAIN);
}

// First half of the login handshake: the user id is remembered on the connection, and onLogin
// accepts no other user there. The reply carries the server time and then the proof, whose length
// stands in the head.
void Broker::onPreLogin(Request &r) {
    tagPRELOGINBODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    r.conn.preLoginUser = std::u16string(platform::fieldView(b.userId));
    // With the wrongProof fault the proof is made for a different user name while the connection
    // keeps the real one, so the client receives a well-formed reply whose proof does not belong
    // to its user.
    std::vector<uint8_t> proof = key_->makeProof(faults_.wrongProof ? u"someone-else" : r.conn.preLoginUser);
    if (proof.empty()) {
        replyStatus(r, 0x8A010001); // the private key cannot sign
        return;
    }
    tagPRELOGINREPLY head{};
    // File times count 100-nanosecond units, hence 10,000,000 per second: an offset of -60 seconds
    // subtracts 600,000,000. The sum is signed so that a large negative offset can be clamped to
    // zero below instead of wrapping to a huge time.
    const int64_t shifted = static_cast<int64_t>(nowFileTime()) + scenario_.clockOffsetSeconds * 10'000'000;
    platform::fileTimeToSystemTime(platform::makeFileTime(static_cast<uint64_t>(std::max<int64_t>(shifted, 0))),
                                   head.serverTime);
    head.proofLength = uint32_t(proof.size());
    std::vector<uint8_t> body = wire::bytesOf(head);
    wire::appendBytes(body, proof);
    reply(r, body, FRAME_PLAIN);
}

// The checks run in a fixed order: pre-login, password, then the account's usage level. A frozen
// or suspended state is therefore reported only to a client that gave the right password. Success
// creates a session and returns its token under the public-key frame type, since no shared key
// exists yet.
void Broker::onLogin(Request &r) {
    tagLOGINBODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    std::u16string userId(platform::fieldView(b.userId));
    std::string password = platform::toUtf8(platform::fieldView(b.password));
    // The request body is cleared as soon as user id and password are copied out, and the password
    // copy right after the comparison, so that the early returns below leave neither behind.
    wipe(&b, sizeof b);
    Account *acc = account(platform::toUtf8(userId));
    bool match = acc && secretsEqual(password, acc->spec.password);
    wipe(password.data(), password.size());
    // An empty stored name means that no pre-login took place, so it is tested by itself:
    // otherwise an empty user id would compare equal to it.
    if (r.conn.preLoginUser.empty() || userId != r.conn.preLoginUser) {
        replyStatus(r, 0x8A000003); // no pre-login for this user on this connection
        return;
    }
    if (!match) {
        replyStatus(r, 0x8A010003);
        return;
    }
    // Level 3 and above is frozen, level 2 is suspended, and lower levels may log in.
    if (acc->usageLevel >= 3) {
        replyStatus(r, 0x8A01000A); // frozen
        return;
    }
    if (acc->usageLevel == 2) {
        replyStatus(r, 0x8A01000B); // suspended
        return;
    }
    // A repeated login on one connection ends the earlier session first, while the connection
    // still points to it.
    if (r.conn.session)
        endSession(*r.conn.session, r.out);
    auto session = std::make_unique<Session>();
    session->id = nextSession_++;
    session->user = acc->spec.name;
    session->userId = userId;
    session->token = newToken();
    session->loggedIn = true;
    session->main = r.conn.id;
    // The connection gets a plain pointer before ownership moves into sessions_. The move leaves
    // the object at its address but empties the local pointer, which is why the reply below reads
    // the token through the connection.
    r.conn.session = session.get();
    sessions_.push_back(std::move(session));

    auto body = wire::zeroed<tagLOGINREPLY>();
    wire::put16(body.token, std::u16string_view(r.conn.session->token));
    wire::put8(body.loginNotice, std::u16string_view(scenario_.loginNotice));
    body.statementAtLogin = scenario_.statementAtLogin ? 1 : 0;
    reply(r, wire::bytesOf(body), FRAME_PUBLICKEY);
}

// Needs the session that onLogin attached to this connection. The key must be derived before the
// reply, because the reply is the first one here sent under the session key. The announcement
// comes last, so the client has its confirmation before anything that follows from it.
void Broker::onSharedKey(Request &r) {
    tagSHAREDKEYBODY b{};
    Session *s = r.conn.session;
    if (!r.read(b) || b.materialSize != sizeof b.material) {
        replyStatus(r, 0x8A000002);
        return;
    }
    if (!s || !s->keys.derive(b.material, sizeof b.material)) {
        wipe(&b, sizeof b);
        replyStatus(r, 0x8A010002); // no shared key
        return;
    }
    wipe(&b, sizeof b);
    auto body = wire::zeroed<tagSHAREDKEYREPLY>();
    wire::put16(body.userId, std::u16string_view(s->userId));
    reply(r, wire::bytesOf(body), FRAME_SESSIONKEY);
    announce(*s, true, r.out);
}

// Joins a trade or price connection to a session made on the main connection. The token is the
// link: this connection had no login of its own, and it takes over the session found.
void Broker::onConnectUss(Request &r) {
    tagCONNECTUSSBODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    Session *s = sessionOfToken(platform::fieldView(b.token));
    // Kind 2 asks for trade and kind 4 for price. The result must equal the role the connection
    // already has, so a request of kind 2 on a price connection is refused with 0x8A010008.
    uint32_t role = b.kind == 2 ? ROLE_TRADE : b.kind == 4 ? ROLE_PRICE : ROLE_NONE;
    if (!s || role != r.conn.role) {
        replyStatus(r, 0x8A010008);
        return;
    }
    (role == ROLE_TRADE ? s->trade : s->price) = r.conn.id;
    r.conn.session = s;
    replyStatus(r, 0);
}

void Broker::onGetRights(Request &r) {
    tagID50BODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    std::string id = wire::text16(b.id);
    // An account that may not be viewed and one that does not exist look the same to the client:
    // both give an empty list, not an error status.
    Account *acc = mayView(r, id) ? account(id) : nullptr;
    std::vector<std::u16string> rights = acc ? rightsOf(acc->spec) : std::vector<std::u16string>{};
    reply(r, nameListBody(rights));
}

void Broker::onGetUserInfo(Request &r) {
    tagID50BODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    std::string id = wire::text16(b.id);
    // The client asks with its own id and puts the answer into the account its windows show: a
    // session viewing a client's account gets that account's information.
    if (r.conn.session && sameUser(id, r.conn.session->user) && !r.conn.session->viewing.empty())
        id = r.conn.session->viewing;
    // The permission check comes after the id was possibly replaced, so it applies to the account
    // whose data is really sent.
    Account *acc = mayView(r, id) ? account(id) : nullptr;
    std::vector<uint8_t> body;
    wire::appendU32(body, 0);
    // The count is 1 or 0, but the record follows in both cases, zeroed when there is no account,
    // so the reply keeps one fixed size.
    wire::appendU32(body, acc ? 1 : 0);
    auto info = wire::zeroed<store::UserInfoBody>();
    if (acc) {
        info.creditLimit = acc->creditLimit;
        info.maxMargin = acc->maxMargin;
        info.usageLevel = acc->usageLevel;
        wire::put16(info.userText, std::u16string_view(acc->spec.fullName));
        wire::put16(info.brokerName, std::u16string_view(u"模拟经纪人"));
        info.online = sessionOfUser(acc->spec.name) ? 1 : 0;
        info.riskLimit = acc->riskLimit;
    }
    wire::append(body, info);
    reply(r, body);
}

// Unlike the rights and user information replies, a missing or forbidden account is an error
// status here. The body has two parts in fixed order, the information record and then the broker
// texts.
void Broker::onAccountingInfo(Request &r) {
    tagID20BODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    std::string id = wire::text16(b.id);
    Account *acc = mayView(r, id) ? account(id) : nullptr;
    if (!acc) {
        replyStatus(r, 0x8A020002); // no such account
        return;
    }
    std::vector<uint8_t> body;
    wire::appendU32(body, 0);
    wire::appendU32(body, 0);
    auto info = wire::zeroed<store::AccountingInfoBody>();
    wire::put8(info.accountCode, acc->spec.accountCode);
    wire::put16(info.name, std::u16string_view(acc->spec.fullName));
    wire::put16(info.country, std::u16string_view(u"中国"));
    wire::put16(info.province, std::u16string_view(u"上海"));
    wire::put16(info.region, std::u16string_view(u"浦东"));
    wire::put16(info.organisation, std::u16string_view(u"模拟期货经纪有限公司"));
    wire::put16(info.email, acc->spec.name + "@broker.example.invalid");
    wire::put8(info.helpBase, std::u16string_view(scenario_.helpBase));
    wire::put16(info.brokerInfo, std::u16string_view(u"模拟经纪：本服务器的行情和成交均为模拟，仅供演示和测试。"));
    wire::put16(info.scrollMessage, std::u16string_view(scenario_.scrollMessage));
    // Set together with the broker texts appended after this record.
    info.brokerTextFlag = 1;
    wire::append(body, info);
    auto texts = wire::zeroed<store::AccountingBrokerTexts>();
    wire::put8(texts.brokerText1, std::u16string_view(u"模拟经纪"));
    wire::put16(texts.brokerText2, std::u16string_view(u"客服热线 400-000-0000"));
    wire::append(body, texts);
    reply(r, body);
}

void Broker::onValidProducts(Request &r) {
    // Every product in one reply: the client takes messages of up to 16 MiB.
    size_t count = market_.size();
    std::vector<uint8_t> body = listBody(uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        const ProductSpec &p = market_.spec(i);
        auto e = wire::zeroed<tagVALIDPRODUCT>();
        wire::put16(e.code, p.code);
        wire::put16(e.nameEnglish, std::u16string_view(p.nameEnglish));
        wire::put16(e.nameTraditional, std::u16string_view(p.nameTraditional));
        wire::put16(e.nameSimplified, std::u16string_view(p.nameSimplified));
        wire::put16(e.market, p.market);
        e.lotSize = p.lotSize;
        e.contractValue = p.contractValue;
        e.strike = p.strike;
        e.optionType = p.optionType;
        wire::put16(e.expiry, p.expiry);
        // Scenario products are matched to market products by index, so both lists must keep the
        // same order. Products beyond the scenario's list use the state in their own
        // specification.
        e.tradingState = i < scenario_.products.size() ? scenario_.products[i].tradingState : p.tradingState;
        e.classA = p.kind;
        e.classB = p.optionType;
        wire::put8(e.classText, p.underlying);
        wire::append(body, e);
    }
    reply(r, body);
}

void Broker::onProductGroups(Request &r) {
    tagID20BODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    std::string marketName = wire::text16(b.id);
    auto markets = scenario_.markets();
    // An unknown market is an error, while a known market without groups passes this test and gets
    // an empty list.
    if (std::find(markets.begin(), markets.end(), marketName) == markets.end()) {
        replyStatus(r, 0x8A030005); // no such market
        return;
    }
    reply(r, nameListBody(scenario_.groupsOf(marketName)));
}

void Broker::onProductCodes(Request &r) {
    tagID50BODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    reply(r, nameListBody(scenario_.codesOf(wire::text16(b.id))));
}

void Broker::onReqexParams(Request &r) {
    // The 8 bytes are the two words of listBody. That leaves 65436 bytes for entries, so entries
    // of 100 bytes, for example, would fit 654 times. Products past the limit are left out, and
    // the count says how many were sent.
    size_t fit = (kMaxReplyBody - 8) / sizeof(store::ReqexParamEntry);
    size_t count = std::min(fit, market_.size());
    std::vector<uint8_t> body = listBody(uint32_t(count));
    for (size_t i = 0; i < count; ++i) {
        const ProductSpec &p = market_.spec(i);
        auto e = wire::zeroed<store::ReqexParamEntry>();
        wire::put8(e.code, p.code);
        e.kept1[0] = p.lotSize;
        wire::put8(e.keptText, p.market);
        e.priceStep = p.tick;
        e.multiplier = p.multiplier;
        e.marginMode = p.marginMode;
        e.marginRate = p.marginRate;
        e.feeMode = p.feeMode;
        e.feeRate = p.feeRate;
        wire::append(body, e);
    }
    reply(r, body);
}

void Broker::onUserBank(Request &r) {
    tagID8X50BODY b{};
    if (!r.read(b)) {
        replyStatus(r, 0x8A000002);
        return;
    }
    std::string id = wire::text8(b.id);
    Account *acc = mayView(r, id) ? account(id) : nullptr;
    // A named empty list lets the reference below bind to either choice without copying, and it
    // lives until the loop is done. A client without access thus gets a count of zero.
    const std::vector<BankSpec> none;
    const auto &banks = acc ? acc->spec.banks : none;
    std::vector<uint8_t> body = listBody(uint32_t(banks.size()));
    for (const auto &bank : banks) {
        auto e = wire::zeroed<tagUSERBANK>();
        wire::put8(e.bankCode, bank.code);
        wire::put16(e.bankName, std::u16string_view(bank.name));
        wire::append(body, e);
    }
    reply(r, body);
}

} // namespace brokersim
