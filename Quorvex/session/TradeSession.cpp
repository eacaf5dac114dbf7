// The session object: construction and wiring, the engine binding (libSorvane.so loaded by
// full path from the program folder), the engine's notifications and the loss of a connection.
#include "Quorvex/session/TradeSession.h"

#include <dlfcn.h>

#include <cstring>

#include "Quorvex/session/SessionStrings.h"
#include "platform/core/ByteReader.h"
#include "platform/core/DebugTrace.h"
#include "platform/core/Paths.h"

namespace {

// Stands in while no GUI is attached: there is no main frame, so every message is skipped.
class NoGui final : public session::ISessionGui {
public:
    // False here makes OnConnectionLost and LoseTradeOrPrice skip their posts, while the
    // connection itself is still failed, taken out of its slot and closed.
    bool hasMainFrame() const override { return false; }
    void sendPushes(const session::PushBatch &) override {}
    void postPush(const session::PushBatch::Item &) override {}
    void postRelogin() override {}
    void postMessageBox(uint32_t) override {}
    void postRefreshConnectionStatus() override {}
    bool hasLoginDialog() const override { return false; }
    std::u16string lastProgressText() const override { return {}; }
    void sendProgressText(std::u16string_view) override {}
};
// Gui() hands out this one object whenever no GUI is set, so callers use the result without a null
// test.
NoGui g_noGui;

NetEndpoint endpointFor(const char16_t *host, uint16_t port) {
    NetEndpoint endpoint{};
    endpoint.host = host;
    endpoint.protocol = 6;
    endpoint.port = port;
    endpoint.family = 2;
    endpoint.type = 1;
    return endpoint;
}

} // namespace

// Only the own version needs code here; the other fields start from their member initializers.
// SetOwnVersion can replace it later.
CTradeSession::CTradeSession() {
    SetOwnVersion(ProgramVersion());
}

// The dispatcher is stopped first, so its thread is no longer handling frames when the close takes
// the session's state apart.
CTradeSession::~CTradeSession() {
    StopDispatcher();
    CloseSessionNow();
}

void CTradeSession::SetGui(session::ISessionGui *gui) {
    gui_ = gui;
}

// Passing null clears both pointers, since a dynamic_cast of null gives null.
void CTradeSession::SetDataStore(session::ISessionStore *store) {
    store_ = store;
    // The program's store also serves the login's needs; a store without them loads no lists.
    storeLogin_ = dynamic_cast<session::ISessionStoreLogin *>(store);
}

// Takes the lock exclusively because StartNetEngine reads the folder under the same lock.
void CTradeSession::SetModuleFolder(std::filesystem::path folder) {
    std::unique_lock engine(engineLock_);
    moduleFolder_ = std::move(folder);
}

// Takes no lock itself: StartNetEngine already holds engineLock_ exclusively when it calls this,
// and that lock cannot be taken twice by one thread.
std::filesystem::path CTradeSession::ModuleFile(const char *name) const {
    return moduleFolder_.empty() ? platform::programFile(name) : moduleFolder_ / name;
}

session::ISessionGui &CTradeSession::Gui() const {
    // Read once, so a SetGui on another thread cannot change the pointer between the test and its
    // use.
    session::ISessionGui *gui = gui_.load();
    return gui ? *gui : g_noGui;
}

// ---------------------------------------------------------------------------------------------
// Engine binding

int CTradeSession::StartNetEngine() {
    // Held through the load and the start of the client, so two callers cannot both load the
    // engine: the second one finds the table and returns 1.
    std::unique_lock engine(engineLock_);
    if (netIo_.load())
        return 1;
    const std::string path = ModuleFile(SORVANE_LIBRARY_NAME).string();
    // RTLD_NOW resolves the library's undefined symbols here, so a missing one fails the start
    // instead of a later call. RTLD_LOCAL keeps its symbols from resolving those of libraries
    // loaded later.
    engineModule_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!engineModule_) {
        DebugTrace("**StartNetEngine: cannot load %s", path.c_str());
        return 0;
    }
    auto query = reinterpret_cast<QueryInterfaceProc>(dlsym(engineModule_, "QueryInterface"));
    NetIoInterface *table = nullptr;
    // Without the entry point the table stays null and the start ends in the shared failure path
    // below. The session goes in as the context, which is how OnNetNotify finds its way back to
    // this object.
    if (query) {
        NetErrorRecord error;
        NetInterfaceParams params{&CTradeSession::OnNetNotify, &error.info, this};
        table = query(NETIO_INTERFACE_ID, &params);
    }
    NetErrorRecord error;
    // Set before the client role starts. The limit is exclusive: 16 * 1024 * 1024 = 16,777,216, so
    // the longest message taken is 16,777,215 bytes.
    if (table)
        table->SetOption(table, NETOPT_MAXMSGLEN, kMaxMessageLength, &error.info);
    if (!table || !table->StartClient(table, &error.info)) {
        DebugTrace("**StartNetEngine: the engine did not start");
        // The table is released before dlclose, because the release code lives in the library
        // being unloaded. The module pointer is cleared afterwards so that no stale handle
        // remains.
        auto release = reinterpret_cast<ReleaseInterfaceProc>(dlsym(engineModule_, "ReleaseInterface"));
        if (table && release)
            release(NETIO_INTERFACE_ID, table);
        dlclose(engineModule_);
        engineModule_ = nullptr;
        return 0;
    }
    // Published only once the client role has started, since the other methods take a non-null
    // table as ready for use.
    netIo_ = table;
    // Unlocked first, so the dispatcher starts without this call still holding the engine lock
    // exclusively.
    engine.unlock();
    StartDispatcher();
    return 1;
}

