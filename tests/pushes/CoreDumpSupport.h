// What a core dump of a logged-in process would hold, for the tests that no password reaches one:
// a distinctive password kept only in secure memory, a scenario that gives it to brokersim's
// trader, and a search of the process's dumpable memory in ASCII, UTF-16LE and UTF-16BE.
//
// The search reads the memory a core holds straight from the live process (/proc/<pid>/mem):
// every readable mapping that dumps do not leave out (VmFlags "dd", as the kernel and gcore
// honour), its pages in memory or swapped, the process's files' pages too, so it sees more than
// a core does. gcore itself is no tool for a sanitized process: it walks terabytes of reserved
// address space for minutes and, reading it, makes the process commit memory until the system
// kills it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/types.h>
#include <vector>

#include "platform/core/SecureMemory.h"

namespace core_dump_test {

namespace fs = std::filesystem;
using platform::SecureVector;

// A password no other text of the program holds: "Qz" and 14 random letters and digits.
SecureVector<char> distinctivePassword();
// The demo scenario with the trader's password replaced, written without a buffered stream.
fs::path writeScenarioWith(const SecureVector<char> &password);
// Which of the patterns the dumpable memory of the process holds (this process's own too).
std::vector<bool> dumpHolds(pid_t pid, const std::vector<const SecureVector<char> *> &patterns);

// A distinctive password in secure memory and its three encodings.
struct PasswordUnderTest {
    PasswordUnderTest();
    bool ready() const { return !password.empty(); }
    // A dump of the process holds none of the password's encodings, and holds `present`: it
    // still has what else the process keeps.
    void expectAbsentFrom(pid_t pid, const SecureVector<char> &present) const;

    SecureVector<char> password;
    std::vector<SecureVector<char>> encodings;
};

} // namespace core_dump_test
