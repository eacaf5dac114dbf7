// Decoded records fed to the dispatcher's reply and push handling. Input: one byte choosing the
// request that waits for a reply (its type and the connection it went on), one byte for the
// connection the record arrives on, then the record. A reply's sequence number is pointed at the
// waiting request so every reply handler is reached. The store and the GUI stand-ins read every
// byte they are handed, so a span past the record shows up under the sanitizers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <variant>
#include <vector>

#include "Quorvex/session/TradeSession.h"
#include "tests/frames/TestKeys.h"

namespace {

uint32_t g_sink = 0;
void touch(session::ByteSpan data) {
    for (uint8_t byte : data)
        g_sink += byte;
}

class TouchingGui final : public session::ISessionGui {
public:
    bool hasMainFrame() const override { return true; }
    void sendPushes(const session::PushBatch &batch) override {
        for (const session::PushBatch::Item &item : batch.items())
            std::visit(
                [](const auto &r) {
                    if constexpr (requires { r.body; })
                        touch(r.body);
                    if constexpr (requires { r.data; })
                        touch(r.data);
                },
                item.record);
    }
    void postPush(const session::PushBatch::Item &) override {}
    void postRelogin() override {}
    void postMessageBox(uint32_t) override {}
    void postRefreshConnectionStatus() override {}
    bool hasLoginDialog() const override { return true; }
    std::u16string lastProgressText() const override { return u"step"; }
    void sendProgressText(std::u16string_view) override {}
};

class TouchingStore final : public session::ISessionStore {
public:
    std::u16string ownUserId() override { return u"alice"; }
    std::u16string currentAccount() override { return u"alice"; }
    std::u16string marginCheckGroup() override { return u"g1"; }
    uint32_t CountUsersOfGroup(std::u16string_view) override { return 0; }
    std::u16string GetUserOfGroup(std::u16string_view, uint32_t) override { return {}; }
    void SetLoginNotice(std::string_view notice) override {
        touch({reinterpret_cast<const uint8_t *>(notice.data()), notice.size()});
    }
    bool ApplyUserInfo(session::ByteSpan d) override { return take(d); }
    bool ApplyValidProducts(session::ByteSpan d, uint32_t n) override { return take(d, n, 592); }
    bool ApplyProductGroups(std::u16string_view, uint32_t n, session::ByteSpan d) override { return take(d, n, 100); }
    bool ApplyGroupProducts(std::u16string_view, uint32_t n, session::ByteSpan d) override { return take(d, n, 100); }
    bool ApplyReqexParams(session::ByteSpan d) override { return take(d); }
    bool ApplyAccountingInfo(session::ByteSpan d) override { return take(d); }
    bool ApplyRightsA(session::ByteSpan d, uint32_t n) override { return take(d, n, 100); }
    bool ApplyRightsB(session::ByteSpan d, uint32_t n) override { return take(d, n, 100); }
    bool ApplyUserBanks(session::ByteSpan d, uint32_t n) override { return take(d, n, 72); }
    bool ApplyAccountRefresh(session::ByteSpan d) override { return take(d); }
    bool ApplyAdminDirectory(std::u16string_view, uint32_t n, session::ByteSpan d) override { return take(d, n, 204); }
    void ApplyAdminGroups(std::u16string_view name, std::u16string_view description) override {
        g_sink += static_cast<uint32_t>(name.size() + description.size());
    }
    bool ApplyAdminUserInfo(session::ByteSpan d) override { return take(d); }
    bool ApplyOrderParts(session::ByteSpan d) override { return take(d); }
    bool ApplyStatementText(session::ByteSpan d) override { return take(d); }
    void Clear() override {}

private:
    static bool take(session::ByteSpan data, uint32_t count = 0, size_t entry = 0) {
        touch(data);
        if (entry && uint64_t{count} * entry > data.size())
            std::abort(); // the dispatcher must never hand over a list that does not fit
        return true;
    }
};

// The engine: every frame is taken and handed straight back.
int acceptSend(NetIoInterface *, NetHandle, void *frame, uint32_t, NetErrorInfo *) {
    CryptoFree(frame);
    return 1;
}
int closeConnection(NetIoInterface *, NetHandle) {
    return 1;
}
void stopClient(NetIoInterface *) {}

NetHandle connectionOf(uint8_t choice) {
    return reinterpret_cast<NetHandle>(static_cast<uintptr_t>(0x1000 * (1 + choice % 4)));
}

const uint16_t kRequestTypes[] = {
    REQ_GETUSS,
    REQ_LOGIN,
    REQ_SHAREDKEY,
    REQ_PRELOGIN,
    REQ_CONNECTUSS,
    REQ_GETUSERINFO,
    REQ_GETALLVALIDPRODUCT,
    REQ_GETPRODUCTGROUP,
    REQ_GETPRODUCTCODE,
    REQ_GETREQEXPARAMS,
    REQ_ACCOUNTINGINFO,
    REQ_GETRIGHTS,
    REQ_GETUSERBANK,
    REQ_CHANGEPASSWORD,
    REQ_ACCOUNTREFRESH,
    REQ_ADMINDIRECTORY,
    REQ_ADMINGROUPUSERS,
    REQ_VIEWUSERACCOUNT,
    REQ_LEAVEUSERACCOUNT,
    REQ_BANKTRANSFER,
    REQ_BANKTRANSFERQUERY,
    REQ_MARGINCHECKDIR,
    REQ_ACCOUNTLIMIT,
    REQ_ADMINUSERINFO,
    REQ_ADMINUSERONLINE,
    REQ_SUBSCRIBE,
    REQ_MAINSUBSCRIBE,
    REQ_GETORDERS,
};
constexpr size_t kRequestTypeCount = sizeof kRequestTypes / sizeof kRequestTypes[0];

struct Harness {
    TouchingGui gui;
    TouchingStore store;
    NetIoInterface table{};
    CTradeSession session;

