// The broker's side of the crypto library, for the simulated broker and the tests: it holds the
// private key whose public half the client reads from "Kelvara.pem", opens what the client sealed
// for it, signs what the client checks, and keeps the two symmetric keys of a client session.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace kelvara {

// The two AES-256-GCM keys of one client session, derived from the client's key material.
class SessionKeys {
public:
    SessionKeys() = default;
    ~SessionKeys();
    SessionKeys(const SessionKeys &) = delete;
    SessionKeys &operator=(const SessionKeys &) = delete;

    // From the key material of the client's shared-key request. False for empty material.
    bool derive(const uint8_t *material, size_t size);
    bool ready() const { return ready_; }

    // Seals a record for the client (it deciphers with its shared key). Empty on failure.
    std::vector<uint8_t> sealToClient(const uint8_t *record, size_t size) const;
    // Opens what the client sealed with its session key. False when it does not authenticate.
    bool openFromClient(const uint8_t *data, size_t size, std::vector<uint8_t> &record) const;

private:
    uint8_t toClient_[32] = {};
    uint8_t fromClient_[32] = {};
    bool ready_ = false;
};

class BrokerKey {
public:
    ~BrokerKey();
    BrokerKey(const BrokerKey &) = delete;
    BrokerKey &operator=(const BrokerKey &) = delete;

    // The private key from a PEM file (RSA, 2048 bits or more); null when unusable.
    static std::unique_ptr<BrokerKey> load(const std::filesystem::path &privatePem);

    // Opens what the client enciphered with the public key (mode 2 requests).
    bool openFromClient(const uint8_t *data, size_t size, std::vector<uint8_t> &record) const;
    // Signs a record for the client (mode 2 frames to the client). Empty on failure.
    std::vector<uint8_t> signToClient(const uint8_t *record, size_t size) const;
    // The identity proof of the pre-login reply: the user id, signed.
    std::vector<uint8_t> makeProof(std::u16string_view userId) const;

private:
    struct Impl;
    explicit BrokerKey(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A new RSA key pair: the private key (mode 0600) and the public key the client reads, both PEM.
bool writeNewKeyPair(const std::filesystem::path &privatePem, const std::filesystem::path &publicPem,
                     unsigned bits = 2048);

// The bytes the client adds to a mode-1 record to round it up to a multiple of 16.
uint32_t paddingSize(uint32_t length);

} // namespace kelvara
