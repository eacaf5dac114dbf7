/*
 * Turns scenario text into one checked Scenario and answers lookups on it. loadScenario reads the
 * whole file and hands it to parseScenario, which picks a reader for a section by its name or
 * prefix; the readers report through a KeyReader that carries the caller's error string.
 * Everything is built in a local Scenario and moved to the caller's only after the checks on the
 * whole, so a failed read leaves the caller's as it was. The first error ends the read. The find
 * functions scan the vectors from the front and return pointers into them, which hold only while
 * those vectors stay unchanged.
 */
#include "tools/brokersim/Scenario.h"

#include "platform/core/IniFile.h"
#include "platform/core/Utf16.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace brokersim {

using platform::fromUtf8;

// An exact, case-sensitive match on one entry of rights-b; the same text under rights-a does not
// count.
bool UserSpec::administrator() const {
    return std::find(rightsB.begin(), rightsB.end(), u"Account Control") != rightsB.end();
}

namespace {
// Only A to Z change ('A' is 65 and gives 97, 'a'), whatever the locale. The bytes of a multi-byte
// UTF-8 character pass through untouched, so accented letters still differ by case.
char foldCase(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}
} // namespace

// The size test must come first: std::equal gets only the start of b and would read past its end
// if b were shorter.
bool sameUser(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return foldCase(x) == foldCase(y); });
}

// Folds with the same foldCase as sameUser, so an ordered container treats two names as one key
// exactly when sameUser holds. A change to one comparison needs the same change in the other.
bool UserNameLess::operator()(const std::string &a, const std::string &b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return foldCase(x) < foldCase(y); });
}

const UserSpec *Scenario::findUser(std::string_view name) const {
    for (const auto &u : users)
        if (sameUser(u.name, name))
            return &u;
    return nullptr;
}

// Codes compare byte for byte, unlike user and group names: "gen0001" does not find "GEN0001".
const ProductSpec *Scenario::findProduct(std::string_view code) const {
    for (const auto &p : products)
        if (p.code == code)
            return &p;
    return nullptr;
}

