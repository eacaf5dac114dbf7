// The client role's entries of the function table: start and stop the client thread, and the
// blocking and the asynchronous connect.
#pragma once

#include "Sorvane/NetIoInterface.h"

int StartClient(NetIoInterface *table, NetErrorInfo *error);
NetHandle Connect(NetIoInterface *table, const NetEndpoint *endpoint, NetErrorInfo *error);
int ConnectAsync(NetIoInterface *table, const NetEndpoint *endpoint, NetErrorInfo *error);
void StopClient(NetIoInterface *table);
