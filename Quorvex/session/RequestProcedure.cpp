// The request procedure every sender follows: number the record, build its frame, register it as
// pending (its reply is matched by sequence number and connection), hand the frame to the engine
// and, for a blocking request, wait on the waiter of that very sequence number.
#include "Quorvex/session/TradeSession.h"

#include <vector>

#include "Quorvex/session/Frame.h"
#include "platform/core/DebugTrace.h"

namespace session {

namespace {

using C = Connection;

// Mode, connection and whether a reply is awaited, by request type.
constexpr RequestRoute kRequestRoutes[] = {
    {REQ_GETUSS, FRAME_PLAIN, C::Directory, true},
    {REQ_LOGIN, FRAME_PUBLICKEY, C::Main, true},
    {REQ_SHAREDKEY, FRAME_PUBLICKEY, C::Main, true},
    {REQ_NEWORDER, FRAME_SESSIONKEY, C::Trade, false},
    {REQ_CANCELORDER, FRAME_SESSIONKEY, C::Trade, false},
    {REQ_GETUSERINFO, FRAME_SESSIONKEY, C::Main, true},
    {REQ_MARGINCHECKUSERS, FRAME_SESSIONKEY, C::Main, true},
    {REQ_MARGINCHECKSELF, FRAME_SESSIONKEY, C::Main, true},
    {REQ_CHANGEPASSWORD, FRAME_SESSIONKEY, C::Main, true},
    {REQ_GETORDERS, FRAME_SESSIONKEY, C::Main, true},
    {REQ_GETREQEXPARAMS, FRAME_SESSIONKEY, C::Main, true},
    {REQ_ACCOUNTINGINFO, FRAME_SESSIONKEY, C::Main, true},
    {REQ_ADMINDIRECTORY, FRAME_SESSIONKEY, C::Main, true},
    {REQ_ADMINGROUPUSERS, FRAME_SESSIONKEY, C::Main, true},
    {REQ_GETRIGHTS, FRAME_SESSIONKEY, C::Main, true},
    {REQ_VIEWUSERACCOUNT, FRAME_SESSIONKEY, C::Main, true},
    {REQ_LEAVEUSERACCOUNT, FRAME_SESSIONKEY, C::Main, true},
    {REQ_ACCOUNTREFRESH, FRAME_SESSIONKEY, C::Main, true},
    {REQ_ACTIVATEORDER, FRAME_SESSIONKEY, C::Trade, false},
    {REQ_GETUSERBANK, FRAME_SESSIONKEY, C::Main, true},
    {REQ_BANKTRANSFER, FRAME_SESSIONKEY, C::Main, true},
    {REQ_BANKTRANSFERQUERY, FRAME_SESSIONKEY, C::Main, true},
    {REQ_SHORTMESSAGE, FRAME_SESSIONKEY, C::Main, false},
    {REQ_MARGINCHECKDIR, FRAME_SESSIONKEY, C::Main, true},
    {REQ_STATEMENT, FRAME_SESSIONKEY, C::Main, false},
    {REQ_STATEMENTCONFIRM, FRAME_SESSIONKEY, C::Main, false},
    {REQ_SETACCOUNTCONTROL, FRAME_SESSIONKEY, C::Main, true},
    {REQ_ADMINUSERINFO, FRAME_SESSIONKEY, C::Main, true},
    {REQ_KICKUSER, FRAME_SESSIONKEY, C::Main, false},
    {REQ_ADMINMESSAGE, FRAME_SESSIONKEY, C::Main, false},
    {REQ_ACCOUNTLIMIT, FRAME_SESSIONKEY, C::Main, true},
    {REQ_ADMINUSERONLINE, FRAME_SESSIONKEY, C::Main, true},
    {REQ_PRELOGIN, FRAME_PLAIN, C::Main, true},
    {REQ_CONNECTUSS, FRAME_PLAIN, C::Trade, true}, // or the price connection, as the sender says
    {REQ_SUBSCRIBE, FRAME_PLAIN, C::Price, true},
    {REQ_GETALLVALIDPRODUCT, FRAME_PLAIN, C::Main, true},
    {REQ_GETPRODUCTGROUP, FRAME_PLAIN, C::Main, true},
    {REQ_GETPRODUCTCODE, FRAME_PLAIN, C::Main, true},
    {REQ_MAINSUBSCRIBE, FRAME_PLAIN, C::Main, true},
};

} // namespace

// A type without a row gives null, and Transmit then refuses to send it, so a new request type
// needs its row first.
const RequestRoute *FindRequestRoute(uint16_t type) {
    for (const RequestRoute &route : kRequestRoutes)
        if (route.type == type)
            return &route;
    return nullptr;
}

} // namespace session

