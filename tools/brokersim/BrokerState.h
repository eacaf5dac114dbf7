// The broker's inside, shared by its source files: logged-in sessions, connections, accounts,
// the request on its way through a handler, and the small helpers that lay out records.
#pragma once

#include "tools/brokersim/Broker.h"

#include "Quorvex/session/Frame.h"
#include "Quorvex/session/ProtocolTypes.h"

#include "platform/core/ByteReader.h"
#include "platform/core/Gbk.h"
#include "platform/core/Utf16.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace brokersim {

// Connection roles (the server kinds of the server list; the directory and control are ours).
enum Role : uint32_t {
    ROLE_NONE = 0,
    ROLE_MAIN = 1,
    ROLE_TRADE = 2,
    ROLE_PRICE = 4,
    ROLE_DIRECTORY = 8,
    ROLE_CONTROL = 16,
};

struct Broker::Session {
    uint64_t id = 0;
    std::string user;      // the scenario's user name
    std::u16string userId; // as the client sent it
    std::u16string token;
    kelvara::SessionKeys keys;
    bool loggedIn = false;
    std::string viewing; // the account an administrator is looking at (empty: the own one)
    ConnectionId main = 0, trade = 0, price = 0;
    std::vector<std::string> watched; // the users of the last MarginCheckUsers: figures each second
};

struct Broker::Connection {
    ConnectionId id = 0;
    std::u16string peer;
    uint32_t role = ROLE_NONE;
    Session *session = nullptr;
    std::u16string preLoginUser; // the user of the pre-login on a main connection
    uint32_t pushesLeft = 0;     // drop-after-pushes count-down, 0: none
};

struct BankTransferRecord {
    std::string bankCode;
    std::u16string bankName;
    uint32_t direction = 0; // 0 bank to futures, 1 futures to bank
    std::string serialNo;
    double amount = 0.0;
    uint32_t date = 0, time = 0;
};

struct Broker::Account {
    UserSpec spec;
    AccountBook book;
    double creditLimit = 0.0;
    double maxMargin = 0.0;
    double riskLimit = 0.0;
    uint32_t usageLevel = 0;
    double depositsToday = 0.0;
    bool marginCall = false;
    std::vector<BankTransferRecord> transfers;
    Account(const UserSpec &user, uint32_t orderNoBase)
        : spec(user), book(user.name, user.cash, orderNoBase), creditLimit(user.creditLimit), maxMargin(user.maxMargin),
          riskLimit(user.riskLimit), usageLevel(user.usageLevel), marginCall(user.marginCall) {}
};

struct Request {
    Broker::Connection &conn;
    tagMESSAGEHEADER header;
    uint32_t mode;
    const uint8_t *body;
    size_t bodySize;
    Outputs &out;
    bool answered = false;

    // The body as a fixed record; false when it is too short.
    template <class T> bool read(T &out) const {
        platform::ByteReader reader(body, bodySize);
        return reader.record(out);
    }
};

struct Broker::HandlerEntry {
    uint16_t type;
    uint32_t roles;    // the connection roles it is served on
    bool needsLogin;   // an established session (after the shared key)
    bool needsControl; // the right "Account Control"
    Handler handler;
};

namespace wire {

// A record: the header (its length word counting the body only) and the body.
std::vector<uint8_t> record(uint16_t type, uint16_t error, uint64_t sequence, const std::vector<uint8_t> &body);

template <class T> void append(std::vector<uint8_t> &out, const T &value) {
    static_assert(std::is_trivially_copyable_v<T>);
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}
template <class T> std::vector<uint8_t> bytesOf(const T &value) {
    std::vector<uint8_t> out;
    append(out, value);
    return out;
}
inline void appendBytes(std::vector<uint8_t> &out, const uint8_t *data, size_t size) {
    if (!size)
        return;
    const size_t at = out.size();
    out.resize(at + size);
    std::memcpy(out.data() + at, data, size);
}
inline void appendBytes(std::vector<uint8_t> &out, const std::vector<uint8_t> &more) {
    appendBytes(out, more.data(), more.size());
}
inline void appendU32(std::vector<uint8_t> &out, uint32_t v) {
    append(out, v);
}
template <class T> T zeroed() {
    T value;
    std::memset(&value, 0, sizeof value);
    return value;
}

// Fixed text fields from the scenario's UTF-8 texts.
template <size_t N> void put16(char16_t (&field)[N], std::string_view utf8) {
    platform::copyField(field, platform::fromUtf8(utf8));
}
template <size_t N> void put16(char16_t (&field)[N], std::u16string_view text) {
    platform::copyField(field, text);
}
template <size_t N> void put8(char (&field)[N], std::string_view utf8) {
    platform::copyGbkField(field, platform::fromUtf8(utf8));
}
template <size_t N> void put8(char (&field)[N], std::u16string_view text) {
    platform::copyGbkField(field, text);
}

// A received 8-bit or UTF-16 field as UTF-8 (the scenario's names are UTF-8).
template <size_t N> std::string text8(const char (&field)[N]) {
    return platform::toUtf8(platform::gbkFieldText(field));
}
template <size_t N> std::string text16(const char16_t (&field)[N]) {
    return platform::toUtf8(platform::fieldView(field));
}

// "YYYYMMDD" and "HH:MM:SS".
std::string dateText(uint32_t date);
std::string timeText(uint32_t time);

} // namespace wire

// Compares two secrets in constant time for their common length; wipes nothing.
bool secretsEqual(std::string_view a, std::string_view b);
// Overwrites a buffer that held a secret.
void wipe(void *data, size_t size);

// The rights of a user as the rights reply lists them.
std::vector<std::u16string> rightsOf(const UserSpec &user);

} // namespace brokersim
