// The push decoders on outside bytes: the first byte picks the decoder and the kind, the rest is
// the data. The bytes and texts of every record that comes out are read, so one taken past the
// data shows up under the sanitizers.
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "Quorvex/session/PushRecords.h"

namespace {

uint32_t g_sink = 0;

void touch(const session::PushRecord &record) {
    std::visit(
        [](const auto &r) {
            if constexpr (requires { r.body; })
                for (uint8_t byte : r.body)
                    g_sink += byte;
            if constexpr (requires { r.data; })
                for (uint8_t byte : r.data)
                    g_sink += byte;
            if constexpr (requires { r.text; })
                for (char16_t unit : r.text)
                    g_sink += unit;
        },
        record);
}

// Every kind a decoder knows, and a few it does not.
constexpr uint32_t kCastKinds[] = {CAST_CLOSESESSION,      CAST_ORDERRECEIVE,    CAST_TRADE,
                                   CAST_ORDERSTATUS,       CAST_FORCELOGOUT,     CAST_MESSAGEBOX,
                                   CAST_CASHFIGURE,        CAST_ORDERSTATE13,    CAST_ORDERSTATE16,
                                   CAST_ADMINUSER,         CAST_ACCOUNTCONTROL,  CAST_SCROLLMESSAGE,
                                   CAST_FUNDTRANSFER,      CAST_ADMINUSERVALUE,  CAST_ADMINGROUPVALUE,
                                   CAST_PRODUCTSTATE,      CAST_FORCELOGOUTFLAG, CAST_ADMINDIRECTORY,
                                   CAST_GETRIGHTS,         CAST_VIEWUSERACCOUNT, CAST_BANKTRANSFER,
                                   CAST_BANKTRANSFERQUERY, CAST_MARGINCHECKDIR,  CAST_ACCOUNTLIMIT,
                                   CAST_ADMINUSERONLINE,   CAST_KIND19,          999};
constexpr size_t kCastKindCount = sizeof kCastKinds / sizeof kCastKinds[0];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const std::span<const uint8_t> rest(data + 1, size - 1);
    std::optional<session::PushRecord> record;
    switch (selector % 3) {
    case 0:
        record = session::DecodeCast(kCastKinds[(selector / 3) % kCastKindCount], rest);
        break;
    case 1:
        record = session::DecodeBookData({7, static_cast<uint32_t>((selector / 3) % 7), selector}, u"IF01", rest);
        break;
    default:
        record = session::DecodeErrorCast((selector / 3) % 32, rest);
        break;
    }
    if (record)
        touch(*record);
    return 0;
}
