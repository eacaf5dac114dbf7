// A broker key pair made at run time for the frame and crypto tests: the public half is written as
// "Kelvara.pem" into a private XDG_DATA_HOME (so the library finds it in the per-user data folder),
// the private half next to it for the broker's side. Everything is removed at process exit.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/Kelvara/KelvaraServer.h"

namespace frames_test {

struct TestKeys {
    std::filesystem::path root;       // the temporary XDG_DATA_HOME
    std::filesystem::path publicPem;  // $root/Quorvex/Kelvara.pem
    std::filesystem::path privatePem; // $root/broker.key
    std::unique_ptr<kelvara::BrokerKey> broker;
};

// Made once per process; points XDG_DATA_HOME at its folder.
const TestKeys &testKeys();

// A second, unrelated key pair (its public half is not installed anywhere).
const kelvara::BrokerKey &otherBroker();

// Sets an environment variable for a scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::string &value);
    ~ScopedEnv();

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

} // namespace frames_test
