// The client's one connection to the broker: the socket engine binding, the four connections,
// the pending requests and the received-frame queue, the dispatcher thread that matches replies
// and routes pushes, the crypto handles (in the frame codec), the server list, the multi-part
// buffers and the quote subscriptions. Plain object, no Qt: the main frame and the data store
// are reached through the interfaces of SessionInterfaces.h.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Quorvex/session/AwaitedRequests.h"
#include "Quorvex/session/FrameCodec.h"
#include "Quorvex/session/ProtocolTypes.h"
#include "Quorvex/session/QuoteSubscriptions.h"
#include "Quorvex/session/RequestRecord.h"
#include "Quorvex/session/RequestRecords.h"
#include "Quorvex/session/SessionInterfaces.h"
#include "Quorvex/session/SessionStoreLogin.h"
#include "Sorvane/NetIoInterface.h"
#include "platform/Pellmar/Pellmar.h"
#include "platform/core/Event.h"
#include "platform/core/Guid.h"
#include "platform/core/SecureMemory.h"
#include "platform/core/Time.h"
#include "platform/core/Utf16.h"

namespace session {

// The session's connections.
enum class Connection : uint8_t { Directory, Main, Trade, Price };

// The blocking requests, one waiting slot each (Admin is shared by the two administrator requests).
enum class RequestWait : uint8_t {
    GetUss,
    PreLogin,
    Login,
    SharedKey,
    Statement,
    ConnectTradeUSS,
    ConnectPriceUSS,
    GetUserInfo,
    GetAllValidProduct,
    GetProductGroupByMarket,
    GetProductCodeByGroup,
    ChangePassWord,
    GetReqexParams,
    GetOrders,
    GetUserAccountingInfo,
    GetRights,
    GetUserBank,
    Admin,
    Count,
    None = Count,
};

// How each request type travels: its crypto mode, connection and whether it waits in the
// pending array for a reply.
struct RequestRoute {
    uint16_t type;
    uint32_t mode; // CryptoMode
    Connection connection;
    bool pending;
};
const RequestRoute *FindRequestRoute(uint16_t type);

// What a cancellation or an activation reads of a working order (the data store's tagORDERRECORD).
struct OrderReference {
    std::u16string_view code;
    std::u16string_view initiator;
    std::u16string_view condition;
    std::u16string_view extOrderNo;
    std::u16string_view orderNo;
    std::string_view orderId; // GUID text, 8-bit
    uint32_t buyOutstanding = 0;
    uint32_t sellOutstanding = 0;
    double price = 0.0;
};

} // namespace session

class CTradeSession {
public:
    static constexpr uint32_t kDefaultRequestTimeoutMs = 15000;
    static constexpr uint32_t kDefaultPollIntervalMs = 50;
    // The longest message the engine takes (exclusive): a product list of thousands of entries
    // comes in one reply.
    static constexpr uint32_t kMaxMessageLength = 16u * 1024 * 1024;

    CTradeSession();
    ~CTradeSession();
    CTradeSession(const CTradeSession &) = delete;
    CTradeSession &operator=(const CTradeSession &) = delete;

    // --- wiring (the shell at start-up; tests) ---
    // Null means no main frame: every message is skipped and a requested close ends the dispatcher.
    void SetGui(session::ISessionGui *gui);
    void SetDataStore(session::ISessionStore *store);
    // Time-outs are shortenable for tests.
    void SetRequestTimeout(uint32_t ms) { requestTimeoutMs_ = ms; }
    uint32_t RequestTimeout() const { return requestTimeoutMs_; }
    void SetPollInterval(uint32_t ms) { pollIntervalMs_ = ms; }
    // How long a login waits for the previous session's deferred close (default 15,000 ms).
    void SetCloseWaitTimeout(uint32_t ms) { closeWaitMs_ = ms; }
    // The folder the engine and the decompressor are loaded from (default: the program folder);
    // set while no login runs.
    void SetModuleFolder(std::filesystem::path folder);

