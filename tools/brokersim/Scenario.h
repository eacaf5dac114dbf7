// What the simulated broker serves: users with their rights and accounts, markets, groups and
// products, versions, ports, the market's pace and seed, and the faults a test asks for.
// Read from an INI file; the demo scenario ships beside the program as a file of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace brokersim {

struct ProductSpec {
    std::string code;
    std::u16string nameSimplified;
    std::u16string nameTraditional;
    std::u16string nameEnglish;
    std::string market;
    std::string group;
    double tick = 1.0;
    double startPrice = 100.0;
    uint32_t lotSize = 1;
    double contractValue = 0.0;
    double multiplier = 10.0;
    uint32_t marginMode = 0; // 0 by amount, otherwise by lots
    double marginRate = 0.1;
    uint32_t feeMode = 1; // 0 by amount, otherwise by lots
    double feeRate = 2.0;
    double strike = 0.0;
    uint32_t optionType = 0; // 0 future, 1 call, 2 put
    // What the client's product trees file the product under: 0 futures, 1 option, 2 underlying,
    // 3 spread; without a `kind` key an option type other than 0 makes an option.
    uint32_t kind = 0;
    bool kindGiven = false;
    std::string underlying; // the underlying's text of an option, at most 7 bytes
    std::string expiry;
    uint32_t tradingState = 2; // continuous trading
};

struct PositionSpec {
    std::string code;
    bool isLong = true;
    uint32_t quantity = 0;
    double price = 0.0;
};

struct BankSpec {
    std::string code;
    std::u16string name;
};

struct UserSpec {
    std::string name;
    std::string password; // compared in constant time, never traced
    std::u16string fullName;
    std::string accountCode;
    std::vector<std::u16string> rightsA; // "Order Access"
    std::vector<std::u16string> rightsB; // "Account Control" and the order-condition rights
    double cash = 1000000.0;
    double creditLimit = 0.0;
    double maxMargin = 0.0;
    double riskLimit = 0.0;
    uint32_t usageLevel = 0;
    std::vector<PositionSpec> positions;
    std::vector<BankSpec> banks;
    // The administrator's directory: the kind of its entry (1, or 2 for the second kind), the
    // mobile number the online reply gives and whether it starts in margin call.
    uint32_t kind = 1;
    std::string mobile = "13800000000";
    bool marginCall = false;
    bool administrator() const;
};

// A group of the administrator's directory: a top group has no parent.
struct GroupSpec {
    std::string name;
    std::string parent;
    std::u16string description;
    std::vector<std::string> users;
};

struct Scenario {
    std::string lowestVersion = "2.1.0.0";
    std::string highestVersion = "2.1.9.9";
    std::u16string updateAddress;
    std::u16string loginNotice;
    std::u16string scrollMessage;
    std::u16string helpBase;
    uint16_t directoryPort = 9912;
    uint16_t mainPort = 9913;
    uint16_t tradePort = 9914;
    uint16_t pricePort = 9915;
    uint64_t seed = 20261217;
    double pushesPerSecond = 20.0; // market steps a second, each one product's trade
    bool statementAtLogin = false;
    // Seconds added to the server time of the pre-login reply, so a login sees a computer clock
    // that is off by that much (the time alert).
    int64_t clockOffsetSeconds = 0;
    // Synthetic products added after the listed ones (for load tests): "GEN0001".. in market "GEN".
    uint32_t generatedProducts = 0;
    std::vector<ProductSpec> products;
    std::vector<UserSpec> users;
    std::vector<GroupSpec> groups;
    // Fault injection: name -> value, e.g. "fail-step" = "9" (see FaultPlan).
    std::map<std::string, std::string> faults;

    const UserSpec *findUser(std::string_view name) const;
    const ProductSpec *findProduct(std::string_view code) const;
    // Groups compare without regard to ASCII case, as user names do.
    const GroupSpec *findGroup(std::string_view name) const;
    // Market names in first-seen order, and the groups of a market in first-seen order.
    std::vector<std::string> markets() const;
    std::vector<std::string> groupsOf(std::string_view market) const;
    std::vector<std::string> codesOf(std::string_view group) const;
};

// User names compare without regard to ASCII case, as the client's login dialog upper-cases them.
bool sameUser(std::string_view a, std::string_view b);
struct UserNameLess {
    bool operator()(const std::string &a, const std::string &b) const;
};

// Reads a scenario file; false with a message naming the line's section when it is not valid.
bool loadScenario(const std::filesystem::path &file, Scenario &out, std::string &error);
bool parseScenario(std::string_view text, Scenario &out, std::string &error);

// Four dot-separated numbers, as the directory's version range needs.
bool isFourPartVersion(std::string_view text);

} // namespace brokersim
