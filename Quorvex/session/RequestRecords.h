// Bodies of the requests the client sends, as they follow the 16-byte record header. The broker
// simulator reads requests through the same definitions. UTF-16 fields hold N characters,
// 8-bit fields N bytes of GBK text; every text is zero-terminated within its field.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/Guid.h"

// Record length = header + body, for every fixed-size request.
inline constexpr uint32_t kRecordHeaderSize = 16;
template <class Body> constexpr uint32_t recordSizeOf() {
    return kRecordHeaderSize + sizeof(Body);
}

// Bodies made of one user or group id (GetUss, GETUSERINFO, GetRights, the directory requests,
// the margin check of one user, the return to the own account, the product codes of a group).
struct tagID50BODY {
    char16_t id[50];
};
static_assert(sizeof(tagID50BODY) == 100);

struct tagPRELOGINBODY {
    char16_t userId[20];
    char16_t ownVersion[64];
};
static_assert(sizeof(tagPRELOGINBODY) == 168 && offsetof(tagPRELOGINBODY, ownVersion) == 40);

struct tagLOGINBODY {
    char16_t userId[20];
    char16_t password[20];
};
static_assert(sizeof(tagLOGINBODY) == 80 && offsetof(tagLOGINBODY, password) == 40);

struct tagSHAREDKEYBODY {
    uint32_t materialSize; // 256
    uint8_t material[256];
};
static_assert(sizeof(tagSHAREDKEYBODY) == 260);

struct tagCONNECTUSSBODY {
    char16_t token[40];
    char16_t ownVersion[64];
    uint32_t kind; // 2 trade, 4 price
};
static_assert(sizeof(tagCONNECTUSSBODY) == 212 && offsetof(tagCONNECTUSSBODY, ownVersion) == 80 &&
              offsetof(tagCONNECTUSSBODY, kind) == 208);

// Market id (product groups) and user id (accounting information).
struct tagID20BODY {
    char16_t id[20];
};
static_assert(sizeof(tagID20BODY) == 40);

// GetReqexParams and the administrator figures of one user.
struct tagID8X10BODY {
    char id[10];
};
static_assert(sizeof(tagID8X10BODY) == 10);

struct tagGETORDERSBODY {
    char userId[10];
    char secondUserId[10];
};
static_assert(sizeof(tagGETORDERSBODY) == 20 && offsetof(tagGETORDERSBODY, secondUserId) == 10);

// GetUserBank and the statement confirmation.
struct tagID8X50BODY {
    char id[50];
};
static_assert(sizeof(tagID8X50BODY) == 50);

// The statement and the bank-transfer query: an account and a date range (YYYYMMDD numbers).
struct tagDATERANGEBODY {
    char id[52];
    uint32_t firstDate;
    uint32_t lastDate;
};
static_assert(sizeof(tagDATERANGEBODY) == 60 && offsetof(tagDATERANGEBODY, firstDate) == 52 &&
              offsetof(tagDATERANGEBODY, lastDate) == 56);

// Account refresh and the forced log-out of a user: two 8-bit ids of 50 bytes.
struct tagTWOID8X50BODY {
    char first[50];
    char second[50];
};
static_assert(sizeof(tagTWOID8X50BODY) == 100 && offsetof(tagTWOID8X50BODY, second) == 50);

// The view of another account: the own user, then the user to view.
struct tagTWOID50BODY {
    char16_t first[50];
    char16_t second[50];
};
static_assert(sizeof(tagTWOID50BODY) == 200 && offsetof(tagTWOID50BODY, second) == 100);

struct tagCHANGEPASSWORDBODY {
    char16_t userId[50];
    char16_t oldPassword[20];
    char16_t newPassword[20];
};
static_assert(sizeof(tagCHANGEPASSWORDBODY) == 180 && offsetof(tagCHANGEPASSWORDBODY, oldPassword) == 100 &&
              offsetof(tagCHANGEPASSWORDBODY, newPassword) == 140);

struct tagBANKTRANSFERBODY {
    char account[50];
    char ownUserId[50];
    char bankCode[16];
    char fundPassword[20];
    char bankPassword[24];
    double amount;
};
static_assert(sizeof(tagBANKTRANSFERBODY) == 168 && offsetof(tagBANKTRANSFERBODY, bankCode) == 100 &&
              offsetof(tagBANKTRANSFERBODY, fundPassword) == 116 &&
              offsetof(tagBANKTRANSFERBODY, bankPassword) == 136 && offsetof(tagBANKTRANSFERBODY, amount) == 160);

struct tagMARGINCHECKDIRBODY {
    char groupId[24];
};
static_assert(sizeof(tagMARGINCHECKDIRBODY) == 24);

// The margin check of a group's users: this head, then n (or n + 1) user ids of UTF-16[50].
struct tagMARGINCHECKUSERSHEAD {
    char16_t ownUserId[50];
    uint32_t count;
};
static_assert(sizeof(tagMARGINCHECKUSERSHEAD) == 104 && offsetof(tagMARGINCHECKUSERSHEAD, count) == 100);
inline constexpr uint32_t kMarginCheckUserEntrySize = 100;

