// Cores of a logged-in process and the search of them.
#include "tests/pushes/CoreDumpSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/FileDescriptor.h"
#include "tests/login/LoginTestSupport.h"

namespace core_dump_test {

// Sixteen characters, "Qz" and 14 random ones, so that a hit in a process's memory is no chance
// match. Empty when getrandom does not deliver all 14 bytes.
SecureVector<char> distinctivePassword() {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    SecureVector<unsigned char> random(14);
    if (::getrandom(random.data(), random.size(), 0) != ssize_t(random.size()))
        return {};
    SecureVector<char> password = {'Q', 'z'};
    // The size less one leaves out the closing zero, so 62 characters remain: byte 200 gives index
    // 14, 'O'.
    for (unsigned char r : random)
        password.push_back(kAlphabet[r % (sizeof kAlphabet - 1)]);
    return password;
}

namespace {
// The password's bytes in one encoding: ASCII, UTF-16LE or UTF-16BE.
SecureVector<char> encoded(const SecureVector<char> &password, int bytesPerUnit, bool bigEndian) {
    // Holds for ASCII characters only, whose other UTF-16 byte is zero: 'Q' becomes 51 00 in
    // little-endian and 00 51 in big-endian order.
    SecureVector<char> out;
    for (char c : password) {
        if (bytesPerUnit == 2 && bigEndian)
            out.push_back('\0');
        out.push_back(c);
        if (bytesPerUnit == 2 && !bigEndian)
            out.push_back('\0');
    }
    return out;
}
} // namespace

// Puts the password in place of the trader's in the scenario text. It is written straight from its
// own buffer between the two halves of the text, so no string or stream buffer here gets a copy
// that a later search could find. Returns an empty path when the line is missing or a write fails.
fs::path writeScenarioWith(const SecureVector<char> &password) {
    const std::string text = login_test::scenarioText();
    const std::string line = "[user:trader]\npassword = ";
    const size_t at = text.find(line);
    // A missing line carries npos on into `end`, so the one test below covers both.
    const size_t end = at == std::string::npos ? at : text.find('\n', at + line.size());
    if (end == std::string::npos)
        return {};
    const fs::path file = login_test::dataFolder() / "secret-scenario.ini";
    platform::FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    const size_t head = at + line.size();
    const bool written = fd.valid() && ::write(fd.get(), text.data(), head) == ssize_t(head) &&
                         ::write(fd.get(), password.data(), password.size()) == ssize_t(password.size()) &&
                         ::write(fd.get(), text.data() + end, text.size() - end) == ssize_t(text.size() - end);
    return written ? file : fs::path();
}

namespace {

constexpr size_t kPage = 4096;

// One mapping of a process as smaps lists it.
struct Mapping {
    uintptr_t start = 0;
    uintptr_t end = 0;
    bool readable = false;
    bool leftOutOfDumps = false; // VmFlags "dd": MADV_DONTDUMP, or the kernel's own
    size_t residentKb = 0;
};

std::vector<Mapping> mappingsOf(pid_t pid) {
    std::vector<Mapping> mappings;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t start = 0, end = 0;
        char perms[5] = {};
        // Only a mapping's first line has this form, "start-end perms ..."; the lines after it
        // describe the mapping added last.
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &start, &end, perms) == 3 && line.find(' ') != std::string::npos &&
            line.find('-') < line.find(' ')) {
            mappings.push_back({start, end, perms[0] == 'r', false, 0});
        } else if (!mappings.empty() && line.rfind("Rss:", 0) == 0) {
            mappings.back().residentKb = std::strtoul(line.c_str() + 4, nullptr, 10);
        } else if (!mappings.empty() && line.rfind("VmFlags:", 0) == 0) {
            // The added space lets "dd" match as the last flag of the line too.
            mappings.back().leftOutOfDumps = (line + " ").find(" dd ") != std::string::npos;
        }
    }
    return mappings;
}

