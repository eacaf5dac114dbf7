// The server role's entries of the function table: listen on a list of endpoints with an accept
// thread and four workers, and stop all of it again.
#pragma once

#include "Sorvane/NetIoInterface.h"

int StartServer(NetIoInterface *table, const NetEndpoint *endpoints, NetErrorInfo *error);
void CloseServer(NetIoInterface *table);
