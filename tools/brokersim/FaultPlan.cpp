// Reading the fault settings: request names and numbers, KIND:CODE pairs, connection names.
#include "tools/brokersim/FaultPlan.h"

#include "Quorvex/session/ProtocolTypes.h"

#include <charconv>
#include <cstring>

namespace brokersim {

namespace {

struct StepName {
    const char *name;
    StepKey key;
};

constexpr StepName kStepNames[] = {
    {"GetUss", {REQ_GETUSS, 0}},
    {"PreLogin", {REQ_PRELOGIN, 0}},
    {"Login", {REQ_LOGIN, 0}},
    {"SharedKey", {REQ_SHAREDKEY, 0}},
    {"Statement", {REQ_STATEMENT, 0}},
    {"ConnectTradeUSS", {REQ_CONNECTUSS, 2}},
    {"ConnectPriceUSS", {REQ_CONNECTUSS, 4}},
    {"GetUserInfo", {REQ_GETUSERINFO, 0}},
    {"GetAllValidProduct", {REQ_GETALLVALIDPRODUCT, 0}},
    {"GetProductGroup", {REQ_GETPRODUCTGROUP, 0}},
    {"GetProductCode", {REQ_GETPRODUCTCODE, 0}},
    {"GetReqexParams", {REQ_GETREQEXPARAMS, 0}},
    {"GetOrders", {REQ_GETORDERS, 0}},
    {"GetUserAccountingInfo", {REQ_ACCOUNTINGINFO, 0}},
    {"GetRights", {REQ_GETRIGHTS, 0}},
    {"GetUserBank", {REQ_GETUSERBANK, 0}},
    {"Subscribe", {REQ_SUBSCRIBE, 0}},
};

bool parseNumber(const std::string &text, uint32_t &out) {
    const char *begin = text.data();
    const char *end = begin + text.size();
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        begin += 2;
        base = 16;
    }
    uint32_t value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value, base);
    if (ec != std::errc() || ptr != end || begin == end)
        return false;
    out = value;
    return true;
}

bool parseFlag(const std::string &text, bool &out) {
    uint32_t v = 0;
    if (!parseNumber(text, v) || v > 1)
        return false;
    out = v == 1;
    return true;
}

// "A:B" into its two halves.
bool splitPair(const std::string &text, std::string &first, std::string &second) {
    size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    first = text.substr(0, colon);
    second = text.substr(colon + 1);
    return true;
}

uint32_t roleNamed(const std::string &name) {
    if (name == "main")
        return 1;
    if (name == "trade")
        return 2;
    if (name == "price")
        return 4;
    return 0;
}

bool setStep(std::optional<StepKey> &slot, const std::string &value) {
    if (value.empty()) {
        slot.reset();
        return true;
    }
    auto step = parseStep(value);
    if (!step)
        return false;
    slot = step;
    return true;
}

} // namespace

std::optional<StepKey> parseStep(const std::string &text) {
    for (const auto &entry : kStepNames)
        if (text == entry.name)
            return entry.key;
    uint32_t type = 0;
    if (!parseNumber(text, type) || type == 0 || type > 0xFFFF)
        return std::nullopt;
    return StepKey{uint16_t(type), 0};
}

bool FaultPlan::set(const std::string &key, const std::string &value) {
    if (key == "fail-step")
        return setStep(failStep, value);
    if (key == "stall-step")
        return setStep(stallStep, value);
    if (key == "drop-step")
        return setStep(dropStep, value);
    if (key == "malformed-step")
        return setStep(malformedStep, value);
    if (key == "fail-code")
        return value.empty() ? (failCode = 0x8A000005, true) : parseNumber(value, failCode);
    if (key == "wrong-proof")
        return value.empty() ? (wrongProof = false, true) : parseFlag(value, wrongProof);
    if (key == "bad-versions")
        return value.empty() ? (badVersions = false, true) : parseFlag(value, badVersions);
    if (key == "no-main-server")
        return value.empty() ? (noMainServer = false, true) : parseFlag(value, noMainServer);
    if (key == "malformed-versions")
        return true; // the scenario's own version texts go out as they are
    if (key == "push-error") {
        std::string kind, code;
        uint32_t k = 0, c = 0;
        if (value.empty()) {
            pushErrorKind = 0;
            return true;
        }
        if (!splitPair(value, kind, code) || !parseNumber(kind, k) || !parseNumber(code, c) || k == 0 || k > 30)
            return false;
        pushErrorKind = uint16_t(k);
        pushErrorCode = c;
        return true;
    }
    if (key == "unreachable-server") {
        if (value.empty()) {
            unreachableServer = 0;
            return true;
        }
        const uint32_t server = roleNamed(value);
        if (!server)
            return false;
        unreachableServer = server;
        return true;
    }
    if (key == "drop-after-pushes") {
        std::string role, count;
        uint32_t n = 0;
        if (value.empty()) {
            dropRole = 0;
            return true;
        }
        if (!splitPair(value, role, count) || !roleNamed(role) || !parseNumber(count, n))
            return false;
        dropRole = roleNamed(role);
        dropAfterPushes = n;
        return true;
    }
    return false;
}

bool loadFaultPlan(const std::map<std::string, std::string> &faults, FaultPlan &plan, std::string &error) {
    FaultPlan loaded;
    for (const auto &[key, value] : faults) {
        if (!loaded.set(key, value)) {
            error = "[faults] " + key + " = " + value + " is not a fault this broker knows";
            return false;
        }
    }
    plan = loaded;
    return true;
}

} // namespace brokersim
