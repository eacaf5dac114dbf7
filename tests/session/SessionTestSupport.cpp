// The session's test stand-ins (see SessionTestSupport.h).
#include "tests/session/SessionTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <variant>

#include "platform/Kelvara/ServerFrames.h"
#include "platform/core/ByteReader.h"
#include "platform/core/Utf16.h"
#include "tests/frames/TestKeys.h"

namespace session_test {

bool eventually(const std::function<bool()> &done, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            // ADD_FAILURE marks the test failed without ending it; a caller that cannot go on
            // wraps the call in ASSERT_TRUE.
            ADD_FAILURE() << "condition never came true";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Gaps are filled with zeros, and existing bytes outside the written range are kept. Numbers go in
// with the host's byte order.
Bytes &Bytes::put(size_t at, const void *bytes, size_t n) {
    if (data_.size() < at + n)
        data_.resize(at + n, 0);
    // An empty view or vector may have a null pointer, which memcpy must not get even for zero
    // bytes.
    if (n)
        std::memcpy(data_.data() + at, bytes, n);
    return *this;
}

// The length word counts the body alone: a 200-byte body gives a length of 200 in a record of 216
// bytes. Session requests differ, as Send trims them to a length that includes the header.
std::vector<uint8_t> serverRecord(uint16_t type, uint16_t error, uint64_t sequence, const std::vector<uint8_t> &body) {
    return Bytes()
        .u16(0, type)
        .u16(2, error)
        .u32(4, static_cast<uint32_t>(body.size()))
        .u64(8, sequence)
        .raw(16, body)
        .resize(16 + body.size())
        .data();
}

uint16_t SentRequest::type() const {
    uint16_t value = 0;
    platform::readAt(record.data(), record.size(), 0, value);
    return value;
}

uint64_t SentRequest::sequence() const {
    uint64_t value = 0;
    platform::readAt(record.data(), record.size(), 8, value);
    return value;
}

std::vector<uint8_t> SentRequest::body() const {
    // The size check keeps begin() + 16 within the record; a frame that could not be opened has an
    // empty record and so an empty body.
    return record.size() <= 16 ? std::vector<uint8_t>() : std::vector<uint8_t>(record.begin() + 16, record.end());
}

// ---------------------------------------------------------------------------------------------

ScriptedEngine *ScriptedEngine::current_ = nullptr;

// The table's functions are static and find their object through current_, so one engine can be in
// use at a time and the latest constructed wins. Table entries not set here stay zero.
ScriptedEngine::ScriptedEngine() {
    table_.Send = &ScriptedEngine::Send;
    table_.CloseConnection = &ScriptedEngine::CloseConnection;
    table_.StopClient = &ScriptedEngine::StopClient;
    table_.FreeBuffer = &ScriptedEngine::FreeBuffer;
    current_ = this;
}

ScriptedEngine::~ScriptedEngine() {
    // A newer engine may have taken over, and its registration must survive this destructor.
    if (current_ == this)
        current_ = nullptr;
}

int ScriptedEngine::Send(NetIoInterface *, NetHandle handle, void *frame, uint32_t size, NetErrorInfo *) {
    ScriptedEngine *self = current_;
    if (!self || self->failSends_)
        return 0; // refused: the frame stays the caller's
    SentRequest sent{handle, 0, {}};
    std::vector<uint8_t> record;
    if (kelvara::decodeClientFrame(static_cast<const uint8_t *>(frame), size, self->keys_, nullptr, sent.mode,
                                   record)) {
        uint32_t length = 0;
        platform::readAt(record.data(), record.size(), 4, length);
        // Bytes past the length word are dropped, so tests can compare exact record sizes. A
        // length beyond the data leaves the record as it is.
        if (length <= record.size())
            record.resize(length);
        sent.record = std::move(record);
    }
    {
        // The lock ends with this block, before the session is called back, so the callback can
        // use the engine again without deadlock.
        std::lock_guard lock(self->mutex_);
        self->sent_.push_back(std::move(sent));
    }
    self->arrived_.notify_all();
    // The frame goes back to its owner as a sent frame does.
    NetResult ok{1, nullptr};
    // The notification runs inside Send, before it returns, and hands the session its own frame
    // pointer. The record was copied out above, so the frame may be freed there.
    NetBuffer buffer{size, frame};
    if (self->session_)
        self->session_->HandleNetNotify(handle, NM_SEND, &ok, &buffer);
    return 1;
}

int ScriptedEngine::CloseConnection(NetIoInterface *, NetHandle handle) {
    if (ScriptedEngine *self = current_) {
        std::lock_guard lock(self->mutex_);
        self->closed_.push_back(handle);
    }
    return 1;
}

void ScriptedEngine::StopClient(NetIoInterface *) {
    if (ScriptedEngine *self = current_) {
        std::lock_guard lock(self->mutex_);
        self->stopped_ = true;
    }
}

// Matches the malloc in deliverRaw.
void ScriptedEngine::FreeBuffer(NetIoInterface *, void *buffer) {
    std::free(buffer);
}

bool ScriptedEngine::nextRequest(SentRequest &out, std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, bound, [this] { return taken_ < sent_.size(); }))
        return false;
    // taken_ only moves forward and sent_ keeps everything, which is why requestCount still
    // includes requests already handed out.
    out = sent_[taken_++];
    return true;
}

