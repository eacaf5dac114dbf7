// The administrator's directory of groups and users, each user's figures and login state, the
// recomputation of their profit from the current prices, the users' sort for the margin-check
// grid, and the predefined administrator messages of "UserDefMsg.ini".
#include "Quorvex/session/TradingDataStore.h"

#include "Quorvex/session/ReplyRecords.h"
#include "Quorvex/session/StoreSort.h"
#include "platform/core/ByteReader.h"
#include "platform/core/Gbk.h"
#include "platform/core/IniFile.h"
#include "platform/core/Paths.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/Utf16.h"

#include <algorithm>

using platform::copyField;
using platform::equalsNoCase;
using platform::fieldView;
using platform::gbkFieldText;

namespace {

constexpr std::string_view kUserMessagesFile = "UserDefMsg.ini";
constexpr std::string_view kUserMessagesSection = "USEDEFMSG";
constexpr size_t kPushedGroupBytes = 23; // a 24-byte 8-bit field holds 23 bytes and its zero

// Wide enough for the longest message the saver writes (three UTF-8 bytes a unit at most), and
// for the whole file of them up to a bound no real list reaches.
const platform::IniFile::Limits kUserMessageLimits{32u << 20, store::kUserMessageMaxChars * 3 + 64,
                                                   store::kUserMessagesMax + 16};

// Records of T from `offset` on, at most `count`, as many as fit.
template <class T> std::vector<T> readEntries(const void *body, size_t size, size_t offset, uint32_t count) {
    std::vector<T> out;
    // A null body is handed over with size 0, so whatever length came with it is ignored.
    platform::ByteReader reader(body, body ? size : 0);
    if (!reader.seek(offset))
        return out;
    // The count comes from the message, so no memory is reserved for it and the loop ends at the
    // first record that does not fit. A count of 1000 with bytes for three records gives three.
    for (uint32_t i = 0; i < count; ++i) {
        T e;
        if (!reader.record(e))
            break;
        out.push_back(e);
    }
    return out;
}

// A message on one line: backslash, CR and LF escaped.
std::string escapeMessage(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The backslash must be escaped along with the line breaks. Otherwise a message in which
        // the user typed a backslash and an n would come back from unescapeMessage with a line
        // break in it.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Undoes escapeMessage. An escape other than n or r stands for the character itself: a doubled
// backslash gives one backslash, and a backslash before q gives just q.
std::string unescapeMessage(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept as it is; without this
        // test the read below would run past the end.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// Numbers start at 1, so the message at index 0 is stored under "Msg1". Reader and writer both
// take their keys from here and must go on agreeing.
std::string messageKey(uint32_t number) {
    return "Msg" + std::to_string(number);
}

// Replaces the list with the messages of the file. MsgCount decides how many are read, so keys
// beyond it are ignored, and a missing key within it gives an empty message that keeps the later
// ones at their numbers.
void messagesFromIni(const platform::IniFile &ini, std::vector<std::u16string> &messages) {
    const int stated = ini.intValue(kUserMessagesSection, "MsgCount", 0);
    // The count is text from a file: a negative one becomes 0, and a large one stops at
    // kUserMessagesMax before it drives the loop.
    const uint32_t count = static_cast<uint32_t>(std::clamp<int>(stated, 0, store::kUserMessagesMax));
    messages.clear();
    for (uint32_t i = 1; i <= count; ++i) {
        std::u16string text = platform::fromUtf8(unescapeMessage(ini.value(kUserMessagesSection, messageKey(i), "")));
        // The limit counts UTF-16 units after unescaping and decoding, the same measure by which
        // WriteUserMessages cuts.
        if (text.size() > store::kUserMessageMaxChars)
            text.resize(store::kUserMessageMaxChars);
        messages.push_back(std::move(text));
    }
}

using UserPtr = std::unique_ptr<tagADMINUSER>;

// These two wrappers let a column be written as a plain field access. They dereference the pointer
// unchecked, so adminUsers must never hold a null entry. Numbers are compared as double whatever
// the field's own type.
template <class F> store::SortColumn<UserPtr> number(F f) {
    return store::numberColumn<UserPtr>([f](const UserPtr &u) { return static_cast<double>(f(*u)); });
}
template <class F> store::SortColumn<UserPtr> text(F f) {
    return store::textColumn<UserPtr>([f](const UserPtr &u) { return f(*u); });
}

// The margin-check grid's columns; the "-" columns keep the order.
const std::vector<store::SortColumn<UserPtr>> &userColumns() {
    using U = tagADMINUSER;
    // The column number passed to SortAdminUsers is looked up in this table, so an entry added or
    // removed in the middle shifts the meaning of the ones after it. The table is built once, on
    // the first call.
    static const std::vector<store::SortColumn<UserPtr>> columns = {
        number([](const U &u) { return u.isKind2; }),
        text([](const U &u) { return fieldView(u.userId); }),
        number([](const U &u) { return u.marginLevel; }),
        nullptr,
        number([](const U &u) { return u.marginCall; }),
        number([](const U &u) { return u.buyingPower; }),
        number([](const U &u) { return u.initialMargin; }),
        number([](const U &u) { return u.maintenanceMargin; }),
        nullptr,
        number([](const U &u) { return u.cash; }),
        number([](const U &u) { return u.creditLimit; }),
        nullptr,
        number([](const U &u) { return u.netEquity; }),
        number([](const U &u) { return u.profitLoss; }),
        number([](const U &u) { return u.fee; }),
        number([](const U &u) { return u.totalEquity; }),
        number([](const U &u) { return u.marketValue; }),
        number([](const U &u) { return u.maxMargin; }),
        nullptr,
        number([](const U &u) { return u.count1; }),
        number([](const U &u) { return u.positionCount; }),
        nullptr,
        number([](const U &u) { return u.online; }),
        text([](const U &u) { return fieldView(u.address); }),
    };
    return columns;
}

// Takes over the figures as sent. The caller must recompute afterwards: netEquity and buyingPower
// are overwritten from the last prices, and basePL is only the starting amount from which
// profitLoss is worked out. The position count is left out because the caller sets it from the
// positions really read.
void copyFigures(tagADMINUSER &u, const store::AdminFiguresWire &f) {
    copyField(u.currency, gbkFieldText(f.currency));
    u.marginLevel = f.marginLevel;
    u.marginCall = f.marginCall;
    u.buyingPower = f.buyingPower;
    u.initialMargin = f.initialMargin;
    u.maintenanceMargin = f.maintenanceMargin;
    u.cash = f.cash;
    u.creditLimit = f.creditLimit;
    u.netEquity = f.netEquity;
    u.basePL = f.basePL;
    u.fee = f.fee;
    u.totalEquity = f.totalEquity;
    u.marketValue = f.marketValue;
    u.maxMargin = f.maxMargin;
    u.riskLimit = f.riskLimit;
    u.marginCallFlag = f.marginCallFlag;
    u.count1 = f.count1;
    u.count2 = f.count2;
}

} // namespace

namespace store {

// Tells whether a pushed group name means a stored group. The full names are compared first; if
// they differ, the stored name is cut to the bytes a push can carry and compared again. A stored
// name of 30 Latin letters therefore matches a push with its first 23.
bool AdminGroupMatches(std::u16string_view stored, std::u16string_view pushed) {
    if (equalsNoCase(stored, pushed))
        return true;
    // The cut has to be made on the GBK bytes, since the field's limit counts bytes and a Chinese
    // character takes two of them.
    const std::string gbk = platform::toGbk(stored);
    const std::u16string cut =
        platform::fromGbk(std::string_view(gbk).substr(0, platform::gbkCutLength(gbk, kPushedGroupBytes)));
    return equalsNoCase(cut, pushed);
}

// The caller's list is left untouched when the text cannot be parsed.
bool ReadUserMessages(std::string_view text, std::vector<std::u16string> &messages) {
    platform::IniFile ini(kUserMessageLimits);
    if (!ini.parse(text))
        return false;
    messagesFromIni(ini, messages);
    return true;
}

// Builds the file text under the same bounds the reader applies: at most kUserMessagesMax
// messages, with MsgCount stating the number really written, not the size of the list passed in.
std::string WriteUserMessages(const std::vector<std::u16string> &messages) {
    platform::IniFile ini(kUserMessageLimits);
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(messages.size(), kUserMessagesMax));
    ini.setValue(kUserMessagesSection, "MsgCount", std::to_string(count));
    for (uint32_t i = 0; i < count; ++i) {
        // The cut comes before the escaping. Cutting the escaped text could split a backslash from
        // the letter after it and change the end of the message.
        const std::u16string_view message = std::u16string_view(messages[i]).substr(0, store::kUserMessageMaxChars);
        ini.setValue(kUserMessagesSection, messageKey(i + 1), escapeMessage(platform::toUtf8(message)));
    }
    return ini.serialize();
}

} // namespace store

// --- lookups (the caller holds the lock) ---

tagADMINGROUP *CTradingDataStore::findAdminGroupLocked(std::u16string_view name) const {
    // Names are compared without regard to case. The list owns the record, and each one is
    // allocated on its own, so the pointer stays good while the list grows or is sorted, until the
    // record is removed.
    for (const auto &g : adminGroups)
        if (equalsNoCase(fieldView(g->name), name))
            return g.get();
    return nullptr;
}

tagADMINUSER *CTradingDataStore::findAdminUserLocked(std::u16string_view userId) const {
    for (const auto &u : adminUsers)
        if (equalsNoCase(fieldView(u->userId), userId))
            return u.get();
    return nullptr;
}

// CountUsersOfGroup and GetUserOfGroup both use this to leave the logged-in administrator's own
// entry out of the group.
bool CTradingDataStore::isOwnUserLocked(std::u16string_view userId) const {
    return equalsNoCase(userId, fieldView(ownUserId));
}

// Destroys the records, so pointers obtained earlier from GetChildGroup or GetUserOfGroup must not
// be used after it.
void CTradingDataStore::clearAdminLocked() {
    adminGroups.clear();
    adminUsers.clear();
    userMessages.clear();
}

// --- directory ---

int CTradingDataStore::ApplyAdminDirectory(std::u16string_view group, uint32_t count, const void *entries,
                                           size_t size) {
    // The entries are decoded before the lock is taken, so other threads do not wait for the
    // parsing.
    const auto list = readEntries<tagDIRECTORYENTRY>(entries, size, 0, count);
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    tagADMINGROUP *requested = findAdminGroupLocked(group);
    // An answer for a group that is not in the directory is dropped and still counts as handled.
    if (!requested)
        return 1;
    requested->loaded = 1;
    // The parent is taken from the stored record and not from the argument, so the children carry
    // the stored spelling even when the request differed in case.
    const std::u16string parent(fieldView(requested->name));
    for (const tagDIRECTORYENTRY &e : list) {
        const std::u16string_view name = fieldView(e.name);
        // Kind 0 is a group, 1 and 2 are users, and other kinds are passed over. A name already
        // known is skipped, so the same answer received twice adds nothing and does not reset a
        // child group's loaded mark. A new group starts with loaded at 0 until its own directory
        // is applied.
        if (e.kind == 0 && !findAdminGroupLocked(name)) {
            auto g = std::make_unique<tagADMINGROUP>();
            *g = {};
            copyField(g->name, name);
            copyField(g->description, fieldView(e.description));
            copyField(g->parent, parent);
            adminGroups.push_back(std::move(g));
        } else if ((e.kind == 1 || e.kind == 2) && !findAdminUserLocked(name)) {
            auto u = std::make_unique<tagADMINUSER>();
            copyField(u->userId, name);
            copyField(u->group, parent);
            u->isKind2 = e.kind == 2 ? 1 : 0;
            adminUsers.push_back(std::move(u));
        }
    }
    return 1;
}

void CTradingDataStore::ApplyAdminGroups(std::u16string_view name, std::u16string_view description) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // A known group keeps its description, parent and loaded mark. A new one is given no parent,
    // so it is found as a child of the empty name.
    if (findAdminGroupLocked(name))
        return;
    auto g = std::make_unique<tagADMINGROUP>();
    *g = {};
    copyField(g->name, name);
    copyField(g->description, description);
    adminGroups.push_back(std::move(g));
}

