// The order-condition text: one table of letters and arguments drives the writer, the reader and
// the describer. Texts come from the network as well as from the order windows, so the reader
// stays inside the text it is given and its arithmetic cannot overflow into undefined behaviour.
#include "Quorvex/session/OrderCondition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// An entry gives the field's byte offset in tagORDERCONDITION, and its kind picks the C++ type
// copied there. Offset and kind must therefore change together with the block's layout: 4 is date,
// 8 is time.
constexpr tagCONDITIONARGUMENT kTimed[] = {{4, 4, CONDITION_DATE}, {8, 4, CONDITION_TIME}};
constexpr tagCONDITIONARGUMENT kValidity[] = {{2, 1, CONDITION_NUMBER}, {4, 4, CONDITION_DATE}};
// The number here lives in number2 (offset 3), unlike the other rows, which use number1:
// "I(2,12.5)" sets number2 to 2 and amount1 to 12.5.
constexpr tagCONDITIONARGUMENT kTrigger[] = {{3, 1, CONDITION_NUMBER}, {16, 8, CONDITION_AMOUNT}};
// Entries stand in text order, not memory order. "E(1,10,11,Y,12)" fills number1, amount1,
// amount2, flag and amount3 in turn, although flag is the second byte of the block.
constexpr tagCONDITIONARGUMENT kEnhancedStop[] = {{2, 1, CONDITION_NUMBER},
                                                  {16, 8, CONDITION_AMOUNT},
                                                  {24, 8, CONDITION_AMOUNT},
                                                  {1, 1, CONDITION_FLAG},
                                                  {32, 8, CONDITION_AMOUNT}};
constexpr tagCONDITIONARGUMENT kOco[] = {
    {2, 1, CONDITION_NUMBER}, {16, 8, CONDITION_AMOUNT}, {24, 8, CONDITION_AMOUNT}};
// The first amount in the text goes to amount3: "B(1,10,11,12,N)" gives amount3 = 10, amount1 = 11
// and amount2 = 12. Sorting the entries by offset would change the text format.
constexpr tagCONDITIONARGUMENT kBullBear[] = {{2, 1, CONDITION_NUMBER},
                                              {32, 8, CONDITION_AMOUNT},
                                              {16, 8, CONDITION_AMOUNT},
                                              {24, 8, CONDITION_AMOUNT},
                                              {1, 1, CONDITION_FLAG}};

} // namespace

// Each count must equal the length of its array, since the loops of the writer and the reader run
// on it alone. O, H and J share one argument list and differ just in their letter. The last row
// must keep letter 0, which is what stops findRow.
const tagCONDITIONROW OrderConditionTable[10] = {
    {nullptr, 'L', 0}, {kTimed, 'T', 2},    {kValidity, 'V', 2}, {kTrigger, 'I', 2}, {kEnhancedStop, 'E', 5},
    {kOco, 'O', 3},    {kBullBear, 'B', 5}, {kOco, 'H', 3},      {kOco, 'J', 3},     {nullptr, 0, 0},
};