    // --- engine binding ---
    int StartNetEngine();
    // Binds an engine table made elsewhere (tests, tools) and starts the dispatcher; the close
    // stops its client role but does not release it. Its maker routes the table's notifications
    // here (OnNetNotify with this session as the context, or HandleNetNotify). 1 or 0.
    int AttachNetEngine(NetIoInterface *table);
    // The NetNotifyProc given to the engine; its context is the session that bound the table.
    static void OnNetNotify(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer, void *context);
    void HandleNetNotify(NetHandle handle, NetNotifyCode code, NetResult *result, NetBuffer *buffer);
    void OnConnectionLost(NetHandle handle);
    NetIoInterface *NetIo() const { return netIo_.load(); }
    NetHandle GetConnection(session::Connection which) const;
    void SetConnection(session::Connection which, NetHandle handle);
    // Opens a connection with the engine's blocking Connect; null on failure.
    NetHandle ConnectServer(std::u16string_view host, uint16_t port);

    // --- frames ---
    int BuildFrame(uint8_t *record, uint32_t capacity, uint32_t mode, uint8_t **frame, uint32_t *frameSize);
    int DecodeFrame(const uint8_t *frame, uint32_t frameSize, tagDECODEDFRAME **decoded);
    CFrameCodec &Codec() { return codec_; }

    // --- requests and the dispatcher ---
    // The request procedure: sends the record on its connection, registers it as pending when its
    // type has a reply, and for a blocking request waits for its slot. 1 or 0; `sent` tells
    // whether the frame reached the engine.
    int SendRequest(session::RequestRecord record, session::RequestWait wait,
                    std::optional<session::Connection> connection = std::nullopt, bool *sent = nullptr);
    // A request sent without waiting whose end the user sees: it is awaited until the session's
    // request time-out. Its answer is a reply matched by sequence number when its type has one,
    // else the push that carries `answerKey` (see SettleAwaitedByPush). A refusal or the lack of
    // an answer reaches the GUI as ISessionGui::postRequestOutcome; an answer after the time-out
    // is applied once by its own path and reported no more. 1 when sent, else 0.
    int SendAwaitedRequest(session::RequestRecord record, std::string answerKey = {});
    size_t AwaitedCount() const { return awaited_.size(); }
    static int DispatchThreadProc(CTradeSession *session);
    // The dispatcher's handling of one decoded record (header and body) that arrived on
    // `connection`, on the calling thread. The dispatcher thread runs it for every frame it
    // decodes; the fuzzer calls it directly.
    void DispatchRecord(NetHandle connection, const uint8_t *record, uint32_t size);
    bool DispatcherRunning() const { return dispatcherRunning_.load(); }
    // Ends the dispatcher thread and joins it: nothing of this session reaches the GUI or the
    // store through it afterwards (a later login starts it again). The GUI's waiting sends must
    // have been let go first.
    void StopDispatcher();
    std::thread::id DispatcherThreadId() const { return dispatcherId_; }
    void ReportServerError(uint32_t source, uint32_t code, uint32_t type, session::ByteSpan body);
    void ApplyRights(std::u16string_view requestedId, uint32_t count, session::ByteSpan entries);
    size_t PendingCount() const;
    // The last sequence number used (0 after a close).
    uint64_t SequenceCounter() const;
    size_t QueuedFrameCount() const;

    // --- login identity and what the login replies fill in ---
    void SetLoginIdentity(std::u16string_view host, std::u16string_view userId, std::u16string_view password);
    // The password the broker accepted in a password change replaces the login password.
    void SetLoginPassword(std::u16string_view password);
    std::u16string UserId() const;
    // The account that account requests name (the viewed account after a switch); empty means
    // the user id.
    void SetAccount(std::u16string_view account);
    std::u16string Account() const;
    std::u16string SessionToken() const;
    uint32_t StatementAtLogin() const { return statementAtLogin_.load(); }
    int64_t ClockOffset() const { return clockOffset_.load(); }
    void SetPreLoginSendTime(const platform::SYSTEMTIME &utc);
    void SetClockOffset(const platform::SYSTEMTIME &serverTimeUtc, const platform::FILETIME &receiptUtc);
    int VerifyServerIdentity(uint32_t proofLength, const uint8_t *proof);
    void SetServerListFilter(uint32_t filter) { serverListFilter_ = filter; }
    struct ServerAddress {
        std::u16string host;
        uint32_t port = 0;
    };
    ServerAddress MainServer() const;
    ServerAddress TradeServer() const;
    ServerAddress PriceServer() const;
    std::u16string HighestVersion() const;
    std::u16string LowestVersion() const;
    std::u16string UpdateAddress() const;
    void SetOwnVersion(std::u16string_view version);
    std::u16string OwnVersion() const;
    bool Established() const { return established_.load() != 0; }
    // The main connection was lost and the relogin asked for (until the session closes).
    bool MainConnectionLost() const { return reloginPosted_.load(); }
    void SetEstablished(bool established) { established_ = established ? 1 : 0; }