uint32_t CTradingDataStore::GetAdminGroupFlag(std::u16string_view name) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    const tagADMINGROUP *g = findAdminGroupLocked(name);
    // An unknown group answers 1, the same as a loaded one, so it does not look like a group whose
    // directory is still to be fetched.
    return g ? g->loaded : 1;
}

uint32_t CTradingDataStore::CountChildGroups(std::u16string_view parent) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return static_cast<uint32_t>(std::count_if(adminGroups.begin(), adminGroups.end(), [&](const auto &g) {
        return equalsNoCase(fieldView(g->parent), parent);
    }));
}

// The pointer is used after the lock is released. It ends with the record, at the latest when
// ClearAdminData runs.
const tagADMINGROUP *CTradingDataStore::GetChildGroup(std::u16string_view parent, uint32_t n) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // The test of n stands last, so only children of this parent use up a number. With n = 1 the
    // first child compares 1 and leaves 0, and the second is returned.
    for (const auto &g : adminGroups)
        if (equalsNoCase(fieldView(g->parent), parent) && n-- == 0)
            return g.get();
    return nullptr;
}

std::u16string CTradingDataStore::GetChildGroupName(std::u16string_view parent, uint32_t n) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // The mutex is recursive, so the nested call may lock again. Holding it here as well keeps the
    // record alive until its text is copied.
    const tagADMINGROUP *g = GetChildGroup(parent, n);
    // The text returned is the group's description, not its name; it is empty when n is beyond the
    // last child.
    return g ? std::u16string(fieldView(g->description)) : std::u16string();
}