// Unlike StartNetEngine, this answers 0 when a table is already bound, because the caller's own
// table was not taken. engineModule_ is left alone: no library was loaded for this table.
int CTradeSession::AttachNetEngine(NetIoInterface *table) {
    if (!table)
        return 0;
    {
        std::unique_lock engine(engineLock_);
        if (netIo_.load())
            return 0;
        netIo_ = table;
    }
    StartDispatcher();
    return 1;
}

void CTradeSession::OnNetNotify(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer,
                                void *context) {
    if (auto *session = static_cast<CTradeSession *>(context))
        session->HandleNetNotify(handle, code, result, buffer);
}

void CTradeSession::HandleNetNotify(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer) {
    // A missing result counts as a failure, so a receive notification without one is handled as a
    // lost connection.
    const bool ok = result && result->ok;
    switch (code) {
    case NM_RECV:
        if (ok)
            QueueReceivedFrame(handle, buffer);
        else
            OnConnectionLost(handle);
        break;
    case NM_SEND:
        // The frame comes back to us either way.
        if (buffer)
            CryptoFree(buffer->data);
        if (!ok)
            OnConnectionLost(handle);
        break;
    // Only the frame's memory is given back here; this code says nothing about the connection,
    // which stays as it is.
    case NM_FREE:
        if (buffer)
            CryptoFree(buffer->data);
        break;
    case NM_EXCEPT:
    case NM_GRACEFULCLOSE:
        OnConnectionLost(handle);
        break;
    default:
        break;
    }
}

// For received buffers, which belong to the engine and go back through its table. Sent frames are
// the session's own and are released with CryptoFree instead.
void CTradeSession::FreeEngineBuffer(void *buffer) {
    // Called from the engine's own callback: the table is valid here.
    if (NetIoInterface *netIo = netIo_.load())
        netIo->FreeBuffer(netIo, buffer);
}

// Copies the frame into the queue for the dispatcher, so the engine's buffer can go back at once.
// It goes back whether the frame was queued or dropped; without data there is nothing to return.
void CTradeSession::QueueReceivedFrame(NetHandle handle, const NetBuffer *buffer) {
    if (!buffer || !buffer->data)
        return;
    uint32_t firstWord = 0;
    // The length word does not count its own 4 bytes: a buffer of 100 bytes must begin with 96.
    // The sum is made in 64 bits because in 32 bits a length word of 0xFFFFFFFF plus 4 would wrap
    // to 3 and could match a tiny buffer.
    const bool whole =
        platform::readAt(buffer->data, buffer->size, 0, firstWord) && uint64_t{firstWord} + 4 == uint64_t{buffer->size};
    if (whole) {
        const auto *bytes = static_cast<const uint8_t *>(buffer->data);
        ReceivedFrame frame{handle, std::vector<uint8_t>(bytes, bytes + buffer->size)};
        {
            std::lock_guard lock(receiveLock_);
            received_.push_back(std::move(frame));
        }
        // Notified after the lock is let go, so the woken thread does not run straight into a held
        // receiveLock_.
        frameQueued_.notify_one();
    } else {
        DebugTrace("**HandleNetNotify: dropped a frame of %u bytes whose length word says %u", buffer->size, firstWord);
    }
    FreeEngineBuffer(buffer->data);
}

// ---------------------------------------------------------------------------------------------
// Connections