    // --- close ---
    // Defers the close to the main frame while the session is established; else closes at once.
    int CloseSession();
    int CloseSessionNow();
    bool CloseRequested() const { return closeRequested_.load() != 0; }
    // The main frame has carried out the deferred close; wakes a login waiting for it.
    void ClearCloseRequest();
    // Waits up to `ms` until no deferred close is pending; true when none is.
    bool WaitForDeferredClose(uint32_t ms);

    // --- login and reconnection (LoginSequence.cpp, LoginSteps.cpp, ServerConnections.cpp) ---
    // Runs the whole login on the calling worker thread, reporting each step to the login
    // dialog. 1 when logged in; 0 when it failed or another login is running.
    int LoginSequence(std::u16string_view host, std::u16string_view userId, std::u16string_view password);
    bool LoginRunning() const { return loginRunning_.load(); }
    // The program's own version against the server list's range; 0 after telling the user.
    int CheckClientUpdate();
    // The directory's server list, the pre-login with the server's identity proof, the login
    // itself and the shared key; each 1 or 0.
    int GetUss();
    int PreLogin();
    int Login();
    int SendSharedKey();
    // The loading steps of the login, each waiting for its reply; 1 or 0.
    int ConnectMainServer();
    int StatementAtLoginStep();
    int AccountingInfoStep();
    int GetAllValidProduct();
    int GetProductGroupByMarket();
    int GetProductCodeByGroup();
    // The order list with the store's order pushes held until it is applied.
    int LoadOrders();
    int ConnectTradeUSS();
    int ConnectPriceUSS();
    // Connects the price server again and sends every stored subscription again, in table order.
    int ReconnectPriceServer();
    // The program's version as built ("2.1.0.5"), the own version of a new session.
    static std::u16string ProgramVersion();
    bool CompressionLoaded() const { return compressionModule_ != nullptr; }
    DoUncompressProc Uncompress() const { return uncompress_; }

    // --- request catalogue (mode 1, main connection) ---
    int GetUserInfo();
    int RequestUserInfo();
    int GetUserAccountingInfo(std::u16string_view userId);
    int RequestAccountRefresh();
    int RequestViewUserAccount(std::u16string_view userId);
    int RequestLeaveUserAccount();
    int GetRights();
    int RequestRights(std::u16string_view userOrGroupId);
    int GetReqexParams();
    int GetOrders(std::u16string_view secondUserId);
    int GetUserBank();
    int RequestStatement(std::u16string_view userId, uint32_t firstDate, uint32_t lastDate);
    int ConfirmStatement();
    int ChangePassWord(std::u16string_view oldPassword, std::u16string_view newPassword);
    int QueryBankTransfer(uint32_t firstDate, uint32_t lastDate);
    int BankTransfer(std::u16string_view bankCode, std::u16string_view fundPassword, std::u16string_view bankPassword,
                     double amount);
    int RequestAdminDirectory(std::u16string_view groupId);
    int RequestAdminGroupUsers(std::u16string_view groupId);
    int RequestMarginCheckDir(std::u16string_view groupId);
    int RequestMarginCheckUsers();
    int RequestMarginCheckSelf();
    int GetAdminUserInfo();
    int GetAdminUserOnlineInfo();
    int SetAccountControl(std::u16string_view userId, uint32_t usageLevel);
    int SetAccountLimit(std::u16string_view description, std::u16string_view currency, uint32_t limitKind,
                        double amount);
    int KickUser(std::u16string_view userId);
    int SendAdminMessage(std::u16string_view recipient, std::u16string_view text);
    int SendShortMessage(std::u16string_view phone, std::u16string_view text);
    // The joined statement of the last statement request (empty when there is none).
    std::vector<uint8_t> StatementBuffer() const;

    // --- order requests (mode 1, trade connection, never waiting) ---
    int SendNewOrder(const tagORDERREQUEST &order);
    int CancelOrder(const session::OrderReference &order);
    int SetOrderActive(const session::OrderReference &order, int active);
    // The data store's working order (tagORDERRECORD or anything with its field names).
    template <class OrderRecord> int CancelOrder(const OrderRecord &order) { return CancelOrder(ReferenceOf(order)); }
    template <class OrderRecord> int SetOrderActive(const OrderRecord &order, int active) {
        return SetOrderActive(ReferenceOf(order), active);
    }

