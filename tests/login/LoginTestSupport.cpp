// The end-to-end rig: brokersim as a child process, its control port, the recording GUI and the
// wired session.
#include "tests/login/LoginTestSupport.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <variant>

#include "Quorvex/session/Frame.h"
#include "Quorvex/session/LoginStrings.h"
#include "platform/core/Gbk.h"
#include "platform/core/Utf16.h"

namespace login_test {

namespace {

// Runs a login against a real broker child process and records what the session reports back.
// BrokerProcess starts the child, waits until it has named its servers, and can change its faults
// while it runs. LoginRig joins session, store, adapter and GUI; pushes reach RecordingGui, which
// counts them, feeds minute data to the store and passes other casts to a test's handler. The
// recorded lists are shared between threads under a mutex, the counters and routing pointers are
// atomic. dataFolder must have run before the child starts, since the keys are exchanged through
// it.
constexpr uint16_t kControlPort = 9916;
constexpr uint16_t kControlRequest = 0x7F01;

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// send may take only part of the data, so the loop moves on by what was accepted. MSG_NOSIGNAL
// turns a closed peer into a false result; without it SIGPIPE would end the test program.
bool writeAll(int fd, const void *data, size_t size) {
    const auto *bytes = static_cast<const uint8_t *>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

// The 10 second limit applies to each wait for more bytes, not to the whole read. A peer that
// closes early makes recv return 0, which counts as failure because the caller needs exactly
// `size` bytes.
bool readAll(int fd, void *data, size_t size) {
    auto *bytes = static_cast<uint8_t *>(data);
    while (size > 0) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0)
            return false;
        const ssize_t n = ::recv(fd, bytes, size, 0);
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

// The static initialiser runs once, even with several threads, so every caller gets the same
// folder and the environment variable is set before the path is first returned.
const fs::path &dataFolder() {
    static const fs::path folder = [] {
        std::random_device random;
        fs::path root =
            fs::temp_directory_path() / ("login-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        fs::create_directories(root / "Quorvex");
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        // The folder goes when the program ends: every run of the suite makes one per program.
        static const fs::path made = root;
        // The handler can capture nothing, hence the static copy of the path. That copy is
        // constructed before the handler is registered, so at exit the handler runs first and
        // still finds it alive.
        std::atexit([] {
            // With an error code remove_all reports failure instead of throwing, and an exception
            // leaving an exit handler would terminate the program.
            std::error_code ec;
            fs::remove_all(made, ec);
        });
        return root;
    }();
    return folder;
}

// Copies the demo line by line, dropping the [broker] lines whose key is replaced. With {"name":
// "X"}, a line "name = Old" is skipped and "name = X" is written just before the next section
// header. Keys the demo lacks are added at the same place.
std::string scenarioText(const std::map<std::string, std::string> &brokerKeys,
                         const std::map<std::string, std::string> &faults) {
    std::istringstream demo(readFile(LOGIN_DEMO_SCENARIO));
    std::string out;
    std::string line;
    bool inBroker = false;
    while (std::getline(demo, line)) {
        if (!line.empty() && line.front() == '[') {
            if (inBroker)
                for (const auto &[key, value] : brokerKeys)
                    out += key + " = " + value + "\n";
            // Only the start of the line is compared, so text after the bracket does not matter.
            // Any other header ends the section.
            inBroker = line.rfind("[broker]", 0) == 0;
        } else if (inBroker) {
            // The key ends at the first space or equals sign, so "a=1" and "a = 1" both give "a".
            // A line with neither is taken whole, and an empty line gives an empty key.
            const std::string key = line.substr(0, line.find_first_of(" ="));
            if (brokerKeys.count(key))
                continue; // written with the new value at the section's end
        }
        out += line + "\n";
    }
    if (!faults.empty()) {
        out += "\n[faults]\n";
        for (const auto &[key, value] : faults)
            out += key + " = " + value + "\n";
    }
    return out;
}

fs::path writeScenario(const std::string &name, const std::string &text) {
    const fs::path file = dataFolder() / name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a child process is given its path. An existing file of that name is overwritten.
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

// The condition is tested before the clock, so it is evaluated at least once and one that already
// holds succeeds whatever the bound. It runs on the calling thread and must be cheap to repeat.
bool eventually(const std::function<bool()> &done, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// brokersim

BrokerProcess::BrokerProcess(const fs::path &scenario, uint32_t rate, const fs::path &journal) {
    // launch may run once per address tried; its result tells the helper whether the address was
    // taken or the start failed otherwise. An empty address means that no attempt succeeded.
    address_ = test_support::listenOnFreeLoopback(
        [&](const std::string &address) { return launch(address, scenario, rate, journal); });
    started_ = !address_.empty();
}

// One start of brokersim on `address`, read up to the line that names its servers.
test_support::ListenResult BrokerProcess::launch(const std::string &address, const fs::path &scenario, uint32_t rate,
                                                 const fs::path &journal) {
    using test_support::ListenResult;
    // A previous attempt may have left a child and an open pipe. Its output must go too, or the
    // wait below could match an old line.
    stop();
    output_.clear();
    const std::string program = LOGIN_BIN_DIR "/brokersim";
    const std::string keys = (dataFolder() / "Quorvex").string();
    const std::string rateText = std::to_string(rate);
    std::vector<std::string> arguments = {program,        "--address", address,  "--scenario", scenario.string(),
                                          "--key-folder", keys,        "--rate", rateText,     "--control-port"};
    if (!journal.empty()) {
        arguments.push_back("--journal");
        arguments.push_back(journal.string());
    }
    // These pointers lead into the strings of `arguments`, so that vector must not change from
    // here until execv. The closing null pointer marks the end of the list for execv.
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0)
        return ListenResult::Failed;
    child_ = ::fork();
    // Both output streams go into the pipe, so error messages reach output_ as well. If execv
    // fails, the child leaves with _exit, which skips exit handlers; a normal exit would run the
    // one from dataFolder and delete the parent's folder.
    if (child_ == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent has closed its own write end by now; otherwise the read below would not see end
    // of file when the child dies.
    pipe_ = out[0];
    // A read can end in the middle of a line, so the marker alone is not enough: the newline after
    // it must have arrived too.
    while (output_.find("brokersim: directory") == std::string::npos ||
           output_.find('\n', output_.find("brokersim: directory")) == std::string::npos) {
        pollfd p{pipe_, POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0)
            return ListenResult::Failed;
        char buffer[512];
        const ssize_t n = ::read(pipe_, buffer, sizeof buffer);
        // End of file here means the child ended before it was ready, and its collected output
        // decides whether another address is worth trying. On each failure path the child and pipe
        // stay for stop to clean up.
        if (n <= 0)
            return test_support::reportsAddressInUse(output_) ? ListenResult::AddressInUse : ListenResult::Failed;
        output_.append(buffer, size_t(n));
    }
    return ListenResult::Listening;
}

// Can be called repeatedly: both members return to -1, so a second call does nothing and cannot
// signal a process that later got the same id. waitpid blocks until the child has gone, which also
// leaves no zombie.
void BrokerProcess::stop() {
    if (child_ > 0) {
        ::kill(child_, SIGTERM);
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = -1;
    }
    if (pipe_ >= 0) {
        ::close(pipe_);
        pipe_ = -1;
    }
}

BrokerProcess::~BrokerProcess() {
    stop();
}

std::u16string BrokerProcess::host() const {
    return platform::fromUtf8(address_);
}

bool BrokerProcess::setFault(const std::string &key, const std::string &value) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The child gets --control-port without a number, so the port is fixed and the address alone
    // selects this child.
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(kControlPort);
    ::inet_pton(AF_INET, address_.c_str(), &where.sin_addr);
    const std::string text = key + "=" + value;
    // A plain frame: frame header, record header, the text with its terminator.
    const uint32_t recordSize = uint32_t(sizeof(tagMESSAGEHEADER) + text.size() + 1);
    // The zero fill supplies the text's terminator, as the copy below takes only text.size()
    // bytes. For "drop-after-pushes=price:1" that is 25 characters, so the record is its header
    // plus 26 bytes.
    std::vector<uint8_t> frame(kFrameHeaderSize + recordSize, 0);
    // The first word counts the bytes that follow it: 8 more of frame header, then the record.
    const tagFRAMEHEADER head{8 + recordSize, kFrameHeaderSize + recordSize, FRAME_PLAIN};
    const tagMESSAGEHEADER message{kControlRequest, 0, recordSize, 1};
    std::memcpy(frame.data(), &head, sizeof head);
    std::memcpy(frame.data() + kFrameHeaderSize, &message, sizeof message);
    std::memcpy(frame.data() + kFrameHeaderSize + sizeof message, text.data(), text.size());
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&where), sizeof where) == 0 &&
              writeAll(fd, frame.data(), frame.size());
    // The reply: its length word, then the frame's rest; the status is the body's first word.
    uint32_t length = 0;
    // The lower bound guarantees that the status word lies inside the buffer; the upper one limits
    // what a wrong length word can allocate.
    ok = ok && readAll(fd, &length, sizeof length) && length >= 8 + sizeof(tagMESSAGEHEADER) + 4 && length < 4096;
    std::vector<uint8_t> rest(ok ? length : 0);
    ok = ok && readAll(fd, rest.data(), rest.size());
    uint32_t status = 1;
    if (ok)
        std::memcpy(&status, rest.data() + 8 + sizeof(tagMESSAGEHEADER), sizeof status);
    ::close(fd);
    return ok && status == 0;
}

// ---------------------------------------------------------------------------------------------
// The recording GUI

std::u16string RecordingGui::languageString(uint32_t id) const {
    // These two texts keep their %s slots for the caller to fill, so a failure at step 502 reads
    // "520:502", the form failureText builds.
    if (id == IDS_LOGIN_FAILED)
        return u"520:%s";
    if (id == IDS_VERSION_NOT_SUPPORTED)
        return u"640:%s|%s|%s|%s";
    return platform::fromUtf8(std::to_string(id));
}

void RecordingGui::sendProgressText(std::u16string_view text) {
    PlainSessionGui::sendProgressText(text);
    std::lock_guard lock(lock_);
    progress_.emplace_back(text);
}

bool RecordingGui::sendMessageBox(uint32_t id, std::u16string_view text, bool okCancel) {
    std::lock_guard lock(lock_);
    boxes_.push_back({id, std::u16string(text), okCancel});
    // True needs both a box that offers a choice and a test that has set answerOk; a plain notice
    // gives false.
    return okCancel && answerOk.load();
}

void RecordingGui::openAddress(std::u16string_view address) {
    std::lock_guard lock(lock_);
    opened_.emplace_back(address);
}

void RecordingGui::route(CTradeSession *session, CTradingDataStore *store) {
    session_ = session;
    store_ = store;
}

void RecordingGui::sendPushes(const session::PushBatch &batch) {
    // Read once, so a whole batch is counted under one answer. session_ serves only as part of
    // this check; the data goes to store_.
    const bool routed = session_.load() && store_.load(); // book data is looked at only then
    for (const session::PushBatch::Item &item : batch.items()) {
        const session::PushRecord &record = item.record;
        if (std::holds_alternative<session::push::Quote>(record)) {
            quotesReceived += routed ? 1 : 0;
        } else if (const auto *minute = std::get_if<session::push::MinuteData>(&record)) {
            if (routed)
                store_.load()->ApplyMinuteData(minute->code, minute->data.data(), minute->data.size(), minute->count);
        } else if (std::holds_alternative<session::push::CloseSession>(record)) {
            std::unique_lock lock(lock_);
            // Waiting releases lock_, so a test can still read the records and call holdClose. The
            // rest of the batch, and the base class call below, wait as well.
            closeReleased_.wait(lock, [this] { return !closeHeld_; });
        } else if (std::holds_alternative<session::push::TradeErrorNotice>(record) ||
                   std::holds_alternative<session::push::ErrorPopup>(record) ||
                   std::holds_alternative<session::push::BankQueryFailed>(record)) {
            // Error records are counted here without a castHandler call, while depth and broadcast
            // records are neither counted nor handed on in this loop.
            ++castsReceived;
        } else if (!std::holds_alternative<session::push::DepthBook>(record) &&
                   !std::holds_alternative<session::push::LongDepth>(record) &&
                   !std::holds_alternative<session::push::Broadcast>(record)) {
            ++castsReceived;
            if (castHandler)
                castHandler(item.kind, record);
        }
    }
    PlainSessionGui::sendPushes(batch);
}

// Takes the place of the base class's handling and leaves castsReceived as it is.
void RecordingGui::postPush(const session::PushBatch::Item &item) {
    if (castHandler)
        castHandler(item.kind, item.record);
}

void RecordingGui::holdClose(bool hold) {
    {
        std::lock_guard lock(lock_);
        closeHeld_ = hold;
    }
    // Notified after the mutex is released, so the woken thread can take it at once. With hold set
    // to true the wake-up changes nothing, as the waiter tests the flag again.
    closeReleased_.notify_all();
}

std::vector<std::u16string> RecordingGui::progress() const {
    std::lock_guard lock(lock_);
    return progress_;
}

// Empties the boxes and addresses too, but the counters keep running, so tests compare them with
// an earlier value.
void RecordingGui::clearProgress() {
    std::lock_guard lock(lock_);
    progress_.clear();
    boxes_.clear();
    opened_.clear();
}

std::vector<RecordingGui::MessageBox> RecordingGui::messageBoxes() const {
    std::lock_guard lock(lock_);
    return boxes_;
}

std::vector<std::u16string> RecordingGui::openedAddresses() const {
    std::lock_guard lock(lock_);
    return opened_;
}

// ---------------------------------------------------------------------------------------------
// The rig

bool RecordingStoreAdapter::ApplyStatementText(session::ByteSpan text) {
    {
        std::lock_guard lock(lock_);
        // Kept before the base class sees it, so the text is recorded whatever that call returns.
        // A later statement replaces this one.
        statement_.assign(text.begin(), text.end());
    }
    return LoginStoreAdapter::ApplyStatementText(text);
}

std::vector<uint8_t> RecordingStoreAdapter::statement() const {
    std::lock_guard lock(lock_);
    return statement_;
}

LoginRig::LoginRig() {
    dataFolder();
    gui.attach(&session);
    gui.route(&session, &store);
    session.SetGui(&gui);
    session.SetDataStore(&adapter);
    store.Attach({nullptr, nullptr, &link});
    session.SetRequestTimeout(5000);
    session.SetCloseWaitTimeout(5000);
    session.SetPollInterval(5);
}

// Order matters: the session closes while GUI and store are still connected, then the routing is
// cut. The store must drop its pointer to `link`, because members are destroyed in reverse order
// and `link` goes before `store`.
LoginRig::~LoginRig() {
    session.CloseSessionNow();
    gui.route(nullptr, nullptr);
    store.Attach({});
}

int LoginRig::login(const std::u16string &host, const std::u16string &user, const std::u16string &password) {
    const int result = session.LoginSequence(host, user, password);
    // A failed login leaves its close to be carried out later; waiting here lets a test check
    // fullyClosed or log in again straight away.
    if (result != 1)
        session.WaitForDeferredClose(5000);
    return result;
}

bool LoginRig::logout() {
    session.CloseSession();
    return session.WaitForDeferredClose(5000);
}

::testing::AssertionResult LoginRig::fullyClosed() const {
    using session::Connection;
    auto &s = const_cast<CTradeSession &>(session);
    // Collects every leftover instead of stopping at the first, so one failure shows them
    // together, for example "left open: engine pending".
    std::string left;
    if (s.NetIo())
        left += " engine";
    if (s.Codec().HasContext() || s.Codec().HasSharedKey() || s.Codec().HasSessionKey())
        left += " keys";
    for (Connection c : {Connection::Directory, Connection::Main, Connection::Trade, Connection::Price})
        if (s.GetConnection(c))
            left += " connection";
    if (s.SequenceCounter() != 0)
        left += " sequence";
    if (s.PendingCount() != 0)
        left += " pending";
    if (s.QueuedFrameCount() != 0)
        left += " frames";
    if (s.CompressionLoaded() || s.Uncompress())
        left += " decompressor";
    if (s.Established() || s.CloseRequested())
        left += " state";
    if (!s.SessionToken().empty() || !s.UserId().empty())
        left += " identity";
    if (s.QuoteSubscriptions().count() != 0)
        left += " subscriptions";
    if (left.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "left open:" << left;
}

// The iterator's own open directory is among the entries, so the count includes it each time.
// Compare two results rather than expecting an absolute number.
size_t openDescriptorCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto &entry : fs::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

size_t threadCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto &entry : fs::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

std::u16string failureText(uint32_t stepTextId) {
    return u"520:" + platform::fromUtf8(std::to_string(stepTextId));
}

tagORDERREQUEST limitBuyOrder(std::u16string_view code, double price) {
    // Value initialisation zeroes the fields that are not set below. Account and user match the
    // default user of LoginRig::login, so a test that logs in as someone else must change both.
    tagORDERREQUEST order{};
    platform::copyField(order.account, u"trader");
    platform::copyField(order.ownUserId, u"trader");
    platform::copyGbkField(order.code, code);
    order.quantity = 1;
    order.openClose = 1;
    order.price = price;
    order.active = 1;
    order.side = 1;
    return order;
}

} // namespace login_test
