// What the dispatcher does with each reply, by the type of the request it answers. A handler
// whose request waits sets the result of that request's own waiter. Lists are taken only when
// their count times the entry size fits the body; a reply that does not hold what it says is
// marked malformed and its request fails.
#include "Quorvex/session/TradeSession.h"

#include "Quorvex/session/ReplyRecords.h"
#include "Quorvex/session/RequestRecords.h"
#include "platform/core/ByteReader.h"
#include "platform/core/Gbk.h"

using session::ByteSpan;

// Maps a reply's request type to the handler that checks the outcome, reads the body within its
// bounds and passes the contents to the data store, the session's own fields or the main frame.
// Where a caller waits, the handler stores the data first and then calls complete, so the woken
// caller finds it in place. Several replies do not say whom they concern; requestText then reads
// the id back from the request. What the main frame reacts to is forwarded as a cast, and server
// addresses, versions and the token are written under identityLock_.
const CTradeSession::ReplyRoute CTradeSession::kReplyRoutes[] = {
    {REQ_GETUSS, &CTradeSession::OnServerListReply},
    {REQ_LOGIN, &CTradeSession::OnLoginReply},
    {REQ_SHAREDKEY, &CTradeSession::OnSharedKeyReply},
    {REQ_PRELOGIN, &CTradeSession::OnPreLoginReply},
    {REQ_CONNECTUSS, &CTradeSession::OnConnectUssReply},
    {REQ_GETUSERINFO, &CTradeSession::OnUserInfoReply},
    {REQ_GETALLVALIDPRODUCT, &CTradeSession::OnValidProductsReply},
    {REQ_GETPRODUCTGROUP, &CTradeSession::OnProductGroupsReply},
    {REQ_GETPRODUCTCODE, &CTradeSession::OnProductCodesReply},
    {REQ_GETREQEXPARAMS, &CTradeSession::OnReqexParamsReply},
    {REQ_ACCOUNTINGINFO, &CTradeSession::OnAccountingInfoReply},
    {REQ_GETRIGHTS, &CTradeSession::OnRightsReply},
    {REQ_GETUSERBANK, &CTradeSession::OnUserBankReply},
    {REQ_CHANGEPASSWORD, &CTradeSession::OnResultOnlyReply},
    {REQ_ACCOUNTREFRESH, &CTradeSession::OnAccountRefreshReply},
    {REQ_ADMINDIRECTORY, &CTradeSession::OnAdminDirectoryReply},
    {REQ_ADMINGROUPUSERS, &CTradeSession::OnAdminGroupUsersReply},
    {REQ_VIEWUSERACCOUNT, &CTradeSession::OnViewUserAccountReply},
    {REQ_LEAVEUSERACCOUNT, &CTradeSession::OnLeaveUserAccountReply},
    {REQ_BANKTRANSFER, &CTradeSession::OnCastReply},
    {REQ_BANKTRANSFERQUERY, &CTradeSession::OnBankTransferQueryReply},
    {REQ_MARGINCHECKDIR, &CTradeSession::OnCastReply},
    {REQ_ACCOUNTLIMIT, &CTradeSession::OnCastReply},
    {REQ_ADMINUSERINFO, &CTradeSession::OnAdminUserInfoReply},
    {REQ_ADMINUSERONLINE, &CTradeSession::OnAdminUserOnlineReply},
    {REQ_SUBSCRIBE, &CTradeSession::OnSubscribeReply},
    {0, nullptr}, // the end; other replies (orders, margin checks, main subscriptions) do nothing
};