size_t ScriptedEngine::requestCount() const {
    std::lock_guard lock(mutex_);
    return sent_.size();
}

std::vector<NetHandle> ScriptedEngine::closedConnections() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

bool ScriptedEngine::clientStopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

void ScriptedEngine::deliver(NetHandle connection, const std::vector<uint8_t> &record, uint32_t mode) {
    std::vector<uint8_t> frame;
    // A failed assertion leaves only this function, so nothing is delivered and the test carries
    // on. Mode 0 works with null keys_.
    ASSERT_TRUE(kelvara::buildServerFrame(mode, record.data(), record.size(), keys_, nullptr, frame));
    deliverRaw(connection, frame);
}

void ScriptedEngine::deliverRaw(NetHandle connection, const std::vector<uint8_t> &frame) {
    // At least one byte is allocated, so an empty frame arrives as a valid pointer with size 0.
    // The buffer is the session's from here on and is not freed in this function.
    void *copy = std::malloc(frame.empty() ? 1 : frame.size());
    if (!frame.empty())
        std::memcpy(copy, frame.data(), frame.size());
    NetResult ok{1, nullptr};
    NetBuffer buffer{static_cast<uint32_t>(frame.size()), copy};
    session_->HandleNetNotify(connection, NM_RECV, &ok, &buffer);
}

void ScriptedEngine::notify(NetHandle connection, NetNotifyCode code, bool ok) {
    NetResult result{ok ? 1 : 0, nullptr};
    // The null buffer makes this suitable for events that carry no data, such as a failed
    // connection.
    session_->HandleNetNotify(connection, code, &result, nullptr);
}

// ---------------------------------------------------------------------------------------------

void RecordingGui::add(GuiEvent event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
}

namespace {

// A record as the event a test looks at: book data and server errors by their record, every
// other record a cast; the bytes it keeps, and book data's product and count.
GuiEvent describe(const session::PushBatch::Item &item) {
    GuiEvent event{"cast", item.kind, {}, {}, {}};
    // The lambda is compiled for each record type, and the requires checks drop the branches for
    // members a type lacks. Later branches overwrite earlier ones, so the error types at the end
    // win over any earlier label.
    std::visit(
        [&event](const auto &r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (requires { r.body; })
                event.data = r.body;
            if constexpr (requires { r.data; }) {
                event.what = "book";
                event.data = r.data;
            }
            if constexpr (requires { r.code; })
                event.text = r.code;
            if constexpr (std::is_same_v<R, session::push::Quote>) {
                event.what = "book";
                event.text = platform::fieldView(r.record.code);
            }
            if constexpr (std::is_same_v<R, session::push::MinuteData>)
                event.key.count = r.count;
            if constexpr (std::is_same_v<R, session::push::TradeErrorNotice> ||
                          std::is_same_v<R, session::push::ErrorPopup> ||
                          std::is_same_v<R, session::push::BankQueryFailed>)
                event.what = "error";
        },
        item.record);
    // Casts and errors keep a zero key; their kind is found in event.kind alone.
    if (event.what == "book")
        event.key.kind = item.kind;
    return event;
}

} // namespace

void RecordingGui::sendPushes(const session::PushBatch &batch) {
    {
        // The size is noted before any record of the batch, so a test that sees an event can
        // already read its batch size.
        std::lock_guard lock(mutex_);
        batches_.push_back(batch.items().size());
    }
    for (const session::PushBatch::Item &item : batch.items()) {
        GuiEvent event = describe(item);
        // Worked out before the move below, which leaves event.what unspecified.
        const bool cast = event.what == "cast";
        add(std::move(event));
        if (!cast)
            continue;
        std::function<void(uint32_t)> hook;
        {
            std::lock_guard lock(mutex_);
            // The hook is copied under the lock and run outside it, so it may call events(),
            // count() or onCast() itself; the mutex is not recursive.
            hook = hook_;
        }
        if (hook)
            hook(item.kind);
    }
    PlainSessionGui::sendPushes(batch); // carries out cast 0
}

// Only recorded: the base version is not called, so nothing is carried out. sendPushes and
// sendProgressText do pass on to the base.
void RecordingGui::postPush(const session::PushBatch::Item &item) {
    add({"post", item.kind, {}, {}, {}});
}

void RecordingGui::postRelogin() {
    add({"relogin", 0, {}, {}, {}});
}

