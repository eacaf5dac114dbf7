// What the main frame's push handlers reach besides the store, for benchmarks without windows:
// nothing to show.
#pragma once

#include "Quorvex/shell/gui/MainFramePushes.h"

namespace bench_support {

class PushServices final : public pushes::IPushFrame {
public:
    std::u16string LoadText(uint32_t) override { return {}; }
    void MessageBox(const std::u16string &) override {}
    void OnLogout() override {}
    void CloseSessionNow() override {}
    void ShowTradeNotice(pushes::Bytes, int) override {}
    void ShowErrorPopup(pushes::Bytes) override {}
    void RequestAnswered(uint16_t, bool) override {}
};

} // namespace bench_support
