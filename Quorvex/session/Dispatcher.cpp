// The dispatcher thread: takes whole frames from the received queue in arrival order, decodes
// them, matches replies to their pending requests and routes pushes by kind. Every record is
// read through the bounded reader: a record whose length word, offsets or counts do not fit what
// was decoded is dropped (and a request waiting for it fails).
#include "Quorvex/session/TradeSession.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "Quorvex/session/ErrorTable.h"
#include "Quorvex/session/Frame.h"
#include "Quorvex/session/PushRecords.h"
#include "Quorvex/session/ReplyRecords.h"
#include "Quorvex/session/StoreWire.h"
#include "platform/core/ByteReader.h"
#include "platform/core/DebugTrace.h"
#include "platform/core/Gbk.h"
#include "platform/core/ThreadScheduling.h"

using session::ByteSpan;
using session::RequestWait;

namespace {

// What the dispatcher does with each push kind. What goes to the main frame is decoded here into
// its typed record (PushRecords.h): a cast by the cast kind of the same number, book data by its
// kind with its subscription resolved to the product.
enum class PushAction : uint8_t {
    Nothing,
    BookData,
    Cast,     // to the main frame in the batch
    PostCast, // to the main frame, posted
    OrderListPart,
    StatementPart,
    AdminFigures,
};

struct PushRoute {
    PushAction action;
    bool actsOnError; // acts whatever the error word holds
};

constexpr size_t kPushKindCount = 31;
constexpr PushRoute kPushRoutes[kPushKindCount] = {
    {PushAction::Nothing, false},       // 0: not a push kind
    {PushAction::BookData, true},       // 1: PUSH_BOOKDATA (first word is the subscription id)
    {PushAction::Nothing, false},       // 2
    {PushAction::Cast, false},          // 3: order received
    {PushAction::Cast, false},          // 4: trade
    {PushAction::Nothing, false},       // 5: the main frame does nothing with the order text
    {PushAction::Nothing, false},       // 6
    {PushAction::OrderListPart, false}, // 7
    {PushAction::Nothing, false},       // 8: error routing only
    {PushAction::AdminFigures, false},  // 9
    {PushAction::PostCast, true},       // 10: forced log-out
    {PushAction::Cast, false},          // 11
    {PushAction::Cast, false},          // 12
    {PushAction::Cast, false},          // 13
    {PushAction::Cast, false},          // 14
    {PushAction::Cast, false},          // 15
    {PushAction::Cast, false},          // 16
    {PushAction::Cast, false},          // 17
    {PushAction::Cast, false},          // 18
    {PushAction::Nothing, false},       // 19
    {PushAction::Nothing, false},       // 20
    {PushAction::Cast, false},          // 21: order status
    {PushAction::Cast, false},          // 22
    {PushAction::Cast, false},          // 23
    {PushAction::Cast, false},          // 24
    {PushAction::Cast, false},          // 25
    {PushAction::Cast, false},          // 26
    {PushAction::Nothing, false},       // 27: error routing only
    {PushAction::Nothing, false},       // 28
    {PushAction::Cast, false},          // 29
    {PushAction::StatementPart, true},  // 30: an error ends the statement wait
};

// Replies whose server error goes to the login dialog (the requests of the login sequence).
constexpr uint16_t kLoginReplies[] = {
    REQ_GETUSS,    REQ_LOGIN,    REQ_SHAREDKEY,          REQ_GETUSERINFO,     REQ_GETREQEXPARAMS, REQ_ACCOUNTINGINFO,
    REQ_GETRIGHTS, REQ_PRELOGIN, REQ_GETALLVALIDPRODUCT, REQ_GETPRODUCTGROUP, REQ_GETPRODUCTCODE};

template <size_t N> bool contains(const uint16_t (&list)[N], uint32_t value) {
    for (uint16_t item : list)
        if (item == value)
            return true;
    return false;
}

std::u16string formatCode(uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, " 0x%x", code);
    return std::u16string(text, text + std::strlen(text));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The thread

void CTradeSession::StartDispatcher() {
    if (dispatcherRunning_.load())
        return;
    // A dispatcher that ended (a close while no main frame existed) is joined and started afresh.
    if (dispatcher_.joinable())
        dispatcher_.join();
    stopDispatcher_ = false;
    dispatcherRunning_ = true;
    dispatcher_ = std::thread(&CTradeSession::DispatchThreadProc, this);
    dispatcherId_ = dispatcher_.get_id();
}

void CTradeSession::StopDispatcher() {
    stopDispatcher_ = true;
    frameQueued_.notify_all();
    if (dispatcher_.joinable())
        dispatcher_.join();
    dispatcherRunning_ = false;
}

int CTradeSession::DispatchThreadProc(CTradeSession *session) {
    // Woken by the first frame of a read, on the network thread's core as often as not: it waits
    // there until the read is queued and then takes it whole, instead of taking its frames one
    // wake-up each, and the network thread is not set aside for each frame.
    platform::requestShortSlices(platform::OnWakeUp::Wait);
    session->RunDispatcher();
    return 0;
}

void CTradeSession::RunDispatcher() {
    std::deque<ReceivedFrame> frames; // kept from run to run, and so is the queue it is swapped with
    while (!stopDispatcher_.load()) {
        if (closeRequested_.load()) {
            closeWake_ = false; // a request left standing is looked at again once per poll interval
            if (!Gui().hasMainFrame())
                break;
            // The main frame closes the session on its own thread and clears the request.
            SendToFrame(CAST_CLOSESESSION, session::push::CloseSession{});
        }
        // Every frame waiting is taken at once; the pushes among them reach the main frame in
        // one batch at the end of the run, posted: the next frames are read while the GUI thread
        // applies it.
        frames.clear();
        uint64_t epoch = 0;
        if (!TakeReceivedFrames(frames, epoch)) {
            ReportUnansweredRequests();
            continue;
        }
        for (const ReceivedFrame &frame : frames) {
            if (queueEpoch_.load() != epoch)
                break; // the session closed: what was taken with the queue goes with it
            DispatchFrame(frame);
        }
        if (queueEpoch_.load() != epoch)
            pushBatch_.clear();
        PostPushBatch();
        ReportUnansweredRequests();
    }
    dispatcherRunning_ = false;
}

bool CTradeSession::TakeReceivedFrames(std::deque<ReceivedFrame> &frames, uint64_t &epoch) {
    std::unique_lock lock(receiveLock_);
    if (received_.empty()) {
        // Wakes as soon as a frame is queued; at most one poll interval otherwise.
        frameQueued_.wait_for(lock, std::chrono::milliseconds(pollIntervalMs_.load()),
                              [this] { return !received_.empty() || stopDispatcher_.load() || closeWake_.load(); });
        if (received_.empty())
            return false;
    }
    frames.swap(received_);
    epoch = queueEpoch_.load();
    return true;
}

void CTradeSession::BatchPush(uint32_t kind, std::optional<session::PushRecord> record) {
    if (record && Gui().hasMainFrame())
        pushBatch_.add(kind, std::move(*record));
}

// Before a reply or anything else that acts beside the batch: the pushes received before it, the
// ones posted already among them, are applied when this returns.
void CTradeSession::FlushPushBatch() {
    if (!pushBatch_.empty() && Gui().hasMainFrame())
        Gui().sendPushes(pushBatch_);
    else
        Gui().awaitPushes();
    pushBatch_.clear();
}

void CTradeSession::PostPushBatch() {
    if (!pushBatch_.empty() && Gui().hasMainFrame())
        Gui().postPushes(std::move(pushBatch_));
    pushBatch_.clear();
}

size_t CTradeSession::QueuedFrameCount() const {
    std::lock_guard lock(receiveLock_);
    return received_.size();
}

void CTradeSession::DispatchFrame(const ReceivedFrame &frame) {
    if (frame.bytes.size() > UINT32_MAX)
        return;
    tagDECODEDFRAME *decoded = nullptr;
    if (!codec_.DecodeFrame(frame.bytes.data(), static_cast<uint32_t>(frame.bytes.size()), &decoded) || !decoded) {
        DebugTrace("**Dispatcher: dropped a frame that does not decode");
        return;
    }
    const uint32_t size = decoded->size >= sizeof(tagDECODEDFRAME) ? DecodedRecordSize(decoded) : 0;
    DispatchRecord(frame.connection, DecodedRecord(decoded), size);
    CryptoFree(decoded);
}

void CTradeSession::DispatchRecord(NetHandle connection, const uint8_t *record, uint32_t size) {
    platform::ByteReader reader(record, size);
    uint16_t type = 0, error = 0;
    uint32_t length = 0;
    uint64_t sequence = 0;
    reader.u16(type);
    reader.u16(error);
    reader.u32(length);
    reader.u64(sequence);
    if (!reader.ok())
        return; // not even a header
    // The length word counts the body; padding may follow it.
    platform::ByteReader body;
    if (!reader.sub(length, body)) {
        DebugTrace("**Dispatcher: dropped a record whose length word %u does not fit %u bytes", length, size);
        if (type == 0) // the request waiting for this reply learns that it failed
            if (std::shared_ptr<PendingRequest> pending = FindPendingReply(sequence, connection)) {
                FlushPushBatch();
                Complete(pending->waiter, 0);
                ReleasePending(pending);
            }
        return;
    }
    const ByteSpan bytes(body.current(), body.size());
    if (type != 0) {
        HandlePush(type, bytes);
    } else {
        FlushPushBatch(); // the pushes before a reply reach the main frame before its effects
        HandleReply(connection, error, sequence, bytes);
    }
}

// ---------------------------------------------------------------------------------------------
// Replies

void CTradeSession::HandleReply(NetHandle connection, uint16_t error, uint64_t sequence, ByteSpan body) {
    std::shared_ptr<PendingRequest> pending = FindPendingReply(sequence, connection);
    if (!pending)
        return; // unknown, already answered, or not from the request's connection
    const uint16_t type = pending->record.type();
    uint32_t status = 0;
    if (type != REQ_GETUSS && !platform::readAt(body.data(), body.size(), 0, status)) {
        Complete(pending->waiter, 0);
        ReleasePending(pending);
        return;
    }
    if (error != 0)
        ReportServerError(ERRORSOURCE_REPLYHEADER, error, type, body);
    else if (status != 0)
        ReportServerError(ERRORSOURCE_REPLYSTATUS, status, type, body);
    SettleAwaited(awaited_.settleSequence(sequence), error != 0 ? error : status);

    ReplyContext reply{*pending, error, status, body, error == 0 && status == 0};
    for (const ReplyRoute *route = kReplyRoutes; route->handler; ++route) {
        if (route->type == type) {
            (this->*route->handler)(reply);
            break;
        }
    }
    if (reply.malformed) {
        DebugTrace("**Dispatcher: the reply to request 0x%04x does not hold what it says", type);
        Complete(pending->waiter, 0);
    }
    ReleasePending(pending);
}

// ---------------------------------------------------------------------------------------------
// Pushes

void CTradeSession::HandlePush(uint16_t kind, ByteSpan body) {
    if (kind >= kPushKindCount)
        return;
    const PushRoute &route = kPushRoutes[kind];
    uint32_t error = 0;
    if (kind != PUSH_BOOKDATA) {
        if (!platform::readAt(body.data(), body.size(), 0, error))
            return;
        SettleAwaitedByPush(kind, error, body);
        if (error != 0)
            ReportServerError(ERRORSOURCE_PUSH, error, kind, body);
        if (error != 0 && !route.actsOnError)
            return;
    }
    // What does not go to the main frame in the batch keeps its place after what is batched.
    if (route.action != PushAction::Nothing && route.action != PushAction::BookData && route.action != PushAction::Cast)
        FlushPushBatch();
    switch (route.action) {
    case PushAction::Nothing:
        break;
    case PushAction::BookData: {
        tagBOOKDATAHEAD head{};
        platform::ByteReader reader(body.data(), body.size());
        if (!reader.record(head) || !Gui().hasMainFrame())
            return;
        const tagBOOKDATAKEY key{head.id, head.kind, head.count};
        BatchPush(key.kind, DecodeBookDataFor(key, body.subspan(sizeof head)));
        break;
    }
    case PushAction::Cast:
        if (Gui().hasMainFrame())
            BatchPush(kind, session::DecodeCast(kind, body));
        break;
    case PushAction::PostCast:
        if (Gui().hasMainFrame())
            if (std::optional<session::PushRecord> record = session::DecodeCast(kind, {}))
                Gui().postPush({kind, std::move(*record)});
        break;
    case PushAction::OrderListPart:
        HandleOrderListPart(body);
        break;
    case PushAction::StatementPart:
        HandleStatementPart(error, body);
        break;
    case PushAction::AdminFigures:
        if (session::ISessionStore *store = Store())
            store->ApplyAdminUserInfo(body);
        break;
    }
}

// Book data's subscription id is resolved to its product here, on the dispatcher thread, through
// the subscription table's own lock: the dispatcher is also what records the subscriptions, so a
// push finds the table as the replies before it left it. Broadcast text has no subscription.
std::optional<session::PushRecord> CTradeSession::DecodeBookDataFor(const tagBOOKDATAKEY &key, ByteSpan data) const {
    if (key.kind == BOOKDATA_BROADCAST)
        return session::DecodeBookData(key, {}, data);
    if (key.kind < BOOKDATA_QUOTE || key.kind > BOOKDATA_MINUTE)
        return std::nullopt;
    const std::optional<std::u16string> code = subscriptions_.find(key.id);
    if (!code)
        return std::nullopt;
    return session::DecodeBookData(key, *code, data);
}

// Outside the batch: a reply's record, and the deferred close, go at once (the batch before them
// has gone already), as one send of their own.
void CTradeSession::SendToFrame(uint32_t kind, std::optional<session::PushRecord> record) {
    if (!record || !Gui().hasMainFrame())
        return;
    session::PushBatch single;
    single.add(kind, std::move(*record));
    Gui().sendPushes(single);
}

void CTradeSession::SendCastToFrame(uint32_t castKind, ByteSpan data) {
    if (Gui().hasMainFrame())
        SendToFrame(castKind, session::DecodeCast(castKind, data));
}

void CTradeSession::SendBookDataToFrame(const tagBOOKDATAKEY &key, ByteSpan data) {
    if (Gui().hasMainFrame())
        SendToFrame(key.kind, DecodeBookDataFor(key, data));
}

void CTradeSession::SendErrorCastToFrame(uint32_t kind, ByteSpan body) {
    if (Gui().hasMainFrame())
        SendToFrame(kind, session::DecodeErrorCast(kind, body));
}

// ---------------------------------------------------------------------------------------------
// Awaited requests

namespace {

// The text of a push's fixed-width 8-bit field.
std::string pushText8(ByteSpan body, size_t offset, size_t width) {
    std::string text;
    for (size_t i = offset; i < offset + width && i < body.size() && body[i] != 0; ++i)
        text.push_back(static_cast<char>(body[i]));
    return text;
}

} // namespace

// Order requests get no reply: the order pushes answer them. The order-received push answers a
// new order (accepted or refused), the status push a cancellation, the state pushes 14 and 15
// an activation, and the error notice the oldest cancellation or activation it refuses.
void CTradeSession::SettleAwaitedByPush(uint16_t kind, uint32_t error, ByteSpan body) {
    if (awaited_.size() == 0)
        return;
    const std::string orderId =
        session::OrderIdAnswerKey(pushText8(body, offsetof(tagORDERPUSH, orderId), sizeof(tagORDERPUSH::orderId)));
    switch (kind) {
    case CLIENTORDER_ORDERRECEIVE: {
        uint32_t quantity = 0, side = 0;
        double price = 0.0;
        if (!platform::readAt(body.data(), body.size(), offsetof(tagORDERPUSH, quantity), quantity) ||
            !platform::readAt(body.data(), body.size(), offsetof(tagORDERPUSH, price), price) ||
            !platform::readAt(body.data(), body.size(), offsetof(tagORDERPUSH, side), side))
            return;
        const std::string code = pushText8(body, offsetof(tagORDERPUSH, code), sizeof(tagORDERPUSH::code));
        SettleAwaited(awaited_.settleKey({REQ_NEWORDER}, session::NewOrderAnswerKey(code, side != 0, quantity, price)),
                      error);
        break;
    }
    case CLIENTORDER_ORDERSTATUS:
        if (!orderId.empty())
            SettleAwaited(awaited_.settleKey({REQ_CANCELORDER}, orderId), error);
        break;
    case PUSH_ORDERSTATE14:
    case PUSH_ORDERSTATE15:
        if (!orderId.empty())
            SettleAwaited(awaited_.settleKey({REQ_ACTIVATEORDER}, orderId), error);
        break;
    case PUSH_ERRORNOTICE:
        SettleAwaited(awaited_.settleKey({REQ_CANCELORDER, REQ_ACTIVATEORDER}, {}), error);
        break;
    default:
        break;
    }
}

void CTradeSession::SettleAwaited(const std::optional<session::AwaitedRequests::Awaited> &settled, uint32_t error) {
    if (settled && error != 0 && Gui().hasMainFrame())
        Gui().postRequestOutcome({settled->type, settled->sequence, session::RequestEnd::Refused, error});
}

void CTradeSession::ReportUnansweredRequests() {
    for (const auto &expired : awaited_.takeExpired(session::AwaitedRequests::Clock::now())) {
        DebugTrace("**Dispatcher: no answer to request 0x%04x within the time-out", expired.type);
        if (Gui().hasMainFrame())
            Gui().postRequestOutcome({expired.type, expired.sequence, session::RequestEnd::Unanswered, 0});
    }
}

// ---------------------------------------------------------------------------------------------
// Multi-part answers: the order list (push 7) and the settlement statement (push 30)

void CTradeSession::HandleOrderListPart(ByteSpan body) {
    tagORDERLISTPART part{};
    platform::ByteReader reader(body.data(), body.size());
    if (!reader.record(part)) {
        CompleteWait(RequestWait::GetOrders, 0);
        return;
    }
    TakePart(orderList_, RequestWait::GetOrders, platform::gbkFieldText(part.userId), part.partCount, part.partIndex,
             part.lastPart, body.subspan(sizeof part));
}

void CTradeSession::HandleStatementPart(uint32_t error, ByteSpan body) {
    tagSTATEMENTPART part{};
    platform::ByteReader reader(body.data(), body.size());
    if (!reader.record(part) || error != 0 || part.partCount == 0) {
        ResetPartBuffer(statement_);
        CompleteWait(RequestWait::Statement, 0);
        return;
    }
    TakePart(statement_, RequestWait::Statement, platform::gbkFieldText(part.userId), part.partCount, part.partIndex,
             part.lastPart, body.subspan(sizeof part));
}

void CTradeSession::TakePart(PartBuffer &buffer, RequestWait wait, std::u16string_view partUser, uint32_t partCount,
                             uint32_t partIndex, uint32_t lastPart, ByteSpan data) {
    int result = -1; // -1: the answer is not complete yet
    {
        std::lock_guard lock(partsLock_);
        const auto fail = [&] {
            buffer.drop();
            result = 0;
        };
        if (partUser != buffer.expectedUser) {
            fail();
        } else if (partIndex == 0) {
            if (partCount != 0) {
                buffer.data.assign(data.begin(), data.end());
                buffer.present = true;
                buffer.lastIndex = 0;
            }
        } else if (!buffer.present || int64_t{partIndex} != buffer.lastIndex + 1) {
            fail();
        } else {
            buffer.data.insert(buffer.data.end(), data.begin(), data.end());
            buffer.lastIndex = partIndex;
        }
        if (result < 0 && lastPart == 1) {
            if (buffer.present && uint64_t{partIndex} + 1 == uint64_t{partCount})
                result = 1;
            else
                fail();
        }
    }
    if (result >= 0)
        CompleteWait(wait, result);
}

void CTradeSession::ResetPartBuffer(PartBuffer &buffer) {
    std::lock_guard lock(partsLock_);
    buffer.drop();
}

void CTradeSession::StartPartBuffer(PartBuffer &buffer, std::u16string_view expectedUser) {
    std::lock_guard lock(partsLock_);
    buffer.drop();
    buffer.expectedUser = expectedUser;
}

// ---------------------------------------------------------------------------------------------
// Server errors

void CTradeSession::ReportServerError(uint32_t source, uint32_t code, uint32_t type, ByteSpan body) {
    const char16_t *text = FindErrorText(source, code);
    if (source == ERRORSOURCE_PUSH) {
        if (Gui().hasMainFrame())
            BatchPush(type, session::DecodeErrorCast(type, body));
        return;
    }
    if (contains(kLoginReplies, type) && Gui().hasLoginDialog()) {
        std::u16string line = Gui().lastProgressText();
        if (text)
            line += text;
        line += formatCode(code);
        Gui().sendProgressText(line);
    }
}