    Harness() {
        frames_test::testKeys();
        table.Send = &acceptSend;
        table.CloseConnection = &closeConnection;
        table.StopClient = &stopClient;
        session.SetGui(&gui);
        session.SetDataStore(&store);
        session.SetRequestTimeout(0);
        bind();
    }
    void bind() {
        session.SetLoginIdentity(u"host", u"alice", u"secret");
        session.AttachNetEngine(&table);
        for (uint8_t i = 0; i < 4; ++i)
            session.SetConnection(static_cast<session::Connection>(i), connectionOf(i));
        uint8_t material[256];
        session.Codec().CreateContext();
        session.Codec().CreateSharedKey(material, sizeof material);
    }
};

Harness &harness() {
    static Harness *made = new Harness(); // lives to process exit, like the application's session
    return *made;
}

// A request body with every text filled, so the handlers compare real ids.
session::RequestRecord requestFor(uint16_t type, uint8_t detail) {
    session::RequestRecord record(type, 16 + 256);
    std::vector<uint8_t> body(256, 0);
    const char16_t alice[] = u"alice";
    std::memcpy(body.data(), alice, sizeof alice - 2);
    body[50] = static_cast<uint8_t>(detail % 6); // the subscription kind
    body[208] = detail & 1 ? 2 : 4;              // the connection kind of REQ_CONNECTUSS
    record.writeBody(0, body.data(), body.size());
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2 + 16)
        return 0;
    Harness &h = harness();
    const uint16_t type = kRequestTypes[data[0] % kRequestTypeCount];
    const session::RequestRoute *route = session::FindRequestRoute(type);
    const session::Connection sentOn =
        type == REQ_CONNECTUSS && (data[0] & 0x80) ? session::Connection::Price : route->connection;
    h.session.SendRequest(requestFor(type, data[1]), session::RequestWait::None, sentOn);

    std::vector<uint8_t> record(data + 2, data + size);
    uint16_t recordType = 0;
    std::memcpy(&recordType, record.data(), 2);
    if (recordType == 0 && !(data[1] & 0x20)) {
        // Point the reply at the request just sent (its sequence is the newest).
        const uint64_t sequence = h.session.SequenceCounter();
        std::memcpy(record.data() + 8, &sequence, sizeof sequence);
    }
    const NetHandle arrivedOn = data[1] & 0x40 ? connectionOf(data[1] >> 2) : h.session.GetConnection(sentOn);
    h.session.DispatchRecord(arrivedOn, record.data(), static_cast<uint32_t>(record.size()));

    if (h.session.PendingCount() > 512) {
        h.session.CloseSessionNow();
        h.bind();
    }
    return 0;
}
