// Building the 432-byte new-order request the order windows send: who sends it for which account,
// the product code in 8-bit characters and the condition text written from a condition block.
// No Qt.
#pragma once

#include <string>
#include <string_view>

#include "Quorvex/session/OrderCondition.h"
#include "Quorvex/session/RequestRecords.h"

class CTradingDataStore;

// The account an order is for, the user who sends it and the account's 8-bit accounting text.
struct OrderIdentity {
    std::u16string account;
    std::u16string user;
    std::string accountCode;
};

// The data store's current account, own user and accounting text.
OrderIdentity CurrentOrderIdentity(const CTradingDataStore &store);

// Account, user and accounting text into the request.
void SetOrderIdentity(tagORDERREQUEST &request, const OrderIdentity &identity);
// The product code as 8-bit characters.
void SetOrderCode(tagORDERREQUEST &request, std::u16string_view code);
// The condition text of the block ("L", "E(...)"), as the broker reads it.
void SetOrderCondition(tagORDERREQUEST &request, const tagORDERCONDITION &block);
// A block holding only its letter.
tagORDERCONDITION ConditionLetter(char letter);