using session::RequestWait;

namespace {
size_t slotOf(RequestWait wait) {
    return static_cast<size_t>(wait);
}
} // namespace

uint64_t CTradeSession::NextSequence() {
    std::lock_guard lock(pendingLock_);
    return ++sequence_;
}

int CTradeSession::SendRequest(session::RequestRecord record, RequestWait wait,
                               std::optional<session::Connection> connection, bool *sent) {
    return Transmit(std::move(record), wait, connection, sent, nullptr);
}

int CTradeSession::SendAwaitedRequest(session::RequestRecord record, std::string answerKey) {
    return Transmit(std::move(record), RequestWait::None, std::nullopt, nullptr, &answerKey);
}

// Returns 0 if nothing was sent or no reply came in time, 1 if the request was sent and nothing is
// waited for, and otherwise the status its waiter was completed with.
int CTradeSession::Transmit(session::RequestRecord record, RequestWait wait,
                            std::optional<session::Connection> connection, bool *sent, const std::string *answerKey) {
    if (sent)
        *sent = false;
    const session::RequestRoute *route = session::FindRequestRoute(record.type());
    if (!route || record.empty())
        return 0;
    const session::Connection which = connection.value_or(route->connection);

    // Shared, so several threads can send at once while an exclusive holder is kept out. It is
    // held from reading the engine pointer until Send has returned, so no exclusive holder can
    // change the engine or the connection in between.
    std::shared_lock engine(engineLock_);
    NetIoInterface *netIo = netIo_.load();
    const NetHandle handle = GetConnection(which);
    if (!netIo || !handle)
        return 0;

    const uint64_t sequence = NextSequence();
    // The number must be in the record before BuildFrame reads its buffer. If framing fails, the
    // number is used up and the sequence has a gap.
    record.setSequence(sequence);
    uint8_t *frame = nullptr;
    uint32_t frameSize = 0;
    if (!codec_.BuildFrame(record.buffer(), record.capacity(), route->mode, &frame, &frameSize))
        return 0;

    std::shared_ptr<platform::RequestWaiter> waiter = OpenWait(wait, sequence, handle);
    // Awaited before it leaves: its answer may come before Send returns.
    if (answerKey)
        awaited_.await(route->type, sequence, route->pending ? std::string() : *answerKey,
                       session::AwaitedRequests::Clock::now() + std::chrono::milliseconds(requestTimeoutMs_.load()));
    // The record is moved away here, so the later steps use sequence and route instead. The entry
    // also holds the waiter: a reply found by sequence number completes this call's waiter even if
    // a later call has taken over the slot.
    if (route->pending)
        AddPending(std::make_shared<PendingRequest>(PendingRequest{std::move(record), handle, waiter}));

    NetErrorRecord error;
    if (!netIo->Send(netIo, handle, frame, frameSize, &error.info)) {
        // The registrations above are undone before OnConnectionLost runs, so that failing the
        // connection's requests no longer meets this one. The frame is still ours to free because
        // Send did not take it.
        awaited_.settleSequence(sequence); // never sent: nothing to await
        RemovePending(sequence);
        CryptoFree(frame);
        CloseWait(wait, waiter);
        // Released first so that OnConnectionLost does not run under the shared lock; taking
        // engineLock_ exclusively on this same thread would deadlock.
        engine.unlock();
        OnConnectionLost(handle);
        return 0;
    }
    engine.unlock(); // the frame is the engine's now; NM_SEND or NM_FREE hands it back
    if (sent)
        *sent = true;

    if (!waiter)
        return 1;
    const bool answered = waiter->done.wait(requestTimeoutMs_.load());
    // After a time-out the pending entry stays, so a late reply can still be matched. It then
    // completes a waiter nobody reads any more, which shared ownership keeps alive.
    CloseWait(wait, waiter);
    if (!answered)
        DebugTrace("**SendRequest: no reply to request 0x%04x within the time-out", route->type);
    return answered ? waiter->status : 0;
}

// There is one slot per kind of wait, so a second call of the same kind replaces the first in it.
// The first call keeps its own waiter and can still be completed through its pending entry, if its
// route has one.
std::shared_ptr<platform::RequestWaiter> CTradeSession::OpenWait(RequestWait wait, uint64_t sequence,
                                                                 NetHandle connection) {
    if (wait == RequestWait::None)
        return nullptr;
    auto waiter = std::make_shared<platform::RequestWaiter>(sequence);
    std::lock_guard lock(waitLock_);
    waits_[slotOf(wait)] = waiter;
    waitConnections_[slotOf(wait)] = connection;
    return waiter;
}

