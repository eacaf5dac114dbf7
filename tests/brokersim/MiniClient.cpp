// The tests' minimal client of the simulated broker (see MiniClient.h).
#include "tests/brokersim/MiniClient.h"

#include "tests/support/LoopbackAddress.h"

#include "Quorvex/session/RequestRecords.h"
#include "Quorvex/session/StoreWire.h"

#include "platform/core/Gbk.h"
#include "platform/core/Utf16.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace brokersim_test {

namespace fs = std::filesystem;
using namespace brokersim;

// ---------------------------------------------------------------------------------------------
// Keys and scenario

namespace {

// Owns a temporary data folder and the key pair made in it. The process id and a random number
// keep test programs that run side by side out of each other's folder.
struct KeyHolder {
    fs::path root;
    std::shared_ptr<const kelvara::BrokerKey> key;
    KeyHolder() {
        std::random_device random;
        root = fs::temp_directory_path() /
               ("brokersim-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        // The subfolder has to exist before the key pair is written, as one of the two files goes
        // into it. XDG_DATA_HOME then points at this root, so lookups of the user's data folder in
        // this process land here and not in the real one.
        fs::create_directories(root / "Quorvex");
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        if (kelvara::writeNewKeyPair(root / "broker.key", root / "Quorvex" / "Kelvara.pem"))
            key = kelvara::BrokerKey::load(root / "broker.key");
        // The loaded key is used from here on, so its file goes at once. The error_code overload
        // keeps a failed removal from throwing.
        std::error_code ec;
        fs::remove(root / "broker.key", ec);
        if (!key)
            std::abort(); // nothing here means anything without keys
    }
    // Runs when the program ends normally, as the holder is a static. An exception leaving a
    // destructor would terminate the program, hence the error_code overloads.
    ~KeyHolder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

} // namespace

// The first call makes the keys and sets XDG_DATA_HOME; later calls share the same key. Code that
// depends on that folder has to run after the first call.
std::shared_ptr<const kelvara::BrokerKey> brokerKey() {
    static KeyHolder holder;
    return holder.key;
}

// Parses the text anew on each call, so a test may change its scenario without affecting another.
// A parse error ends the program, since it would be a mistake in the text above.
Scenario testScenario() {
    static const char text[] = R"([broker]
lowest-version = 2.1.0.0
highest-version = 2.1.9.9
login-notice = hello
scroll-message = scrolling
seed = 7
[product:AA]
name = 甲
market = MKT
group = G1
tick = 1
price = 100
multiplier = 10
margin-rate = 0.1
[product:BB]
name = 乙
market = MKT2
group = G2
tick = 0.5
price = 50
multiplier = 5
[user:trader]
password = secret1
full-name = 交易员
account-code = 10001
rights-a = Order Access
rights-b = Enhanced Stop
cash = 100000
position.AA = long 2 @ 99
bank.B01 = 测试银行
[user:admin]
password = secret2
full-name = 管理员
account-code = 10000
rights-a = Order Access
rights-b = Account Control
cash = 500000
)";
    Scenario s;
    std::string error;
    if (!parseScenario(text, s, error))
        std::abort();
    return s;
}

// The folder is fixed when the tests are built; the broker's server and the engine transport both
// load libSorvane.so from it.
fs::path binFolder() {
    return BROKERSIM_BIN_DIR;
}

// Makes a fresh broker and server for each loopback host it is offered. The ports are fixed, so a
// busy port is avoided by changing the address.
bool ListeningBroker::start(const brokersim::Scenario &scenario, brokersim::BrokerOptions options) {
    using test_support::ListenResult;
    const std::string found = test_support::listenOnFreeLoopback([&](const std::string &host) {
        // The server was built on the current broker, so it has to go before the broker is
        // replaced.
        server.reset();
        options.address = platform::fromUtf8(host);
        broker = std::make_unique<brokersim::Broker>(scenario, brokerKey(), options);
        server = std::make_unique<brokersim::BrokerServer>(*broker);
        // Cleared so that the text examined below belongs to this attempt.
        error.clear();
        if (server->start(binFolder() / "libSorvane.so", options.address, {9912, 9913, 9914, 9915}, error))
            return ListenResult::Listening;
        return test_support::reportsAddressInUse(error) ? ListenResult::AddressInUse : ListenResult::Failed;
    });
    // An empty result means that no host worked, and error then holds the message of the last
    // attempt.
    address = platform::fromUtf8(found);
    return !found.empty();
}

// ---------------------------------------------------------------------------------------------
// Direct transport

bool DirectTransport::connect(int role, const std::u16string &, uint16_t) {
    // Host and port play no part here; the broker is told of a new connection number under a fixed
    // loopback address.
    ConnectionId id = next_++;
    ids_[role] = id;
    broker_.connected(id, u"127.0.0.1");
    return true;
}

// Works synchronously: the broker handles the frame and its outputs are delivered before this
// returns. A reply is therefore already recorded when the client starts to wait for it.
bool DirectTransport::send(int role, const uint8_t *frame, size_t size) {
    auto it = ids_.find(role);
    if (it == ids_.end())
        return false;
    Outputs out;
    broker_.received(it->second, frame, size, out);
    route(out);
    return true;
}

void DirectTransport::close(int role) {
    auto it = ids_.find(role);
    if (it == ids_.end())
        return;
    Outputs out;
    broker_.closed(it->second, out);
    // Forgotten before routing, so the closed connection receives nothing of what its own closing
    // causes, while other clients still do.
    ids_.erase(it);
    route(out);
}

// Runs on the caller's thread, so everything the steps produce has been delivered on return.
void DirectTransport::advance(uint32_t steps) {
    Outputs out;
    broker_.advance(steps, out);
    route(out);
}

void DirectTransport::tick() {
    Outputs out;
    broker_.tick(out);
    route(out);
}

// Zero stands for a role that is not connected, so numbering should not start at 0.
ConnectionId DirectTransport::id(int role) const {
    auto it = ids_.find(role);
    return it == ids_.end() ? 0 : it->second;
}

namespace {
// Lets the outputs of one broker reach the clients of several transports. It has no lock, so
// direct transports have to be created, used and destroyed on one thread.
std::vector<DirectTransport *> directTransports;
} // namespace

// Routing finds a receiver by connection number alone, so transports on the same broker need
// ranges that do not meet, for example one from 1 and another from 100.
DirectTransport::DirectTransport(Broker &broker, ConnectionId firstId) : broker_(broker), next_(firstId) {
    directTransports.push_back(this);
}

DirectTransport::~DirectTransport() {
    directTransports.erase(std::remove(directTransports.begin(), directTransports.end(), this), directTransports.end());
}

// Delivers the outputs in order to whichever transport of this broker holds the connection.
// Afterwards it reports the dropped connections to the broker and routes what that yields in the
// same way, going deeper as long as a close drops further connections.
void DirectTransport::route(Broker &broker, Outputs &out) {
    // A dropped connection gets nothing more, as with the engine once its close is under way.
    std::vector<ConnectionId> dropped;
    for (auto &o : out) {
        if (std::find(dropped.begin(), dropped.end(), o.connection) != dropped.end())
            continue;
        for (DirectTransport *t : directTransports) {
            if (&t->broker_ != &broker)
                continue;
            for (auto &[role, id] : t->ids_) {
                if (id != o.connection || !t->client)
                    continue;
                if (o.kind == Output::Send) {
                    t->client->deliver(role, o.frame.data(), o.frame.size());
                } else {
                    t->client->deliverClose(role);
                    dropped.push_back(id);
                }
            }
        }
    }
    // The ids are erased here and not during delivery, because the loop above is still walking
    // through the same maps.
    for (ConnectionId id : dropped) {
        for (DirectTransport *t : directTransports)
            for (auto it = t->ids_.begin(); it != t->ids_.end(); ++it)
                if (&t->broker_ == &broker && it->second == id) {
                    t->ids_.erase(it);
                    // The iterator is invalid after the erase, so the search has to stop here.
                    break;
                }
        Outputs more;
        broker.closed(id, more);
        route(broker, more);
    }
}

// ---------------------------------------------------------------------------------------------
// Engine transport: the notifications of every instance come to one function, which finds the
// instance and the role by the connection handle.

namespace {
// Guards the handle map below, the handles_ of each engine transport and its client pointer.
std::mutex engineLock;
// Leads from a handle back to its transport and role; each transport's handles_ holds the opposite
// direction for sending.
std::map<NetHandle, std::pair<EngineTransport *, int>> engineHandles;
} // namespace

// Loads the engine, asks it for its function table and starts its client side. A failure at any of
// these steps leaves table_ null, and connect then returns false.
EngineTransport::EngineTransport() {
    module_ = ::dlopen((binFolder() / "libSorvane.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_)
        return;
    auto query = reinterpret_cast<QueryInterfaceProc>(::dlsym(module_, "QueryInterface"));
    release_ = reinterpret_cast<ReleaseInterfaceProc>(::dlsym(module_, "ReleaseInterface"));
    NetErrorRecord record;
    NetInterfaceParams params{&EngineTransport::notify, &record.info};
    // The table is requested when both functions were found, since without the release function it
    // could not be given back.
    table_ = query && release_ ? query(NETIO_INTERFACE_ID, &params) : nullptr;
    // The maximum the program sets (CTradeSession::kMaxMessageLength): a product list of
    // thousands comes in one reply.
    if (table_)
        table_->SetOption(table_, NETOPT_MAXMSGLEN, 16u * 1024 * 1024, &record.info);
    // Released and set to null here, so the destructor does not stop a client that did not start.
    if (table_ && !table_->StartClient(table_, &record.info)) {
        release_(NETIO_INTERFACE_ID, table_);
        table_ = nullptr;
    }
}

// The order matters: the engine is stopped first, then the handles are removed, and the module
// with its code is unloaded last. The lock is not held during the stop, because a notification
// still under way needs it.
EngineTransport::~EngineTransport() {
    if (table_) {
        table_->StopClient(table_);
        release_(NETIO_INTERFACE_ID, table_);
    }
    {
        std::lock_guard guard(engineLock);
        for (auto it = engineHandles.begin(); it != engineHandles.end();)
            it = it->second.first == this ? engineHandles.erase(it) : std::next(it);
    }
    if (module_)
        ::dlclose(module_);
}

bool EngineTransport::connect(int role, const std::u16string &host, uint16_t port) {
    if (!table_)
        return false;
    NetEndpoint endpoint{host.c_str(), 6, port, 2, 1};
    NetErrorRecord record;
    NetHandle handle = table_->Connect(table_, &endpoint, &record.info);
    if (!handle)
        return false;
    // Taken after Connect has returned, so both maps gain the connection in one step as seen by
    // other threads.
    std::lock_guard guard(engineLock);
    handles_[role] = handle;
    engineHandles[handle] = {this, role};
    return true;
}

// Looks the handle up under the lock but sends without it, so a notification can proceed in the
// meantime.
bool EngineTransport::send(int role, const uint8_t *frame, size_t size) {
    NetHandle handle = nullptr;
    {
        std::lock_guard guard(engineLock);
        auto it = handles_.find(role);
        if (it == handles_.end())
            return false;
        handle = it->second;
    }
    // The frame belongs to the caller, who releases it after this call, so the engine gets a
    // malloc copy. Once Send has accepted it, notify frees it; if Send refuses, it is freed here.
    void *copy = std::malloc(size);
    std::memcpy(copy, frame, size);
    NetErrorRecord record;
    if (!table_->Send(table_, handle, copy, uint32_t(size), &record.info)) {
        std::free(copy);
        return false;
    }
    return true;
}

// Removes the role at once, so a later send returns false. The entry in engineHandles stays until
// NM_CLOSE arrives. The mutex is not recursive, so CloseConnection must not call notify on this
// same thread.
void EngineTransport::close(int role) {
    std::lock_guard guard(engineLock);
    auto it = handles_.find(role);
    if (it == handles_.end())
        return;
    table_->CloseConnection(table_, it->second);
    handles_.erase(it);
}

// Waits for a delivery in progress, so once attach(nullptr) has returned, no notification is still
// using the old client.
void EngineTransport::attach(MiniClient *c) {
    std::lock_guard guard(engineLock);
    client = c;
}

// Sets the flag under its own lock, so a thread about to wait cannot miss the change.
void EngineTransport::holdReading(bool hold) {
    {
        std::lock_guard guard(holdLock_);
        held_ = hold;
    }
    released_.notify_all();
}

// Blocks the calling engine thread. The condition is tested before waiting and after each wake-up,
// so it returns at once when nothing is held.
void EngineTransport::waitWhileHeld() {
    std::unique_lock guard(holdLock_);
    released_.wait(guard, [this] { return !held_; });
}

// Runs under the transports' lock, so a client cannot go away while something is handed to it.
// A held transport waits before taking that lock, so that it stops only its own engine thread.
void EngineTransport::notify(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer, void *) {
    if (code == NM_RECV) {
        EngineTransport *held = nullptr;
        {
            std::lock_guard guard(engineLock);
            auto it = engineHandles.find(handle);
            if (it != engineHandles.end())
                held = it->second.first;
        }
        if (held) // the transport outlives its engine thread
            held->waitWhileHeld();
    }
    std::lock_guard guard(engineLock);
    EngineTransport *self = nullptr;
    int role = -1;
    // Looked up afresh, because the connection may have been removed while the thread was held.
    auto it = engineHandles.find(handle);
    if (it != engineHandles.end()) {
        self = it->second.first;
        role = it->second.second;
    }
    // The transport and role were copied above, so the switch does not need the entry any more.
    if (code == NM_CLOSE && it != engineHandles.end())
        engineHandles.erase(it);
    switch (code) {
    case NM_RECV:
        if (!self)
            break; // not ours any more
        if (result && result->ok && buffer && buffer->data) {
            if (self->client)
                self->client->deliver(role, static_cast<const uint8_t *>(buffer->data), buffer->size);
            // Received data is the engine's memory and goes back through its own function, unlike
            // the sent copies, which came from malloc.
            self->table_->FreeBuffer(self->table_, buffer->data);
        } else if (handle) {
            // A receive without a good result or without data ends the connection.
            self->table_->CloseConnection(self->table_, handle);
        }
        break;
    case NM_SEND:
    case NM_FREE:
        // This is the copy made in send. Freeing it needs no transport, so it also works after the
        // handle is gone. A given copy may be reported under just one of these two codes.
        if (buffer)
            std::free(buffer->data);
        break;
    case NM_GRACEFULCLOSE:
    case NM_EXCEPT:
        if (self && handle)
            self->table_->CloseConnection(self->table_, handle);
        // The client hears of a close when the other side ends the connection or it breaks. Its
        // own close arrives as NM_CLOSE and is not reported to it.
        if (self && self->client)
            self->client->deliverClose(role);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The client

MiniClient::MiniClient(Transport &transport) : transport_(transport) {
    transport_.attach(this);
}

// Detaches before the members go away, so nothing is delivered into a client being destroyed. The
// transport has to outlive the client.
MiniClient::~MiniClient() {
    transport_.attach(nullptr);
}

// Puts a 16-byte header before the body, has the codec frame it and sends it. Returns the sequence
// number for waitReply, or 0 on failure; the increment comes first, so 0 is not the number of the
// first request.
uint64_t MiniClient::request(int role, uint16_t type, const void *body, size_t size, uint32_t mode) {
    uint64_t sequence = ++sequence_;
    std::vector<uint8_t> record(16 + size + kFramePaddingRoom, 0);
    // The length in a request counts the header too: a body of 100 bytes gives 116. In the records
    // that deliver reads, it counts the body alone.
    tagMESSAGEHEADER header{type, 0, uint32_t(16 + size), sequence};
    std::memcpy(record.data(), &header, sizeof header);
    std::memcpy(record.data() + 16, body, size);
    uint8_t *frame = nullptr;
    uint32_t frameSize = 0;
    if (!codec.BuildFrame(record.data(), uint32_t(record.size()), mode, &frame, &frameSize))
        return 0;
    bool sent = transport_.send(role, frame, frameSize);
    // Can be freed at once: the direct transport has finished with the frame and the engine
    // transport has made its own copy.
    CryptoFree(frame);
    return sent ? sequence : 0;
}

// Decodes without the lock, then files the record under it and wakes the waiters. It may run on an
// engine thread while a test is waiting.
void MiniClient::deliver(int role, const uint8_t *frame, size_t size) {
    tagDECODEDFRAME *decoded = nullptr;
    Record r;
    r.role = role;
    bool ok = codec.DecodeFrame(frame, uint32_t(size), &decoded) == 1;
    if (ok) {
        const uint8_t *record = DecodedRecord(decoded);
        uint32_t recordSize = DecodedRecordSize(decoded);
        tagMESSAGEHEADER header{};
        if (recordSize >= sizeof header) {
            std::memcpy(&header, record, sizeof header);
            // The size test above keeps this subtraction from wrapping. A record of 40 bytes
            // leaves room for a length of at most 24.
            ok = header.length <= recordSize - sizeof header;
            if (ok) {
                r.type = header.type;
                r.error = header.error;
                r.sequence = header.sequence;
                // Counts everything after the header, padding included, while the body below is
                // cut to the length in the header.
                r.recordBytes = recordSize - uint32_t(sizeof header);
                r.body.assign(record + sizeof header, record + sizeof header + header.length);
            }
        } else {
            ok = false;
        }
        CryptoFree(decoded);
    }
    std::lock_guard guard(lock_);
    // Counts undecodable frames as well. With countOnly set, good frames are counted but not
    // stored, so the waits below would not find them.
    ++received_;
    if (!ok)
        ++undecodable_;
    else if (!countOnly)
        records_.push_back(std::move(r));
    arrived_.notify_all();
}

void MiniClient::deliverClose(int role) {
    std::lock_guard guard(lock_);
    closed_[role] = true;
    arrived_.notify_all();
}

// A reply has type 0 and carries the sequence number of its request. Records already present are
// searched first, so a reply that came early is found without waiting. The result is a copy, the
// record stays stored, and a timeout gives an empty result.
std::optional<Record> MiniClient::waitReply(uint64_t sequence, std::chrono::milliseconds limit) {
    std::unique_lock guard(lock_);
    std::optional<Record> found;
    arrived_.wait_for(guard, limit, [&] {
        for (const auto &r : records_)
            if (r.type == 0 && r.sequence == sequence) {
                found = r;
                return true;
            }
        return false;
    });
    return found;
}

// Counts n from 0 among the records of this role and kind, so n = 2 waits for the third. The count
// restarts at each wake-up because the whole list is searched again.
std::optional<Record> MiniClient::waitPush(int role, uint16_t kind, size_t n, std::chrono::milliseconds limit) {
    std::unique_lock guard(lock_);
    std::optional<Record> found;
    arrived_.wait_for(guard, limit, [&] {
        size_t seen = 0;
        for (const auto &r : records_)
            if (r.role == role && r.type == kind && seen++ == n) {
                found = r;
                return true;
            }
        return false;
    });
    return found;
}

// Returns copies, because the list may grow on another thread once the lock is released.
std::vector<Record> MiniClient::pushes(int role, uint16_t kind) const {
    std::lock_guard guard(lock_);
    std::vector<Record> out;
    for (const auto &r : records_)
        if (r.role == role && r.type == kind)
            out.push_back(r);
    return out;
}

size_t MiniClient::received() const {
    std::lock_guard guard(lock_);
    return received_;
}

size_t MiniClient::undecodable() const {
    std::lock_guard guard(lock_);
    return undecodable_;
}

bool MiniClient::closed(int role) const {
    std::lock_guard guard(lock_);
    auto it = closed_.find(role);
    return it != closed_.end() && it->second;
}

// Empties the records alone; the counters, the closed marks and the sequence stay. Positions
// passed to waitPush start from 0 again.
void MiniClient::clear() {
    std::lock_guard guard(lock_);
    records_.clear();
}

// ---------------------------------------------------------------------------------------------
// The login sequence

namespace {

// Stops at a zero, after width units or at the end of the body, whichever comes first. Offset 4
// with width 20 reads at most bytes 4 to 43. The memcpy allows for an unaligned offset.
std::u16string text16At(const Record &r, size_t offset, size_t width) {
    std::u16string out;
    for (size_t i = 0; i < width && offset + 2 * i + 2 <= r.body.size(); ++i) {
        char16_t c;
        std::memcpy(&c, r.body.data() + offset + 2 * i, 2);
        if (!c)
            break;
        out.push_back(c);
    }
    return out;
}

} // namespace

// Goes through the whole login in order, as later steps use the servers, token and keys of earlier
// ones. The first step that fails is named in failedAt, and what was gathered until then stays in
// the result.
LoginResult MiniClient::login(const std::u16string &host, const std::u16string &userId, const std::u16string &password,
                              uint16_t directoryPort) {
    LoginResult result;
    user = userId;
    auto fail = [&](const char *step) {
        result.failedAt = step;
        return result;
    };
    // Sends and waits for the reply. A set error in the header or a nonzero first word of the body
    // counts as failure. The server list is exempt from the second test because its body starts
    // with the list's own head.
    auto ask = [&](int role, uint16_t type, const auto &body, uint32_t mode) -> std::optional<Record> {
        uint64_t seq = request(role, type, body, mode);
        if (!seq)
            return std::nullopt;
        auto reply = waitReply(seq);
        if (!reply || reply->error != 0 || (type != REQ_GETUSS && reply->u32(0) != 0))
            return std::nullopt;
        return reply;
    };

    // Server list.
    if (!transport_.connect(DIRECTORY, host, directoryPort))
        return fail("connect directory");
    tagID50BODY id50{};
    setText(id50.id, userId);
    auto list = ask(DIRECTORY, REQ_GETUSS, id50, FRAME_PLAIN);
    // Closed before the reply is examined, so the connection ends whether or not the list arrived.
    transport_.close(DIRECTORY);
    if (!list)
        return fail("GetUss");
    auto head = list->as<tagSERVERLISTHEAD>();
    std::map<uint32_t, tagSERVERENTRY> servers;
    for (uint32_t i = 0; i < head.serverCount; ++i) {
        auto e = list->as<tagSERVERENTRY>(sizeof head + i * sizeof(tagSERVERENTRY));
        // Keyed by kind, so a later entry of the same kind replaces an earlier one.
        servers[e.kind] = e;
    }
    if (!servers.count(SERVER_MAIN))
        return fail("no main server");
    auto hostOf = [&](uint32_t kind) { return std::u16string(platform::fieldView(servers[kind].host)); };

    // Main server, pre-login, login, shared key.
    if (!transport_.connect(MAIN, hostOf(SERVER_MAIN), uint16_t(servers[SERVER_MAIN].port)))
        return fail("connect main");
    if (!codec.CreateContext())
        return fail("context");
    tagPRELOGINBODY pre{};
    setText(pre.userId, userId);
    setText(pre.ownVersion, u"2.1.0.5");
    auto preReply = ask(MAIN, REQ_PRELOGIN, pre, FRAME_PLAIN);
    if (!preReply)
        return fail("PreLogin");
    auto preHead = preReply->as<tagPRELOGINREPLY>();
    result.serverTime = preHead.serverTime;
    std::u16string proof;
    // The length comes from the reply, so it is compared with the bytes present before the proof
    // is read; the short circuit of || ensures that order. The decoded proof has to equal the user
    // id.
    if (preHead.proofLength > preReply->body.size() - sizeof preHead ||
        !codec.DecodeProof(preReply->body.data() + sizeof preHead, preHead.proofLength, proof) || proof != userId)
        return fail("proof");
    tagLOGINBODY login{};
    setText(login.userId, userId);
    setText(login.password, password);
    // Login and shared key go under the public key; the session key is used from the next requests
    // on.
    auto loginReply = ask(MAIN, REQ_LOGIN, login, FRAME_PUBLICKEY);
    if (!loginReply)
        return fail("Login");
    // Starts after the status word. The price and trade connections present this token later.
    result.token = text16At(*loginReply, 4, 40);
    tagSHAREDKEYBODY key{};
    key.materialSize = 256;
    if (!codec.CreateSharedKey(key.material, 256))
        return fail("material");
    auto keyReply = ask(MAIN, REQ_SHAREDKEY, key, FRAME_PUBLICKEY);
    if (!keyReply || text16At(*keyReply, 4, 20) != userId)
        return fail("SharedKey");

    // The statement, when the login reply asks for it: its parts until the last.
    result.statementAtLogin = loginReply->u32(108) != 0;
    if (result.statementAtLogin) {
        tagDATERANGEBODY range{};
        setText(range.id, platform::toGbk(userId));
        // Counted before the request, because on the direct transport the parts arrive while it is
        // being sent. With two already stored, the loop starts at n = 2, the third.
        size_t before = pushes(MAIN, PUSH_STATEMENT).size();
        if (!request(MAIN, REQ_STATEMENT, range, FRAME_SESSIONKEY))
            return fail("Statement");
        for (size_t n = before;; ++n) {
            auto part = waitPush(MAIN, PUSH_STATEMENT, n);
            // A part has to hold at least its head, otherwise the range appended below would begin
            // past the end of the body.
            if (!part || part->u32(0) != 0 || part->body.size() < sizeof(tagSTATEMENTPART))
                return fail("Statement part");
            auto partHead = part->as<tagSTATEMENTPART>();
            result.statement.insert(result.statement.end(), part->body.begin() + sizeof partHead, part->body.end());
            if (partHead.lastPart)
                break;
        }
    }

    // Rights, user information, the price and trade connections, accounting information.
    auto rights = ask(MAIN, REQ_GETRIGHTS, id50, FRAME_SESSIONKEY);
    if (!rights)
        return fail("GetRights");
    result.rightsCount = rights->u32(4);
    if (!ask(MAIN, REQ_GETUSERINFO, id50, FRAME_SESSIONKEY))
        return fail("GETUSERINFO");
    tagCONNECTUSSBODY connect{};
    setText(connect.token, result.token);
    setText(connect.ownVersion, u"2.1.0.5");
    connect.kind = 4;
    if (!transport_.connect(PRICE, hostOf(SERVER_PRICE), uint16_t(servers[SERVER_PRICE].port)) ||
        !ask(PRICE, REQ_CONNECTUSS, connect, FRAME_PLAIN))
        return fail("ConnectPriceUSS");
    // The same body serves the trade connection, with the kind alone changed.
    connect.kind = 2;
    if (!transport_.connect(TRADE, hostOf(SERVER_TRADE), uint16_t(servers[SERVER_TRADE].port)) ||
        !ask(TRADE, REQ_CONNECTUSS, connect, FRAME_PLAIN))
        return fail("ConnectTradeUSS");
    tagID20BODY id20{};
    setText(id20.id, userId);
    if (!ask(MAIN, REQ_ACCOUNTINGINFO, id20, FRAME_SESSIONKEY))
        return fail("GetUserAccountingInfo");

    // Products, groups by market, codes by group.
    struct Empty {
    } none;
    // Bypasses ask because an empty struct still has a size of at least 1, and this request is to
    // carry a body of 0 bytes.
    uint64_t seq = request(MAIN, REQ_GETALLVALIDPRODUCT, &none, 0, FRAME_PLAIN);
    auto products = seq ? waitReply(seq) : std::nullopt;
    if (!products || products->u32(0) != 0)
        return fail("GetAllValidProduct");
    result.productCount = products->u32(4);
    for (uint32_t i = 0; i < result.productCount; ++i) {
        // The entries follow the status and count words, hence the 8.
        auto p = products->as<tagVALIDPRODUCT>(8 + i * sizeof(tagVALIDPRODUCT));
        std::u16string market(platform::fieldView(p.market));
        // Keeps each market once, in the order of first appearance, so its groups are requested a
        // single time.
        if (std::find(result.markets.begin(), result.markets.end(), market) == result.markets.end())
            result.markets.push_back(market);
    }
    for (const auto &market : result.markets) {
        tagID20BODY m{};
        setText(m.id, market);
        auto groups = ask(MAIN, REQ_GETPRODUCTGROUP, m, FRAME_PLAIN);
        if (!groups)
            return fail("GetProductGroupByMarket");
        // The count is the low half of the word. A name takes 50 UTF-16 units, or 100 bytes, so
        // the third starts at 8 + 2 x 100 = 208.
        for (uint32_t i = 0; i < (groups->u32(4) & 0xFFFF); ++i)
            result.groups.push_back(text16At(*groups, 8 + i * 100, 50));
    }
    for (const auto &group : result.groups) {
        tagID50BODY g{};
        setText(g.id, group);
        if (!ask(MAIN, REQ_GETPRODUCTCODE, g, FRAME_PLAIN))
            return fail("GetProductCodeByGroup");
    }

    // Parameters, the order list in parts, banks.
    tagID8X10BODY id10{};
    // From here on the user id goes out as GBK bytes, where the earlier id bodies took UTF-16.
    setText(id10.id, platform::toGbk(userId));
    if (!ask(MAIN, REQ_GETREQEXPARAMS, id10, FRAME_SESSIONKEY))
        return fail("GetReqexParams");
    tagGETORDERSBODY orders{};
    setText(orders.userId, platform::toGbk(userId));
    setText(orders.secondUserId, platform::toGbk(userId));
    // Counted before the request for the same reason as with the statement.
    size_t partsBefore = pushes(MAIN, PUSH_ORDERLIST).size();
    if (!request(MAIN, REQ_GETORDERS, orders, FRAME_SESSIONKEY))
        return fail("GetOrders");
    for (size_t n = partsBefore;; ++n) {
        auto part = waitPush(MAIN, PUSH_ORDERLIST, n);
        if (!part || part->u32(0) != 0)
            return fail("GetOrders part");
        auto partHead = part->as<tagORDERLISTPART>();
        result.orderList.insert(result.orderList.end(), part->body.begin() + sizeof partHead, part->body.end());
        if (partHead.lastPart)
            break;
    }
    tagID8X50BODY id8x50{};
    setText(id8x50.id, platform::toGbk(userId));
    auto banks = ask(MAIN, REQ_GETUSERBANK, id8x50, FRAME_SESSIONKEY);
    if (!banks)
        return fail("GetUserBank");
    result.bankCount = banks->u32(4);
    // Set at the very end, so a login that stopped at any step does not reach it.
    result.ok = true;
    return result;
}

} // namespace brokersim_test
