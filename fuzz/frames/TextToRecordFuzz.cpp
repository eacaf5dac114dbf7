// Arbitrary bytes as an order-condition text (up to the first newline) read into a block, written
// back and described; what follows the newline is the description's wording, so the formatter
// meets hostile format strings too.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "Quorvex/session/OrderCondition.h"

namespace {

class FuzzStrings : public IConditionTextSource {
public:
    FuzzStrings(std::u16string format, bool alternative) : format_(std::move(format)), alternative_(alternative) {}
    std::u16string ResourceString(uint32_t) const override { return format_; }
    bool AlternativeWording() const override { return alternative_; }

private:
    std::u16string format_;
    bool alternative_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view input(reinterpret_cast<const char *>(data), size);
    const size_t newline = input.find('\n');
    // A copy of exactly the text's length, so a read past it is caught.
    const std::string text(input.substr(0, newline));
    std::unique_ptr<char[]> exact(new char[text.size() ? text.size() : 1]);
    std::memcpy(exact.get(), text.data(), text.size());
    const std::string_view wording = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

    tagORDERCONDITION block;
    TextToRecord(std::string_view(exact.get(), text.size()), block);

    char written[132];
    const size_t length = RecordToText(block, written);
    if (length >= sizeof(written) || std::strlen(written) != length)
        std::abort();
    if (length) {
        tagORDERCONDITION again;
        if (TextToRecord(written, again) != 1 || again.letter != (block.letter ? block.letter : 'L'))
            std::abort();
    }

    std::u16string format;
    for (char c : wording)
        format.push_back(char16_t(uint8_t(c)));
    char16_t description[200];
    const size_t described = DescribeOrderCondition(block, description, FuzzStrings(format, size % 2));
    if (described >= 200 || description[described] != u'\0')
        std::abort();
    return 0;
}
