// The record that names the product a chart works on: its type and code (and a name that every
// caller leaves empty). Type 65 is a fresh record, 85 a cleared one, 1 one with a code set;
// 0 and 85 match any type.
#pragma once

#include <cstdint>
#include <string_view>

#include "Quorvex/chartfeed/ProductCode.h"

enum StockInfoType : int32_t {
    STOCKTYPE_ANY = 0,
    STOCKTYPE_CODE_SET = 1,
    STOCKTYPE_NEW = 65,
    STOCKTYPE_CLEARED = 85,
};

class CStockBaseInfo {
public:
    static constexpr size_t kNameField = 32;

    CStockBaseInfo();

    int GetType() const { return m_nType; }
    void SetType(int type) { m_nType = type; }
    const char16_t *GetCode() const { return m_szCode; }
    std::u16string_view CodeView() const;
    const char16_t *GetName() const { return m_szName; }

    // Type 85, code and name zero.
    void Clear();
    // True when `code` equals the held code and the types agree (0 and 85 agree with any).
    bool Match(const char16_t *code, int type) const;
    // Sets the code (type 1), clearing the record first when it named another product. An
    // empty code, or one longer than kProductCodeMax characters, clears the record and gives 0.
    int SetCode(const char16_t *code);
    // At most 31 characters.
    void SetName(const char16_t *name);

private:
    int32_t m_nType = STOCKTYPE_CLEARED;
    char16_t m_szCode[kProductCodeField] = {};
    int32_t m_nReserved1 = 0;
    char16_t m_szName[kNameField] = {};
    int32_t m_nReserved2 = 0;
};
