// What the login and the price reconnection ask of the data store beyond the dispatcher's
// appliers: the decompressor, the lists that drive the group and code steps, the hold on order
// pushes while the order list loads. The session finds it on the store it is given (SetDataStore).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Pellmar/Pellmar.h"

namespace session {

class ISessionStoreLogin {
public:
    virtual ~ISessionStoreLogin() = default;
    // The decompressor of minute data; null before the library is unloaded.
    virtual void SetUncompress(DoUncompressProc proc) = 0;
    // The market names the valid-product reply filled in, in list order.
    virtual std::vector<std::u16string> MarketNames() = 0;
    // The group name of each entry of the product groups, in list order.
    virtual std::vector<std::u16string> ProductGroupNames() = 0;
    // Order pushes are held from now until the order list has been applied.
    virtual void BeginOrderLoad() = 0;
};

} // namespace session
