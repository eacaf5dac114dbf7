// The faults a test asks the simulated broker for, from the scenario's [faults] section or the
// control command, as key = value:
//   fail-step = STEP        the reply to STEP carries an error (fail-code, default 0x8A000005;
//                           GetUss gets the header error 1)
//   fail-code = N           the error code of fail-step
//   stall-step = STEP       STEP is never answered
//   drop-step = STEP        the connection is dropped when STEP arrives
//   malformed-step = STEP   STEP is answered with a malformed frame
//   wrong-proof = 1         the pre-login proof names another user
//   bad-versions = 1        the server list gives a version range no program is in
//   no-main-server = 1      the server list has no main server
//   push-error = KIND:CODE  the next push of KIND carries the server error CODE
//   drop-after-pushes = CONNECTION:N  main, trade or price is dropped after N more pushes
//   unreachable-server = SERVER  the server list names main, trade or price on a port where
//                           nothing listens
// STEP is a request's name (GetUss, PreLogin, Login, SharedKey, Statement, ConnectTradeUSS,
// ConnectPriceUSS, GetUserInfo, GetAllValidProduct, GetProductGroup, GetProductCode,
// GetReqexParams, GetOrders, GetUserAccountingInfo, GetRights, GetUserBank, Subscribe) or its
// request type as a number (0x8801).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace brokersim {

// A request as a fault names it: its type, and for the connection request the connection kind.
struct StepKey {
    uint16_t type = 0;
    uint32_t connectKind = 0; // 2 trade, 4 price, for REQ_CONNECTUSS; 0 otherwise
    bool operator==(const StepKey &) const = default;
};

std::optional<StepKey> parseStep(const std::string &text);

struct FaultPlan {
    std::optional<StepKey> failStep;
    uint32_t failCode = 0x8A000005;
    std::optional<StepKey> stallStep;
    std::optional<StepKey> dropStep;
    std::optional<StepKey> malformedStep;
    bool wrongProof = false;
    bool badVersions = false;
    bool noMainServer = false;
    uint16_t pushErrorKind = 0;
    uint32_t pushErrorCode = 0;
    uint32_t dropRole = 0; // 1 main, 2 trade, 4 price
    uint32_t dropAfterPushes = 0;
    uint32_t unreachableServer = 0; // 1 main, 2 trade, 4 price (the server kinds of the list)

    // Sets one fault; false (and nothing changed) for an unknown key or a bad value. An empty
    // value clears the fault.
    bool set(const std::string &key, const std::string &value);
};

// Every fault of a scenario's [faults] section; false names the first entry that is not valid.
bool loadFaultPlan(const std::map<std::string, std::string> &faults, FaultPlan &plan, std::string &error);

} // namespace brokersim
