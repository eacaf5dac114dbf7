// Typed, positional formatting of module texts.
#include "Quorvex/shell/gui/TextFormat.h"

#include <cstdio>
#include <optional>
#include <string>

namespace shelltext {
namespace {

// A parsed specifier: what lies between '%' and its conversion letter.
struct Spec {
    size_t position = 0; // 1-based argument number, 0 for "the next one"
    std::string flags;   // flags, width and precision as written ("0.2", "04")
    char conversion = 0; // s, d, i, u, f
    size_t end = 0;      // index just past the specifier
};

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Parses the specifier that starts at format[start] == '%'; nothing when it is not one we know.
std::optional<Spec> parseSpec(std::u16string_view format, size_t start) {
    Spec spec;
    size_t i = start + 1;
    size_t digitsEnd = i;
    while (digitsEnd < format.size() && isDigit(format[digitsEnd]))
        ++digitsEnd;
    if (digitsEnd > i && digitsEnd < format.size() && format[digitsEnd] == u'$') {
        for (size_t k = i; k < digitsEnd && spec.position < 100; ++k)
            spec.position = spec.position * 10 + (format[k] - u'0');
        if (spec.position == 0)
            return std::nullopt;
        i = digitsEnd + 1;
    }
    while (i < format.size() && (isDigit(format[i]) || format[i] == u'.' || format[i] == u'-' || format[i] == u'+')) {
        if (spec.flags.size() >= 8)
            return std::nullopt;
        spec.flags.push_back(static_cast<char>(format[i++]));
    }
    // Length modifiers say nothing here: the argument carries its own width.
    while (i < format.size() && (format[i] == u'l' || format[i] == u'h' || format[i] == u'I'))
        ++i;
    if (i >= format.size())
        return std::nullopt;
    const char16_t c = format[i];
    if (c != u's' && c != u'd' && c != u'i' && c != u'u' && c != u'f')
        return std::nullopt;
    spec.conversion = static_cast<char>(c);
    spec.end = i + 1;
    return spec;
}

std::u16string widen(const char *text) {
    std::u16string out;
    for (; *text; ++text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return out;
}

// The argument as the specifier asks for it; nothing when the types do not fit.
std::optional<std::u16string> render(const Spec &spec, const TextArg &arg) {
    char buffer[128];
    const std::string fmt = "%" + spec.flags;
    if (spec.conversion == 's') {
        if (const auto *text = std::get_if<std::u16string>(&arg.value))
            return *text;
        return std::nullopt;
    }
    if (spec.conversion == 'f') {
        if (const auto *d = std::get_if<double>(&arg.value)) {
            std::snprintf(buffer, sizeof buffer, (fmt + "f").c_str(), *d);
            return widen(buffer);
        }
        return std::nullopt;
    }
    // Whole numbers: each printed from its own type, so nothing is reinterpreted.
    if (const auto *n = std::get_if<int64_t>(&arg.value)) {
        std::snprintf(buffer, sizeof buffer, (fmt + "lld").c_str(), static_cast<long long>(*n));
        return widen(buffer);
    }
    if (const auto *u = std::get_if<uint64_t>(&arg.value)) {
        std::snprintf(buffer, sizeof buffer, (fmt + "llu").c_str(), static_cast<unsigned long long>(*u));
        return widen(buffer);
    }
    return std::nullopt;
}

} // namespace

std::u16string FormatText(std::u16string_view format, std::span<const TextArg> args) {
    std::u16string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size();) {
        if (format[i] != u'%') {
            out.push_back(format[i++]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            out.push_back(u'%');
            i += 2;
            continue;
        }
        const std::optional<Spec> spec = parseSpec(format, i);
        if (!spec) {
            out.push_back(format[i++]);
            continue;
        }
        const size_t index = spec->position ? spec->position - 1 : next++;
        std::optional<std::u16string> text;
        if (index < args.size())
            text = render(*spec, args[index]);
        if (text)
            out += *text;
        else
            out.append(format.substr(i, spec->end - i));
        i = spec->end;
    }
    return out;
}

std::u16string ArgText(const TextArg &arg) {
    static constexpr char16_t kFormats[][5] = {u"%s", u"%lld", u"%llu", u"%f"};
    return FormatText(kFormats[arg.value.index()], {arg});
}

std::u16string JoinSentences(std::u16string_view first, std::u16string_view second) {
    static constexpr std::u16string_view kSentenceEnds = u".!?\u3002\uFF01\uFF1F";
    std::u16string text(first);
    if (!text.empty() && kSentenceEnds.find(text.back()) == std::u16string_view::npos)
        // Chinese texts end in an ideographic full stop, others in a point.
        text += text.back() >= u'\u2E80' ? u'\u3002' : u'.';
    if (!text.empty() && !second.empty())
        text += u'\n';
    text += second;
    return text;
}

} // namespace shelltext
