// What the main frame is handed for each push, each reply passed on to it and each server error
// it shows: a typed record, decoded from the broker's bytes where they arrive. Every decoder reads
// through the bounded reader and gives nothing when the bytes are too short for what it reads, so
// a malformed push is dropped whole before it leaves the dispatcher. Records the data store reads
// with its own bounded readers (order pushes, administrator users, books) keep their bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Quorvex/session/ProtocolTypes.h"
#include "Quorvex/session/StoreRecords.h"

namespace session {
namespace push {

using Body = std::vector<uint8_t>;

// Cast 0: the deferred close, carried out on the GUI thread.
struct CloseSession {};
// Casts 3, 4 and 21: order received, trade, order status (held while the order list loads).
struct OrderPush {
    uint32_t kind = 0;
    Body body;
};
// Casts 13 to 16: an order's state and its fields or rows.
struct OrderState {
    uint32_t kind = 0;
    Body body;
};
// Cast 10: the forced log-out.
struct ForcedLogout {};
// Cast 11: a message box with the text an administrator sent.
struct MessageText {
    std::u16string sender; // 8-bit on the wire
    std::u16string text;
};
// Cast 12: one cash figure of an account, chosen by the selector (0 credit limit, 1 maximum
// margin, 2 total cash; others change nothing).
struct CashFigure {
    std::u16string account;
    uint32_t selector = 0;
    double value = 0;
};
// Cast 17: an administrator's user record.
struct AdminUser {
    Body body;
};
// Cast 18: a user's account-control values.
struct AccountControl {
    Body body;
};
// Cast 22: the scrolling message text.
struct ScrollMessage {
    std::u16string text;
};
// Cast 23: a fund transfer of an account.
struct FundTransfer {
    std::u16string account;
    std::u16string notice;
    uint32_t code = 0;
    double amount = 0;
    double totalCash = 0;
};
// Cast 24: an administrator user value.
struct AdminUserValue {
    std::u16string userId;
    uint32_t value = 0;
};
// Cast 25 and the margin-check sub-directory reply: an administrator group value.
struct AdminGroupValue {
    std::u16string groupId;
    uint32_t value = 0;
};
// Cast 26: a product's trading state (7: the market closed).
struct ProductState {
    std::u16string code;
    uint32_t state = 0;
};
// Cast 29: the forced log-out flag (1: logged in elsewhere).
struct LogoutFlag {
    uint32_t flag = 0;
};
// The margin-check directory and group-users replies.
struct MarginDirectoryChanged {};
// The rights reply.
struct RightsChanged {};
// The view-account reply: the switch request's account field.
struct ViewAccount {
    Body body;
};
struct LeaveAccount {};
struct AccountSwitchFailed {};
// The bank-transfer reply.
struct BankTransfer {
    uint32_t code = 0;
    double amount = 0;
};
// The bank-transfer query reply: the check window's rows.
struct BankTransferRows {
    Body body;
};
// The account-limit reply.
struct AccountLimit {
    uint32_t result = 0;
    uint32_t code = 0;
};
// The administrator users-online reply.
struct UsersOnline {
    Body body;
};

// Book data, its subscription id resolved to the product.
struct Quote {
    tagPRODUCTRECORD record; // the wire's fields and the code; the product's names come from the store
};
struct DepthBook {
    std::u16string code;
    Body data;
};
struct LongDepth {
    std::u16string code;
    Body data;
};
struct MinuteData {
    std::u16string code;
    Body data;
    uint32_t count = 0;
};
struct Broadcast {
    Body data;
};

// Server errors the main frame shows: an order push's error notice, the error push's popup, and
// a failed bank-transfer query, which empties the check window's rows.
struct TradeErrorNotice {
    Body body;
};
struct ErrorPopup {
    Body body;
};
struct BankQueryFailed {};

} // namespace push

using PushRecord =
    std::variant<push::CloseSession, push::OrderPush, push::OrderState, push::ForcedLogout, push::MessageText,
                 push::CashFigure, push::AdminUser, push::AccountControl, push::ScrollMessage, push::FundTransfer,
                 push::AdminUserValue, push::AdminGroupValue, push::ProductState, push::LogoutFlag,
                 push::MarginDirectoryChanged, push::RightsChanged, push::ViewAccount, push::LeaveAccount,
                 push::AccountSwitchFailed, push::BankTransfer, push::BankTransferRows, push::AccountLimit,
                 push::UsersOnline, push::Quote, push::DepthBook, push::LongDepth, push::MinuteData, push::Broadcast,
                 push::TradeErrorNotice, push::ErrorPopup, push::BankQueryFailed>;

// The record of a cast kind with its data (empty for cast 0 and the other casts without data);
// nothing for a kind the main frame does nothing with, or data too short for what it reads.
std::optional<PushRecord> DecodeCast(uint32_t castKind, std::span<const uint8_t> data);

// The quote data that follows a book-data head: the product record's wire fields, with `code`.
std::optional<tagPRODUCTRECORD> DecodeQuote(std::u16string_view code, std::span<const uint8_t> data);

// The record of book data whose subscription is `code` (not looked at for broadcast text);
// nothing for a kind the main frame does not take or a quote too short.
std::optional<PushRecord> DecodeBookData(const tagBOOKDATAKEY &key, std::u16string_view code,
                                         std::span<const uint8_t> data);

// The record of a server error in a push (or the bank-transfer query reply) with its body;
// nothing for the kinds whose error the main frame does not show.
std::optional<PushRecord> DecodeErrorCast(uint32_t pushKind, std::span<const uint8_t> body);

} // namespace session