struct tagADMINUSERONLINEBODY {
    char16_t groupId[40];
};
static_assert(sizeof(tagADMINUSERONLINEBODY) == 80);

struct tagACCOUNTCONTROLBODY {
    char16_t userId[50];
    char16_t ownUserId[50];
    uint32_t usageLevel;
};
static_assert(sizeof(tagACCOUNTCONTROLBODY) == 204 && offsetof(tagACCOUNTCONTROLBODY, usageLevel) == 200);

struct tagACCOUNTLIMITBODY {
    char account[10];
    char ownUserId[10];
    char description[4];
    char16_t currency[24];
    uint32_t limitKind; // 0 credit limit, 1 maximum margin, 2 withdrawal amount
    uint32_t unused;
    double amount;
};
static_assert(sizeof(tagACCOUNTLIMITBODY) == 88 && offsetof(tagACCOUNTLIMITBODY, description) == 20 &&
              offsetof(tagACCOUNTLIMITBODY, currency) == 24 && offsetof(tagACCOUNTLIMITBODY, limitKind) == 72 &&
              offsetof(tagACCOUNTLIMITBODY, amount) == 80);

// A message to a user: this head, then the text in UTF-16 with its terminator.
struct tagADMINMESSAGEHEAD {
    uint32_t zero;
    uint32_t charCount; // characters of the text, terminator included
    char recipient[50];
    char ownUserId[50];
};
static_assert(sizeof(tagADMINMESSAGEHEAD) == 108 && offsetof(tagADMINMESSAGEHEAD, recipient) == 8 &&
              offsetof(tagADMINMESSAGEHEAD, ownUserId) == 58);

struct tagSHORTMESSAGEBODY {
    char phone[24];
    char16_t text[164];
};
static_assert(sizeof(tagSHORTMESSAGEBODY) == 352 && offsetof(tagSHORTMESSAGEBODY, text) == 24);

// Quote subscription, on the price connection (kinds 1 to 4) or the main connection (kind 5).
struct tagSUBSCRIBEBODY {
    char code[50];
    uint8_t kind;
    uint8_t unused[3];
};
static_assert(sizeof(tagSUBSCRIBEBODY) == 54 && offsetof(tagSUBSCRIBEBODY, kind) == 50);

// The order-entry record, sent whole as the body of a new or modified order.
struct tagORDERREQUEST {
    char16_t account[20];
    char16_t ownUserId[20];
    char modifiedOrderNo[40]; // empty for a new order
    char code[50];
    char accountCode[16];
    char16_t reference[33];
    uint32_t quantity;
    uint32_t auction;
    uint32_t openClose;
    double price;
    uint32_t validity;
    uint8_t zero[16];
    uint32_t active;
    uint32_t side; // 1 buy, 0 sell
    char condition[132];
};
static_assert(sizeof(tagORDERREQUEST) == 432);
static_assert(offsetof(tagORDERREQUEST, ownUserId) == 40 && offsetof(tagORDERREQUEST, modifiedOrderNo) == 80 &&
              offsetof(tagORDERREQUEST, code) == 120 && offsetof(tagORDERREQUEST, accountCode) == 170 &&
              offsetof(tagORDERREQUEST, reference) == 186 && offsetof(tagORDERREQUEST, quantity) == 252 &&
              offsetof(tagORDERREQUEST, auction) == 256 && offsetof(tagORDERREQUEST, openClose) == 260 &&
              offsetof(tagORDERREQUEST, price) == 264 && offsetof(tagORDERREQUEST, validity) == 272 &&
              offsetof(tagORDERREQUEST, zero) == 276 && offsetof(tagORDERREQUEST, active) == 292 &&
              offsetof(tagORDERREQUEST, side) == 296 && offsetof(tagORDERREQUEST, condition) == 300);

struct tagCANCELORDERBODY {
    char16_t userId[20];
    char16_t initiator[20];
    char condition[128];
    char extOrderNo[13];
    char fixedText[11]; // "10009001"
    char orderNo[16];
    char orderId[40];
    uint32_t quantity;
    uint32_t unused;
    double price;
};
static_assert(sizeof(tagCANCELORDERBODY) == 304);
static_assert(offsetof(tagCANCELORDERBODY, initiator) == 40 && offsetof(tagCANCELORDERBODY, condition) == 80 &&
              offsetof(tagCANCELORDERBODY, extOrderNo) == 208 && offsetof(tagCANCELORDERBODY, fixedText) == 221 &&
              offsetof(tagCANCELORDERBODY, orderNo) == 232 && offsetof(tagCANCELORDERBODY, orderId) == 248 &&
              offsetof(tagCANCELORDERBODY, quantity) == 288 && offsetof(tagCANCELORDERBODY, price) == 296);

struct tagACTIVATEORDERBODY {
    char account[10];
    char ownUserId[10];
    char code[16];
    platform::GUID orderId;
    uint32_t activate; // 1 activate, 0 deactivate
};
static_assert(sizeof(tagACTIVATEORDERBODY) == 56 && offsetof(tagACTIVATEORDERBODY, code) == 20 &&
              offsetof(tagACTIVATEORDERBODY, orderId) == 36 && offsetof(tagACTIVATEORDERBODY, activate) == 52);
