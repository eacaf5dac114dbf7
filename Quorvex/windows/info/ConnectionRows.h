// What the connection-status grid shows and which reconnection a row asks for, without a
// display: rows 1 to 3 are the trade, price and information (main) connections.
#pragma once

#include <cstdint>
#include <string>

struct ConnectionState {
    bool open = false;
    std::u16string host;
    uint32_t port = 0;
};

struct ConnectionSnapshot {
    ConnectionState trade;
    ConnectionState price;
    ConnectionState main;
};

enum class ReconnectKind { None, Trade, Price };

inline constexpr int kConnectionRows = 3;

// The connection of grid row 1 to 3; row 3 for any other row.
const ConnectionState &RowConnection(const ConnectionSnapshot &state, int row);
// "host:port" while open; empty otherwise.
std::u16string ServerText(const ConnectionState &connection);
// Only a closed trade or price connection is reconnected, and only while the main one is open.
ReconnectKind ReconnectChoice(const ConnectionSnapshot &state, int focusRow);
