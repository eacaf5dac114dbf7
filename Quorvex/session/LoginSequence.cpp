// The login sequence: from a closed session to a fully loaded one, step by step on the login
// dialog's worker thread, each step announced to the dialog by its progress text. A failed step
// reports text 520 with the step's text and closes everything it opened.
#include "Quorvex/session/TradeSession.h"

#include <dlfcn.h>

#include "Quorvex/session/LoginStrings.h"
#include "platform/core/DebugTrace.h"

#ifndef QUORVEX_PRODUCT_VERSION
#error "the build passes the program's four-number version as QUORVEX_PRODUCT_VERSION"
#endif

namespace {

inline constexpr char kPellmarLibraryName[] = "libPellmar.so";

// Steps 5 to 22: the text the dialog shows and the step that must give 1.
struct LoginStep {
    uint32_t textId;
    int (CTradeSession::*run)();
};
constexpr LoginStep kLoginSteps[] = {
    {IDS_LOGIN_SERVER_LIST, &CTradeSession::GetUss},
    {IDS_LOGIN_CHECK_VERSION, &CTradeSession::CheckClientUpdate},
    {IDS_LOGIN_CONNECT_MAIN, &CTradeSession::ConnectMainServer},
    {IDS_LOGIN_PRELOGIN, &CTradeSession::PreLogin},
    {IDS_LOGIN_LOGIN, &CTradeSession::Login},
    {IDS_LOGIN_SHARED_KEY, &CTradeSession::SendSharedKey},
    {IDS_LOGIN_STATEMENT, &CTradeSession::StatementAtLoginStep},
    {IDS_LOGIN_RIGHTS, &CTradeSession::GetRights},
    {IDS_LOGIN_USER_INFO, &CTradeSession::GetUserInfo},
    {IDS_LOGIN_CONNECT_PRICE, &CTradeSession::ConnectPriceUSS},
    {IDS_LOGIN_CONNECT_TRADE, &CTradeSession::ConnectTradeUSS},
    {IDS_LOGIN_ACCOUNTING, &CTradeSession::AccountingInfoStep},
    {IDS_LOGIN_PRODUCTS, &CTradeSession::GetAllValidProduct},
    {IDS_LOGIN_GROUPS, &CTradeSession::GetProductGroupByMarket},
    {IDS_LOGIN_CODES, &CTradeSession::GetProductCodeByGroup},
    {IDS_LOGIN_PARAMETERS, &CTradeSession::GetReqexParams},
    {IDS_LOGIN_ORDERS, &CTradeSession::LoadOrders},
    {IDS_LOGIN_BANKS, &CTradeSession::GetUserBank},
};

// Clears the running flag however the login ends.
class RunningFlag {
public:
    explicit RunningFlag(std::atomic<bool> &flag) : flag_(flag) {}
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag &) = delete;
    RunningFlag &operator=(const RunningFlag &) = delete;

private:
    std::atomic<bool> &flag_;
};

} // namespace

std::u16string CTradeSession::ProgramVersion() {
    return platform::fromUtf8(QUORVEX_PRODUCT_VERSION);
}

int CTradeSession::LoginSequence(std::u16string_view host, std::u16string_view userId, std::u16string_view password) {
    // One login at a time: a second one (a fast retry, an automatic relogin) is refused.
    if (loginRunning_.exchange(true)) {
        DebugTrace("**LoginSequence: another login is running");
        return 0;
    }
    RunningFlag running(loginRunning_);

    CloseSession();
    // A close deferred to the main frame must be over before anything of this login exists,
    // or it would tear the new session down.
    if (!AwaitPreviousClose()) {
        DebugTrace("**LoginSequence: the previous session's close did not finish");
        Gui().sendProgressText(session::formatText(Gui().languageString(IDS_LOGIN_FAILED), {Gui().lastProgressText()}));
        return 0;
    }
    SetLoginIdentity(host, userId, password);

    Gui().sendProgress(IDS_LOGIN_START_ENGINE);
    if (!StartNetEngine()) {
        FailLogin(true);
        return 0;
    }
    Gui().sendProgress(IDS_LOGIN_LOAD_DECOMPRESSOR);
    if (!LoadDecompressor()) {
        FailLogin(true);
        return 0;
    }
    return RunLoginSteps();
}

bool CTradeSession::AwaitPreviousClose() {
    if (WaitForDeferredClose(closeWaitMs_.load()))
        return true;
    // Nobody is left to carry the close out (the dispatcher ended without a main frame): the
    // worker does it, nothing else touches the session any more.
    if (!DispatcherRunning()) {
        CloseSessionNow();
        ClearCloseRequest();
        return true;
    }
    return false;
}

int CTradeSession::RunLoginSteps() {
    for (const LoginStep &step : kLoginSteps) {
        Gui().sendProgress(step.textId);
        if ((this->*step.run)() != 1) {
            FailLogin(false);
            return 0;
        }
    }
    established_ = 1;
    Gui().sendLoginSucceeded();
    Gui().sendProgress(IDS_LOGIN_DONE);
    return 1;
}

void CTradeSession::FailLogin(bool closeNow) {
    Gui().sendProgressText(session::formatText(Gui().languageString(IDS_LOGIN_FAILED), {Gui().lastProgressText()}));
    // Without a main frame nobody would carry out a deferred close: close here.
    if (closeNow || !Gui().hasMainFrame()) {
        CloseSessionNow();
        return;
    }
    // Established for the moment, so the close goes to the main frame, which runs it while no
    // frame is being dispatched.
    established_ = 1;
    CloseSession();
    established_ = 0;
}

// ---------------------------------------------------------------------------------------------
// The decompressor

bool CTradeSession::LoadDecompressor() {
    UnloadDecompressor();
    const std::string path = ModuleFile(kPellmarLibraryName).string();
    compressionModule_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!compressionModule_) {
        DebugTrace("**LoginSequence: cannot load %s", path.c_str());
        return false;
    }
    // A library without the entry still passes; minute data is then dropped.
    uncompress_ = reinterpret_cast<DoUncompressProc>(dlsym(compressionModule_, "DoUncompress"));
    if (session::ISessionStoreLogin *store = storeLogin_.load())
        store->SetUncompress(uncompress_);
    return true;
}