std::atomic<NetHandle> &CTradeSession::ConnectionSlot(session::Connection which) {
    // Price leaves the switch and takes the return at the end, so every path yields a slot.
    switch (which) {
    case session::Connection::Directory:
        return directoryConnection_;
    case session::Connection::Main:
        return mainConnection_;
    case session::Connection::Trade:
        return tradeConnection_;
    case session::Connection::Price:
        break;
    }
    return priceConnection_;
}

const std::atomic<NetHandle> &CTradeSession::ConnectionSlot(session::Connection which) const {
    // The cast is sound because the other overload only picks a slot and changes nothing; the
    // caller gets it back as const.
    return const_cast<CTradeSession *>(this)->ConnectionSlot(which);
}

NetHandle CTradeSession::GetConnection(session::Connection which) const {
    return ConnectionSlot(which).load();
}

void CTradeSession::SetConnection(session::Connection which, NetHandle handle) {
    ConnectionSlot(which) = handle;
}

NetHandle CTradeSession::ConnectServer(std::u16string_view host, uint16_t port) {
    // Held shared for the whole blocking Connect, so the close, which needs the lock exclusively,
    // cannot release the table during the call.
    std::shared_lock engine(engineLock_);
    NetIoInterface *netIo = netIo_.load();
    if (!netIo)
        return nullptr;
    // A string_view need not end in a terminator, so the host is copied into a string that does.
    // The copy must live until Connect returns, as the endpoint is built from its pointer.
    const std::u16string hostText(host);
    const NetEndpoint endpoint = endpointFor(hostText.c_str(), port);
    NetErrorRecord error;
    return netIo->Connect(netIo, &endpoint, &error.info);
}

void CTradeSession::OnConnectionLost(NetHandle handle) {
    // An empty slot holds null, so a null handle would match one and report a loss that never
    // happened.
    if (!handle)
        return;
    // Done first and for whichever connection was lost, so callers blocked on a reply are let go
    // before any notice or close.
    FailPendingOf(handle);
    // The main handle stays in its slot here. The flag is set even without a main frame, and
    // MainConnectionLost() reads it from then on.
    if (handle == mainConnection_.load()) {
        // The relogin closes and rebuilds everything; ask for it once per session.
        if (!reloginPosted_.exchange(true) && Gui().hasMainFrame())
            Gui().postRelogin();
        return;
    }
    // Each call acts only if its own slot holds the handle, so one found in neither, such as the
    // directory connection's, passes through without effect.
    LoseTradeOrPrice(tradeConnection_, handle, IDS_TRADE_CONNECTION_LOST);
    LoseTradeOrPrice(priceConnection_, handle, IDS_PRICE_CONNECTION_LOST);
}

void CTradeSession::LoseTradeOrPrice(std::atomic<NetHandle> &slot, NetHandle handle, uint32_t stringId) {
    // Only the caller that takes the handle out closes it and tells the user.
    NetHandle expected = handle;
    // A failed exchange overwrites `expected` with the slot's current value, hence the copy:
    // `handle` must stay intact for the close below.
    if (!slot.compare_exchange_strong(expected, nullptr))
        return;
    // Once the main connection is lost the relogin covers this connection too: no notice of its
    // own for the same outage.
    if (Gui().hasMainFrame() && !MainConnectionLost())
        Gui().postMessageBox(stringId);
    {
        std::shared_lock engine(engineLock_);
        if (NetIoInterface *netIo = netIo_.load())
            netIo->CloseConnection(netIo, handle);
    }
    // Refreshed last, when the slot is already empty and the connection closed, so the main frame
    // reads the new state.
    if (Gui().hasMainFrame())
        Gui().postRefreshConnectionStatus();
}

// ---------------------------------------------------------------------------------------------
// Frames

int CTradeSession::BuildFrame(uint8_t *record, uint32_t capacity, uint32_t mode, uint8_t **frame, uint32_t *frameSize) {
    return codec_.BuildFrame(record, capacity, mode, frame, frameSize);
}

int CTradeSession::DecodeFrame(const uint8_t *frame, uint32_t frameSize, tagDECODEDFRAME **decoded) {
    return codec_.DecodeFrame(frame, frameSize, decoded);
}

// ---------------------------------------------------------------------------------------------
// Login identity and the fields the login replies fill in

void CTradeSession::SetLoginIdentity(std::u16string_view host, std::u16string_view userId,
                                     std::u16string_view password) {
    std::lock_guard lock(identityLock_);
    platform::copyField(loginServerHost_, host);
    platform::copyField(userId_, userId);
    // Cut to 19 units: of a 25-unit password the first 19 are kept, and a shorter one is kept
    // whole.
    password_.assign(password.substr(0, kPasswordUnits));
}

