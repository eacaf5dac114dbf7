// What the main frame's push handlers reach besides the store, for benchmarks without windows:
// the session's subscription table, and nothing to show.
#pragma once

#include "Quorvex/session/TradeSession.h"
#include "Quorvex/shell/MainFramePushes.h"

namespace bench_support {

class PushServices final : public pushes::IPushFrame {
public:
    explicit PushServices(CTradeSession &s) : session(s) {}
    std::u16string LoadText(uint32_t) override { return {}; }
    void MessageBox(const std::u16string &) override {}
    void OnLogout() override {}
    void CloseSessionNow() override {}
    std::optional<std::u16string> FindQuoteSubscription(uint32_t id) override {
        return session.FindQuoteSubscription(id);
    }
    void ShowTradeNotice(pushes::Bytes, int) override {}
    void ShowErrorPopup(pushes::Bytes) override {}
    void RequestAnswered(uint16_t, bool) override {}

    CTradeSession &session;
};

} // namespace bench_support