uint32_t CTradingDataStore::CountUsersOfGroup(std::u16string_view group) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    uint32_t n = 0;
    // The filter must stay the same as in GetUserOfGroup, or a loop from 0 up to this count would
    // miss users or run off the end.
    for (const auto &u : adminUsers)
        n += equalsNoCase(fieldView(u->group), group) && !isOwnUserLocked(fieldView(u->userId));
    return n;
}

const tagADMINUSER *CTradingDataStore::GetUserOfGroup(std::u16string_view group, uint32_t n) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    for (const auto &u : adminUsers)
        if (equalsNoCase(fieldView(u->group), group) && !isOwnUserLocked(fieldView(u->userId)) && n-- == 0)
            return u.get();
    return nullptr;
}

// --- figures and login state ---

int CTradingDataStore::ApplyAdminUserInfo(const void *body, size_t size) {
    // Replaces one user's figures and positions. Only a body too short for the fixed part is
    // refused; a user who is not in the directory is ignored with 1.
    store::AdminFiguresWire f;
    if (!store::readRecordAt(body, size, 0, f))
        return 0;
    // The positions follow directly after the fixed part. If 5 are stated and 3 fit, 3 are kept
    // and the user's positionCount becomes 3.
    const auto wire =
        readEntries<store::AdminPositionWire>(body, size, sizeof(store::AdminFiguresWire), f.positionCount);
    const std::u16string id = gbkFieldText(f.userId);
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    tagADMINUSER *u = findAdminUserLocked(id);
    if (!u)
        return 1;
    copyFigures(*u, f);
    u->positions.clear();
    for (const store::AdminPositionWire &w : wire) {
        tagADMINPOSITION p = {};
        copyField(p.code, gbkFieldText(w.code));
        p.quantity = w.quantity;
        p.isShort = w.isShort;
        p.openPrice = w.openPrice;
        u->positions.push_back(p);
    }
    u->positionCount = static_cast<uint32_t>(u->positions.size());
    // Has to come after the positions are in place, because the profit is summed from them. It
    // goes over the whole list of users, not just this one.
    recomputeAdminFiguresLocked();
    return 1;
}

