#include "Quorvex/shell/gui/RequestOutcomeText.h"

#include <cstdio>

#include "Quorvex/session/ErrorTable.h"
#include "Quorvex/session/ProtocolTypes.h"

namespace {

// Exchange codes are small numbers; the broker's own are read in hexadecimal.
std::u16string codeText(uint32_t code) {
    char text[24];
    std::snprintf(text, sizeof text, code < 0x1000 ? " (%u)" : " (0x%X)", code);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// An unanswered order is seen in the order and trade lists; any other awaited request (money,
// credit, margin, control, bank transfer) in the account.
bool isOrderRequest(uint16_t type) {
    return type == REQ_NEWORDER || type == REQ_CANCELORDER || type == REQ_ACTIVATEORDER;
}

} // namespace

std::u16string RequestOutcomeText(const session::RequestOutcome &outcome,
                                  const std::function<std::u16string(uint32_t)> &messageText) {
    if (outcome.end == session::RequestEnd::Unanswered)
        return messageText(isOrderRequest(outcome.type) ? kNoAnswerFromBrokerText : kNoAnswerToAccountRequestText);
    std::u16string text = messageText(kRequestRefusedText) + u' ';
    const char16_t *reason = FindErrorText(ERRORKIND_STATUS, outcome.code);
    if (!reason)
        reason = FindErrorText(ERRORKIND_HEADER, outcome.code);
    if (reason)
        text += reason;
    return text + codeText(outcome.code);
}
