// Feeds the administrator appliers and the predefined-message reader with outside bytes: the
// input's first byte picks the applier, the rest is the body. One long-lived store with a small
// directory, so figures and login states land on users as they do in a session.
#include "Quorvex/session/TradingDataStore.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

CTradingDataStore &fuzzStore() {
    static CTradingDataStore *s = [] {
        auto *created = new CTradingDataStore;
        created->ApplyAdminGroups(u"CLIENTS", u"all");
        return created;
    }();
    return *s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    CTradingDataStore &s = fuzzStore();
    const uint8_t pick = data[0];
    const uint8_t *body = data + 1;
    const size_t length = size - 1;
    switch (pick % 6) {
    case 0:
        s.ApplyAdminDirectory(u"CLIENTS", pick, body, length);
        break;
    case 1:
        s.ApplyAdminUserInfo(body, length);
        break;
    case 2:
        s.ApplyUserOnlineInfo(body, length);
        break;
    case 3:
        s.UpdateUserFromPush(body, length);
        break;
    case 4: {
        std::vector<std::u16string> messages;
        if (store::ReadUserMessages(std::string_view(reinterpret_cast<const char *>(body), length), messages)) {
            std::vector<std::u16string> back;
            if (!store::ReadUserMessages(store::WriteUserMessages(messages), back) || back.size() != messages.size())
                __builtin_trap(); // what is written reads back, every message of it
        }
        break;
    }
    default:
        s.SortAdminUsers(pick % 24, pick & 1);
        s.RecomputeAdminFigures();
        if (s.adminUsers.size() > 4096)
            s.ClearAdminData();
        break;
    }
    return 0;
}
