// The product-code tree of the product picker as plain data: for every group, its products filed
// under "Options" ("Call", "Put", the underlying nodes), "Futures" and "Spreads", with the kind
// nodes that received nothing left out. The dialog turns the node list into tree items. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The kinds of the valid-product list.
enum ProductKind : uint32_t {
    PRODUCT_FUTURE = 0,
    PRODUCT_OPTION = 1,
    PRODUCT_UNDERLYING = 2,
    PRODUCT_SPREAD = 3,
    PRODUCT_UNKNOWN = 0xFFFFFFFF, // not in the valid-product list: not shown
};

enum OptionType : uint32_t {
    OPTION_CALL = 1,
    OPTION_PUT = 2,
};

// The item data of a product item; no other item carries it.
inline constexpr uint32_t kProductItemData = 2;

struct ProductTreeProduct {
    std::u16string code;
    uint32_t kind = PRODUCT_UNKNOWN;
    uint32_t optionType = 0;
    std::u16string underlying;
};

struct ProductTreeGroup {
    std::u16string name;
    std::vector<ProductTreeProduct> products;
};

// One tree item: its parent's index in the list (-1 for a root), its text and its item data.
// Parents come before their children, siblings in their order.
struct ProductTreeNode {
    int parent = -1;
    std::u16string text;
    uint32_t data = 0;

    bool operator==(const ProductTreeNode &) const = default;
};

// The node kinds of the market price window's group tree, kept as each item's data there.
enum MarketTreeKind : uint32_t {
    MTK_UNDERLYING_NODE = 0, // an option's underlying text under "Call", "Put" or "Options"
    MTK_GROUP = 1,
    MTK_PRODUCT = 2,
    MTK_UNDERLYINGS = 3, // "Underlying"
    MTK_OPTIONS = 4,
    MTK_CALLS = 5,
    MTK_PUTS = 6,
    MTK_FUTURES = 7,
    MTK_SPREADS = 8,
};

// The product picker shows no "Underlying" branch and marks only product items; the market price
// window's tree files underlyings under "Underlying" (first) and marks every item with its kind.
struct ProductTreeStyle {
    bool underlyingBranch = false;
    bool kindData = false;
};

// The tree of the groups in the given order (markets in the store's order, then each market's
// groups). Underlying nodes are keyed by the kind node they hang under and their text, so a put
// never lands under a call's node.
std::vector<ProductTreeNode> BuildProductTree(const std::vector<ProductTreeGroup> &groups, ProductTreeStyle style = {});

// A product code as the product dialog returns it: ASCII letters upper-cased, at most 49 units.
inline constexpr size_t kMaxProductCodeUnits = 49;
std::u16string UpperCaseProductCode(std::u16string_view code);
