// The user's trusted-publisher certificate store: one folder, one DER file per certificate, named
// by the 40 upper-case hexadecimal digits of the certificate's SHA-1 thumbprint.
#pragma once

#include <openssl/x509.h>

#include <cstddef>
#include <string>

namespace tindrel {

// $XDG_DATA_HOME/pki/TrustedPublisher, with ~/.local/share when the variable is unset or not absolute.
std::string trustedPublisherFolder();

class TrustedPublisherStore {
public:
    // Creates the missing folders (mode 0700); fails unless a writable directory is there.
    bool open();

    // Adds the certificate whose DER bytes are given. A file of its name holding the same bytes is
    // left untouched, so installing twice changes nothing; a damaged one is replaced.
    bool add(X509 *cert, const unsigned char *der, std::size_t size) const;

    const std::string &folder() const { return folder_; }

private:
    std::string folder_;
};

// The file name of a certificate in the store.
std::string thumbprintName(X509 *cert);

} // namespace tindrel
