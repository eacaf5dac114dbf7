// The request records of the account, rights, statement, bank, password, administrator,
// margin-check, message, subscription and order families, built from plain arguments. The
// session's operations fill in what they read from the data store and send these records.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Quorvex/session/RequestRecord.h"
#include "Quorvex/session/RequestRecords.h"

namespace session::requests {

using Text = std::u16string_view;

// Longest administrator message text, in characters: what a message file holds, and all of it fits
// the 1,024 units the receiving program shows of a message.
inline constexpr size_t kAdminMessageMaxChars = 1000;

RequestRecord userInfo(Text userId);
RequestRecord accountingInfo(Text userId);
RequestRecord accountRefresh(Text currentAccount, Text ownUserId);
RequestRecord viewUserAccount(Text ownUserId, Text viewedUserId);
RequestRecord leaveUserAccount(Text ownUserId);
RequestRecord rights(Text userOrGroupId);
RequestRecord reqexParams(Text userId);
RequestRecord orders(Text userId, Text secondUserId);
RequestRecord userBank(Text userId);
RequestRecord statement(Text userId, uint32_t firstDate, uint32_t lastDate);
RequestRecord statementConfirm(Text userId);
RequestRecord changePassword(Text userId, Text oldPassword, Text newPassword);
RequestRecord bankTransferQuery(Text currentAccount, uint32_t firstDate, uint32_t lastDate);
RequestRecord bankTransfer(Text currentAccount, Text ownUserId, Text bankCode, Text fundPassword, Text bankPassword,
                           double amount);
RequestRecord adminDirectory(Text groupId);
RequestRecord adminGroupUsers(Text groupId);
RequestRecord marginCheckDir(Text groupId);
// The users of the group in the store's order; the current account is appended when it is
// neither the own user nor one of them (compared without regard to case).
RequestRecord marginCheckUsers(Text ownUserId, const std::vector<std::u16string> &users, Text currentAccount);
RequestRecord marginCheckSelf(Text ownUserId);
RequestRecord adminUserInfo(Text userId);
RequestRecord adminUserOnline(Text groupId);
RequestRecord accountControl(Text userId, Text ownUserId, uint32_t usageLevel);
RequestRecord accountLimit(Text currentAccount, Text ownUserId, Text description, Text currency, uint32_t limitKind,
                           double amount);
RequestRecord kickUser(Text userId, Text ownUserId);
RequestRecord adminMessage(Text recipient, Text ownUserId, Text text);
RequestRecord shortMessage(Text phone, Text text);
// Kinds 1 to 4 make REQ_SUBSCRIBE, kind 5 REQ_MAINSUBSCRIBE.
RequestRecord subscribe(Text code, uint32_t kind);

RequestRecord newOrder(const tagORDERREQUEST &order);

// What a cancellation takes from the working order.
struct OrderCancelFields {
    Text initiator;
    Text condition;
    Text extOrderNo;
    Text orderNo;
    std::string_view orderId; // 8-bit GUID text
    uint32_t buyOutstanding;
    uint32_t sellOutstanding;
    double price;
};
RequestRecord cancelOrder(Text userId, const OrderCancelFields &order);
RequestRecord activateOrder(Text currentAccount, Text ownUserId, Text code, const platform::GUID &orderId,
                            bool activate);

} // namespace session::requests
