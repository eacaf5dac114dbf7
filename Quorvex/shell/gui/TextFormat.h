// Formatting of the language module's texts with typed arguments. A format's printf-style
// specifiers (%s, %d, %u, %lld, %0.2f, ...) and positional ones (%2$s) take the arguments by
// position and must match their type; a specifier without a fitting argument is shown as
// written, so a translated text can never read an argument as something it is not.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace shelltext {

// One argument: a text, a signed or unsigned whole number, or a decimal.
struct TextArg {
    std::variant<std::u16string, int64_t, uint64_t, double> value;

    TextArg(std::u16string_view text) : value(std::u16string(text)) {}
    TextArg(const std::u16string &text) : value(text) {}
    TextArg(const char16_t *text) : value(std::u16string(text ? text : u"")) {}
    TextArg(int32_t n) : value(int64_t{n}) {}
    TextArg(int64_t n) : value(n) {}
    TextArg(uint32_t n) : value(uint64_t{n}) {}
    TextArg(uint64_t n) : value(n) {}
    TextArg(double d) : value(d) {}

    bool operator==(const TextArg &) const = default;
};

// The format with its specifiers replaced by the arguments. "%%" is one percent sign.
std::u16string FormatText(std::u16string_view format, std::span<const TextArg> args);
inline std::u16string FormatText(std::u16string_view format, std::initializer_list<TextArg> args) {
    return FormatText(format, std::span<const TextArg>(args.begin(), args.size()));
}

// Two parts of one message: the first closed as a sentence (a full stop of its script unless it
// already ends in one) and the second on a line of its own.
std::u16string JoinSentences(std::u16string_view first, std::u16string_view second);

// The text an argument stands for, for tests and traces.
std::u16string ArgText(const TextArg &arg);

} // namespace shelltext
