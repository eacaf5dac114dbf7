// The session close: connections, the engine's client role, pending requests and queued
// frames, keys, the request slots, the multi-part buffers, the login fields (the password is
// wiped), the subscription table, the data store, and last the engine table and the libraries.
// While the session is established the close is deferred to the main frame (cast 0).
#include "Quorvex/session/TradeSession.h"

#include <dlfcn.h>

int CTradeSession::CloseSession() {
    // A close already handed to the main frame clears `established_` while it runs, so a second
    // close must not run beside it: it leaves the close to the one requested (a login waits for
    // it, AwaitPreviousClose).
    if (established_.load() || closeRequested_.load()) {
        closeRequested_ = 1;
        closeWake_ = true;
        frameQueued_.notify_all();
        return 1;
    }
    return CloseSessionNow();
}

int CTradeSession::CloseSessionNow() {
    CloseConnections();
    ReleasePendingAndQueue();
    codec_.Clear();
    ClearLoginFields();
    if (session::ISessionStore *store = Store())
        store->Clear();
    UnloadEngine();
    UnloadDecompressor();
    reloginPosted_ = false;
    return 1;
}

void CTradeSession::ClearCloseRequest() {
    {
        std::lock_guard lock(closeDoneLock_);
        closeRequested_ = 0;
    }
    closeDone_.notify_all();
}

bool CTradeSession::WaitForDeferredClose(uint32_t ms) {
    std::unique_lock lock(closeDoneLock_);
    return closeDone_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return closeRequested_.load() == 0; });
}

void CTradeSession::UnloadDecompressor() {
    // The store lets go of the entry before the library goes.
    if (session::ISessionStoreLogin *store = storeLogin_.load())
        store->SetUncompress(nullptr);
    uncompress_ = nullptr;
    if (compressionModule_) {
        dlclose(compressionModule_);
        compressionModule_ = nullptr;
    }
}

void CTradeSession::CloseConnections() {
    std::shared_lock engine(engineLock_);
    NetIoInterface *netIo = netIo_.load();
    for (std::atomic<NetHandle> *slot :
         {&mainConnection_, &tradeConnection_, &priceConnection_, &directoryConnection_}) {
        NetHandle handle = slot->exchange(nullptr);
        if (netIo && handle)
            netIo->CloseConnection(netIo, handle);
    }
    // Stopping the client role now hands back every frame in flight and ends every receive, so
    // nothing of this session reaches the queue after it has been emptied.
    if (netIo)
        netIo->StopClient(netIo);
}

void CTradeSession::ReleasePendingAndQueue() {
    std::map<uint64_t, std::shared_ptr<PendingRequest>> pending;
    {
        std::lock_guard lock(pendingLock_);
        pending.swap(pending_);
        sequence_ = 0;
    }
    for (auto &[sequence, request] : pending)
        Complete(request->waiter, 0); // a worker still waiting learns at once
    awaited_.clear();                 // a closed session has nothing left to answer
    {
        std::lock_guard lock(receiveLock_);
        received_.clear();
        queueEpoch_.fetch_add(1); // frames the dispatcher already took are dropped too
    }
    std::array<std::shared_ptr<platform::RequestWaiter>, static_cast<size_t>(session::RequestWait::Count)> waits;
    {
        std::lock_guard lock(waitLock_);
        waits.swap(waits_);
    }
    for (const auto &waiter : waits)
        Complete(waiter, 0);
    std::lock_guard lock(partsLock_);
    orderList_.drop();
    statement_.drop();
}

void CTradeSession::ClearLoginFields() {
    std::lock_guard lock(identityLock_);
    for (auto *field : {&loginServerHost_, &mainServerHost_, &tradeServerHost_, &priceServerHost_, &updateAddress_})
        session::wipeMemory(*field, sizeof *field);
    session::wipeMemory(userId_, sizeof userId_);
    password_.clear();
    session::wipeMemory(account_, sizeof account_);
    session::wipeMemory(highestVersion_, sizeof highestVersion_);
    session::wipeMemory(lowestVersion_, sizeof lowestVersion_);
    session::wipeMemory(sessionToken_, sizeof sessionToken_);
    mainServerPort_ = tradeServerPort_ = priceServerPort_ = 0;
    statementAtLogin_ = 0;
    established_ = 0;
    subscriptions_.clear();
}

bool CTradeSession::UnloadEngine() {
    std::unique_lock engine(engineLock_);
    NetIoInterface *netIo = netIo_.exchange(nullptr);
    if (!engineModule_)
        return false;
    if (netIo) {
        auto release = reinterpret_cast<ReleaseInterfaceProc>(dlsym(engineModule_, "ReleaseInterface"));
        if (release)
            release(NETIO_INTERFACE_ID, netIo);
    }
    dlclose(engineModule_);
    engineModule_ = nullptr;
    return true;
}
