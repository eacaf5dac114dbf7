// The clock's digit height and text, and the connection-status rows and reconnection choice.
#include <gtest/gtest.h>

#include "Quorvex/windows/info/ClockFace.h"
#include "Quorvex/windows/info/ConnectionRows.h"

namespace {

// Ten pixels are taken off the height, so 100 gives 90 and 11 gives 1. From 10 downwards, negative
// heights included, the result is 0.
TEST(ClockFace, DigitsFollowTheHeightAndNothingFitsInTenPixels) {
    const struct {
        int height;
        int points;
    } cases[] = {{100, 90}, {11, 1}, {10, 0}, {0, 0}, {-5, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(ClockDigitPoints(c.height), c.points) << c.height;
    // Each part is padded to two digits, which keeps the text at eight characters.
    EXPECT_EQ(ClockText(7, 5, 9), u"07:05:09");
    // The height's size while the time fits the width, else scaled to the width.
    const struct {
        int heightPixels, textWidth, clientWidth, pixels;
    } widths[] = {{120, 480, 480, 120}, {120, 480, 900, 120}, {120, 480, 240, 60},
                  {120, 480, 479, 119}, {120, 480, 0, 0},     {120, 0, 100, 120}};
    // Text too wide is scaled by clientWidth / textWidth and rounded down: 120 * 479 / 480 =
    // 119.75 gives 119. A text width of 0 keeps the height's size, so nothing is divided by zero.
    for (const auto &w : widths)
        EXPECT_EQ(ClockFitPixels(w.heightPixels, w.textWidth, w.clientWidth), w.pixels) << w.clientWidth;
    EXPECT_EQ(ClockText(23, 59, 0), u"23:59:00");
}

// The arguments follow rows 1, 2 and 3 of the window. Host and port are filled in for closed
// connections too, so an empty server text can only result from the closed flag.
ConnectionSnapshot snapshot(bool trade, bool price, bool main) {
    return ConnectionSnapshot{{trade, u"trade.host", 7001}, {price, u"price.host", 7002}, {main, u"main.host", 7000}};
}

TEST(ConnectionRows, RowsShowTheServerOnlyWhileOpen) {
    const ConnectionSnapshot state = snapshot(true, false, true);
    EXPECT_EQ(ServerText(RowConnection(state, 1)), u"trade.host:7001");
    EXPECT_EQ(ServerText(RowConnection(state, 2)), u"");
    EXPECT_EQ(ServerText(RowConnection(state, 3)), u"main.host:7000");
}

// A reconnection needs three things: row 1 or 2, that connection closed, and the main connection
// open. A row of -1, no selection, does nothing.
TEST(ConnectionRows, OnlyAClosedTradeOrPriceRowReconnectsWhileTheMainIsOpen) {
    const struct {
        ConnectionSnapshot state;
        int row;
        ReconnectKind kind;
    } cases[] = {
        {snapshot(false, false, true), 1, ReconnectKind::Trade},
        {snapshot(false, false, true), 2, ReconnectKind::Price},
        {snapshot(false, false, true), 3, ReconnectKind::None}, // the information row only refills
        {snapshot(false, false, true), -1, ReconnectKind::None},
        {snapshot(true, true, true), 1, ReconnectKind::None},
        {snapshot(true, true, true), 2, ReconnectKind::None},
        {snapshot(false, false, false), 1, ReconnectKind::None}, // main closed: neither row
        {snapshot(false, false, false), 2, ReconnectKind::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReconnectChoice(c.state, c.row), c.kind) << c.row;
}

} // namespace