void CTradeSession::SetLoginPassword(std::u16string_view password) {
    std::lock_guard lock(identityLock_);
    password_.assign(password.substr(0, kPasswordUnits));
}

std::u16string CTradeSession::UserId() const {
    std::lock_guard lock(identityLock_);
    return std::u16string(platform::fieldView(userId_));
}

void CTradeSession::SetAccount(std::u16string_view account) {
    std::lock_guard lock(identityLock_);
    platform::copyField(account_, account);
}

// Falls back to the user id while no account is set. The views point into the locked fields, so
// the returned copy is made before the lock goes.
std::u16string CTradeSession::Account() const {
    std::lock_guard lock(identityLock_);
    const std::u16string_view account = platform::fieldView(account_);
    return std::u16string(account.empty() ? platform::fieldView(userId_) : account);
}

std::u16string CTradeSession::SessionToken() const {
    std::lock_guard lock(identityLock_);
    return std::u16string(platform::fieldView(sessionToken_));
}

// SetClockOffset measures the round trip from this time, so it must be set before the reply is
// handled.
void CTradeSession::SetPreLoginSendTime(const platform::SYSTEMTIME &utc) {
    std::lock_guard lock(identityLock_);
    preLoginSendTime_ = utc;
}

// Estimates how far the server's clock is ahead of ours, in 100-ns units, taking the reply's way
// back as half the round trip. Sent at 1000, received at 1200 with server time 1600: 1600 + 200 /
// 2 - 1200 = 500. If either time does not convert, the earlier offset stays.
void CTradeSession::SetClockOffset(const platform::SYSTEMTIME &serverTimeUtc, const platform::FILETIME &receiptUtc) {
    platform::SYSTEMTIME sent;
    {
        std::lock_guard lock(identityLock_);
        sent = preLoginSendTime_;
    }
    platform::FILETIME serverFt{}, sentFt{};
    if (!platform::systemTimeToFileTime(serverTimeUtc, serverFt) || !platform::systemTimeToFileTime(sent, sentFt))
        return;
    // Signed, because the offset is negative when the server's clock is behind ours.
    const auto server = static_cast<int64_t>(platform::fileTimeValue(serverFt));
    const auto sentAt = static_cast<int64_t>(platform::fileTimeValue(sentFt));
    const auto receipt = static_cast<int64_t>(platform::fileTimeValue(receiptUtc));
    clockOffset_ = server + (receipt - sentAt) / 2 - receipt;
}

// The server proves itself by a proof that decodes to this session's user id. A proof that does
// not decode and one that names another id both give 0.
int CTradeSession::VerifyServerIdentity(uint32_t proofLength, const uint8_t *proof) {
    std::u16string text;
    if (!codec_.DecodeProof(proof, proofLength, text))
        return 0;
    // Compared before the wipe, which destroys the text. The wipe counts bytes, so 8 units are 16
    // bytes.
    const bool same = text == UserId();
    session::wipeMemory(text.data(), text.size() * sizeof(char16_t));
    return same ? 1 : 0;
}

// Host and port are read under one lock, so a caller cannot get the host of one login reply with
// the port of another. The trade and price addresses below follow the same rule.
CTradeSession::ServerAddress CTradeSession::MainServer() const {
    std::lock_guard lock(identityLock_);
    return {std::u16string(platform::fieldView(mainServerHost_)), mainServerPort_};
}

CTradeSession::ServerAddress CTradeSession::TradeServer() const {
    std::lock_guard lock(identityLock_);
    return {std::u16string(platform::fieldView(tradeServerHost_)), tradeServerPort_};
}

CTradeSession::ServerAddress CTradeSession::PriceServer() const {
    std::lock_guard lock(identityLock_);
    return {std::u16string(platform::fieldView(priceServerHost_)), priceServerPort_};
}

std::u16string CTradeSession::HighestVersion() const {
    std::lock_guard lock(identityLock_);
    return std::u16string(platform::fieldView(highestVersion_));
}

std::u16string CTradeSession::LowestVersion() const {
    std::lock_guard lock(identityLock_);
    return std::u16string(platform::fieldView(lowestVersion_));
}

std::u16string CTradeSession::UpdateAddress() const {
    std::lock_guard lock(identityLock_);
    return std::u16string(platform::fieldView(updateAddress_));
}

// The constructor calls this too, so the field is filled before any caller reads it.
void CTradeSession::SetOwnVersion(std::u16string_view version) {
    std::lock_guard lock(identityLock_);
    platform::copyField(ownVersion_, version);
}

std::u16string CTradeSession::OwnVersion() const {
    std::lock_guard lock(identityLock_);
    return std::u16string(platform::fieldView(ownVersion_));
}
