// IsNetworkAlive over getifaddrs.
#include "Quorvex/shell/gui/NetworkWatch.h"

#include <ifaddrs.h>
#include <net/if.h>

// Reads the getifaddrs list, stopping at the first non-loopback entry that is up and running; a
// failed call counts as not alive.
int IsNetworkAlive() {
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return 0;
    int alive = 0;
    for (const ifaddrs *entry = list; entry && !alive; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        alive = !(flags & IFF_LOOPBACK) && (flags & IFF_UP) && (flags & IFF_RUNNING);
    }
    freeifaddrs(list);
    return alive;
}
