// Bodies of the replies and pushes that the session itself reads, as they follow the 16-byte
// record header (whose length word counts the body). The broker simulator writes them through
// the same definitions. Entry sizes of the lists that the data store reads are here too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/Time.h"

// Every reply body starts with a status word, every push body (except book data) with an error.
inline constexpr size_t kStatusSize = 4;

// The server list: the only reply without a status word.
struct tagSERVERENTRY {
    char16_t host[16];
    uint32_t port;
    uint32_t kind; // 1 main, 2 trade, 4 price
};
static_assert(sizeof(tagSERVERENTRY) == 40 && offsetof(tagSERVERENTRY, port) == 32 &&
              offsetof(tagSERVERENTRY, kind) == 36);

struct tagSERVERLISTHEAD {
    char16_t highestVersion[64];
    char16_t lowestVersion[64];
    char16_t updateAddress[100];
    uint32_t serverCount; // tagSERVERENTRY records follow
};
static_assert(sizeof(tagSERVERLISTHEAD) == 460 && offsetof(tagSERVERLISTHEAD, lowestVersion) == 128 &&
              offsetof(tagSERVERLISTHEAD, updateAddress) == 256 && offsetof(tagSERVERLISTHEAD, serverCount) == 456);

enum ServerKind : uint32_t {
    SERVER_MAIN = 1,
    SERVER_TRADE = 2,
    SERVER_PRICE = 4,
};

struct tagPRELOGINREPLY {
    uint32_t status;
    platform::SYSTEMTIME serverTime; // UTC
    uint32_t proofLength;            // the proof follows
};
static_assert(sizeof(tagPRELOGINREPLY) == 24 && offsetof(tagPRELOGINREPLY, serverTime) == 4 &&
              offsetof(tagPRELOGINREPLY, proofLength) == 20);

struct tagLOGINREPLY {
    uint32_t status;
    char16_t token[40];
    char loginNotice[24]; // 8-bit
    uint32_t statementAtLogin;
};
static_assert(sizeof(tagLOGINREPLY) == 112 && offsetof(tagLOGINREPLY, token) == 4 &&
              offsetof(tagLOGINREPLY, loginNotice) == 84 && offsetof(tagLOGINREPLY, statementAtLogin) == 108);

struct tagSHAREDKEYREPLY {
    uint32_t status;
    char16_t userId[20];
};
static_assert(sizeof(tagSHAREDKEYREPLY) == 44);

// Replies that carry a list: status, count, then count entries (the product-group reply's count
// is 16-bit; the other two bytes are unused).
struct tagLISTREPLYHEAD {
    uint32_t status;
    uint32_t count;
};
static_assert(sizeof(tagLISTREPLYHEAD) == 8);
inline constexpr size_t kListEntriesOffset = 8;

// The user-information reply: status, a flag that is 1 for a known user, the information.
inline constexpr size_t kUserInfoFlagOffset = 4;
inline constexpr size_t kUserInfoOffset = 8;
inline constexpr size_t kAccountingInfoOffset = 8;

// List entry sizes of the replies that the data store reads.
inline constexpr size_t kValidProductEntrySize = 592;
inline constexpr size_t kGroupNameEntrySize = 100;
inline constexpr size_t kProductCodeEntrySize = 100;
inline constexpr size_t kRightNameEntrySize = 100;
inline constexpr size_t kUserBankEntrySize = 72;

// A margin-check directory entry (directory and group-users replies).
struct tagDIRECTORYENTRY {
    char16_t name[50];
    uint32_t kind; // 0 group, 1 user, 2 user of the second kind
    char16_t description[50];
};
static_assert(sizeof(tagDIRECTORYENTRY) == 204 && offsetof(tagDIRECTORYENTRY, kind) == 100 &&
              offsetof(tagDIRECTORYENTRY, description) == 104);

// The reply to a quote subscription; the first snapshot of a quote or depth follows.
struct tagSUBSCRIBEREPLY {
    uint32_t status;
    uint32_t id;
};
static_assert(sizeof(tagSUBSCRIBEREPLY) == 8);

// Push 1: the data follows the head.
struct tagBOOKDATAHEAD {
    uint32_t id;
    uint8_t kind; // BookDataKind
    uint8_t unused;
    uint16_t count;
};
static_assert(sizeof(tagBOOKDATAHEAD) == 8 && offsetof(tagBOOKDATAHEAD, count) == 6);

// Push 7: one part of the order list; the part's data follows the head.
struct tagORDERLISTPART {
    uint32_t error;
    char userId[12]; // 8-bit
    uint32_t partCount;
    uint32_t partIndex; // from 0
    uint32_t lastPart;  // 1 on the last part
};
static_assert(sizeof(tagORDERLISTPART) == 28 && offsetof(tagORDERLISTPART, partCount) == 16 &&
              offsetof(tagORDERLISTPART, partIndex) == 20 && offsetof(tagORDERLISTPART, lastPart) == 24);

// Push 30: one part of the settlement statement; the part's data follows the head.
struct tagSTATEMENTPART {
    uint32_t error;
    uint32_t unused;
    char userId[52]; // 8-bit
    uint32_t partCount;
    uint32_t partIndex;
    uint32_t lastPart;
};
static_assert(sizeof(tagSTATEMENTPART) == 72 && offsetof(tagSTATEMENTPART, userId) == 8 &&
              offsetof(tagSTATEMENTPART, partCount) == 60 && offsetof(tagSTATEMENTPART, partIndex) == 64 &&
              offsetof(tagSTATEMENTPART, lastPart) == 68);
