// Loopback addresses for tests that listen. brokersim keeps its fixed ports (9912 to 9916), so an
// instance owns a whole address: each test takes a random one of 127.0.0.0/8 and takes another
// when that one is in use, so test programs run in parallel and two runs of the suite on one
// machine never collide.
#pragma once

#include <functional>
#include <string>

namespace test_support {

// A random address of 127.0.0.0/8 outside 127.0.0.0/24 (where the demo and hand-run tools
// listen), never a network or broadcast-looking last byte.
std::string randomLoopbackAddress();

// What one attempt to listen on an address came to.
enum class ListenResult { Listening, AddressInUse, Failed };

// Whether a listener's error text reports "address in use" (brokersim prints "(error 98)").
bool reportsAddressInUse(const std::string &errorText);

// Calls `listen` with random addresses until it listens or fails for another reason than the
// address being in use (a bounded number of tries). The address that listens, or empty.
std::string listenOnFreeLoopback(const std::function<ListenResult(const std::string &address)> &listen);

// A random address on which nothing listens on brokersim's directory port (for "unreachable").
std::string unusedLoopbackAddress();

} // namespace test_support