namespace {

// Searches the list instead of using a set, because markets() and groupsOf() promise first-seen
// order.
void appendOnce(std::vector<std::string> &list, const std::string &value) {
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

// Strips blanks, but not tabs, from both ends of a part and drops parts that end up empty: " a,
// ,b," cut at ',' gives "a" and "b". A caller that must notice an empty part has to test for it,
// as isFourPartVersion does by counting dots.
std::vector<std::string> splitList(std::string_view text, char separator) {
    std::vector<std::string> parts;
    while (!text.empty()) {
        size_t end = text.find(separator);
        std::string_view part = text.substr(0, end);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        if (!part.empty())
            parts.emplace_back(part);
        // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the loop would
        // never end.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return parts;
}

// The whole text must be the number: "12x", " 12", "+12" and an empty text fail. So does a value
// outside T's range, such as 70000 for a uint16_t port or -1 for an unsigned field. On failure
// `out` keeps its former value.
template <class T> bool parseNumber(const std::string &text, T &out) {
    T value{};
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size())
        return false;
    out = value;
    return true;
}

// One section kind of the file: its prefix and the reader of its keys.
// The product kinds of the valid-product list and the width of its underlying text (8 bytes with
// the terminating zero).
constexpr uint32_t kMaxProductKind = 3;
constexpr size_t kMaxUnderlyingBytes = 7;

// `error` refers to the string given to parseScenario, so a message written here reaches the
// caller while the readers return only true or false.
struct KeyReader {
    std::string &error;
    std::string section;

    // A bad value gives a message such as "[product:X1] tick: not a number: 1,5". A number too
    // large for T gets the same text.
    template <class T> bool number(const std::string &key, const std::string &value, T &out) {
        if (parseNumber(value, out))
            return true;
        error = "[" + section + "] " + key + ": not a number: " + value;
        return false;
    }
};

// A key that is absent leaves the struct's default, and an unknown key is an error, so a misspelt
// one can't leave a default in place unnoticed. The version texts are stored unchecked, because
// the fault that excuses a malformed one may stand in a later section. statement-at-login is on
// for exactly "1"; "true" turns it off.
bool readBroker(const std::vector<std::pair<std::string, std::string>> &entries, Scenario &s, KeyReader &r) {
    for (const auto &[key, value] : entries) {
        bool ok = true;
        if (key == "lowest-version")
            s.lowestVersion = value;
        else if (key == "highest-version")
            s.highestVersion = value;
        else if (key == "update-address")
            s.updateAddress = fromUtf8(value);
        else if (key == "login-notice")
            s.loginNotice = fromUtf8(value);
        else if (key == "scroll-message")
            s.scrollMessage = fromUtf8(value);
        else if (key == "help-base")
            s.helpBase = fromUtf8(value);
        else if (key == "directory-port")
            ok = r.number(key, value, s.directoryPort);
        else if (key == "main-port")
            ok = r.number(key, value, s.mainPort);
        else if (key == "trade-port")
            ok = r.number(key, value, s.tradePort);
        else if (key == "price-port")
            ok = r.number(key, value, s.pricePort);
        else if (key == "seed")
            ok = r.number(key, value, s.seed);
        else if (key == "pushes-per-second")
            ok = r.number(key, value, s.pushesPerSecond);
        else if (key == "generated-products")
            ok = r.number(key, value, s.generatedProducts);
        else if (key == "statement-at-login")
            s.statementAtLogin = value == "1";
        else if (key == "clock-offset")
            ok = r.number(key, value, s.clockOffsetSeconds);
        else {
            r.error = "[broker] unknown key " + key;
            return false;
        }
        if (!ok)
            return false;
    }
    return true;
}

// Whatever depends on more than one key is settled after the loop or made independent of order, so
// the keys of a section may come in any order.
bool readProduct(const std::string &code, const std::vector<std::pair<std::string, std::string>> &entries,
                 ProductSpec &p, KeyReader &r) {
    p.code = code;
    for (const auto &[key, value] : entries) {
        bool ok = true;
        if (key == "name") {
            // The traditional name is filled from here only while it is empty, and a
            // name-traditional key overwrites it, so both orders of the two keys end alike.
            p.nameSimplified = fromUtf8(value);
            if (p.nameTraditional.empty())
                p.nameTraditional = p.nameSimplified;
        } else if (key == "name-traditional")
            p.nameTraditional = fromUtf8(value);
        else if (key == "name-english")
            p.nameEnglish = fromUtf8(value);
        else if (key == "market")
            p.market = value;
        else if (key == "group")
            p.group = value;
        else if (key == "expiry")
            p.expiry = value;
        else if (key == "tick")
            ok = r.number(key, value, p.tick) && p.tick > 0;
        else if (key == "price")
            ok = r.number(key, value, p.startPrice) && p.startPrice > 0;
        else if (key == "lot-size")
            ok = r.number(key, value, p.lotSize);
        else if (key == "contract-value")
            ok = r.number(key, value, p.contractValue);
        else if (key == "multiplier")
            ok = r.number(key, value, p.multiplier);
        else if (key == "margin-mode")
            ok = r.number(key, value, p.marginMode);
        else if (key == "margin-rate")
            ok = r.number(key, value, p.marginRate);
        else if (key == "fee-mode")
            ok = r.number(key, value, p.feeMode);
        else if (key == "fee-rate")
            ok = r.number(key, value, p.feeRate);
        else if (key == "strike")
            ok = r.number(key, value, p.strike);
        else if (key == "option-type")
            ok = r.number(key, value, p.optionType);
        else if (key == "trading-state")
            ok = r.number(key, value, p.tradingState);
        else if (key == "kind") {
            // The range is tested only once number() has stored a value: 3 passes, 4 is a number
            // but is refused.
            ok = r.number(key, value, p.kind) && p.kind <= kMaxProductKind;
            // number() has already written its message for text that is no number, so an empty
            // error means the value was read but is out of range. This relies on the caller
            // passing in an empty error string.
            if (!ok && r.error.empty())
                r.error = "[" + r.section + "] kind must be 0 to 3";
            // Records that the key was there, since an explicit 0 looks the same as the default.
            p.kindGiven = true;
        } else if (key == "underlying") {
            p.underlying = value;
            // Counts UTF-8 bytes, not characters: three Chinese characters of three bytes each
            // make 9 and are refused.
            if (value.size() > kMaxUnderlyingBytes) {
                r.error = "[" + r.section + "] underlying: at most 7 bytes";
                return false;
            }
        } else {
            r.error = "[" + r.section + "] unknown key " + key;
            return false;
        }
        if (!ok) {
            // Of the keys above, tick and price can get here without a message: their text was a
            // number, but 0 or less.
            if (r.error.empty())
                r.error = "[" + r.section + "] " + key + " must be above 0";
            return false;
        }
    }
    // markets(), groupsOf() and codesOf() build their lists from these two fields, so an empty one
    // would turn up there as an entry without a name.
    if (p.market.empty() || p.group.empty()) {
        r.error = "[" + r.section + "] needs a market and a group";
        return false;
    }
    // Waits until the option type is known: option-type = 2 without a kind gives kind 1, while an
    // explicit kind = 0 stays 0.
    if (!p.kindGiven)
        p.kind = p.optionType != 0 ? 1 : 0;
    return true;
}

// "position.CODE = long 3 @ 101.5" or "short 2 @ 99"
bool readPosition(const std::string &code, const std::string &value, PositionSpec &pos, KeyReader &r) {
    // The blanks between the words are required: "long 3 @ 101.5" gives four words, but "long 3
    // @101.5" gives three and is refused. The quantity is unsigned, so "-3" fails; the direction
    // comes from the first word alone.
    auto words = splitList(value, ' ');
    if (words.size() != 4 || (words[0] != "long" && words[0] != "short") || words[2] != "@" ||
        !parseNumber(words[1], pos.quantity) || !parseNumber(words[3], pos.price)) {
        r.error = "[" + r.section + "] position." + code + ": expected 'long|short QTY @ PRICE'";
        return false;
    }
    pos.code = code;
    pos.isLong = words[0] == "long";
    return true;
}

// Cut at commas, not blanks, because a right's name such as "Account Control" holds a blank.
std::vector<std::u16string> rightsList(const std::string &value) {
    std::vector<std::u16string> rights;
    for (const auto &name : splitList(value, ','))
        rights.push_back(fromUtf8(name));
    return rights;
}

bool readUser(const std::string &name, const std::vector<std::pair<std::string, std::string>> &entries, UserSpec &u,
              KeyReader &r) {
    u.name = name;
    // Set before the loop, so an account-code key can replace it.
    u.accountCode = name;
    for (const auto &[key, value] : entries) {
        bool ok = true;
        if (key == "password")
            u.password = value;
        else if (key == "full-name")
            u.fullName = fromUtf8(value);
        else if (key == "account-code")
            u.accountCode = value;
        else if (key == "rights-a")
            u.rightsA = rightsList(value);
        else if (key == "rights-b")
            u.rightsB = rightsList(value);
        else if (key == "cash")
            ok = r.number(key, value, u.cash);
        else if (key == "credit-limit")
            ok = r.number(key, value, u.creditLimit);
        else if (key == "max-margin")
            ok = r.number(key, value, u.maxMargin);
        else if (key == "risk-limit")
            ok = r.number(key, value, u.riskLimit);
        else if (key == "usage-level")
            ok = r.number(key, value, u.usageLevel);
        else if (key == "kind")
            ok = r.number(key, value, u.kind) && (u.kind == 1 || u.kind == 2);
        else if (key == "mobile")
            u.mobile = value;
        else if (key == "margin-call")
            u.marginCall = value == "1";
        else if (key.rfind("position.", 0) == 0) {
            // "position." is 9 characters long, so position.GEN0001 leaves the code GEN0001. The
            // code is kept as text and not looked up, as the product's section may come after the
            // user's. Such a key adds an entry to the list, where a key like cash sets a single
            // field.
            PositionSpec pos;
            ok = readPosition(key.substr(9), value, pos, r);
            if (ok)
                u.positions.push_back(pos);
        } else if (key.rfind("bank.", 0) == 0)
            u.banks.push_back({key.substr(5), fromUtf8(value)});
        else {
            r.error = "[" + r.section + "] unknown key " + key;
            return false;
        }
        if (!ok)
            return false;
    }
    // A missing password key and an empty one count the same, and either refuses the whole
    // scenario.
    if (u.password.empty()) {
        r.error = "[" + r.section + "] needs a password";
        return false;
    }
    return true;
}

// The parent and the members are stored as names, so a group may refer to a group or user listed
// further down.
bool readGroup(const std::string &name, const std::vector<std::pair<std::string, std::string>> &entries, GroupSpec &g,
               KeyReader &r) {
    g.name = name;
    for (const auto &[key, value] : entries) {
        if (key == "parent")
            g.parent = value;
        else if (key == "description")
            g.description = fromUtf8(value);
        else if (key == "users")
            g.users = splitList(value, ',');
        else {
            r.error = "[" + r.section + "] unknown key " + key;
            return false;
        }
    }
    return true;
}

// Follows a fixed pattern without any randomness, so the same count gives the same products in
// every run. Fields not set here keep ProductSpec's defaults.
void addGeneratedProducts(Scenario &s) {
    for (uint32_t i = 1; i <= s.generatedProducts; ++i) {
        ProductSpec p;
        // Large enough for any i: "GEN", the ten digits of the largest uint32_t and the
        // terminating zero take 14 bytes. The 04 is a minimum width, so 10000 gives GEN10000.
        char code[16];
        std::snprintf(code, sizeof code, "GEN%04u", i);
        p.code = code;
        p.nameSimplified = p.nameTraditional = p.nameEnglish = fromUtf8(code);
        p.market = "GEN";
        // Fifty products to a group: i = 50 gives 49 / 50 + 1 = 1, so GEN1, and i = 51 gives 50 /
        // 50 + 1 = 2, so GEN2.
        p.group = "GEN" + std::to_string((i - 1) / 50 + 1);
        p.startPrice = 1000.0 + i;
        s.products.push_back(std::move(p));
    }
}

} // namespace

const GroupSpec *Scenario::findGroup(std::string_view name) const {
    for (const auto &g : groups)
        if (sameUser(g.name, name))
            return &g;
    return nullptr;
}

std::vector<std::string> Scenario::markets() const {
    std::vector<std::string> list;
    for (const auto &p : products)
        appendOnce(list, p.market);
    return list;
}

// An unknown market gives an empty list, not an error.
std::vector<std::string> Scenario::groupsOf(std::string_view market) const {
    std::vector<std::string> list;
    for (const auto &p : products)
        if (p.market == market)
            appendOnce(list, p.group);
    return list;
}

// Goes by the group's name alone, without its market.
std::vector<std::string> Scenario::codesOf(std::string_view group) const {
    std::vector<std::string> list;
    for (const auto &p : products)
        if (p.group == group)
            list.push_back(p.code);
    return list;
}

// splitList drops empty parts, so the dots are counted too: "1.2..3.4" has four parts but four
// dots and fails, and "1.2.3." has three dots but only three parts.
bool isFourPartVersion(std::string_view text) {
    auto parts = splitList(text, '.');
    if (parts.size() != 4 || std::count(text.begin(), text.end(), '.') != 3)
        return false;
    for (const auto &part : parts) {
        // The value is thrown away; parsing it only proves that the part is a number that fits 32
        // bits.
        uint32_t n;
        if (!parseNumber(part, n))
            return false;
    }
    return true;
}

// On failure `error` says why and `out` is untouched. The readers test whether `error` is empty,
// so it should be empty on entry.
bool parseScenario(std::string_view text, Scenario &out, std::string &error) {
    platform::IniFile ini;
    if (!ini.parse(text)) {
        error = "the scenario file is too large or has an over-long line";
        return false;
    }
    Scenario s;
    for (const auto &section : ini.sectionNames()) {
        KeyReader r{error, section};
        auto entries = ini.entries(section);
        bool ok = true;
        if (section == "broker") {
            ok = readBroker(entries, s, r);
        } else if (section == "faults") {
            // Fault names are not checked here; any key is kept with its value as text.
            for (const auto &[key, value] : entries)
                s.faults[key] = value;
        } else if (section.rfind("product:", 0) == 0) {
            ProductSpec p;
            ok = readProduct(section.substr(8), entries, p, r);
            // Looked up before p is added, as it would otherwise find itself.
            if (ok && s.findProduct(p.code)) {
                error = "[" + section + "] appears twice";
                ok = false;
            }
            if (ok)
                s.products.push_back(std::move(p));
        } else if (section.rfind("group:", 0) == 0) {
            GroupSpec g;
            ok = readGroup(section.substr(6), entries, g, r);
            // findGroup ignores ASCII case, so [group:Desk] and [group:DESK] clash, while product
            // codes that differ only in case do not.
            if (ok && s.findGroup(g.name)) {
                error = "[" + section + "] appears twice";
                ok = false;
            }
            if (ok)
                s.groups.push_back(std::move(g));
        } else if (section.rfind("user:", 0) == 0) {
            UserSpec u;
            ok = readUser(section.substr(5), entries, u, r);
            if (ok)
                s.users.push_back(std::move(u));
        } else {
            error = "unknown section [" + section + "]";
            ok = false;
        }
        if (!ok)
            return false;
    }
    // Runs after the last section, so the count is known wherever [broker] stands, and before the
    // test for an empty product list, so generated products alone satisfy it.
    addGeneratedProducts(s);
    // Left until all sections are read, so [faults] may stand after [broker].
    if (!isFourPartVersion(s.lowestVersion) || !isFourPartVersion(s.highestVersion)) {
        // A test may ask for a malformed range on purpose; that is a fault, not a file error.
        if (!s.faults.count("malformed-versions")) {
            error = "[broker] versions must have four numbers";
            return false;
        }
    }
    if (s.products.empty() || s.users.empty()) {
        error = "a scenario needs at least one product and one user";
        return false;
    }
    // The only write to the caller's scenario, once nothing can fail any more.
    out = std::move(s);
    return true;
}

bool loadScenario(const std::filesystem::path &file, Scenario &out, std::string &error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    // The extra parentheses around the first iterator keep this line from being read as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseScenario(text, out, error);
}

} // namespace brokersim
