// The trade and price servers: connecting one and registering the session on it, and the price
// server's reconnection, which sends every stored quote subscription again.
#include "Quorvex/session/TradeSession.h"

#include "Quorvex/session/RequestBodies.h"
#include "Quorvex/session/RequestRecords.h"

using session::Connection;
using session::RequestWait;

namespace {
// The connection kinds the connection request names.
constexpr uint32_t kConnectTrade = 2;
constexpr uint32_t kConnectPrice = 4;
} // namespace

int CTradeSession::ConnectTradeUSS() {
    return ConnectUss(Connection::Trade, kConnectTrade, RequestWait::ConnectTradeUSS);
}

int CTradeSession::ConnectPriceUSS() {
    return ConnectUss(Connection::Price, kConnectPrice, RequestWait::ConnectPriceUSS);
}

int CTradeSession::ConnectUss(Connection which, uint32_t kind, RequestWait wait) {
    const ServerAddress server = which == Connection::Trade ? TradeServer() : PriceServer();
    if (server.host.empty() || server.port == 0 || server.port > 0xFFFF)
        return 0;
    DropConnection(which); // a connection still open is replaced, not leaked
    const NetHandle handle = ConnectServer(server.host, static_cast<uint16_t>(server.port));
    if (!handle)
        return 0;
    SetConnection(which, handle);
    tagCONNECTUSSBODY body{};
    platform::copyField(body.token, SessionToken());
    platform::copyField(body.ownVersion, OwnVersion());
    body.kind = kind;
    session::RequestRecord record(REQ_CONNECTUSS, recordSizeOf<tagCONNECTUSSBODY>());
    record.setBody(body);
    session::wipeRecord(body);
    const int result = SendRequest(std::move(record), wait, which);
    if (result != 1)
        DropConnection(which);
    return result;
}

void CTradeSession::DropConnection(Connection which) {
    const NetHandle handle = ConnectionSlot(which).exchange(nullptr);
    if (!handle)
        return;
    std::shared_lock engine(engineLock_);
    if (NetIoInterface *netIo = netIo_.load())
        netIo->CloseConnection(netIo, handle);
}

int CTradeSession::ReconnectPriceServer() {
    if (ConnectPriceUSS() != 1)
        return 0;
    // The server answers a minute-data subscription with the whole day so far; the store keeps
    // what it holds and appends only the ticks it lacks, so the charts' pumps carry on.
    int result = 1;
    for (const tagQUOTESUBSCRIPTION &entry : subscriptions_.entries()) {
        const std::u16string code(platform::fieldView(entry.code));
        if (Subscribe(code, entry.kind) != 1)
            result = 0;
    }
    return result;
}
