// The built-in error texts: every entry is reachable, kinds keep code 1 apart, and a code
// without an entry finds nothing.
#include <gtest/gtest.h>

#include <set>

#include "Quorvex/session/ErrorTable.h"

namespace {

struct ErrorCase {
    uint32_t kind;
    uint32_t code;
    const char16_t *text; // null: no entry
};

const ErrorCase kCases[] = {
    {0, 1, u"取得服务器地址错误"},
    {1, 1, u"会话不正确"},
    {1, 0x8A010003, u"用户名或密码错误"},
    {1, 0x8A030006, u"无法访问交易所"},
    {1, 0x3000, u"检查通过,表明无错误发生：客户端根据"},
    {1, 0x3013, u"本客户因风险过大，系统自动强平中，无法下单"},
    {1, 0x3204, u"没有权限"},
    {1, 36, u"资金不足"},
    {1, 62, u"用户不活跃"},
    {1, 63, nullptr},
    {1, 64, u"用户不属于此会员"},
    {1, 98, u"强平单只能由管理员使用"},
    {1, 99, nullptr},
    {0, 36, nullptr},
    {2, 36, nullptr}, // a push's error is looked up later by the notice that shows it
    {1, 0, nullptr},
};

TEST(ErrorTable, FindsTheTextOfKindAndCode) {
    for (const ErrorCase &row : kCases) {
        const char16_t *found = FindErrorText(row.kind, row.code);
        if (!row.text) {
            EXPECT_EQ(found, nullptr) << row.kind << "/" << row.code;
        } else {
            ASSERT_NE(found, nullptr) << row.kind << "/" << row.code;
            EXPECT_EQ(std::u16string_view(found), std::u16string_view(row.text)) << row.kind << "/" << row.code;
        }
    }
}

TEST(ErrorTable, HoldsOneHundredFiftyNineTextsThenTheEndEntry) {
    std::set<std::pair<uint32_t, uint32_t>> keys;
    for (size_t i = 0; i < kErrorTextCount; ++i) {
        const tagERRORTEXTENTRY &entry = g_ErrorTexts[i];
        EXPECT_NE(entry.code, 0u) << i;
        EXPECT_NE(entry.text[0], u'\0') << i;
        EXPECT_TRUE(keys.insert({entry.kind, entry.code}).second) << "duplicate at " << i;
        EXPECT_EQ(FindErrorText(entry.kind, entry.code), entry.text) << i;
    }
    EXPECT_EQ(g_ErrorTexts[kErrorTextCount].code, 0u);
}

} // namespace
