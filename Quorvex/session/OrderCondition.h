// An order's condition as the short 8-bit text that travels in order requests and order records
// ("L", "T(2009-01-09,10:22:32)", "O(1,12.5,13)"): the block it is read into, the table of letters
// and arguments that drives the writer, the reader and the describer, and the three operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The condition block (40 bytes, zeroed before use).
struct tagORDERCONDITION {
    uint8_t letter;  // 0 reads as 'L'
    uint8_t flag;    // written as "Y" (above 0) or "N"
    uint8_t number1; // first small number
    uint8_t number2; // second small number
    uint32_t date;   // year * 65536 + month * 256 + day
    uint32_t time;   // hour * 65536 + minute * 256 + second
    uint32_t reserved;
    double amount1;
    double amount2;
    double amount3;
};
static_assert(sizeof(tagORDERCONDITION) == 40);
static_assert(offsetof(tagORDERCONDITION, letter) == 0);
static_assert(offsetof(tagORDERCONDITION, flag) == 1);
static_assert(offsetof(tagORDERCONDITION, number1) == 2);
static_assert(offsetof(tagORDERCONDITION, number2) == 3);
static_assert(offsetof(tagORDERCONDITION, date) == 4);
static_assert(offsetof(tagORDERCONDITION, time) == 8);
static_assert(offsetof(tagORDERCONDITION, amount1) == 16);
static_assert(offsetof(tagORDERCONDITION, amount2) == 24);
static_assert(offsetof(tagORDERCONDITION, amount3) == 32);

enum OrderConditionArgumentKind : uint8_t {
    CONDITION_DATE = 1,
    CONDITION_TIME = 2,
    CONDITION_FLAG = 3,
    CONDITION_NUMBER = 4,
    CONDITION_AMOUNT = 5,
};

// One argument of a condition text: where it lives in the block and how it is written.
struct tagCONDITIONARGUMENT {
    uint8_t offset;
    uint8_t width;
    uint8_t kind; // OrderConditionArgumentKind
};

// One letter with its arguments in text order.
struct tagCONDITIONROW {
    const tagCONDITIONARGUMENT *arguments;
    char letter; // 0 ends the table
    uint8_t count;
};

// L, T, V, I, E, O, B, H, J, then the row with letter 0.
extern const tagCONDITIONROW OrderConditionTable[10];

// Strings of the language resource module the describer uses. "_ALT" is the wording chosen while
// the application's alternative-wording flag is set.
enum OrderConditionStringId : uint32_t {
    IDS_ORDERCOND_NORMAL = 797,
    IDS_ORDERCOND_TIMED = 798, // year, month, day, hour, minute, second
    IDS_ORDERCOND_VALIDITY1 = 799,
    IDS_ORDERCOND_VALIDITY2 = 800,
    IDS_ORDERCOND_VALIDITY3 = 801,
    IDS_ORDERCOND_TRIGGER1_ALT = 802, // the trigger price
    IDS_ORDERCOND_TRIGGER2_ALT = 803,
    IDS_ORDERCOND_TRIGGER3_ALT = 804,
    IDS_ORDERCOND_ENHANCEDSTOP = 805,
    IDS_ORDERCOND_OCO1_ALT = 806, // the two prices
    IDS_ORDERCOND_OCO2_ALT = 807,
    IDS_ORDERCOND_TRIGGER1 = 812,
    IDS_ORDERCOND_TRIGGER2 = 813,
    IDS_ORDERCOND_TRIGGER3 = 814,
    IDS_ORDERCOND_OCO1 = 815,
    IDS_ORDERCOND_OCO2 = 816,
};

// Where the describer takes its wording from: the language resource module and the application's
// alternative-wording flag. The strings are printf-style formats; each conversion (%d, %u, %f,
// %.2f, %s, ...) takes the next argument, numbers and amounts alike, so "%s" writes an amount as
// the condition text does ("12.5"). "%%" is a percent sign.
class IConditionTextSource {
public:
    virtual ~IConditionTextSource() = default;
    // The string with this id; empty when the module has none.
    virtual std::u16string ResourceString(uint32_t id) const = 0;
    virtual bool AlternativeWording() const = 0;
};

// Writes the zero-terminated text of `block` into `text` (`capacity` bytes) and gives its length;
// 0 with an empty text for a letter the table lacks (or a buffer too small for the text).
size_t RecordToText(const tagORDERCONDITION &block, char *text, size_t capacity);
template <size_t N> size_t RecordToText(const tagORDERCONDITION &block, char (&text)[N]) {
    return RecordToText(block, text, N);
}

// Reads a condition text (up to its end or first zero) into `block`, zeroed first. 1 when read;
// 0 for an unknown letter or a wrong separator, with the block holding what was read.
int TextToRecord(std::string_view text, tagORDERCONDITION &block);

// Writes the readable description of `block` into `text` (`capacity` units, cut to fit and
// zero-terminated) and gives its length in units; empty for letters and numbers without wording.
size_t DescribeOrderCondition(const tagORDERCONDITION &block, char16_t *text, size_t capacity,
                              const IConditionTextSource &source);
template <size_t N>
size_t DescribeOrderCondition(const tagORDERCONDITION &block, char16_t (&text)[N], const IConditionTextSource &source) {
    return DescribeOrderCondition(block, text, N, source);
}
