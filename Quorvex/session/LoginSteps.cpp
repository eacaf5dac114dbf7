// The login's own requests: the directory's server list, the version check, the main server,
// the pre-login with the server's identity proof, the login, the shared key, and the loading
// steps that walk the data store's lists.
#include "Quorvex/session/TradeSession.h"

#include "Quorvex/session/LoginStrings.h"
#include "Quorvex/session/RequestRecords.h"
#include "Quorvex/session/VersionCheck.h"
#include "platform/core/DebugTrace.h"

using session::Connection;
using session::RequestRecord;
using session::RequestWait;

namespace {

inline constexpr uint16_t kDirectoryPort = 9912;

// The record holds its own copy of the body. A caller with secrets in the body must therefore
// still wipe the original.
template <class Body> RequestRecord makeRecord(uint16_t type, const Body &body) {
    RequestRecord record(type, recordSizeOf<Body>());
    record.setBody(body);
    return record;
}

// Must be checked before the cast to 16 bits, which would silently turn port 65546 into port 10.
bool fitsPort(uint32_t port) {
    return port != 0 && port <= 0xFFFF;
}

} // namespace

int CTradeSession::GetUss() {
    SetServerListFilter(1);
    std::u16string host;
    {
        // The lock covers only the copy, so it is not held while connecting.
        std::lock_guard lock(identityLock_);
        host = platform::fieldView(loginServerHost_);
    }
    if (host.empty())
        return 0;
    const NetHandle directory = ConnectServer(host, kDirectoryPort);
    if (!directory)
        return 0;
    // Must be set before the request, which names the connection and not the handle.
    SetConnection(Connection::Directory, directory);
    tagID50BODY body{};
    platform::copyField(body.id, UserId());
    const int result = SendRequest(makeRecord(REQ_GETUSS, body), RequestWait::GetUss, Connection::Directory);
    // The directory is asked once per login, whatever it answered.
    DropConnection(Connection::Directory);
    return result;
}

int CTradeSession::CheckClientUpdate() {
    const std::u16string own = OwnVersion();
    const std::u16string lowest = LowestVersion();
    const std::u16string highest = HighestVersion();
    const auto ownVersion = session::parseVersion(own);
    const auto lowestVersion = session::parseVersion(lowest);
    const auto highestVersion = session::parseVersion(highest);
    // A single version that does not parse stops the login, since the range cannot then be judged.
    if (!ownVersion || !lowestVersion || !highestVersion) {
        Gui().sendMessageBox(IDS_UPDATE_INFO_ERROR_TEXT, {}, false);
        return 0;
    }
    if (session::versionInRange(*ownVersion, *lowestVersion, *highestVersion))
        return 1;
    // Only a web address is offered for opening; anything else from the server is not run.
    const std::u16string address = UpdateAddress();
    if (!session::isWebAddress(address)) {
        Gui().sendMessageBox(IDS_UPDATE_INFO_ERROR_TEXT, {}, false);
        return 0;
    }
    // The arguments fill the text's "%s" places in order: lowest, highest, own version, address.
    const std::u16string question =
        session::formatText(Gui().languageString(IDS_VERSION_NOT_SUPPORTED), {lowest, highest, own, address});
    if (Gui().sendMessageBox(IDS_VERSION_NOT_SUPPORTED, question, true))
        Gui().openAddress(address);
    // Opening the address does not let the login go on: an unsupported version ends it whatever
    // the user answers.
    return 0;
}

int CTradeSession::ConnectMainServer() {
    const ServerAddress main = MainServer();
    // Refused before connecting, so a missing host or a port outside 1 to 65535 fails the step at
    // once.
    if (main.host.empty() || !fitsPort(main.port))
        return 0;
    const NetHandle handle = ConnectServer(main.host, static_cast<uint16_t>(main.port));
    if (!handle)
        return 0;
    SetConnection(Connection::Main, handle);
    return 1;
}

