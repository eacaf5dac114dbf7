// The version rules of the login's update check: exactly four decimal numbers, the range from
// lowest to highest inclusive, the update addresses that may be opened, and the filling of the
// texts' %s places.
#include <gtest/gtest.h>

#include "Quorvex/session/LoginStrings.h"
#include "Quorvex/session/TradeSession.h"
#include "Quorvex/session/VersionCheck.h"

namespace {

using session::Version;

// Runs the version, address and text functions of the login check on fixed inputs, most of them in
// tables that a loop walks row by row. Text becomes an optional Version in parseVersion, and ready
// Versions go straight to versionInRange, so a parsing error cannot hide a range error. The tests
// share no state and can run in any order.
struct ParseCase {
    std::u16string_view text;
    std::optional<Version> expected;
};

TEST(VersionCheck, ParsesExactlyFourDecimalNumbers) {
    // 4294967295 is the largest 32-bit number and passes; 4294967296 must fail rather than wrap to
    // 0. One empty, signed or spaced part makes the whole text invalid.
    const ParseCase cases[] = {
        {u"2.1.0.5", Version{2, 1, 0, 5}},
        {u"0.0.0.0", Version{0, 0, 0, 0}},
        {u"4294967295.1.2.3", Version{4294967295u, 1, 2, 3}},
        {u"2.1.0", std::nullopt},
        {u"2.1.0.5.1", std::nullopt},
        {u"2.1..5", std::nullopt},
        {u"2.1.0.", std::nullopt},
        {u".2.1.0", std::nullopt},
        {u"2.1.0.x", std::nullopt},
        {u"2.1.0.-5", std::nullopt},
        {u"2.1.0. 5", std::nullopt},
        {u"4294967296.0.0.0", std::nullopt},
        {u"", std::nullopt},
    };
    for (const ParseCase &c : cases)
        EXPECT_EQ(session::parseVersion(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
}

struct RangeCase {
    Version own, lowest, highest;
    bool passes;
};

TEST(VersionCheck, PassesFromLowestToHighestInclusive) {
    const RangeCase cases[] = {
        {{2, 1, 0, 5}, {2, 1, 0, 5}, {2, 1, 0, 5}, true},
        {{2, 1, 0, 6}, {2, 1, 0, 5}, {2, 1, 0, 5}, false},
        {{2, 1, 0, 4}, {2, 1, 0, 5}, {2, 1, 0, 5}, false},
        {{2, 1, 9, 0}, {2, 1, 0, 0}, {2, 1, 9, 9}, true},
        {{2, 2, 0, 0}, {2, 1, 0, 0}, {2, 1, 9, 9}, false},
        {{3, 0, 0, 0}, {2, 0, 0, 0}, {10, 0, 0, 0}, true}, // numbers, not text
        {{1, 9, 9, 9}, {2, 0, 0, 0}, {3, 0, 0, 0}, false},
    };
    for (const RangeCase &c : cases)
        EXPECT_EQ(session::versionInRange(c.own, c.lowest, c.highest), c.passes);
}

TEST(VersionCheck, OpensOnlyWebAddresses) {
    EXPECT_TRUE(session::isWebAddress(u"https://updates.example.invalid/quorvex"));
    // The scheme is matched without regard to case.
    EXPECT_TRUE(session::isWebAddress(u"HTTP://example.invalid"));
    EXPECT_FALSE(session::isWebAddress(u""));
    EXPECT_FALSE(session::isWebAddress(u"https://"));
    EXPECT_FALSE(session::isWebAddress(u"file:///etc/passwd"));
    EXPECT_FALSE(session::isWebAddress(u"/usr/bin/xterm"));
    EXPECT_FALSE(session::isWebAddress(u"javascript:alert(1)"));
    EXPECT_FALSE(session::isWebAddress(u"https://example.invalid/a b"));
    // The third slash leaves the host empty, so this is refused like the bare scheme.
    EXPECT_FALSE(session::isWebAddress(u"https:///etc/passwd"));
}

TEST(VersionCheck, FillsTheTextsPlacesInOrder) {
    EXPECT_EQ(session::formatText(u"Login failed: %s", {u"Logging in..."}), u"Login failed: Logging in...");
    EXPECT_EQ(session::formatText(u"%s to %s (%s) %s", {u"a", u"b", u"c", u"d"}), u"a to b (c) d");
    // A doubled percent sign yields one, and a place without an argument becomes empty, which
    // leaves the trailing space.
    EXPECT_EQ(session::formatText(u"100%% %s", {}), u"100% ");
}

TEST(VersionCheck, TheProgramsOwnVersionIsTheProjects) {
    // Raising the program's version means changing both literals here.
    EXPECT_EQ(CTradeSession::ProgramVersion(), u"2.1.0.5");
    CTradeSession session;
    EXPECT_EQ(session.OwnVersion(), u"2.1.0.5");
}

} // namespace
