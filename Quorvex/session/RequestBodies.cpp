// Building the request records. Every body starts zeroed; UTF-16 texts are cut to their field,
// 8-bit texts are converted to GBK and cut without splitting a character.
#include "Quorvex/session/RequestBodies.h"

#include "Quorvex/session/ProtocolTypes.h"
#include "platform/core/Gbk.h"
#include "platform/core/Utf16.h"

namespace session::requests {

namespace {

// The record's length comes from the body type alone, so this suits fixed-size bodies.
// marginCheckUsers and adminMessage have a variable tail and size their records themselves.
template <class Body> RequestRecord makeRecord(uint16_t type, const Body &body) {
    RequestRecord record(type, recordSizeOf<Body>());
    record.setBody(body);
    return record;
}

// The id goes out as UTF-16 here and as GBK in id8x10 and id8x50, so a request must use the helper
// that matches its body layout.
RequestRecord id50(uint16_t type, Text id) {
    tagID50BODY body{};
    platform::copyField(body.id, id);
    return makeRecord(type, body);
}

RequestRecord id8x10(uint16_t type, Text id) {
    tagID8X10BODY body{};
    platform::copyGbkField(body.id, id);
    return makeRecord(type, body);
}

RequestRecord id8x50(uint16_t type, Text id) {
    tagID8X50BODY body{};
    platform::copyGbkField(body.id, id);
    return makeRecord(type, body);
}

// The argument order is the order in the record: accountRefresh puts the account first and the
// user second, kickUser the user to remove first and the sender second.
RequestRecord twoId8x50(uint16_t type, Text first, Text second) {
    tagTWOID8X50BODY body{};
    platform::copyGbkField(body.first, first);
    platform::copyGbkField(body.second, second);
    return makeRecord(type, body);
}

// The dates are stored as given, neither checked nor put in order. The id is a user for statement
// and the current account for bankTransferQuery.
RequestRecord dateRange(uint16_t type, Text id, uint32_t firstDate, uint32_t lastDate) {
    tagDATERANGEBODY body{};
    platform::copyGbkField(body.id, id);
    body.firstDate = firstDate;
    body.lastDate = lastDate;
    return makeRecord(type, body);
}

} // namespace

RequestRecord userInfo(Text userId) {
    return id50(REQ_GETUSERINFO, userId);
}

RequestRecord accountingInfo(Text userId) {
    tagID20BODY body{};
    platform::copyField(body.id, userId);
    return makeRecord(REQ_ACCOUNTINGINFO, body);
}

RequestRecord accountRefresh(Text currentAccount, Text ownUserId) {
    return twoId8x50(REQ_ACCOUNTREFRESH, currentAccount, ownUserId);
}

// Both ids are UTF-16 fields, so twoId8x50 cannot build this record although it also carries two
// ids.
RequestRecord viewUserAccount(Text ownUserId, Text viewedUserId) {
    tagTWOID50BODY body{};
    platform::copyField(body.first, ownUserId);
    platform::copyField(body.second, viewedUserId);
    return makeRecord(REQ_VIEWUSERACCOUNT, body);
}

RequestRecord leaveUserAccount(Text ownUserId) {
    return id50(REQ_LEAVEUSERACCOUNT, ownUserId);
}

RequestRecord rights(Text userOrGroupId) {
    return id50(REQ_GETRIGHTS, userOrGroupId);
}

RequestRecord reqexParams(Text userId) {
    return id8x10(REQ_GETREQEXPARAMS, userId);
}

RequestRecord orders(Text userId, Text secondUserId) {
    tagGETORDERSBODY body{};
    platform::copyGbkField(body.userId, userId);
    platform::copyGbkField(body.secondUserId, secondUserId);
    return makeRecord(REQ_GETORDERS, body);
}

RequestRecord userBank(Text userId) {
    return id8x50(REQ_GETUSERBANK, userId);
}

RequestRecord statement(Text userId, uint32_t firstDate, uint32_t lastDate) {
    return dateRange(REQ_STATEMENT, userId, firstDate, lastDate);
}

RequestRecord statementConfirm(Text userId) {
    return id8x50(REQ_STATEMENTCONFIRM, userId);
}

RequestRecord changePassword(Text userId, Text oldPassword, Text newPassword) {
    tagCHANGEPASSWORDBODY body{};
    platform::copyField(body.userId, userId);
    platform::copyField(body.oldPassword, oldPassword);
    platform::copyField(body.newPassword, newPassword);
    RequestRecord record = makeRecord(REQ_CHANGEPASSWORD, body);
    // The local body is a second copy of both passwords. It is wiped after makeRecord has filled
    // the record, not before, and the returned record still carries them for sending.
    wipeRecord(body);
    return record;
}

RequestRecord bankTransferQuery(Text currentAccount, uint32_t firstDate, uint32_t lastDate) {
    return dateRange(REQ_BANKTRANSFERQUERY, currentAccount, firstDate, lastDate);
}

// The passwords are GBK here, while changePassword sends its own as UTF-16. The amount is stored
// without a range check.
RequestRecord bankTransfer(Text currentAccount, Text ownUserId, Text bankCode, Text fundPassword, Text bankPassword,
                           double amount) {
    tagBANKTRANSFERBODY body{};
    platform::copyGbkField(body.account, currentAccount);
    platform::copyGbkField(body.ownUserId, ownUserId);
    platform::copyGbkField(body.bankCode, bankCode);
    platform::copyGbkField(body.fundPassword, fundPassword);
    platform::copyGbkField(body.bankPassword, bankPassword);
    body.amount = amount;
    RequestRecord record = makeRecord(REQ_BANKTRANSFER, body);
    wipeRecord(body);
    return record;
}

RequestRecord adminDirectory(Text groupId) {
    return id50(REQ_ADMINDIRECTORY, groupId);
}

RequestRecord adminGroupUsers(Text groupId) {
    return id50(REQ_ADMINGROUPUSERS, groupId);
}

RequestRecord marginCheckDir(Text groupId) {
    tagMARGINCHECKDIRBODY body{};
    platform::copyGbkField(body.groupId, groupId);
    return makeRecord(REQ_MARGINCHECKDIR, body);
}

// Lists the group's users and, where needed, the current account behind them. With users A and B,
// own user C and account D there are 3 entries: the record is 120 + 3 * 100 = 420 bytes long and
// head.count is 2, as the count takes in the group's users but not the appended account.
RequestRecord marginCheckUsers(Text ownUserId, const std::vector<std::u16string> &users, Text currentAccount) {
    // Starts false when the account is the own user, and one match in the list turns it false for
    // good, so the account is not listed again.
    bool appendAccount = !platform::equalsNoCase(currentAccount, ownUserId);
    for (const std::u16string &user : users)
        appendAccount = appendAccount && !platform::equalsNoCase(currentAccount, user);

    const size_t entries = users.size() + (appendAccount ? 1 : 0);
    // Header, own user id and count make 120 bytes; each listed id adds 100.
    const uint32_t length = static_cast<uint32_t>(120 + kMarginCheckUserEntrySize * entries);
    RequestRecord record(REQ_MARGINCHECKUSERS, length);

    tagMARGINCHECKUSERSHEAD head{};
    platform::copyField(head.ownUserId, ownUserId);
    head.count = static_cast<uint32_t>(users.size());
    record.setBody(head);

    // The offset counts bytes from the start of the body, so the entries begin right behind the
    // head. The loop must write the same number of entries that the length was computed from.
    size_t offset = sizeof head;
    tagID50BODY entry{};
    for (size_t i = 0; i < entries; ++i, offset += kMarginCheckUserEntrySize) {
        // An index past the end of users occurs only for the appended account, and the test keeps
        // users[i] from being read there.
        platform::copyField(entry.id, i < users.size() ? Text(users[i]) : currentAccount);
        record.setBody(entry, offset);
    }
    return record;
}

RequestRecord marginCheckSelf(Text ownUserId) {
    return id50(REQ_MARGINCHECKSELF, ownUserId);
}

RequestRecord adminUserInfo(Text userId) {
    return id8x10(REQ_ADMINUSERINFO, userId);
}

RequestRecord adminUserOnline(Text groupId) {
    tagADMINUSERONLINEBODY body{};
    platform::copyField(body.groupId, groupId);
    return makeRecord(REQ_ADMINUSERONLINE, body);
}

RequestRecord accountControl(Text userId, Text ownUserId, uint32_t usageLevel) {
    tagACCOUNTCONTROLBODY body{};
    platform::copyField(body.userId, userId);
    platform::copyField(body.ownUserId, ownUserId);
    body.usageLevel = usageLevel;
    return makeRecord(REQ_SETACCOUNTCONTROL, body);
}

// The currency is copied as UTF-16 while the other texts become GBK; the copy call has to follow
// the type of the field.
RequestRecord accountLimit(Text currentAccount, Text ownUserId, Text description, Text currency, uint32_t limitKind,
                           double amount) {
    tagACCOUNTLIMITBODY body{};
    platform::copyGbkField(body.account, currentAccount);
    platform::copyGbkField(body.ownUserId, ownUserId);
    platform::copyGbkField(body.description, description);
    platform::copyField(body.currency, currency);
    body.limitKind = limitKind;
    body.amount = amount;
    return makeRecord(REQ_ACCOUNTLIMIT, body);
}

RequestRecord kickUser(Text userId, Text ownUserId) {
    return twoId8x50(REQ_KICKUSER, userId, ownUserId);
}

RequestRecord adminMessage(Text recipient, Text ownUserId, Text text) {
    // Longer text is cut, not refused. A text of 5 characters gives a charCount of 6 and 12 bytes
    // after the head; 1,200 characters give 1,000 kept, a charCount of 1,001 and 2,002 bytes.
    // Empty text still sends its terminator, with a charCount of 1.
    const Text kept = text.substr(0, kAdminMessageMaxChars);
    const size_t units = kept.size() + 1; // with the terminator
    RequestRecord record(REQ_ADMINMESSAGE, static_cast<uint32_t>(recordSizeOf<tagADMINMESSAGEHEAD>() + 2 * units));

    tagADMINMESSAGEHEAD head{};
    head.charCount = static_cast<uint32_t>(units);
    platform::copyGbkField(head.recipient, recipient);
    platform::copyGbkField(head.ownUserId, ownUserId);
    record.setBody(head);
    // Exactly the kept characters are copied, since a string view need not have a terminator
    // behind them.
    record.writeBody(sizeof head, kept.data(), kept.size() * sizeof(char16_t)); // the terminator is already zero
    return record;
}

RequestRecord shortMessage(Text phone, Text text) {
    tagSHORTMESSAGEBODY body{};
    platform::copyGbkField(body.phone, phone);
    platform::copyField(body.text, text);
    return makeRecord(REQ_SHORTMESSAGE, body);
}

// The kind goes into the body as one byte and also picks the request type, which in turn picks the
// route: by default REQ_MAINSUBSCRIBE leaves on the main connection and REQ_SUBSCRIBE on the price
// connection.
RequestRecord subscribe(Text code, uint32_t kind) {
    tagSUBSCRIBEBODY body{};
    platform::copyGbkField(body.code, code);
    body.kind = static_cast<uint8_t>(kind);
    return makeRecord(kind == SUBSCRIBE_MAIN ? REQ_MAINSUBSCRIBE : REQ_SUBSCRIBE, body);
}

RequestRecord newOrder(const tagORDERREQUEST &order) {
    return makeRecord(REQ_NEWORDER, order);
}

RequestRecord cancelOrder(Text userId, const OrderCancelFields &order) {
    tagCANCELORDERBODY body{};
    platform::copyField(body.userId, userId);
    platform::copyField(body.initiator, order.initiator);
    platform::copyGbkField(body.condition, order.condition);
    platform::copyGbkField(body.extOrderNo, order.extOrderNo);
    platform::copyField8(body.fixedText, "10009001");
    platform::copyGbkField(body.orderNo, order.orderNo);
    // This is 8-bit text already, so it is copied without the GBK conversion; activateOrder sends
    // its order id as a binary GUID instead.
    platform::copyField8(body.orderId, order.orderId);
    // The buy side is taken when it has anything outstanding, otherwise the sell side: buy 0 and
    // sell 3 give 3, buy 5 and sell 0 give 5, and two zeros give 0.
    body.quantity = order.buyOutstanding != 0 ? order.buyOutstanding : order.sellOutstanding;
    body.price = order.price;
    return makeRecord(REQ_CANCELORDER, body);
}

RequestRecord activateOrder(Text currentAccount, Text ownUserId, Text code, const platform::GUID &orderId,
                            bool activate) {
    tagACTIVATEORDERBODY body{};
    platform::copyGbkField(body.account, currentAccount);
    platform::copyGbkField(body.ownUserId, ownUserId);
    platform::copyGbkField(body.code, code);
    body.orderId = orderId;
    body.activate = activate ? 1 : 0;
    return makeRecord(REQ_ACTIVATEORDER, body);
}

} // namespace session::requests
