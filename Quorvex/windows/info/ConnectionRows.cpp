/*
 * Maps grid rows to connections, formats a server address and decides which reconnection a row may
 * ask for, all from a snapshot passed in.
 */
#include "Quorvex/windows/info/ConnectionRows.h"

const ConnectionState &RowConnection(const ConnectionSnapshot &state, int row) {
    if (row == 1)
        return state.trade;
    if (row == 2)
        return state.price;
    return state.main;
}

std::u16string ServerText(const ConnectionState &connection) {
    if (!connection.open)
        return {};
    std::u16string text = connection.host + u':';
    // The port's decimal digits are ASCII, so widening each char gives the UTF-16 text.
    for (char c : std::to_string(connection.port))
        text += static_cast<char16_t>(c);
    return text;
}

ReconnectKind ReconnectChoice(const ConnectionSnapshot &state, int focusRow) {
    if (!state.main.open)
        return ReconnectKind::None;
    if (focusRow == 1 && !state.trade.open)
        return ReconnectKind::Trade;
    if (focusRow == 2 && !state.price.open)
        return ReconnectKind::Price;
    return ReconnectKind::None;
}
