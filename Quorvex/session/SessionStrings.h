// Texts of the language resource module that the session shows, by number.
#pragma once

#include <cstdint>

enum SessionStringId : uint32_t {
    IDS_TRADE_CONNECTION_LOST = 638,
    IDS_PRICE_CONNECTION_LOST = 639,
};
