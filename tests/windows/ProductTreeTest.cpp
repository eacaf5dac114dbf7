// The product picker's tree as plain data: which kind nodes a group shows and where each product
// hangs, and the code as the input box returns it.
#include <gtest/gtest.h>

#include "Quorvex/windows/market/ProductTree.h"

namespace {

// Futures carry option type 0 and an empty underlying, leaving the code as the only thing that
// varies.
ProductTreeProduct future(const char16_t *code) {
    return {code, PRODUCT_FUTURE, 0, u""};
}
ProductTreeProduct option(const char16_t *code, uint32_t type, const char16_t *underlying) {
    return {code, PRODUCT_OPTION, type, underlying};
}

using Nodes = std::vector<ProductTreeNode>;
// Item data of a node that is a product. Group, kind, option side and underlying nodes carry 0
// instead.
constexpr uint32_t P = kProductItemData;

} // namespace

TEST(ProductTree, KindNodesOnlyWhereProductsHang) {
    // Expected nodes are written as parent index, text and item data. The index points into the
    // same list, -1 marks a top node, and a parent comes before its children. In the call and put
    // case P1 has parent 6, the HS300 node whose parent 5 is Put, which hangs under Options at 1.
    struct Case {
        const char *name;
        std::vector<ProductTreeGroup> groups;
        Nodes expected;
    };
    // Some inputs are deliberately out of display order. X1 precedes P1 yet lands after the Put
    // branch, and spread S1 precedes future F1 yet Futures comes before Spreads.
    const Case cases[] = {
        {"futures only show only Futures",
         {{u"CU", {future(u"CU2503"), future(u"CU2505")}}},
         {{-1, u"CU", 0}, {0, u"Futures", 0}, {1, u"CU2503", P}, {1, u"CU2505", P}}},
        {"two calls on one underlying share its node",
         {{u"IO", {option(u"C1", OPTION_CALL, u"HS300"), option(u"C2", OPTION_CALL, u"HS300")}}},
         {{-1, u"IO", 0}, {0, u"Options", 0}, {1, u"Call", 0}, {2, u"HS300", 0}, {3, u"C1", P}, {3, u"C2", P}}},
        {"a call and a put on one underlying get a node each",
         {{u"IO", {option(u"C1", OPTION_CALL, u"HS300"), option(u"P1", OPTION_PUT, u"HS300")}}},
         {{-1, u"IO", 0},
          {0, u"Options", 0},
          {1, u"Call", 0},
          {2, u"HS300", 0},
          {3, u"C1", P},
          {1, u"Put", 0},
          {5, u"HS300", 0},
          {6, u"P1", P}}},
        {"an option of another type hangs under Options after Call and Put",
         {{u"IO", {option(u"X1", 0, u"IDX"), option(u"P1", OPTION_PUT, u"IDX")}}},
         {{-1, u"IO", 0},
          {0, u"Options", 0},
          {1, u"Put", 0},
          {2, u"IDX", 0},
          {3, u"P1", P},
          {1, u"IDX", 0},
          {5, u"X1", P}}},
        {"a group without products keeps only its item; groups keep their order",
         {{u"EMPTY", {}}, {u"SP", {{u"S1", PRODUCT_SPREAD, 0, u""}, future(u"F1")}}},
         {{-1, u"EMPTY", 0}, {-1, u"SP", 0}, {1, u"Futures", 0}, {2, u"F1", P}, {1, u"Spreads", 0}, {4, u"S1", P}}},
        {"underlyings and codes missing from the valid products are not shown",
         {{u"G", {{u"HS300", PRODUCT_UNDERLYING, 0, u""}, {u"GONE", PRODUCT_UNKNOWN, 0, u""}, {u"ODD", 7, 0, u""}}}},
         {{-1, u"G", 0}}},
    };
    // The whole list is compared, so a missing, extra or misplaced node fails the case, and the
    // case name tells which one.
    for (const Case &c : cases)
        EXPECT_EQ(BuildProductTree(c.groups), c.expected) << c.name;
}

TEST(ProductTree, CodesComeBackInUpperCaseWithinTheirWidth) {
    EXPECT_EQ(UpperCaseProductCode(u"cu2503"), u"CU2503");
    EXPECT_EQ(UpperCaseProductCode(u"io2503-c-3800"), u"IO2503-C-3800");
    EXPECT_EQ(UpperCaseProductCode(u"铜ä2503"), u"铜ä2503") << "only ASCII letters change";
    // The result holds at most 49 UTF-16 units: 60 letters go in and the first 49 come back.
    EXPECT_EQ(UpperCaseProductCode(std::u16string(60, u'a')), std::u16string(49, u'A'));
    // The emoji takes two UTF-16 units, making 50 in all. A plain cut at 49 would keep half of the
    // pair, so the whole character goes and 48 letters remain.
    std::u16string pair(48, u'A');
    pair += u"\U0001F600";
    EXPECT_EQ(UpperCaseProductCode(pair), std::u16string(48, u'A')) << "a cut keeps surrogate pairs whole";
}
