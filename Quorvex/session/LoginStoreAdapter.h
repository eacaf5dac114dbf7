// The data store as the session's dispatcher and its login see it: the appliers of
// SessionStoreAdapter plus the login's needs (ISessionStoreLogin). The program hands this one
// object to CTradeSession::SetDataStore.
#pragma once

#include "Quorvex/session/SessionStoreAdapter.h"
#include "Quorvex/session/SessionStoreLogin.h"

namespace store {

class LoginStoreAdapter : public SessionStoreAdapter, public session::ISessionStoreLogin {
public:
    explicit LoginStoreAdapter(CTradingDataStore &store) : SessionStoreAdapter(store), store_(store) {}

    void SetUncompress(DoUncompressProc proc) override;
    std::vector<std::u16string> MarketNames() override;
    std::vector<std::u16string> ProductGroupNames() override;
    void BeginOrderLoad() override;

private:
    CTradingDataStore &store_;
};

} // namespace store