namespace {

// The match is exact, so a lower-case letter finds nothing. The loop ends before the row with
// letter 0 is compared, so a search for 0 gives nullptr as well.
const tagCONDITIONROW *findRow(char letter) {
    for (const tagCONDITIONROW *row = OrderConditionTable; row->letter; ++row)
        if (row->letter == letter)
            return row;
    return nullptr;
}

// A zeroed block counts as the plain condition, so the writer turns it into "L" and the describer
// gives it that wording.
char blockLetter(const tagORDERCONDITION &block) {
    return block.letter ? char(block.letter) : 'L';
}

// Fields are reached through the table's offsets; memcpy keeps that free of aliasing tricks.
template <class T> T fieldAt(const tagORDERCONDITION &block, const tagCONDITIONARGUMENT &argument) {
    // sizeof(T) decides how many bytes are read, so T has to be the field's own type: uint32_t for
    // dates and times, uint8_t for flags and numbers, double for amounts.
    T value{};
    std::memcpy(&value, reinterpret_cast<const uint8_t *>(&block) + argument.offset, sizeof(T));
    return value;
}

// Callers name T explicitly because it fixes how many bytes are written; a wider type would run
// over the neighbouring fields.
template <class T> void setField(tagORDERCONDITION &block, const tagCONDITIONARGUMENT &argument, T value) {
    std::memcpy(reinterpret_cast<uint8_t *>(&block) + argument.offset, &value, sizeof(T));
}

// ---- writing ----

// "%u.%06u" of the absolute value (nudged up by 0.0000001), trailing zeros and a bare "." removed.
// Amounts of 2^32 or more (and infinities) are written as the largest whole part; NaN as 0.
std::string amountText(double amount) {
    const bool negative = amount < 0;
    // The digits are cut below, not rounded, so a value just under its decimal needs the nudge:
    // 2.999999999 becomes 3.000000099 and is written "3", where cutting alone would give
    // "2.999999".
    const double magnitude = std::isnan(amount) ? 0.0 : std::fabs(amount) + 0.0000001;
    uint32_t whole = UINT32_MAX;
    uint32_t fraction = 0;
    // Converting a double outside the range of uint32_t is undefined, so the cast is made under
    // this test alone. 5000000000 and infinity fail it and keep the preset values, which gives
    // "4294967295".
    if (magnitude < 4294967296.0) {
        whole = static_cast<uint32_t>(magnitude);
        fraction = static_cast<uint32_t>((magnitude - whole) * 1000000.0);
        if (fraction > 999999)
            fraction = 999999;
    }
    // The longest result is a sign, ten digits, the point and six digits: 18 characters and the
    // zero.
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%s%u.%06u", negative ? "-" : "", whole, fraction);
    std::string text(buffer);
    // The format puts a point in the text, so this loop stops there at the latest and zeros of the
    // whole part survive: "100.000000" becomes "100." and then "100", while "12.500000" becomes
    // "12.5".
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string argumentText(const tagORDERCONDITION &block, const tagCONDITIONARGUMENT &argument) {
    char buffer[40];
    uint32_t value = 0;
    switch (argument.kind) {
    case CONDITION_DATE:
        value = fieldAt<uint32_t>(block, argument);
        // Undoes the packing of readTriple: 131662089 is 2009 * 65536 + 1 * 256 + 9 and prints as
        // "2009-01-09".
        std::snprintf(buffer, sizeof(buffer), "%04u-%02u-%02u", value >> 16, (value >> 8) & 0xFF, value & 0xFF);
        return buffer;
    case CONDITION_TIME:
        value = fieldAt<uint32_t>(block, argument);
        // The same packing with hours on top: 661024 is 10 * 65536 + 22 * 256 + 32, so "10:22:32".
        std::snprintf(buffer, sizeof(buffer), "%02u:%02u:%02u", value >> 16, (value >> 8) & 0xFF, value & 0xFF);
        return buffer;
    case CONDITION_FLAG:
        return fieldAt<uint8_t>(block, argument) > 0 ? "Y" : "N";
    case CONDITION_NUMBER:
        // to_string takes the byte as an int, so 5 is written as the digit "5" and not as the
        // character with code 5.
        return std::to_string(fieldAt<uint8_t>(block, argument));
    case CONDITION_AMOUNT:
        return amountText(fieldAt<double>(block, argument));
    default:
        return std::string();
    }
}

// ---- reading ----

// A read position inside the text; nothing past its end is ever looked at.
class TextCursor {
public:
    // The view is not a copy: the characters must outlive the cursor.
    explicit TextCursor(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    // At the end this gives 0 and leaves the position alone, so repeated calls are harmless.
    char take() { return atEnd() ? '\0' : text_[pos_++]; }
    // On a mismatch the position stays where it was, which lets a caller test for an optional
    // separator and leave the character to whoever reads next.
    bool accept(char c) {
        if (atEnd() || text_[pos_] != c)
            return false;
        ++pos_;
        return true;
    }
    void skipSpaces() {
        while (accept(' ')) {
        }
    }
    bool atDigit() const { return !atEnd() && text_[pos_] >= '0' && text_[pos_] <= '9'; }
    // Has no check of its own: call it only after atDigit() has returned true, or it reads past
    // the end or turns a non-digit into a number.
    unsigned digit() { return unsigned(text_[pos_++] - '0'); }

    // Decimal digits; none reads as 0. Unsigned, so a long run of digits wraps instead of overflowing.
    uint32_t number() {
        uint32_t value = 0;
        while (atDigit())
            value = value * 10u + digit();
        return value;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// Three numbers separated by `separator` (a missing separator reads as 0 for the rest), packed
// as first * 65536 + second * 256 + third.
uint32_t readTriple(TextCursor &cursor, char separator) {
    // Multiplication and additions are unsigned too, so oversized parts wrap around as number()
    // does.
    uint32_t value = cursor.number() * 65536u;
    for (uint32_t scale : {256u, 1u}) {
        cursor.skipSpaces();
        // A missing separator consumes nothing. In "T(2009-01,10:22:32)" the day stays 0 and the
        // comma is still there for TextToRecord to accept before the time.
        if (cursor.accept(separator))
            value += cursor.number() * scale;
    }
    return value;
}

// Takes digits and one point; anything else stays unread for the caller's separator check. No
// digits at all gives 0. "12.5" reads 12, then adds 5 * 0.1.
double readAmount(TextCursor &cursor) {
    double value = 0;
    while (cursor.atDigit())
        value = value * 10 + cursor.digit();
    if (cursor.accept('.')) {
        double scale = 1;
        while (cursor.atDigit()) {
            scale /= 10;
            value += cursor.digit() * scale;
        }
    }
    return value;
}

// Has no failure result: a missing value is stored as 0. Bad text shows up when TextToRecord looks
// for the next separator and finds something else.
void readArgument(TextCursor &cursor, const tagCONDITIONARGUMENT &argument, tagORDERCONDITION &block) {
    switch (argument.kind) {
    case CONDITION_DATE:
        setField<uint32_t>(block, argument, readTriple(cursor, '-'));
        break;
    case CONDITION_TIME:
        setField<uint32_t>(block, argument, readTriple(cursor, ':'));
        break;
    case CONDITION_FLAG: {
        // Takes one character whatever it is. With an empty flag, as in "E(1,10,11,,12)", it
        // swallows the comma, and the separator check for the next argument then refuses the text.
        const char c = cursor.take();
        setField<uint8_t>(block, argument, c == 'Y' || c == 'y' || c == 'T' || c == 't');
        break;
    }
    case CONDITION_NUMBER:
        cursor.skipSpaces();
        // Keeps the low byte, so 258 is stored as 2.
        setField<uint8_t>(block, argument, uint8_t(cursor.number() & 0xFF));
        break;
    case CONDITION_AMOUNT:
        setField<double>(block, argument, readAmount(cursor));
        break;
    default:
        break;
    }
}

// ---- describing ----

// One argument of a description: a whole number or an amount.
struct DescribeArgument {
    // Tells which of the two values below counts: value when true, integer when false.
    bool amount;
    long long integer;
    double value;
};

// Casting a double that long long cannot hold is undefined, so NaN becomes 0 and large values stop
// at 9.2e18, just inside the range. Other values lose their fraction: 12.9 gives 12.
long long clampedInteger(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 9.2e18)
        return 9200000000000000000LL;
    if (value <= -9.2e18)
        return -9200000000000000000LL;
    return static_cast<long long>(value);
}

// One conversion of a format: its flags as written and its letter, for snprintf.
struct Conversion {
    // Counts from the '%' through the conversion letter, skipped length letters included, so
    // formatResource can step over the whole conversion.
    size_t length = 0;   // characters of the format it covers
    std::string flags;   // "-+ 0#", width and precision, as written
    char conversion = 0; // d, i, u, x, X, f, F, e, E, g, G, s or S
};

// Parses "%[flags][width][.precision][length]conversion" at `at` (which holds '%'); false when
// it is not one we format (it is then copied as it stands).
bool parseConversion(std::u16string_view format, size_t at, Conversion &out) {
    size_t i = at + 1;
    // Moves up to `most` characters of the set into out.flags. The limits keep width and precision
    // to two digits: "%100d" stops after "10", finds '0' where a letter should be and is rejected.
    auto take = [&](std::u16string_view set, size_t most) {
        size_t n = 0;
        while (i < format.size() && n < most && set.find(format[i]) != std::u16string_view::npos) {
            out.flags.push_back(char(format[i++]));
            ++n;
        }
    };
    take(u"-+ 0#", 5);
    take(u"0123456789", 2);
    if (i < format.size() && format[i] == u'.') {
        out.flags.push_back('.');
        ++i;
        take(u"0123456789", 2);
    }
    // Length letters are dropped because formatOne adds the length that fits the value it passes:
    // "%lu" is formatted as "%llu".
    while (i < format.size() && (format[i] == u'l' || format[i] == u'h' || format[i] == u'L'))
        ++i;
    if (i >= format.size() || std::u16string_view(u"diuxXfFeEgGsS").find(format[i]) == std::u16string_view::npos)
        return false;
    out.conversion = char(format[i]);
    out.length = i + 1 - at;
    return true;
}

// The written flags without those the conversion leaves undefined.
std::string flagsFor(const std::string &flags, std::string_view undefined) {
    std::string kept;
    for (char f : flags)
        if (undefined.find(f) == std::string_view::npos)
            kept.push_back(f);
    return kept;
}

std::string printfSpec(const std::string &flags, const std::string &conversion) {
    std::string spec(1, '%');
    spec.append(flags);
    spec.append(conversion);
    return spec;
}

// The argument is converted to the type the letter calls for, since snprintf with a mismatched
// type is undefined. The resource string can thus choose the form freely: an amount of 12.5 gives
// "12" for %d, "12.50" for %.2f and "12.5" for %s. Results longer than 127 characters are cut.
std::string formatOne(const Conversion &conversion, const DescribeArgument &argument) {
    char buffer[128];
    const char c = conversion.conversion;
    if (c == 's' || c == 'S') {
        std::string text = argument.amount ? amountText(argument.value) : std::to_string(argument.integer);
        const std::string spec = printfSpec(flagsFor(conversion.flags, "+ 0#"), "s");
        std::snprintf(buffer, sizeof(buffer), spec.c_str(), text.c_str());
    } else if (std::string_view("fFeEgG").find(c) != std::string_view::npos) {
        const std::string spec = printfSpec(conversion.flags, std::string(1, c));
        const double value = argument.amount ? argument.value : double(argument.integer);
        std::snprintf(buffer, sizeof(buffer), spec.c_str(), value);
    } else {
        const bool hex = c == 'x' || c == 'X';
        const std::string spec = printfSpec(flagsFor(conversion.flags, hex ? "" : "#"), "ll" + std::string(1, c));
        const long long value = argument.amount ? clampedInteger(argument.value) : argument.integer;
        if (c == 'd' || c == 'i')
            std::snprintf(buffer, sizeof(buffer), spec.c_str(), value);
        else
            std::snprintf(buffer, sizeof(buffer), spec.c_str(), static_cast<unsigned long long>(value));
    }
    return buffer;
}

// Widens byte by byte, which is correct for ASCII only.
std::u16string widen(const std::string &ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// A resource string with its conversions filled in order; conversions beyond the arguments, and
// anything that is no conversion we know, are copied as they stand.
std::u16string formatResource(std::u16string_view format, const std::vector<DescribeArgument> &arguments) {
    std::u16string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size();) {
        if (format[i] != u'%') {
            out.push_back(format[i++]);
            continue;
        }
        // Handled before the conversions, so "%%" uses up no argument.
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            out.push_back(u'%');
            i += 2;
            continue;
        }
        // Built anew for each '%', so flags gathered by a rejected parse cannot leak into the next
        // one.
        Conversion conversion;
        if (next < arguments.size() && parseConversion(format, i, conversion)) {
            out += widen(formatOne(conversion, arguments[next++]));
            i += conversion.length;
        } else {
            // Copies just the '%'; the characters after it follow as ordinary text on the next
            // rounds.
            out.push_back(format[i++]);
        }
    }
    return out;
}

DescribeArgument whole(uint32_t value) {
    return {false, value, 0};
}
DescribeArgument amount(double value) {
    return {true, 0, value};
}

// The string id and arguments of a block's description; 0 when it has none.
uint32_t describeId(const tagORDERCONDITION &block, bool alternative, std::vector<DescribeArgument> &arguments) {
    auto pick = [&](uint32_t alt, uint32_t plain) { return alternative ? alt : plain; };
    switch (blockLetter(block)) {
    case 'L':
        return IDS_ORDERCOND_NORMAL;
    case 'T':
        // The order must match the order of conversions in the resource string: year, month, day,
        // hour, minute, second.
        arguments = {whole(block.date >> 16), whole((block.date >> 8) & 0xFF), whole(block.date & 0xFF),
                     whole(block.time >> 16), whole((block.time >> 8) & 0xFF), whole(block.time & 0xFF)};
        return IDS_ORDERCOND_TIMED;
    case 'V':
        // Relies on the three ids being consecutive: number1 = 2 gives 799 + 2 - 1 = 800. Other
        // numbers give 0 and so an empty description.
        return block.number1 >= 1 && block.number1 <= 3 ? IDS_ORDERCOND_VALIDITY1 + block.number1 - 1 : 0;
    case 'I':
        arguments = {amount(block.amount1)};
        // Here number2 picks the wording: 3 gives 814, or 804 with the alternative wording. Both
        // id groups must stay consecutive.
        return block.number2 >= 1 && block.number2 <= 3
                   ? pick(IDS_ORDERCOND_TRIGGER1_ALT, IDS_ORDERCOND_TRIGGER1) + block.number2 - 1
                   : 0;
    case 'E':
        // No arguments are passed, so a conversion in this string would be copied as it stands.
        return IDS_ORDERCOND_ENHANCEDSTOP;
    case 'O':
        arguments = {amount(block.amount1), amount(block.amount2)};
        return block.number1 >= 1 && block.number1 <= 2
                   ? pick(IDS_ORDERCOND_OCO1_ALT, IDS_ORDERCOND_OCO1) + block.number1 - 1
                   : 0;
    default:
        return 0;
    }
}

} // namespace

size_t RecordToText(const tagORDERCONDITION &block, char *text, size_t capacity) {
    if (!text || capacity == 0)
        return 0;
    // Done before anything can fail, so the later returns of 0 leave an empty text.
    text[0] = '\0';
    const tagCONDITIONROW *row = findRow(blockLetter(block));
    if (!row)
        return 0;
    std::string out(1, row->letter);
    for (uint8_t i = 0; i < row->count; ++i) {
        out += i == 0 ? '(' : ',';
        out += argumentText(block, row->arguments[i]);
    }
    if (row->count > 0)
        out += ')';
    // The zero needs a place too, so "L" needs a capacity of 2. A text that does not fit is
    // dropped whole, never cut.
    if (out.size() >= capacity)
        return 0;
    std::memcpy(text, out.c_str(), out.size() + 1);
    return out.size();
}

int TextToRecord(std::string_view text, tagORDERCONDITION &block) {
    block = tagORDERCONDITION{};
    // Without a zero, find gives npos and substr keeps the whole text.
    TextCursor cursor(text.substr(0, text.find('\0')));
    cursor.skipSpaces();
    // An empty or blank text counts as the plain condition.
    const char letter = cursor.atEnd() ? 'L' : cursor.take();
    const tagCONDITIONROW *row = findRow(letter);
    if (!row)
        return 0;
    // Stored only once the letter is known; after an unknown letter the block stays all zero.
    block.letter = uint8_t(letter);
    for (uint8_t i = 0; i < row->count; ++i) {
        cursor.skipSpaces();
        if (!cursor.accept(i == 0 ? '(' : ','))
            return 0;
        cursor.skipSpaces();
        readArgument(cursor, row->arguments[i], block);
    }
    // Reading stops after the last argument, so what follows it, the closing ')' included, has no
    // say in the result.
    return 1;
}

size_t DescribeOrderCondition(const tagORDERCONDITION &block, char16_t *text, size_t capacity,
                              const IConditionTextSource &source) {
    if (!text || capacity == 0)
        return 0;
    std::vector<DescribeArgument> arguments;
    const uint32_t id = describeId(block, source.AlternativeWording(), arguments);
    // The source is not asked for a string when the id is 0. The string it returns lives until
    // this statement ends, long enough for the view formatResource works on.
    std::u16string description = id ? formatResource(source.ResourceString(id), arguments) : std::u16string();
    // Capacity 0 was turned away above, so the subtraction cannot wrap. With a capacity of 8, a
    // description of 10 units is cut to 7.
    const size_t length = std::min(description.size(), capacity - 1);
    std::memcpy(text, description.data(), length * sizeof(char16_t));
    text[length] = u'\0';
    return length;
}
