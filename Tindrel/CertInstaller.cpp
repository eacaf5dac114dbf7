// The installer's steps: open the store, decode the certificate, add it; each failure is shown once.
#include "Tindrel/CertInstaller.h"

#include "Tindrel/TrustedPublisherStore.h"

#include <QApplication>
#include <QMessageBox>

#include <openssl/x509.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const char kOpenStoreFailed[] = "Error opening a trusted publisher store.";
const char kDecodeFailed[] = "Certificate can not be create from blob.";
const char kAddFailed[] = "Certificate not added to the trusted publisher store.";

bool displayPresent() {
    const char *x11 = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// The line on standard error is always written, so a run without a display still says what failed.
void showWarning(const char *text) {
    std::fprintf(stderr, "Warning: %s\n", text);
    if (!displayPresent())
        return;
    int argc = 1;
    char name[] = "Tindrel";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), QString::fromLatin1(text), QMessageBox::Ok);
    box.exec();
}

struct X509Free {
    void operator()(X509 *cert) const { X509_free(cert); }
};

// The whole buffer must be one certificate: trailing bytes mean it is something else.
std::unique_ptr<X509, X509Free> decodeCertificate(const unsigned char *bytes, std::size_t size) {
    if (!bytes || size == 0 || size > static_cast<std::size_t>(LONG_MAX))
        return nullptr;
    const unsigned char *cursor = bytes;
    std::unique_ptr<X509, X509Free> cert(d2i_X509(nullptr, &cursor, static_cast<long>(size)));
    if (cert && cursor != bytes + size)
        cert.reset();
    return cert;
}

} // namespace

int InstallCertificate(const unsigned char *bytes, std::size_t size) {
    tindrel::TrustedPublisherStore store;
    if (!store.open()) {
        showWarning(kOpenStoreFailed);
        return 0;
    }
    auto cert = decodeCertificate(bytes, size);
    if (!cert) {
        showWarning(kDecodeFailed);
        return 0;
    }
    if (!store.add(cert.get(), bytes, size)) {
        showWarning(kAddFailed);
        return 0;
    }
    return 1;
}
