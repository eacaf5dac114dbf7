/*
 * Sorts each group's products into fixed branches by kind, then flattens the branches into one
 * list in which a node names its parent by index. Filing comes first and emitting second, so a
 * branch is written only once it is known to hold something. The style decides whether underlyings
 * are filed and what data each node carries. A separate helper limits and upper-cases product
 * codes.
 */
#include "Quorvex/windows/market/ProductTree.h"

#include <algorithm>

namespace {

// The nodes of one group while it is filled; kind nodes are emitted only when something hangs
// under them, so an empty "Call" or "Put" goes before "Options" is judged.
struct BranchNode {
    std::u16string text;
    uint32_t kind = MTK_UNDERLYING_NODE;
    std::vector<std::u16string> products;
    std::vector<BranchNode> underlyings; // only under the three option nodes
};

// A fresh set is made for each group, so the same underlying in two groups gets two separate
// nodes.
struct GroupBranches {
    BranchNode underlyings{u"Underlying", MTK_UNDERLYINGS, {}, {}};
    BranchNode options{u"Options", MTK_OPTIONS, {}, {}};
    BranchNode calls{u"Call", MTK_CALLS, {}, {}};
    BranchNode puts{u"Put", MTK_PUTS, {}, {}};
    BranchNode futures{u"Futures", MTK_FUTURES, {}, {}};
    BranchNode spreads{u"Spreads", MTK_SPREADS, {}, {}};
};

// Emits nodes with the item data of the tree's style.
struct Emitter {
    std::vector<ProductTreeNode> &out;
    ProductTreeStyle style;

    // Returns the new node's index for its children to use as parent. An index stays valid while
    // the vector grows, which a pointer to the node would not.
    int emit(int parent, const std::u16string &text, uint32_t kind) {
        // Without kindData a product carries kProductItemData and other nodes carry 0, so the
        // picker can tell them apart by this value alone.
        const uint32_t data = style.kindData ? kind : (kind == MTK_PRODUCT ? kProductItemData : 0);
        out.push_back({parent, text, data});
        return static_cast<int>(out.size()) - 1;
    }
};

// Finds or adds the node, keeping first-seen order. The reference holds only until the next node
// is added to the same list, so callers use it at once.
BranchNode &underlyingNode(BranchNode &kindNode, const std::u16string &text) {
    auto found = std::find_if(kindNode.underlyings.begin(), kindNode.underlyings.end(),
                              [&](const BranchNode &node) { return node.text == text; });
    if (found != kindNode.underlyings.end())
        return *found;
    return kindNode.underlyings.emplace_back(BranchNode{text, MTK_UNDERLYING_NODE, {}, {}});
}

BranchNode &optionKindNode(GroupBranches &group, uint32_t optionType) {
    if (optionType == OPTION_CALL)
        return group.calls;
    if (optionType == OPTION_PUT)
        return group.puts;
    // An option that is neither call nor put hangs its underlying node directly under "Options".
    return group.options;
}

void file(GroupBranches &group, const ProductTreeProduct &product, const ProductTreeStyle &style) {
    switch (product.kind) {
    case PRODUCT_UNDERLYING:
        if (style.underlyingBranch)
            group.underlyings.products.push_back(product.code);
        break;
    case PRODUCT_FUTURE:
        group.futures.products.push_back(product.code);
        break;
    case PRODUCT_SPREAD:
        group.spreads.products.push_back(product.code);
        break;
    case PRODUCT_OPTION:
        // A call on "ABC" is filed under "Call", then "ABC". An option with an empty underlying
        // still gets a node, with empty text.
        underlyingNode(optionKindNode(group, product.optionType), product.underlying).products.push_back(product.code);
        break;
    default:
        break; // unknown products are not shown
    }
}

bool holdsAnything(const BranchNode &node) {
    return !node.products.empty() || !node.underlyings.empty();
}

// A kind or underlying node with its underlying nodes and products; nothing when it is empty.
void emitBranch(Emitter &out, int parent, const BranchNode &node) {
    if (!holdsAnything(node))
        return;
    // Emitted before its children, which keeps parents ahead of them in the list. Underlying nodes
    // precede the branch's own products.
    const int self = out.emit(parent, node.text, node.kind);
    for (const BranchNode &underlying : node.underlyings)
        emitBranch(out, self, underlying);
    for (const std::u16string &code : node.products)
        out.emit(self, code, MTK_PRODUCT);
}

void emitOptions(Emitter &out, int parent, const GroupBranches &group) {
    if (!holdsAnything(group.calls) && !holdsAnything(group.puts) && !holdsAnything(group.options))
        return;
    // Emitted directly rather than through emitBranch, which looks only at the node's own contents
    // and would drop "Options" when a group has just calls or puts.
    const int options = out.emit(parent, group.options.text, group.options.kind);
    emitBranch(out, options, group.calls);
    emitBranch(out, options, group.puts);
    for (const BranchNode &underlying : group.options.underlyings)
        emitBranch(out, options, underlying);
}

} // namespace

std::vector<ProductTreeNode> BuildProductTree(const std::vector<ProductTreeGroup> &groups, ProductTreeStyle style) {
    std::vector<ProductTreeNode> nodes;
    Emitter out{nodes, style};
    for (const ProductTreeGroup &source : groups) {
        GroupBranches group;
        for (const ProductTreeProduct &product : source.products)
            file(group, product, style);
        // The root is emitted even for an empty group. A group "G" with one call "C1" on "U" gives
        // G (-1), Options (0), Call (1), U (2), C1 (3), with parent indexes in brackets.
        const int root = out.emit(-1, source.name, MTK_GROUP);
        emitBranch(out, root, group.underlyings);
        emitOptions(out, root, group);
        emitBranch(out, root, group.futures);
        emitBranch(out, root, group.spreads);
    }
    return nodes;
}

std::u16string UpperCaseProductCode(std::u16string_view code) {
    // Cut to 49 units first. If the 49th is the first half of a surrogate pair it is dropped,
    // leaving 48.
    std::u16string upper(code.substr(0, kMaxProductCodeUnits));
    // A cut never leaves half of a surrogate pair at the end.
    if (upper.size() == kMaxProductCodeUnits && upper.back() >= 0xD800 && upper.back() <= 0xDBFF)
        upper.pop_back();
    // Only a to z change, one unit for one, so other letters stay as typed and the length is kept.
    for (char16_t &c : upper)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return upper;
}
