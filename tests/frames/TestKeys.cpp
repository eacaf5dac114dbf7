// Run-time broker keys for the frame and crypto tests (see TestKeys.h).
#include "tests/frames/TestKeys.h"

#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

namespace frames_test {

namespace fs = std::filesystem;

namespace {

// The process id and a random number in the name keep test processes that run at the same time out
// of each other's folders.
fs::path freshFolder(const char *prefix) {
    std::random_device random;
    fs::path folder =
        fs::temp_directory_path() / (std::string(prefix) + std::to_string(::getpid()) + "-" + std::to_string(random()));
    fs::create_directories(folder);
    return folder;
}

struct Holder {
    TestKeys keys;
    fs::path otherRoot;
    std::unique_ptr<kelvara::BrokerKey> other;

    Holder() {
        keys.root = freshFolder("quorvex-frames-");
        ::setenv("XDG_DATA_HOME", keys.root.c_str(), 1);
        fs::create_directories(keys.root / "Quorvex");
        keys.publicPem = keys.root / "Quorvex" / "Kelvara.pem";
        keys.privatePem = keys.root / "broker.key";
        // A failed write leaves the pointer null, so the one check at the end catches failures of
        // both writing and loading.
        if (kelvara::writeNewKeyPair(keys.privatePem, keys.publicPem))
            keys.broker = kelvara::BrokerKey::load(keys.privatePem);
        // A separate folder keeps other.pem outside XDG_DATA_HOME.
        otherRoot = freshFolder("quorvex-frames-other-");
        if (kelvara::writeNewKeyPair(otherRoot / "other.key", otherRoot / "other.pem"))
            other = kelvara::BrokerKey::load(otherRoot / "other.key");
        if (!keys.broker || !other)
            std::abort(); // nothing in these tests means anything without keys
    }
    ~Holder() {
        // With an error_code, remove_all reports a failed removal there instead of throwing a
        // filesystem_error out of the destructor.
        std::error_code ec;
        fs::remove_all(keys.root, ec);
        fs::remove_all(otherRoot, ec);
    }
};

Holder &holder() {
    // The first call from testKeys() or otherBroker() builds both pairs and sets XDG_DATA_HOME.
    static Holder made;
    return made;
}

} // namespace

const TestKeys &testKeys() {
    return holder().keys;
}
const kelvara::BrokerKey &otherBroker() {
    return *holder().other;
}

ScopedEnv::ScopedEnv(const char *name, const std::string &value) : name_(name) {
    // The old value is copied because the setenv below may invalidate the pointer. had_ tells a
    // variable that was unset from one that was set to an empty string.
    if (const char *old = std::getenv(name)) {
        had_ = true;
        old_ = old;
    }
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (had_)
        ::setenv(name_.c_str(), old_.c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

} // namespace frames_test
