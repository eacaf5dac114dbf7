/*
 * Checks how scenario text becomes a Scenario and how the result is looked up. Some tests load the
 * demo file through loadScenario, others feed short inline texts to parseScenario, and both report
 * failure by returning false with a message in the error string. Accepted text is then examined
 * through the product list and lookups such as findUser and codesOf. Each test builds its own
 * Scenario, so they share no state and can run in any order.
 */
#include "tools/brokersim/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace brokersim;

TEST(Scenario, DemoFileGivesTradersProductsAndMarkets) {
    Scenario s;
    std::string error;
    ASSERT_TRUE(loadScenario(BROKERSIM_DEMO_SCENARIO, s, error)) << error;
    // A lower bound, so the demo can gain products without breaking this test; the market list
    // below is compared exactly, order included.
    EXPECT_GE(s.products.size(), 24u);
    EXPECT_EQ(s.markets(), (std::vector<std::string>{"Metals", "Energy", "Agriculture", "Index"}));
    const UserSpec *trader = s.findUser("trader");
    const UserSpec *admin = s.findUser("admin");
    ASSERT_NE(trader, nullptr);
    ASSERT_NE(admin, nullptr);
    EXPECT_FALSE(trader->administrator());
    EXPECT_TRUE(admin->administrator());
    EXPECT_EQ(trader->rightsA, (std::vector<std::u16string>{u"Order Access"}));
    // Stops the test here if the count is wrong, because the next line indexes the second
    // position.
    ASSERT_EQ(trader->positions.size(), 2u);
    EXPECT_FALSE(trader->positions[1].isLong);
    EXPECT_EQ(s.codesOf("Metals-CU"), (std::vector<std::string>{"CU2503", "CU2505"}));
    const ProductSpec *option = s.findProduct("IO2503-P-3800");
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->optionType, 2u);
    EXPECT_EQ(option->nameEnglish, u"Index option P 3800");
}

TEST(Scenario, MalformedFilesAreRefusedWithTheirSection) {
    struct Case {
        const char *text;
        const char *errorPart;
    };
    const std::string product = "[product:X1]\nmarket=M\ngroup=G\n";
    const std::string user = "[user:u]\npassword=p\n";
    // Each text must fail with its own message, even where it also lacks a product or a user:
    // "[weather]" alone has to report the unknown section. The version case carries a complete
    // product and user, leaving "2.1.0" as its only fault.
    const Case cases[] = {
        {"[broker]\nseed=abc\n", "seed"},
        {"[broker]\nclock-offset=-1.5\n", "clock-offset"},
        {"[broker]\ncolour=red\n", "unknown key"},
        {"[weather]\n", "unknown section"},
        {"[product:X1]\nmarket=M\n", "market and a group"},
        {"[product:X1]\nmarket=M\ngroup=G\ntick=0\n", "tick"},
        {"[user:u]\nfull-name=x\n", "password"},
        {"[user:u]\npassword=p\nposition.X1=long two @ 5\n", "position.X1"},
        {"[broker]\nlowest-version=2.1.0\n[product:X1]\nmarket=M\ngroup=G\n[user:u]\npassword=p\n", "four numbers"},
        {"[broker]\nseed=1\n", "at least one product"},
        {"[product:X1]\nmarket=M\ngroup=G\nkind=4\n", "kind"},
        {"[product:X1]\nmarket=M\ngroup=G\nunderlying=ABCDEFGH\n", "underlying"},
    };
    for (const auto &c : cases) {
        Scenario s;
        // A marker value that must survive the refusal. The case with "seed=1" shows why: its seed
        // is well formed and the text fails only for having no product, yet s.seed must still be
        // 99 rather than 1.
        s.seed = 99;
        std::string error;
        EXPECT_FALSE(parseScenario(c.text, s, error)) << c.text;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.text << " -> " << error;
        EXPECT_EQ(s.seed, 99u) << "a refused file changes nothing";
    }
    Scenario ok;
    std::string error;
    EXPECT_TRUE(parseScenario(product + user, ok, error)) << error;
    EXPECT_EQ(ok.clockOffsetSeconds, 0);
    // Parses into the scenario already filled above, so the offset must go from 0 to -90. Negative
    // whole seconds are accepted, while the fractional -1.5 is refused in the table.
    EXPECT_TRUE(parseScenario("[broker]\nclock-offset=-90\n" + product + user, ok, error)) << error;
    EXPECT_EQ(ok.clockOffsetSeconds, -90);
}

