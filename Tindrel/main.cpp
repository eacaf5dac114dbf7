// Tindrel's entry point: installs the certificate the program carries. The command line is not read.
#include "Tindrel/CertInstaller.h"
#include "Tindrel/CertificateResource.h"

int CertInstallerMain() {
    if (kBinRes104Size == 0)
        return 0; // built without a certificate: nothing to install, nothing to say
    InstallCertificate(kBinRes104, kBinRes104Size);
    return 0;
}

int main() {
    return CertInstallerMain();
}
