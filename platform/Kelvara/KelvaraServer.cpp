// The broker's side of the crypto library: session keys, private-key open and signing, key pairs.
#include "platform/Kelvara/KelvaraServer.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "platform/Kelvara/KelvaraCrypto.h"

namespace kelvara {

using namespace detail;

namespace {

// Gives the broker's end of a session its operations by calling the shared constructions and
// handing the results out as ordinary vectors. SessionKeys seals and opens only after derive has
// succeeded, while a BrokerKey comes only from load and so holds a usable private key from the
// start. Opened records sit in wiping buffers until this function copies them out; the copy
// belongs to the caller and is not wiped on release. When a crypto call fails, the result is an
// empty vector, false or null, and OpenSSL's error queue is emptied on the way out.
std::vector<uint8_t> plainCopy(const SecureBytes &bytes) {
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Failures leave OpenSSL's per-thread error queue filled; nobody reads it.
template <class T> T cleared(T result) {
    ERR_clear_error();
    return result;
}

struct BioFree {
    void operator()(BIO *bio) const { BIO_free(bio); }
};

bool writePem(const std::filesystem::path &file, mode_t mode, bool privatePart, EVP_PKEY *key) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    // BIO_CLOSE hands the descriptor to the BIO, which closes it when freed. Only if no BIO was
    // made does it have to be closed by hand.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_fd(fd, BIO_CLOSE));
    if (!bio) {
        ::close(fd);
        return false;
    }
    // The null cipher writes the private key without encryption, as readPrivateKey needs: it has
    // no pass phrase to offer.
    int ok = privatePart ? PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                         : PEM_write_bio_PUBKEY(bio.get(), key);
    return ok == 1 && BIO_flush(bio.get()) == 1;
}

} // namespace

SessionKeys::~SessionKeys() {
    // OPENSSL_cleanse rather than memset, which a compiler may drop for memory that is about to go
    // away.
    OPENSSL_cleanse(toClient_, sizeof(toClient_));
    OPENSSL_cleanse(fromClient_, sizeof(fromClient_));
}

bool SessionKeys::derive(const uint8_t *material, size_t size) {
    // Both keys must succeed. If a repeated call fails, ready_ becomes false again, so a
    // half-replaced pair is not used.
    ready_ = deriveKey(material, size, kLabelServerToClient, toClient_) &&
             deriveKey(material, size, kLabelClientToServer, fromClient_);
    return ready_ ? true : cleared(false);
}

std::vector<uint8_t> SessionKeys::sealToClient(const uint8_t *record, size_t size) const {
    SecureBytes sealed;
    if (!ready_ || !gcmSeal(toClient_, record, size, sealed))
        return cleared(std::vector<uint8_t>());
    return plainCopy(sealed);
}

bool SessionKeys::openFromClient(const uint8_t *data, size_t size, std::vector<uint8_t> &record) const {
    SecureBytes plain;
    record.clear();
    if (!ready_ || !gcmOpen(fromClient_, data, size, plain))
        return cleared(false);
    record = plainCopy(plain);
    return true;
}

struct BrokerKey::Impl {
    Pkey key;
};

BrokerKey::BrokerKey(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares that type.
BrokerKey::~BrokerKey() = default;

std::unique_ptr<BrokerKey> BrokerKey::load(const std::filesystem::path &privatePem) {
    auto impl = std::make_unique<Impl>();
    impl->key = readPrivateKey(privatePem);
    if (!impl->key)
        return cleared(nullptr);
    // Plain new, since make_unique cannot reach the private constructor.
    return std::unique_ptr<BrokerKey>(new BrokerKey(std::move(impl)));
}

bool BrokerKey::openFromClient(const uint8_t *data, size_t size, std::vector<uint8_t> &record) const {
    SecureBytes plain;
    record.clear();
    if (!privateOpen(impl_->key.get(), data, size, plain))
        return cleared(false);
    record = plainCopy(plain);
    return true;
}

std::vector<uint8_t> BrokerKey::signToClient(const uint8_t *record, size_t size) const {
    std::vector<uint8_t> out;
    return pssSign(impl_->key.get(), kSignFrame, record, size, out) ? out : cleared(std::vector<uint8_t>());
}

std::vector<uint8_t> BrokerKey::makeProof(std::u16string_view userId) const {
    // The code units are signed as they lie in memory, without a terminator: a two-character id
    // gives 4 bytes. An empty id skips the copy and still yields a signed proof.
    std::vector<uint8_t> units(userId.size() * sizeof(char16_t));
    if (!units.empty())
        std::memcpy(units.data(), userId.data(), units.size());
    std::vector<uint8_t> out;
    return pssSign(impl_->key.get(), kSignProof, units.data(), units.size(), out) ? out
                                                                                  : cleared(std::vector<uint8_t>());
}

bool writeNewKeyPair(const std::filesystem::path &privatePem, const std::filesystem::path &publicPem, unsigned bits) {
    if (bits < kMinimumRsaBits)
        return false;
    Pkey key(EVP_RSA_gen(bits));
    if (!key)
        return cleared(false);
    // The public file is written only once the private one has succeeded.
    if (!writePem(privatePem, 0600, true, key.get()) || !writePem(publicPem, 0644, false, key.get()))
        return cleared(false);
    return true;
}

uint32_t paddingSize(uint32_t length) {
    return paddingFor(length);
}

} // namespace kelvara