void CTradingDataStore::RecomputeAdminFigures() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    recomputeAdminFiguresLocked();
}

// Each user's profit from its positions at the last prices. A position whose product has no
// parameters, or no price yet, adds nothing (a missing price is not a price of 0).
void CTradingDataStore::recomputeAdminFiguresLocked() {
    for (const auto &user : adminUsers) {
        tagADMINUSER &u = *user;
        // Each run starts again from basePL, so running it on every price change does not add the
        // same profit twice.
        double profit = u.basePL;
        for (const tagADMINPOSITION &e : u.positions) {
            const std::u16string_view code = fieldView(e.code);
            const tagPRODUCTPARAM *m = findParamLocked(code);
            const tagPRODUCTRECORD *product = findProductLocked(code);
            if (!m || !product || product->last == 0.0)
                continue;
            const double q = e.quantity;
            // For quantity 2, open price 100, last price 105 and multiplier 50 the change is (210
            // - 200) * 50 = 500. The quantity carries no direction here: isShort turns it into
            // -500.
            const double change = (q * product->last - q * e.openPrice) * m->multiplier;
            profit += e.isShort != 0 ? -change : change;
        }
        u.profitLoss = profit;
        // With cash 500, profit 500, fee 20, credit limit 1000 and initial margin 300, net equity
        // is 980 and buying power 1680.
        u.netEquity = profit + u.cash - u.fee;
        u.buyingPower = u.creditLimit + u.cash + profit - u.initialMargin - u.fee;
    }
}