    // --- quote subscriptions ---
    int SubscribeQuote(std::u16string_view code);
    int SubscribeDepth(std::u16string_view code);
    int SubscribeLongDepth(std::u16string_view code);
    int SubscribeMinuteData(std::u16string_view code);
    int SubscribeQuoteOnMain(std::u16string_view market);
    void AddQuoteSubscription(uint32_t kind, std::u16string_view code, uint32_t id);
    std::optional<std::u16string> FindQuoteSubscription(uint32_t id) const;
    const session::QuoteSubscriptionTable &QuoteSubscriptions() const { return subscriptions_; }

private:
    // A request that waits for its reply: the record as sent, the connection it went out on and
    // the waiter of its own sequence number (null when nobody waits).
    struct PendingRequest {
        session::RequestRecord record;
        NetHandle connection = nullptr;
        std::shared_ptr<platform::RequestWaiter> waiter;
    };
    // A whole frame from the engine, tagged with its connection.
    struct ReceivedFrame {
        NetHandle connection = nullptr;
        std::vector<uint8_t> bytes;
    };
    // A reply on its way through its handler.
    struct ReplyContext {
        PendingRequest &request;
        uint16_t error;         // the header's error word
        uint32_t status;        // the body's first word (0 for the server list, which has none)
        session::ByteSpan body; // the whole reply body
        bool successful;        // error and status both 0
        bool malformed = false; // the body does not hold what it says: the request fails

        session::ByteSpan requestBody() const { return request.record.body(); }
        void complete(int result) { Complete(request.waiter, malformed ? 0 : result); }
    };
    // The joined parts of the order list or of a statement, for the user the request named.
    struct PartBuffer {
        std::vector<uint8_t> data;
        bool present = false; // a zero-length list is a valid result
        int64_t lastIndex = -1;
        std::u16string expectedUser;
        void drop() {
            data.clear();
            data.shrink_to_fit();
            present = false;
            lastIndex = -1;
        }
    };
    using ReplyHandler = void (CTradeSession::*)(ReplyContext &);
    struct ReplyRoute {
        uint16_t type;
        ReplyHandler handler;
    };
    static const ReplyRoute kReplyRoutes[];

    template <class OrderRecord> static session::OrderReference ReferenceOf(const OrderRecord &order);

    session::ISessionGui &Gui() const;
    session::ISessionStore *Store() const { return store_.load(); }
    bool UnloadEngine();
    std::atomic<NetHandle> &ConnectionSlot(session::Connection which);
    const std::atomic<NetHandle> &ConnectionSlot(session::Connection which) const;
    void LoseTradeOrPrice(std::atomic<NetHandle> &slot, NetHandle handle, uint32_t stringId);
    void QueueReceivedFrame(NetHandle handle, const NetBuffer *buffer);
    void FreeEngineBuffer(void *buffer);

    // Request procedure.
    uint64_t NextSequence();
    std::shared_ptr<platform::RequestWaiter> OpenWait(session::RequestWait wait, uint64_t sequence,
                                                      NetHandle connection);
    void CloseWait(session::RequestWait wait, const std::shared_ptr<platform::RequestWaiter> &waiter);
    void CompleteWait(session::RequestWait wait, int result);
    static void Complete(const std::shared_ptr<platform::RequestWaiter> &waiter, int result);
    void AddPending(std::shared_ptr<PendingRequest> pending);
    std::shared_ptr<PendingRequest> RemovePending(uint64_t sequence);
    // The pending request a reply answers (it stays pending until the reply has been handled).
    std::shared_ptr<PendingRequest> FindPendingReply(uint64_t sequence, NetHandle connection);
    void ReleasePending(const std::shared_ptr<PendingRequest> &pending);
    // Every request waiting on a lost connection (pending or in a wait slot) ends at once with 0:
    // no reply can come on it.
    void FailPendingOf(NetHandle connection);

    // Awaited requests: the answers that pushes carry, and the deadlines (dispatcher thread).
    void SettleAwaitedByPush(uint16_t kind, uint32_t error, session::ByteSpan body);
    void SettleAwaited(const std::optional<session::AwaitedRequests::Awaited> &settled, uint32_t error);
    void ReportUnansweredRequests();
    int Transmit(session::RequestRecord record, session::RequestWait wait,
                 std::optional<session::Connection> connection, bool *sent, const std::string *answerKey);