int CTradeSession::PreLogin() {
    // CreateContext runs first and drops any keys of an earlier login. The proof check and
    // SendSharedKey both depend on the context made here.
    if (!codec_.CreateContext() || !GetConnection(Connection::Main))
        return 0;
    tagPRELOGINBODY body{};
    platform::copyField(body.userId, UserId());
    platform::copyField(body.ownVersion, OwnVersion());
    platform::SYSTEMTIME now{};
    platform::fileTimeToSystemTime(platform::currentFileTime(), now);
    // Stored before the request goes out, so the time is already in place when the reply is
    // handled.
    SetPreLoginSendTime(now);
    return SendRequest(makeRecord(REQ_PRELOGIN, body), RequestWait::PreLogin);
}

int CTradeSession::Login() {
    tagLOGINBODY body{};
    {
        // Password and user id are copied under one lock, so they belong to the same login
        // identity. The password goes straight into the body, with no string in between.
        std::lock_guard lock(identityLock_);
        platform::copyField(body.userId, platform::fieldView(userId_));
        platform::copyField(body.password, password_.view());
    }
    RequestRecord record = makeRecord(REQ_LOGIN, body); // wiped when released
    // Wiped before SendRequest, so this copy of the password does not stay on the stack while the
    // request is under way.
    session::wipeRecord(body);
    return SendRequest(std::move(record), RequestWait::Login);
}

int CTradeSession::SendSharedKey() {
    // Checked before CreateSharedKey, because that call replaces the codec's current shared key
    // and drops the session key.
    if (!GetConnection(Connection::Main))
        return 0;
    tagSHAREDKEYBODY body{};
    // CreateSharedKey accepts only KELVARA_KEY_MATERIAL_SIZE, so the body's material array must
    // keep exactly that size.
    body.materialSize = sizeof body.material;
    if (!codec_.CreateSharedKey(body.material, sizeof body.material)) {
        session::wipeRecord(body);
        return 0;
    }
    RequestRecord record = makeRecord(REQ_SHAREDKEY, body); // wiped when released
    session::wipeRecord(body);
    return SendRequest(std::move(record), RequestWait::SharedKey);
}

int CTradeSession::StatementAtLoginStep() {
    // The step runner takes anything but 1 as failure, so a statement that is not wanted has to
    // give 1.
    return StatementAtLogin() ? RequestStatement(UserId(), 0, 0) : 1;
}

int CTradeSession::AccountingInfoStep() {
    return GetUserAccountingInfo(UserId());
}

int CTradeSession::GetAllValidProduct() {
    // This request has no body; the record is the header alone.
    return SendRequest(RequestRecord(REQ_GETALLVALIDPRODUCT, kRecordHeaderSize), RequestWait::GetAllValidProduct);
}

int CTradeSession::GetProductGroupByMarket() {
    session::ISessionStoreLogin *store = storeLogin_.load();
    if (!store)
        return 1; // no store to fill
    // MarketNames returns a copy made under the store's lock. The loop therefore holds no lock
    // while requests are under way, and the store may change meanwhile. An empty list sends
    // nothing and succeeds; the first failed request ends the step.
    for (const std::u16string &market : store->MarketNames()) {
        tagID20BODY body{};
        platform::copyField(body.id, market);
        if (SendRequest(makeRecord(REQ_GETPRODUCTGROUP, body), RequestWait::GetProductGroupByMarket) != 1)
            return 0;
    }
    return 1;
}

int CTradeSession::GetProductCodeByGroup() {
    session::ISessionStoreLogin *store = storeLogin_.load();
    if (!store)
        return 1;
    // Reads the store's product groups, so this step must stay behind GetProductGroupByMarket in
    // the login order. The names are again a copy, with one request for each.
    for (const std::u16string &group : store->ProductGroupNames()) {
        tagID50BODY body{};
        platform::copyField(body.id, group);
        if (SendRequest(makeRecord(REQ_GETPRODUCTCODE, body), RequestWait::GetProductCodeByGroup) != 1)
            return 0;
    }
    return 1;
}

// BeginOrderLoad has to come before the request: a push arriving between the two would otherwise
// not be held. Without a store the orders are still requested.
int CTradeSession::LoadOrders() {
    // Order pushes that arrive while the list loads are held and replayed after it.
    if (session::ISessionStoreLogin *store = storeLogin_.load())
        store->BeginOrderLoad();
    return GetOrders(UserId());
}