int CTradingDataStore::ApplyUserOnlineInfo(const void *body, size_t size) {
    uint32_t count = 0;
    if (!body || !platform::readAt(body, size, store::kOnlineCountOffset, count))
        return 0;
    const auto entries = readEntries<store::OnlineEntryWire>(body, size, store::kOnlineEntriesOffset, count);
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // The message is the full list of who is online. Everyone is set offline first, so a user
    // missing from it ends offline with no address.
    for (const auto &u : adminUsers) {
        u->online = 0;
        copyField(u->address, u"");
    }
    for (const store::OnlineEntryWire &e : entries) {
        tagADMINUSER *u = findAdminUserLocked(gbkFieldText(e.userId));
        if (!u)
            continue;
        copyField(u->address, gbkFieldText(e.address));
        copyField(u->onlineText, gbkFieldText(e.phone));
        u->riskLimit = e.riskLimit;
        // An entry with an empty address counts as offline, although the user is listed.
        u->online = fieldView(u->address).empty() ? 0 : 1;
    }
    return 1;
}

int CTradingDataStore::UpdateUserFromPush(const void *body, size_t size) {
    store::AdminUserPushWire p;
    if (!store::readRecordAt(body, size, 0, p))
        return 0;
    const std::u16string id = gbkFieldText(p.userId);
    // Going offline wipes the address too. Here the push's own flag decides the state, not the
    // address as in ApplyUserOnlineInfo.
    const std::u16string address = p.offline == 0 ? gbkFieldText(p.address) : std::u16string();
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (tagADMINUSER *u = findAdminUserLocked(id)) {
        u->online = p.offline == 0 ? 1 : 0;
        copyField(u->address, address);
    }
    return 1;
}