void CTradeSession::CloseWait(RequestWait wait, const std::shared_ptr<platform::RequestWaiter> &waiter) {
    if (wait == RequestWait::None || !waiter)
        return;
    std::lock_guard lock(waitLock_);
    // The slot may belong to a later call by now: if B replaced A, the end of A's wait must not
    // clear B's waiter.
    if (waits_[slotOf(wait)] == waiter)
        waits_[slotOf(wait)].reset();
}

void CTradeSession::Complete(const std::shared_ptr<platform::RequestWaiter> &waiter, int result) {
    if (!waiter)
        return;
    // The first completion wins (a reply, a malformed record or the close may each try); the
    // result is written before the event lets the waiting thread read it.
    static std::mutex completionLock;
    std::lock_guard lock(completionLock);
    // The test and the set share one lock. Otherwise two threads could both find the event unset,
    // and the later one would overwrite a status that is already being read.
    if (waiter->done.isSet())
        return;
    waiter->status = result;
    waiter->done.set();
}

void CTradeSession::CompleteWait(RequestWait wait, int result) {
    std::shared_ptr<platform::RequestWaiter> waiter;
    {
        std::lock_guard lock(waitLock_);
        // Copying the shared pointer lets Complete run without waitLock_ and keeps the waiter
        // alive if CloseWait empties the slot meanwhile. An empty slot gives null, which Complete
        // ignores.
        waiter = waits_[slotOf(wait)];
    }
    Complete(waiter, result);
}

void CTradeSession::AddPending(std::shared_ptr<PendingRequest> pending) {
    // Read before the move below, which leaves pending null.
    const uint64_t sequence = pending->record.sequence();
    std::lock_guard lock(pendingLock_);
    pending_[sequence] = std::move(pending);
}

// Takes the entry out and hands it to the caller. Null means that it was removed already or was
// not registered, as for routes that keep no pending entry.
std::shared_ptr<CTradeSession::PendingRequest> CTradeSession::RemovePending(uint64_t sequence) {
    std::lock_guard lock(pendingLock_);
    auto it = pending_.find(sequence);
    if (it == pending_.end())
        return nullptr;
    std::shared_ptr<PendingRequest> pending = std::move(it->second);
    pending_.erase(it);
    return pending;
}

// The entry stays in the map, so it can be found again until ReleasePending or RemovePending takes
// it out.
std::shared_ptr<CTradeSession::PendingRequest> CTradeSession::FindPendingReply(uint64_t sequence,
                                                                               NetHandle connection) {
    std::lock_guard lock(pendingLock_);
    auto it = pending_.find(sequence);
    // A reply counts only on the connection its request went out on.
    if (it == pending_.end() || it->second->connection != connection)
        return nullptr;
    return it->second;
}

void CTradeSession::ReleasePending(const std::shared_ptr<PendingRequest> &pending) {
    std::lock_guard lock(pendingLock_);
    auto it = pending_.find(pending->record.sequence());
    // Comparing the pointers makes sure that the entry erased is the very one the caller holds.
    // The caller must not pass null.
    if (it != pending_.end() && it->second == pending)
        pending_.erase(it);
}

// Waiters are gathered from two places because neither is complete: a request sent without waiting
// has no slot, and a REQ_STATEMENT waiter has no pending entry. A waiter found in both is
// completed twice, and Complete ignores the second try.
void CTradeSession::FailPendingOf(NetHandle connection) {
    std::vector<std::shared_ptr<PendingRequest>> failed;
    {
        std::lock_guard lock(pendingLock_);
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->second->connection == connection) {
                failed.push_back(std::move(it->second));
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::vector<std::shared_ptr<platform::RequestWaiter>> waiters;
    {
        std::lock_guard lock(waitLock_);
        // CloseWait leaves the old handle in waitConnections_, so a slot counts only while it also
        // holds a waiter.
        for (size_t slot = 0; slot < waits_.size(); ++slot)
            if (waits_[slot] && waitConnections_[slot] == connection)
                waiters.push_back(waits_[slot]);
    }
    // Both locks are released before the waiters are completed. The result 0 is the same as after
    // a time-out, and the slots are left for the waiting threads to clear in CloseWait.
    for (const std::shared_ptr<PendingRequest> &request : failed)
        Complete(request->waiter, 0);
    for (const std::shared_ptr<platform::RequestWaiter> &waiter : waiters)
        Complete(waiter, 0);
}

// Gives the last number handed out without using one up: after NextSequence has returned 8, this
// returns 8 until the next request is numbered.
uint64_t CTradeSession::SequenceCounter() const {
    std::lock_guard lock(pendingLock_);
    return sequence_;
}

size_t CTradeSession::PendingCount() const {
    std::lock_guard lock(pendingLock_);
    return pending_.size();
}
