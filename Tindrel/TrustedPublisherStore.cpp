// Folder store for trusted publishers. A new certificate is written to an exclusively created
// temporary file in the store and renamed over its name, so a reader never sees half a certificate
// and an existing link at either name is never written through.
#include "Tindrel/TrustedPublisherStore.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tindrel {
namespace {

constexpr mode_t kFolderMode = 0700;
// Set with fchmod, which the umask does not narrow; mkostemp alone would leave the file at 0600.
constexpr mode_t kFileMode = 0644;

std::string homeFolder() {
    const char *home = std::getenv("HOME");
    if (home && *home == '/')
        return home;
    const passwd *entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// A relative value is passed over, since it would make the store depend on the working directory.
std::string dataHome() {
    const char *xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/')
        return xdg;
    return homeFolder() + "/.local/share";
}

// mkdir -p with the store's mode; a component that exists is kept as it is.
bool makeFolders(const std::string &path) {
    // The search starts at 1 to skip the leading slash, so "/a/b" gives the prefixes "/a" and then
    // "/a/b", the last one when no slash is left.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        // EEXIST also comes back for a plain file, so open() still has to check that the final
        // path is a directory.
        if (mkdir(prefix.c_str(), kFolderMode) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

// Sole owner of one descriptor; copying is deleted because two owners would close the same number
// twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return fd_; }
    // Closes early so that the caller sees an error from close. The field is cleared first, which
    // keeps the destructor from closing the number again.
    bool release() {
        const int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

private:
    int fd_;
};

// A write may take only part of the buffer, so the loop moves on by what was accepted and retries
// after a signal.
bool writeAll(int fd, const unsigned char *bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// True when path is a regular file holding exactly these bytes.
bool holdsSameBytes(const std::string &path, const unsigned char *bytes, std::size_t size) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0)
        return false;
    std::vector<unsigned char> held(size + 1); // one more byte shows a longer file
    std::size_t total = 0;
    while (total < held.size()) {
        const ssize_t got = read(file.get(), held.data() + total, held.size() - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    // For 3 expected bytes and a file of 5, the buffer takes 4 and the totals differ. Checking the
    // total first keeps the comparison to bytes really read.
    return total == size && std::equal(bytes, bytes + size, held.begin());
}

bool writeReplacing(const std::string &folder, const std::string &path, const unsigned char *bytes, std::size_t size) {
    // The temporary file sits in the store's own folder because rename replaces atomically only
    // within one file system. mkostemp fills in the X's in place, so this string then names the
    // real file.
    std::string temporary = folder + "/.certificate.XXXXXX";
    FileDescriptor file(mkostemp(temporary.data(), O_CLOEXEC)); // O_EXCL: never an existing file
    if (file.get() < 0)
        return false;
    // The data is synced and closed before the rename, so the final name is not given to content
    // that failed to reach the disk. If an earlier step fails, the destructor closes the file.
    const bool written = fchmod(file.get(), kFileMode) == 0 && writeAll(file.get(), bytes, size) &&
                         fsync(file.get()) == 0 && file.release();
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string trustedPublisherFolder() {
    return dataHome() + "/pki/TrustedPublisher";
}

bool TrustedPublisherStore::open() {
    const std::string folder = trustedPublisherFolder();
    struct stat info {};
    if (!makeFolders(folder) || stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        access(folder.c_str(), W_OK | X_OK) != 0)
        return false;
    // Set only once every check has passed; add() takes an empty folder_ to mean the store is not
    // open.
    folder_ = folder;
    return true;
}

bool TrustedPublisherStore::add(X509 *cert, const unsigned char *der, std::size_t size) const {
    if (folder_.empty())
        return false;
    const std::string name = thumbprintName(cert);
    if (name.empty())
        return false;
    const std::string path = folder_ + "/" + name;
    struct stat info {};
    // lstat looks at the name itself, so a symbolic link there counts as not regular and is
    // refused.
    if (lstat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return false;
        if (holdsSameBytes(path, der, size))
            return true;
    } else if (errno != ENOENT) {
        // Only ENOENT shows the name is free; after another error its state is unknown, so nothing
        // is written.
        return false;
    }
    return writeReplacing(folder_, path, der, size);
}

// Each digest byte gives two digits, high half first: 0xA7 becomes "A7". An empty result means the
// digest failed, and add() then stops.
std::string thumbprintName(X509 *cert) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!X509_digest(cert, EVP_sha1(), digest, &length))
        return {};
    static const char kHex[] = "0123456789ABCDEF";
    std::string name;
    for (unsigned int i = 0; i < length; ++i) {
        name += kHex[digest[i] >> 4];
        name += kHex[digest[i] & 0x0F];
    }
    return name;
}

} // namespace tindrel