void CTradingDataStore::SetAdminUserValue(std::u16string_view userId, uint32_t value) {
    // The same user may be both in the directory and the account now open. The two copies of the
    // flag are set independently, and each refreshes its own part of the screen.
    withLock([&](store::Outbox &out) {
        if (tagADMINUSER *u = findAdminUserLocked(userId)) {
            u->marginCallFlag = value;
            out.refresh(store::Outbox::ADMIN_USERS);
        }
        if (equalsNoCase(userId, fieldView(currentAccount))) {
            account.marginCallFlag = value;
            out.refresh(store::Outbox::BALANCE);
        }
    });
}

void CTradingDataStore::SetAdminGroupValue(std::u16string_view group, uint32_t value) {
    withLock([&](store::Outbox &out) {
        // The pushed name may be cut short, so an exact lookup would miss long names. The first
        // match in list order takes the value.
        for (const auto &g : adminGroups)
            if (store::AdminGroupMatches(fieldView(g->name), group)) {
                g->value = value;
                break;
            }
        // The change is published even when no stored group matched, under the name as pushed.
        // That name is copied into the call because the argument is only a view and may be gone
        // when the call runs.
        out.call([name = std::u16string(group), value](const store::StoreServices &s) {
            store::Outbox::onGuiThread(s, [name, value](store::ChangeHub &changes) {
                changes.Publish(store::Change::Text(store::Topic::AdminGroup, name, value));
            });
        });
    });
}

void CTradingDataStore::SortAdminUsers(uint32_t column, uint32_t flag) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // The list itself is reordered, so the numbers GetUserOfGroup counts by follow the new order.
    store::sortByColumn(adminUsers, userColumns(), column, flag, true);
}

void CTradingDataStore::ClearAdminData() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    clearAdminLocked();
}

// --- predefined messages ---

int CTradingDataStore::LoadUserDefinedMessages() {
    return LoadUserDefinedMessages(platform::userOrProgramFile(kUserMessagesFile));
}

int CTradingDataStore::LoadUserDefinedMessages(const std::filesystem::path &file) {
    std::vector<std::u16string> messages;
    std::error_code error;
    // The error code form does not throw; a path that cannot be examined is treated as a missing
    // file.
    const bool exists = std::filesystem::exists(file, error);
    platform::IniFile ini(kUserMessageLimits);
    const bool read = exists && ini.load(file);
    if (read)
        messagesFromIni(ini, messages);
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // The stored list is replaced in each case, and is empty when there was no file or it could
    // not be read.
    userMessages = std::move(messages);
    // A missing file is a normal start without messages and gives 1. Only a file that exists but
    // cannot be read gives 0.
    return !exists || read ? 1 : 0;
}

int CTradingDataStore::SaveUserDefinedMessages() {
    // Saving goes to the user data folder only, unlike loading, which asks userOrProgramFile for
    // the path.
    return SaveUserDefinedMessages(platform::joinPath(platform::userDataFolder(), kUserMessagesFile));
}

int CTradingDataStore::SaveUserDefinedMessages(const std::filesystem::path &file) {
    std::vector<std::u16string> messages;
    {
        // The list is copied under the lock and written after it is released, so a slow disk does
        // not hold up the store.
        std::lock_guard<std::recursive_mutex> guard(mutex_);
        messages = userMessages;
    }
    return WriteUserDefinedMessages(messages, file);
}

// Writes the caller's list without taking it into the store: userMessages stays as it was.
int CTradingDataStore::SaveUserDefinedMessages(const std::vector<std::u16string> &messages) {
    return WriteUserDefinedMessages(messages, platform::joinPath(platform::userDataFolder(), kUserMessagesFile));
}

int CTradingDataStore::WriteUserDefinedMessages(const std::vector<std::u16string> &messages,
                                                const std::filesystem::path &file) {
    const std::string text = store::WriteUserMessages(messages);
    if (text.size() > kUserMessageLimits.fileBytes)
        return 0; // the reader would refuse it; the file on disk stays as it was
    return platform::replaceFile(file, text) ? 1 : 0;
}