void RecordingGui::postMessageBox(uint32_t stringId) {
    add({"box", stringId, {}, {}, {}});
}

void RecordingGui::postRequestOutcome(const session::RequestOutcome &outcome) {
    const bool refused = outcome.end == session::RequestEnd::Refused;
    // The values follow GuiEvent's field order; the three empty ones skip data, key and text to
    // reach sequence and code.
    add({refused ? "refused" : "unanswered", outcome.type, {}, {}, {}, outcome.sequence, outcome.code});
}

void RecordingGui::postRefreshConnectionStatus() {
    add({"status", 0, {}, {}, {}});
}

void RecordingGui::sendProgressText(std::u16string_view text) {
    PlainSessionGui::sendProgressText(text);
    add({"progress", 0, {}, {}, std::u16string(text)});
}

std::vector<size_t> RecordingGui::batchSizes() const {
    std::lock_guard lock(mutex_);
    return batches_;
}

std::vector<GuiEvent> RecordingGui::events() const {
    // Returning a copy lets a test index the list while the dispatcher thread goes on adding.
    std::lock_guard lock(mutex_);
    return events_;
}

size_t RecordingGui::count(const std::string &what) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const GuiEvent &event : events_)
        n += event.what == what ? 1 : 0;
    return n;
}

void RecordingGui::onCast(std::function<void(uint32_t)> hook) {
    std::lock_guard lock(mutex_);
    // The hook stays until it is replaced and runs for every cast, so it has to check the kind it
    // is given.
    hook_ = std::move(hook);
}

// ---------------------------------------------------------------------------------------------

bool RecordingStore::add(const std::string &what, std::u16string_view text, uint32_t count, session::ByteSpan data) {
    std::lock_guard lock(mutex_);
    // The span is copied, since the caller's bytes need not outlive the call. The call is recorded
    // whatever `accept` says, so count() includes calls reported as refused.
    calls_.push_back({what, std::u16string(text), count, {data.begin(), data.end()}});
    return accept;
}

void RecordingStore::SetLoginNotice(std::string_view notice8) {
    add("SetLoginNotice", {}, 0, {reinterpret_cast<const uint8_t *>(notice8.data()), notice8.size()});
}

void RecordingStore::ApplyAdminGroups(std::u16string_view name, std::u16string_view description) {
    // Both texts share one field, joined by a bar: "a" and "b" are kept as "a|b".
    add("ApplyAdminGroups", std::u16string(name) + u"|" + std::u16string(description), 0, {});
}

std::vector<StoreCall> RecordingStore::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

size_t RecordingStore::count(const std::string &what) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const StoreCall &call : calls_)
        n += call.what == what ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------------------------------------

void wireSession(CTradeSession &session, RecordingGui &gui, RecordingStore &store, uint32_t requestTimeoutMs,
                 std::u16string_view host, std::u16string_view user) {
    // The GUI needs the session as well, because its base class carries out the close cast on it.
    gui.attach(&session);
    session.SetGui(&gui);
    session.SetDataStore(&store);
    session.SetRequestTimeout(requestTimeoutMs);
    session.SetPollInterval(5);
    session.SetLoginIdentity(host, user, u"secret");
}

void SessionFixture::SetUp() {
    session = std::make_unique<CTradeSession>();
    wireSession(*session, gui, store, 5000, u"broker.example", u"alice");
    // Bound before the engine is attached, so that Send has a session to return frames to.
    engine.bind(session.get());
    ASSERT_EQ(session->AttachNetEngine(engine.table()), 1);
    session->SetConnection(session::Connection::Main, mainConn());
    session->SetConnection(session::Connection::Trade, tradeConn());
    session->SetConnection(session::Connection::Price, priceConn());
}

void SessionFixture::TearDown() {
    // The session goes first, while the engine, GUI and store it points to are still alive.
    session.reset();
    gui.close();
}

// The broker's public key, the context and the shared key build on each other in this order. The
// same material then gives the test its own keys, with which the engine opens and builds mode-1
// frames. The engine keeps only a pointer to the fixture's `keys`.
void SessionFixture::setUpKeys() {
    frames_test::testKeys(); // installs the broker's public key for the context
    ASSERT_EQ(session->Codec().CreateContext(), 1);
    uint8_t material[256];
    ASSERT_EQ(session->Codec().CreateSharedKey(material, sizeof material), 1);
    ASSERT_TRUE(keys.derive(material, sizeof material));
    engine.useKeys(&keys);
}

// Takes the next request whatever its type, so tests must expect requests in sending order; one of
// the wrong type is used up. On a time-out the test is marked failed and a zeroed request comes
// back.
SentRequest SessionFixture::expectRequest(uint16_t type) {
    SentRequest sent{};
    EXPECT_TRUE(engine.nextRequest(sent));
    EXPECT_EQ(sent.type(), type);
    return sent;
}

} // namespace session_test
