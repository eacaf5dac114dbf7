// The network-alive test of the main frame's timer: some interface other than the loopback is
// up and running.
#pragma once

// 1 when a non-loopback interface is up and running, else 0.
int IsNetworkAlive();
