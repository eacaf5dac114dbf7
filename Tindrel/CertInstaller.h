// The certificate installer: puts the publisher's certificate into the user's trusted-publisher
// store so that what the publisher signs is trusted. Run by whatever installs or updates the client.
#pragma once

#include <cstddef>

// Installs the certificate the program carries. Always 0: a failure shows its message instead,
// because whatever runs the installer may treat any other exit code as fatal.
int CertInstallerMain();

// Adds one DER certificate to the store. 1 on success; 0 after showing the failing step's warning.
int InstallCertificate(const unsigned char *bytes, std::size_t size);