namespace {

// A UTF-16 text field of the request we sent (bounded all the same).
std::u16string requestText(ByteSpan requestBody, size_t offset, size_t width) {
    // The offset is in bytes, the width in UTF-16 units. A request too short for the field gives
    // an empty text, which matches no real user id in the comparisons below.
    platform::ByteReader reader(requestBody.data(), requestBody.size());
    std::u16string text;
    if (!reader.seek(offset) || !reader.text16(text, width))
        return {};
    return text;
}

// The list of a reply: its count (32-bit, or 16-bit for product groups) at body offset 4 and its
// entries from offset 8. False when the entries do not fit.
bool readList(ByteSpan body, size_t entrySize, bool shortCount, uint32_t &count, ByteSpan &entries) {
    platform::ByteReader reader(body.data(), body.size());
    uint32_t value = 0;
    // Results of the seek and the read are not tested in either branch; the ok() test after them
    // covers both.
    if (shortCount) {
        uint16_t shortValue = 0;
        reader.seek(4);
        reader.u16(shortValue);
        value = shortValue;
    } else {
        reader.seek(4);
        reader.u32(value);
    }
    // The size needs its own test: a 16-bit count can be read from a 6-byte body, and subspan with
    // an offset of 8 past its end would be undefined.
    if (!reader.ok() || body.size() < kListEntriesOffset)
        return false;
    const ByteSpan rest = body.subspan(kListEntriesOffset);
    // The product is taken in 64 bits because the count comes off the wire: 50,000,000 entries of
    // 100 bytes are 5,000,000,000, which would wrap to 705,032,704 in 32 bits and could pass for a
    // smaller list.
    if (uint64_t{value} * entrySize > rest.size())
        return false;
    count = value;
    // Cuts the span to exactly the counted entries, so trailing bytes do not reach the reader: 2
    // entries of 592 bytes give 1184 bytes. The product cannot wrap here, having just been found
    // no larger than the body.
    entries = rest.first(static_cast<size_t>(value * entrySize));
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Login replies

void CTradeSession::OnServerListReply(ReplyContext &reply) {
    // The outcome is judged by the error alone, as this body has no status word to look at.
    if (reply.error != 0) {
        reply.complete(0);
        return;
    }
    if (!ReadServerList(reply.body)) {
        reply.malformed = true;
        return;
    }
    // Success means that a main server is known, not that this list named one: with a filter other
    // than 1 the main address is left as it was, and the earlier one decides the result.
    const ServerAddress main = MainServer();
    reply.complete(!main.host.empty() && main.port != 0 ? 1 : 0);
}

bool CTradeSession::ReadServerList(ByteSpan body) {
    platform::ByteReader reader(body.data(), body.size());
    tagSERVERLISTHEAD head{};
    // Dividing the remaining bytes avoids multiplying a count from the wire. With 100 bytes left,
    // 100 / 40 gives 2, so a count of 3 is refused. The test comes before the first field is
    // stored, so a refused list changes nothing.
    if (!reader.record(head) || reader.remaining() / sizeof(tagSERVERENTRY) < head.serverCount)
        return false;
    // Held over the whole update, so that others taking this lock do not see the versions of one
    // list with the addresses of another.
    std::lock_guard lock(identityLock_);
    platform::copyField(highestVersion_, platform::fieldView(head.highestVersion));
    platform::copyField(lowestVersion_, platform::fieldView(head.lowestVersion));
    platform::copyField(updateAddress_, platform::fieldView(head.updateAddress));
    // Read once, so all entries are judged by the same filter even if it is changed meanwhile.
    // Filter 1 takes main, trade and price servers, 2 the trade server and 4 the price server; the
    // versions and update address are stored whatever it is.
    const uint32_t filter = serverListFilter_.load();
    for (uint32_t i = 0; i < head.serverCount; ++i) {
        tagSERVERENTRY entry{};
        reader.record(entry);
        const std::u16string_view host = platform::fieldView(entry.host);
        // If a list holds several entries of one kind, the last one stays.
        if (entry.kind == SERVER_MAIN && filter == 1) {
            platform::copyField(mainServerHost_, host);
            mainServerPort_ = entry.port;
        } else if (entry.kind == SERVER_TRADE && (filter == 1 || filter == 2)) {
            platform::copyField(tradeServerHost_, host);
            tradeServerPort_ = entry.port;
        } else if (entry.kind == SERVER_PRICE && (filter == 1 || filter == 4)) {
            platform::copyField(priceServerHost_, host);
            priceServerPort_ = entry.port;
        }
    }
    return true;
}

void CTradeSession::OnLoginReply(ReplyContext &reply) {
    if (!reply.successful) {
        reply.complete(0);
        return;
    }
    tagLOGINREPLY login{};
    platform::ByteReader reader(reply.body.data(), reply.body.size());
    if (!reader.record(login)) {
        reply.malformed = true;
        return;
    }
    if (session::ISessionStore *store = Store())
        store->SetLoginNotice(platform::fieldView8(login.loginNotice));
    statementAtLogin_ = login.statementAtLogin;
    {
        // The lock covers just the token and is released before complete wakes the waiter.
        std::lock_guard lock(identityLock_);
        platform::copyField(sessionToken_, platform::fieldView(login.token));
    }
    reply.complete(1);
}

void CTradeSession::OnSharedKeyReply(ReplyContext &reply) {
    std::u16string echoed;
    platform::ByteReader reader(reply.body.data(), reply.body.size());
    reader.skip(kStatusSize);
    // A body may carry fewer than 20 characters: with 24 bytes, 20 remain after the status and the
    // width is 10. A width of 0 means that no id came back, and the request fails.
    const size_t width = std::min<size_t>(20, reader.remaining() / sizeof(char16_t));
    if (!reply.successful || width == 0 || !reader.text16(echoed, width)) {
        reply.complete(0);
        return;
    }
    // A successful status is not enough; the id sent back must also be this session's user.
    reply.complete(echoed == UserId() ? 1 : 0);
}

void CTradeSession::OnPreLoginReply(ReplyContext &reply) {
    if (!reply.successful) {
        reply.complete(0);
        return;
    }
    tagPRELOGINREPLY head{};
    platform::ByteReader reader(reply.body.data(), reply.body.size());
    platform::ByteReader proof;
    // The proof length comes from the wire, so sub bounds it by what is left of the body. A proof
    // that runs past the end marks the reply malformed before the clock offset is touched.
    if (!reader.record(head) || !reader.sub(head.proofLength, proof)) {
        reply.malformed = true;
        return;
    }
    SetClockOffset(head.serverTime, platform::currentFileTime());
    // The result of the identity check is itself the result of the request, so a good status alone
    // does not let the waiter go on.
    reply.complete(VerifyServerIdentity(head.proofLength, proof.current()));
}

void CTradeSession::OnConnectUssReply(ReplyContext &reply) {
    reply.complete(reply.successful ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Account, product and rights replies

void CTradeSession::OnUserInfoReply(ReplyContext &reply) {
    if (!reply.successful) {
        reply.complete(0);
        return;
    }
    uint32_t known = 0;
    // Reading the 4-byte flag at offset 4 also proves that the body has at least 8 bytes, which
    // the subspan below relies on.
    if (!platform::readAt(reply.body.data(), reply.body.size(), kUserInfoFlagOffset, known)) {
        reply.malformed = true;
        return;
    }
    session::ISessionStore *store = Store();
    // Only the session's own user is applied. For an unknown user or another id the store is left
    // alone, and the request still completes with 1.
    if (known == 1 && store && requestText(reply.requestBody(), 0, 50) == UserId())
        reply.malformed = !store->ApplyUserInfo(reply.body.subspan(kUserInfoOffset));
    reply.complete(1);
}

void CTradeSession::OnValidProductsReply(ReplyContext &reply) {
    if (!reply.successful) {
        reply.complete(0);
        return;
    }
    uint32_t count = 0;
    ByteSpan entries;
    if (!readList(reply.body, kValidProductEntrySize, false, count, entries)) {
        reply.malformed = true;
        return;
    }
    // The span covers whole entries, but their contents are judged by the store: when it gives
    // false the reply is marked malformed.
    if (session::ISessionStore *store = Store())
        reply.malformed = !store->ApplyValidProducts(entries, count);
    reply.complete(1);
}

void CTradeSession::OnProductGroupsReply(ReplyContext &reply) {
    if (!reply.successful) {
        reply.complete(0);
        return;
    }
    uint32_t count = 0;
    ByteSpan names;
    // This is the one list here with a 16-bit count; reading 32 bits would take in the two unused
    // bytes after it.
    if (!readList(reply.body, kGroupNameEntrySize, true, count, names)) {
        reply.malformed = true;
        return;
    }
    // The store is told which request the names answer. That field is 20 characters wide here and
    // 50 in the product-codes request, so the widths are not interchangeable.
    if (session::ISessionStore *store = Store())
        reply.malformed = !store->ApplyProductGroups(requestText(reply.requestBody(), 0, 20), count, names);
    reply.complete(1);
}

void CTradeSession::OnProductCodesReply(ReplyContext &reply) {
    if (!reply.successful) {
        reply.complete(0);
        return;
    }
    uint32_t count = 0;
    ByteSpan codes;
    if (!readList(reply.body, kProductCodeEntrySize, false, count, codes)) {
        reply.malformed = true;
        return;
    }
    if (session::ISessionStore *store = Store())
        reply.malformed = !store->ApplyGroupProducts(requestText(reply.requestBody(), 0, 50), count, codes);
    reply.complete(1);
}

void CTradeSession::OnReqexParamsReply(ReplyContext &reply) {
    if (!reply.successful) {
        reply.complete(0);
        return;
    }
    // The store gets the whole body, status word included, unlike the handlers that cut the head
    // off first.
    if (session::ISessionStore *store = Store())
        reply.malformed = !store->ApplyReqexParams(reply.body);
    reply.complete(1);
}

void CTradeSession::OnAccountingInfoReply(ReplyContext &reply) {
    if (!reply.successful) {
        reply.complete(0);
        return;
    }
    // Keeps the subspan below within the body; exactly 8 bytes pass and give the store an empty
    // span.
    if (reply.body.size() < kAccountingInfoOffset) {
        reply.malformed = true;
        return;
    }
    session::ISessionStore *store = Store();
    if (store && requestText(reply.requestBody(), 0, 20) == UserId())
        reply.malformed = !store->ApplyAccountingInfo(reply.body.subspan(kAccountingInfoOffset));
    reply.complete(1);
}

void CTradeSession::OnRightsReply(ReplyContext &reply) {
    if (!reply.successful) {
        reply.complete(0);
        return;
    }
    uint32_t count = 0;
    ByteSpan names;
    if (!readList(reply.body, kRightNameEntrySize, false, count, names)) {
        reply.malformed = true;
        return;
    }
    ApplyRights(requestText(reply.requestBody(), 0, 50), count, names);
    reply.complete(1);
    // Sent after the rights are applied, so a main frame that reacts to it finds the new ones in
    // the store.
    SendCastToFrame(CAST_GETRIGHTS, reply.requestBody());
}

void CTradeSession::ApplyRights(std::u16string_view requestedId, uint32_t count, ByteSpan entries) {
    session::ISessionStore *store = Store();
    if (!store)
        return;
    // The first set follows the store's own user, but while no account is current it takes the
    // rights of whichever id was asked for.
    if (requestedId == store->ownUserId() || store->currentAccount().empty())
        store->ApplyRightsA(entries, count);
    // Not an else: one reply can fill both sets, as when the requested id is both the store's own
    // user and the session's user.
    if (requestedId == UserId())
        store->ApplyRightsB(entries, count);
}

void CTradeSession::OnUserBankReply(ReplyContext &reply) {
    if (!reply.successful) {
        reply.complete(0);
        return;
    }
    uint32_t count = 0;
    ByteSpan entries;
    if (!readList(reply.body, kUserBankEntrySize, false, count, entries)) {
        reply.malformed = true;
        return;
    }
    session::ISessionStore *store = Store();
    // An empty list leaves the store's banks as they are rather than clearing them, and still
    // counts as success.
    if (count != 0 && store)
        reply.malformed = !store->ApplyUserBanks(entries, count);
    reply.complete(1);
}

void CTradeSession::OnResultOnlyReply(ReplyContext &reply) {
    reply.complete(reply.successful ? 1 : 0);
}

void CTradeSession::OnAccountRefreshReply(ReplyContext &reply) {
    // No result is set on either path, and a failed refresh leaves the store's figures unchanged.
    if (!reply.successful)
        return;
    if (session::ISessionStore *store = Store())
        store->ApplyAccountRefresh(reply.body);
}

// ---------------------------------------------------------------------------------------------
// Administrator, bank and margin-check replies

void CTradeSession::OnAdminDirectoryReply(ReplyContext &reply) {
    uint32_t count = 0;
    ByteSpan entries;
    session::ISessionStore *store = Store();
    if (reply.successful && readList(reply.body, sizeof(tagDIRECTORYENTRY), false, count, entries) && store)
        store->ApplyAdminDirectory(requestText(reply.requestBody(), 0, 50), count, entries);
    // Sent on failure too, and without data: the cast only says that the directory was answered,
    // and the entries are looked up in the store.
    SendCastToFrame(CAST_ADMINDIRECTORY, {});
}

void CTradeSession::OnAdminGroupUsersReply(ReplyContext &reply) {
    uint32_t count = 0;
    ByteSpan entries;
    session::ISessionStore *store = Store();
    // The order of the tests matters: the store must be known before its user id is asked for, and
    // the list must be read before the loop uses the count.
    if (reply.successful && store && readList(reply.body, sizeof(tagDIRECTORYENTRY), false, count, entries) &&
        platform::equalsNoCase(requestText(reply.requestBody(), 0, 50), store->ownUserId())) {
        platform::ByteReader reader(entries.data(), entries.size());
        for (uint32_t i = 0; i < count; ++i) {
            tagDIRECTORYENTRY entry{};
            // The result needs no test, since readList has cut the span to count times 204 bytes;
            // 3 entries are exactly 612.
            reader.record(entry);
            // Only groups are passed on; user entries, kinds 1 and 2, are skipped.
            if (entry.kind == 0)
                store->ApplyAdminGroups(platform::fieldView(entry.name), platform::fieldView(entry.description));
        }
    }
    SendCastToFrame(CAST_ADMINGROUPUSERS, {});
}

void CTradeSession::OnViewUserAccountReply(ReplyContext &reply) {
    const ByteSpan request = reply.requestBody();
    // The account to switch to is taken from the request's second field. The size test keeps the
    // subspan valid, and a request too short for it is handled as a failed switch.
    if (reply.successful && request.size() >= offsetof(tagTWOID50BODY, second))
        SendCastToFrame(CAST_VIEWUSERACCOUNT, request.subspan(offsetof(tagTWOID50BODY, second)));
    else
        SendCastToFrame(CAST_ACCOUNTSWITCHFAILED, {}); // the switch asked for will not come
}

void CTradeSession::OnLeaveUserAccountReply(ReplyContext &reply) {
    // A failed return gives the same cast as a failed switch to an account, so the main frame has
    // one failure to handle.
    SendCastToFrame(reply.successful ? CAST_LEAVEUSERACCOUNT : CAST_ACCOUNTSWITCHFAILED, {});
}

void CTradeSession::OnCastReply(ReplyContext &reply) {
    // The request type serves as the cast kind, which lets one handler take several routes. A type
    // routed here therefore needs a record in DecodeCast, or the main frame gets nothing.
    if (reply.successful)
        SendCastToFrame(reply.request.record.type(), reply.body);
}

// The check window waits for this reply with its controls disabled: an unsuccessful one goes to
// the main frame too, which empties the rows and so gives the window its controls back.
void CTradeSession::OnBankTransferQueryReply(ReplyContext &reply) {
    if (reply.successful)
        SendCastToFrame(CAST_BANKTRANSFERQUERY, reply.body);
    else if (Gui().hasMainFrame())
        SendErrorCastToFrame(CAST_BANKTRANSFERQUERY, reply.body);
}

void CTradeSession::OnAdminUserInfoReply(ReplyContext &reply) {
    session::ISessionStore *store = Store();
    // Applied before complete, so the data is in the store when the waiter sends the next request.
    if (reply.successful && store)
        store->ApplyAdminUserInfo(reply.body);
    // The next user's request waits for this one either way.
    reply.complete(reply.successful ? 1 : 0);
}

void CTradeSession::OnAdminUserOnlineReply(ReplyContext &reply) {
    // An unsuccessful reply sends no cast, but the waiter below is still released with 0.
    if (reply.successful)
        SendCastToFrame(CAST_ADMINUSERONLINE, reply.body);
    reply.complete(reply.successful ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Quote subscriptions

void CTradeSession::OnSubscribeReply(ReplyContext &reply) {
    tagSUBSCRIBEBODY request{};
    platform::ByteReader requestReader(reply.requestBody().data(), reply.requestBody().size());
    tagSUBSCRIBEREPLY head{};
    platform::ByteReader reader(reply.body.data(), reply.body.size());
    // Statuses 0 and 1 both go on and record the id, but only 0 has a snapshot to pass on. The
    // request is read back because the reply holds no kind or code, just a status and an id.
    if (!requestReader.record(request) || reply.error != 0 || reply.status > 1)
        return;
    if (!reader.record(head)) {
        reply.malformed = true;
        return;
    }
    // The request carries the code in 8-bit GBK, while the table compares and stores UTF-16.
    const std::u16string code = platform::gbkFieldText(request.code);
    switch (request.kind) {
    case SUBSCRIBE_QUOTE:
    case SUBSCRIBE_DEPTH:
    case SUBSCRIBE_LONGDEPTH:
        // Recorded before the snapshot is sent, because book data carries only the id and its
        // product is found through this table.
        AddQuoteSubscription(request.kind, code, head.id);
        // The head was read in full, so the body has at least 8 bytes and the subspan is valid, if
        // perhaps empty.
        if (reply.status == 0)
            SendBookDataToFrame({head.id, request.kind, 1}, reply.body.subspan(sizeof head));
        break;
    // Only the id is recorded here; nothing after the head is passed on as a snapshot.
    case SUBSCRIBE_MINUTE:
        AddQuoteSubscription(request.kind, code, head.id);
        break;
    default:
        break;
    }
}