// Searches the bytes as they come, across the ends of contiguous runs.
class Search {
public:
    // Keeps a reference to the patterns, so they have to outlive the search.
    explicit Search(const std::vector<const SecureVector<char> *> &patterns)
        : m_patterns(patterns), m_found(patterns.size(), false), m_buffer(kOverlap + kChunk) {}
    static constexpr size_t kChunk = 1 << 20;
    // The caller puts at most kChunk bytes here, behind the kept tail, and then calls take() with
    // their number.
    char *room() { return m_buffer.data() + m_kept; }
    void take(size_t n) {
        const size_t filled = m_kept + n;
        for (size_t i = 0; i < m_patterns.size(); ++i)
            m_found[i] = m_found[i] ||
                         ::memmem(m_buffer.data(), filled, m_patterns[i]->data(), m_patterns[i]->size()) != nullptr;
        // The tail stays in front of the next bytes, so a pattern split between two pages is still
        // found: of a 32-byte one, up to 31 bytes can lie in the first page. This holds for
        // patterns of at most 65 bytes.
        m_kept = std::min(kOverlap, filled);
        std::memmove(m_buffer.data(), m_buffer.data() + filled - m_kept, m_kept);
    }
    // Forgets the tail, since bytes on both sides of a gap would otherwise join into a match that
    // is nowhere in memory.
    void breakRun() { m_kept = 0; }
    const std::vector<bool> &found() const { return m_found; }

private:
    static constexpr size_t kOverlap = 64;
    const std::vector<const SecureVector<char> *> &m_patterns;
    std::vector<bool> m_found;
    SecureVector<char> m_buffer; // out of the search itself when the process is this one
    size_t m_kept = 0;
};

} // namespace

// Answers in the order of the patterns. A process whose files cannot be opened gives false for all
// of them, so "absent" means something only beside a pattern known to be present.
std::vector<bool> dumpHolds(pid_t pid, const std::vector<const SecureVector<char> *> &patterns) {
    Search search(patterns);
    const std::string proc = "/proc/" + std::to_string(pid);
    platform::FileDescriptor memory(::open((proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC));
    platform::FileDescriptor pagemap(::open((proc + "/pagemap").c_str(), O_RDONLY | O_CLOEXEC));
    if (!memory.valid() || !pagemap.valid())
        return std::vector<bool>(patterns.size(), false);
    std::vector<uint64_t> entries(Search::kChunk / kPage);
    for (const Mapping &m : mappingsOf(pid)) {
        if (!m.readable || m.leftOutOfDumps || m.residentKb == 0)
            continue;
        // Page by page as pagemap says: present or swapped pages only (the rest reads as zeros
        // and would only make the process commit memory).
        for (uintptr_t at = m.start; at < m.end;) {
            // Each page has one entry of eight bytes, so 256 entries cover 1 MiB; address 0x7000
            // is page 7, with its entry at offset 56.
            const size_t pages = std::min<size_t>(entries.size(), (m.end - at) / kPage);
            const ssize_t got =
                ::pread(pagemap.get(), entries.data(), pages * sizeof(uint64_t), off_t(at / kPage * sizeof(uint64_t)));
            if (got <= 0)
                break;
            // `at` moves on only by the entries received, so after a short read the outer loop
            // asks again from the right page.
            for (size_t i = 0; i < size_t(got) / sizeof(uint64_t); ++i, at += kPage) {
                // Bit 63 marks a page in memory, bit 62 a swapped one.
                const bool inMemory = (entries[i] >> 63) & 1 || (entries[i] >> 62) & 1;
                if (!inMemory || ::pread(memory.get(), search.room(), kPage, off_t(at)) != ssize_t(kPage)) {
                    search.breakRun();
                    continue;
                }
                search.take(kPage);
            }
        }
        // The next mapping starts without a tail, even if it borders on this one.
        search.breakRun();
    }
    return search.found();
}

PasswordUnderTest::PasswordUnderTest() {
    password = distinctivePassword();
    // Made from the password, so it has to be set first. The order is the one expectAbsentFrom
    // reports in.
    encodings = {encoded(password, 1, false), encoded(password, 2, false), encoded(password, 2, true)};
}

void PasswordUnderTest::expectAbsentFrom(pid_t pid, const SecureVector<char> &present) const {
    // `present` has to be text that the process keeps in dumped memory; it proves that the search
    // reached the process at all.
    const std::vector<bool> found = dumpHolds(pid, {&encodings[0], &encodings[1], &encodings[2], &present});
    EXPECT_FALSE(found[0]) << "the password in ASCII";
    EXPECT_FALSE(found[1]) << "the password in UTF-16LE";
    EXPECT_FALSE(found[2]) << "the password in UTF-16BE";
    EXPECT_TRUE(found[3]) << "the dump lacks what else the process keeps";
}

} // namespace core_dump_test