    // Dispatcher.
    void StartDispatcher();
    void RunDispatcher();
    bool TakeReceivedFrames(std::deque<ReceivedFrame> &frames, uint64_t &epoch);
    void DispatchFrame(const ReceivedFrame &frame);
    // Records for the main frame wait in the batch until the run of frames ends or something that
    // must keep its place after them (a reply, a posted cast, a store update) comes.
    void BatchPush(uint32_t kind, std::optional<session::PushRecord> record);
    void FlushPushBatch();
    void PostPushBatch();
    void HandleReply(NetHandle connection, uint16_t error, uint64_t sequence, session::ByteSpan body);
    void HandlePush(uint16_t kind, session::ByteSpan body);
    void HandleOrderListPart(session::ByteSpan body);
    void HandleStatementPart(uint32_t error, session::ByteSpan body);
    void TakePart(PartBuffer &buffer, session::RequestWait wait, std::u16string_view partUser, uint32_t partCount,
                  uint32_t partIndex, uint32_t lastPart, session::ByteSpan data);
    void ResetPartBuffer(PartBuffer &buffer);
    void StartPartBuffer(PartBuffer &buffer, std::u16string_view expectedUser);
    // Book data as the main frame's record, its subscription resolved; nothing without one.
    std::optional<session::PushRecord> DecodeBookDataFor(const tagBOOKDATAKEY &key, session::ByteSpan data) const;
    // One record to the main frame at once, outside the batch (replies, the deferred close).
    void SendToFrame(uint32_t kind, std::optional<session::PushRecord> record);
    void SendCastToFrame(uint32_t castKind, session::ByteSpan data);
    void SendBookDataToFrame(const tagBOOKDATAKEY &key, session::ByteSpan data);
    void SendErrorCastToFrame(uint32_t kind, session::ByteSpan body);

    // Reply handlers (ReplyHandlers.cpp), by request type.
    void OnServerListReply(ReplyContext &reply);
    void OnLoginReply(ReplyContext &reply);
    void OnSharedKeyReply(ReplyContext &reply);
    void OnPreLoginReply(ReplyContext &reply);
    void OnConnectUssReply(ReplyContext &reply);
    void OnUserInfoReply(ReplyContext &reply);
    void OnValidProductsReply(ReplyContext &reply);
    void OnProductGroupsReply(ReplyContext &reply);
    void OnProductCodesReply(ReplyContext &reply);
    void OnReqexParamsReply(ReplyContext &reply);
    void OnAccountingInfoReply(ReplyContext &reply);
    void OnRightsReply(ReplyContext &reply);
    void OnUserBankReply(ReplyContext &reply);
    void OnResultOnlyReply(ReplyContext &reply);
    void OnAccountRefreshReply(ReplyContext &reply);
    void OnAdminDirectoryReply(ReplyContext &reply);
    void OnAdminGroupUsersReply(ReplyContext &reply);
    void OnCastReply(ReplyContext &reply);
    void OnBankTransferQueryReply(ReplyContext &reply);
    void OnViewUserAccountReply(ReplyContext &reply);
    void OnLeaveUserAccountReply(ReplyContext &reply);
    void OnAdminUserInfoReply(ReplyContext &reply);
    void OnAdminUserOnlineReply(ReplyContext &reply);
    void OnSubscribeReply(ReplyContext &reply);
    bool ReadServerList(session::ByteSpan body);

    // Catalogue helpers.
    std::u16string OwnUserId() const;
    std::u16string CurrentAccount() const;
    int Subscribe(std::u16string_view code, uint32_t kind);

    // Login steps.
    bool LoadDecompressor();
    void UnloadDecompressor();
    int ConnectUss(session::Connection which, uint32_t kind, session::RequestWait wait);
    void DropConnection(session::Connection which);
    int RunLoginSteps();
    void FailLogin(bool closeNow);
    bool AwaitPreviousClose();
    std::filesystem::path ModuleFile(const char *name) const;

    // Close steps.
    void CloseConnections();
    void ReleasePendingAndQueue();
    void ClearLoginFields();

    // --- fields ---
    mutable std::mutex identityLock_;            // the text fields below
    static constexpr size_t kPasswordUnits = 19; // the login record's field less its terminator
    char16_t loginServerHost_[100] = {};
    char16_t userId_[20] = {};
    platform::SecretText password_; // never traced; in secure memory, wiped at the close
    char16_t account_[20] = {};

