// What the user reads when a request sent without waiting was refused by the broker or got no
// answer in time (CTradeSession::SendAwaitedRequest). No Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Quorvex/session/AwaitedRequests.h"

// Message-table texts of the outcomes.
inline constexpr uint32_t kNoAnswerFromBrokerText = 12480;
inline constexpr uint32_t kRequestRefusedText = 12481;
inline constexpr uint32_t kNoAnswerToAccountRequestText = 12484; // money and control requests

// The message for an outcome: the program's text (by its number, in the current language), and
// for a refusal the error table's text of its code with the code.
std::u16string RequestOutcomeText(const session::RequestOutcome &outcome,
                                  const std::function<std::u16string(uint32_t)> &messageText);