TEST(Scenario, GeneratedProductsFillTheirOwnMarket) {
    Scenario s;
    std::string error;
    // No product section is given: the generated products alone meet the rule that a scenario
    // needs at least one.
    ASSERT_TRUE(parseScenario("[broker]\ngenerated-products=120\n[user:u]\npassword=p\n", s, error)) << error;
    ASSERT_EQ(s.products.size(), 120u);
    EXPECT_EQ(s.products[0].code, "GEN0001");
    EXPECT_EQ(s.groupsOf("GEN").size(), 3u);
}

TEST(Scenario, VersionTexts) {
    EXPECT_TRUE(isFourPartVersion("2.1.0.5"));
    EXPECT_FALSE(isFourPartVersion("2.1.0"));
    EXPECT_FALSE(isFourPartVersion("2.1.0.5.1"));
    // Three dots give four parts here, but the third is empty, so counting dots would not be
    // enough.
    EXPECT_FALSE(isFourPartVersion("2.1..5"));
    EXPECT_FALSE(isFourPartVersion("2.1.x.5"));
}

TEST(Scenario, UserNamesCompareWithoutCase) {
    Scenario s;
    std::string error;
    ASSERT_TRUE(loadScenario(BROKERSIM_DEMO_SCENARIO, s, error)) << error;
    const UserSpec *upper = s.findUser("TRADER");
    ASSERT_NE(upper, nullptr) << "the login dialog sends user names upper-case";
    // Compares pointers: both spellings must reach the same stored user, not merely equal ones.
    EXPECT_EQ(upper, s.findUser("trader"));
    EXPECT_EQ(s.findUser("TRADERS"), nullptr);
    EXPECT_TRUE(sameUser("Admin", "aDMIN"));
    EXPECT_FALSE(sameUser("admin", "admin1"));
    // Neither name may sort before the other; that is how an ordered container using this
    // comparison treats two keys as one.
    EXPECT_FALSE(UserNameLess{}("TRADER", "trader") || UserNameLess{}("trader", "TRADER"));
}

TEST(Scenario, ProductKindsFollowTheOptionTypeUnlessGiven) {
    struct Case {
        const char *keys;
        uint32_t kind;
        const char *underlying;
    };
    // With no kind key, either option type gives kind 1, and no option type gives 0. An explicit
    // kind wins, so kind=2 with option-type=1 stays 2. The last case has a seven-character
    // underlying, the longest accepted here; the eight-character one is refused in the malformed
    // table.
    const Case cases[] = {
        {"", 0, ""},
        {"option-type=1\nunderlying=HS300\n", 1, "HS300"},
        {"option-type=2\n", 1, ""},
        {"kind=3\n", 3, ""},
        {"kind=2\noption-type=1\n", 2, ""},
        {"underlying=ABCDEFG\n", 0, "ABCDEFG"},
    };
    for (const auto &c : cases) {
        Scenario s;
        std::string error;
        // Each non-empty keys text ends with a newline, so the user header that follows starts on
        // its own line.
        ASSERT_TRUE(parseScenario(std::string("[product:X1]\nmarket=M\ngroup=G\n") + c.keys + "[user:u]\npassword=p\n",
                                  s, error))
            << c.keys << error;
        EXPECT_EQ(s.products[0].kind, c.kind) << c.keys;
        EXPECT_EQ(s.products[0].underlying, c.underlying) << c.keys;
    }
    // The demo shows every branch of the product trees.
    Scenario demo;
    std::string error;
    ASSERT_TRUE(loadScenario(BROKERSIM_DEMO_SCENARIO, demo, error)) << error;
    // Covers 0 to 3, the kinds accepted in these tests; kind=4 is among the refused texts.
    for (uint32_t kind = 0; kind <= 3; ++kind)
        EXPECT_TRUE(std::any_of(demo.products.begin(), demo.products.end(), [kind](const ProductSpec &p) {
            return p.kind == kind;
        })) << kind;
    EXPECT_EQ(demo.findProduct("IO2503-P-3800")->underlying, "HS300");
}