    // The engine table; senders use it under the shared lock, the close releases it under the
    // exclusive one (after stopping the client role, whose callbacks take neither).
    mutable std::shared_mutex engineLock_;
    std::atomic<NetIoInterface *> netIo_{nullptr};

    mutable std::mutex pendingLock_; // the pending requests and the sequence counter
    std::map<uint64_t, std::shared_ptr<PendingRequest>> pending_;
    uint64_t sequence_ = 0;

    mutable std::mutex receiveLock_; // the received frames (shared with the engine's thread)
    std::condition_variable frameQueued_;
    std::deque<ReceivedFrame> received_;
    std::atomic<uint64_t> queueEpoch_{0}; // moves when the queue is emptied at a close
    session::PushBatch pushBatch_;        // dispatcher thread only

    std::atomic<uint32_t> closeRequested_{0};
    std::atomic<bool> closeWake_{false}; // wakes the dispatcher once for a new close request
    std::atomic<uint32_t> statementAtLogin_{0};
    platform::SYSTEMTIME preLoginSendTime_{};
    std::atomic<int64_t> clockOffset_{0};

    mutable std::mutex waitLock_; // the request slots
    std::array<std::shared_ptr<platform::RequestWaiter>, static_cast<size_t>(session::RequestWait::Count)> waits_;
    // The connection each open wait's request went out on (waits lock).
    std::array<NetHandle, static_cast<size_t>(session::RequestWait::Count)> waitConnections_{};

    char16_t mainServerHost_[100] = {};
    uint32_t mainServerPort_ = 0;
    char16_t tradeServerHost_[100] = {};
    uint32_t tradeServerPort_ = 0;
    char16_t priceServerHost_[100] = {};
    uint32_t priceServerPort_ = 0;
    char16_t highestVersion_[64] = {};
    char16_t lowestVersion_[64] = {};
    char16_t ownVersion_[64] = {};
    char16_t updateAddress_[100] = {};
    std::atomic<uint32_t> established_{0};
    char16_t sessionToken_[40] = {};

    mutable std::mutex partsLock_; // the two multi-part buffers
    PartBuffer orderList_;
    PartBuffer statement_;

    std::atomic<uint32_t> serverListFilter_{1};
    DoUncompressProc uncompress_ = nullptr;

    std::atomic<NetHandle> mainConnection_{nullptr};
    std::atomic<NetHandle> tradeConnection_{nullptr};
    std::atomic<NetHandle> priceConnection_{nullptr};
    std::atomic<NetHandle> directoryConnection_{nullptr};
    std::atomic<bool> reloginPosted_{false};

    std::filesystem::path moduleFolder_; // empty: the program folder
    void *engineModule_ = nullptr;
    void *compressionModule_ = nullptr;

    std::thread dispatcher_;
    std::thread::id dispatcherId_;
    std::atomic<bool> dispatcherRunning_{false};
    std::atomic<bool> stopDispatcher_{false};

    CFrameCodec codec_;

    session::QuoteSubscriptionTable subscriptions_;
    session::AwaitedRequests awaited_;

    std::atomic<session::ISessionGui *> gui_{nullptr};
    std::atomic<session::ISessionStore *> store_{nullptr};
    std::atomic<session::ISessionStoreLogin *> storeLogin_{nullptr};
    std::atomic<bool> loginRunning_{false};
    std::atomic<uint32_t> closeWaitMs_{kDefaultRequestTimeoutMs};
    std::mutex closeDoneLock_;
    std::condition_variable closeDone_;
    std::atomic<uint32_t> requestTimeoutMs_{kDefaultRequestTimeoutMs};
    std::atomic<uint32_t> pollIntervalMs_{kDefaultPollIntervalMs};
};

template <class OrderRecord> session::OrderReference CTradeSession::ReferenceOf(const OrderRecord &order) {
    session::OrderReference ref;
    ref.code = platform::fieldView(order.code);
    ref.initiator = platform::fieldView(order.initiator);
    ref.condition = platform::fieldView(order.condition);
    ref.extOrderNo = platform::fieldView(order.extOrderNo);
    ref.orderNo = platform::fieldView(order.orderNo);
    ref.orderId = platform::fieldView8(order.orderId);
    ref.buyOutstanding = order.buyOutstanding;
    ref.sellOutstanding = order.sellOutstanding;
    ref.price = order.price;
    return ref;
}
