// The product record of a chart.
#include "Quorvex/series/StockBaseInfo.h"

#include "platform/core/Utf16.h"

namespace {

// Building a string_view from a null pointer is undefined, so null becomes an empty text here.
std::u16string_view textOf(const char16_t *text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

bool isWildType(int type) {
    return type == STOCKTYPE_CLEARED || type == STOCKTYPE_ANY;
}

} // namespace

CStockBaseInfo::CStockBaseInfo() {
    Clear();
    // Clear leaves type 85, so the type of a fresh record has to be set after it.
    m_nType = STOCKTYPE_NEW;
}

std::u16string_view CStockBaseInfo::CodeView() const {
    return platform::fieldView(m_szCode);
}

void CStockBaseInfo::Clear() {
    m_nType = STOCKTYPE_CLEARED;
    platform::copyField(m_szCode, u"");
    platform::copyField(m_szName, u"");
    m_nReserved1 = 0;
    m_nReserved2 = 0;
}

bool CStockBaseInfo::Match(const char16_t *code, int type) const {
    if (!code)
        return false;
    // Different types pass only if one of them is 0 or 85: held 85 against 1 goes on to the code,
    // held 65 against 1 fails.
    if (m_nType != type && !isWildType(m_nType) && !isWildType(type))
        return false;
    return CodeView() == std::u16string_view(code);
}

int CStockBaseInfo::SetCode(const char16_t *code) {
    const std::u16string_view text = textOf(code);
    // A longer code would be cut into another product's code; refuse it instead.
    if (text.empty() || text.size() > kProductCodeMax) {
        Clear();
        return 0;
    }
    // The same code under type 0, 1 or 85 only has its type set, and the name stays. Under type 65
    // it does not match, so the record is cleared and filled anew.
    if (Match(code, STOCKTYPE_CODE_SET)) {
        m_nType = STOCKTYPE_CODE_SET;
        return 1;
    }
    Clear();
    m_nType = STOCKTYPE_CODE_SET;
    platform::copyField(m_szCode, text);
    return m_szCode[0] != 0 ? 1 : 0;
}

void CStockBaseInfo::SetName(const char16_t *name) {
    platform::copyField(m_szName, textOf(name));
}
