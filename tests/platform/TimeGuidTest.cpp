/*
 * Checks the conversions between FILETIME, Unix time and SYSTEMTIME and between GUIDs and their
 * text, mostly as round trips against fixed values. Dates that do not exist and malformed GUID
 * texts have to be refused.
 */
#include "platform/core/Guid.h"
#include "platform/core/Time.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace platform;

TEST(FileTime, UnixEpochIsTheWindowsConstant) {
    // FILETIME counts steps of 100 ns from 1601: 11,644,473,600 seconds up to 1970, times
    // 10,000,000.
    EXPECT_EQ(fileTimeValue(fileTimeFromUnixMs(0)), 116444736000000000ULL);
    SYSTEMTIME st{};
    ASSERT_TRUE(fileTimeToSystemTime(makeFileTime(116444736000000000ULL), st));
    EXPECT_EQ(st.wYear, 1970);
    EXPECT_EQ(st.wMonth, 1);
    EXPECT_EQ(st.wDay, 1);
    // Sunday is 0, so 4 is a Thursday.
    EXPECT_EQ(st.wDayOfWeek, 4);
}

TEST(FileTime, SystemTimeRoundTrips) {
    // The third value is the day of the week and the fourth the day of the month; the first case
    // is the zero of FILETIME.
    const SYSTEMTIME cases[] = {
        {1601, 1, 1, 1, 0, 0, 0, 0},
        {2024, 2, 4, 29, 9, 30, 5, 123},
        {2026, 12, 4, 17, 23, 59, 59, 999},
    };
    for (const auto& st : cases) {
        FILETIME ft{};
        ASSERT_TRUE(systemTimeToFileTime(st, ft));
        SYSTEMTIME back{};
        ASSERT_TRUE(fileTimeToSystemTime(ft, back));
        // Compares the weekday too, so a new case needs the right one for its date.
        EXPECT_EQ(0, std::memcmp(&st, &back, sizeof st)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    }
    FILETIME ft{};
    EXPECT_FALSE(systemTimeToFileTime({2023, 2, 0, 29, 0, 0, 0, 0}, ft)) << "no 29 February in 2023";
    EXPECT_FALSE(systemTimeToFileTime({2023, 13, 0, 1, 0, 0, 0, 0}, ft));
}

TEST(Guid, ParseAndFormatRoundTripInWindowsLayout) {
    GUID g{};
    ASSERT_TRUE(parseGuid("46cb2aa1-eb38-48ab-a4ec-d7c1d5d15648", g));
    // The first three fields lie with their low byte first (46cb2aa1 becomes A1 2A CB 46), the
    // last eight bytes in the order of the text.
    const uint8_t layout[16] = {0xA1, 0x2A, 0xCB, 0x46, 0x38, 0xEB, 0xAB, 0x48,
                                0xA4, 0xEC, 0xD7, 0xC1, 0xD5, 0xD1, 0x56, 0x48};
    EXPECT_EQ(0, std::memcmp(&g, layout, 16));
    EXPECT_EQ(formatGuid(g), "46CB2AA1-EB38-48AB-A4EC-D7C1D5D15648");
    GUID braced{};
    ASSERT_TRUE(parseGuid("{46CB2AA1-EB38-48ab-A4EC-D7C1D5D15648}", braced));
    EXPECT_EQ(0, std::memcmp(&g, &braced, 16));
}

TEST(Guid, MalformedTextsAreRefusedAndLeaveTheOutput) {
    const char* bad[] = {"", "10009001", "46CB2AA1-EB38-48ab-A4EC-D7C1D5D1564",
                         "46CB2AA1-EB38-48ab-A4EC-D7C1D5D156488", "46CB2AA1EB38-48ab-A4EC-D7C1D5D156488",
                         "46CB2AA1-EB38-48ab-A4EC-D7C1D5D1564G", "{46CB2AA1-EB38-48ab-A4EC-D7C1D5D15648",
                         "46CB2AA1-EB38+48ab-A4EC-D7C1D5D15648"};
    for (const char* text : bad) {
        // Most of these texts begin with eight valid digits, so a parser that stored fields as it
        // went would change Data1.
        GUID g{0x11111111, 0x2222, 0x3333, {}};
        EXPECT_FALSE(parseGuid(text, g)) << text;
        EXPECT_EQ(g.Data1, 0x11111111u);
    }
}
