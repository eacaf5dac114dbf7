// The request journal: one line per accepted request of the kinds end-to-end tests check (the
// statement and its confirmation, administrator, message, bank and account-limit requests), so a
// test sees what left the client. A line is the request's name, then `user=` the session's user,
// then the fields the request carries, each `key=value`, separated by single blanks. Values are
// UTF-8 with '%', blanks, '=' and control characters written as %XX. Passwords never appear.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace brokersim {

class RequestJournal {
public:
    struct Field {
        std::string_view key;
        std::string value;
    };

    RequestJournal() = default;
    ~RequestJournal();
    RequestJournal(const RequestJournal &) = delete;
    RequestJournal &operator=(const RequestJournal &) = delete;

    // Appends to `path` (created when missing); false with the system's text in `error`.
    bool open(const std::filesystem::path &path, std::string &error);

    // One line, written and flushed at once; nothing while no file is open.
    void record(std::string_view request, std::string_view user, std::initializer_list<Field> fields);

    // The line as it is written, without its line break.
    static std::string line(std::string_view request, std::string_view user, std::initializer_list<Field> fields);
    static std::string escape(std::string_view value);

    static std::string number(uint64_t value) { return std::to_string(value); }
    static std::string amount(double value);

private:
    std::mutex lock_;
    std::FILE *file_ = nullptr;
};

} // namespace brokersim
