#include "Quorvex/windows/ProductTree.h"

#include <algorithm>

namespace {

// The nodes of one group while it is filled; kind nodes are emitted only when something hangs
// under them, so an empty "Call" or "Put" goes before "Options" is judged.
struct BranchNode {
    std::u16string text;
    std::vector<std::u16string> products;
    std::vector<BranchNode> underlyings; // only under the three option nodes
};

struct GroupBranches {
    BranchNode options{u"Options", {}, {}};
    BranchNode calls{u"Call", {}, {}};
    BranchNode puts{u"Put", {}, {}};
    BranchNode futures{u"Futures", {}, {}};
    BranchNode spreads{u"Spreads", {}, {}};
};

BranchNode &underlyingNode(BranchNode &kindNode, const std::u16string &text) {
    auto found = std::find_if(kindNode.underlyings.begin(), kindNode.underlyings.end(),
                              [&](const BranchNode &node) { return node.text == text; });
    if (found != kindNode.underlyings.end())
        return *found;
    return kindNode.underlyings.emplace_back(BranchNode{text, {}, {}});
}

BranchNode &optionKindNode(GroupBranches &group, uint32_t optionType) {
    if (optionType == OPTION_CALL)
        return group.calls;
    if (optionType == OPTION_PUT)
        return group.puts;
    return group.options;
}

void file(GroupBranches &group, const ProductTreeProduct &product) {
    switch (product.kind) {
    case PRODUCT_FUTURE:
        group.futures.products.push_back(product.code);
        break;
    case PRODUCT_SPREAD:
        group.spreads.products.push_back(product.code);
        break;
    case PRODUCT_OPTION:
        underlyingNode(optionKindNode(group, product.optionType), product.underlying).products.push_back(product.code);
        break;
    default:
        break; // underlyings and unknown products are not shown
    }
}

bool holdsAnything(const BranchNode &node) {
    return !node.products.empty() || !node.underlyings.empty();
}

int emit(std::vector<ProductTreeNode> &out, int parent, const std::u16string &text, uint32_t data = 0) {
    out.push_back({parent, text, data});
    return static_cast<int>(out.size()) - 1;
}

// A kind or underlying node with its underlying nodes and products; nothing when it is empty.
void emitBranch(std::vector<ProductTreeNode> &out, int parent, const BranchNode &node) {
    if (!holdsAnything(node))
        return;
    const int self = emit(out, parent, node.text);
    for (const BranchNode &underlying : node.underlyings)
        emitBranch(out, self, underlying);
    for (const std::u16string &code : node.products)
        emit(out, self, code, kProductItemData);
}

void emitOptions(std::vector<ProductTreeNode> &out, int parent, const GroupBranches &group) {
    if (!holdsAnything(group.calls) && !holdsAnything(group.puts) && !holdsAnything(group.options))
        return;
    const int options = emit(out, parent, group.options.text);
    emitBranch(out, options, group.calls);
    emitBranch(out, options, group.puts);
    for (const BranchNode &underlying : group.options.underlyings)
        emitBranch(out, options, underlying);
}

} // namespace

std::vector<ProductTreeNode> BuildProductTree(const std::vector<ProductTreeGroup> &groups) {
    std::vector<ProductTreeNode> out;
    for (const ProductTreeGroup &source : groups) {
        GroupBranches group;
        for (const ProductTreeProduct &product : source.products)
            file(group, product);
        const int root = emit(out, -1, source.name);
        emitOptions(out, root, group);
        emitBranch(out, root, group.futures);
        emitBranch(out, root, group.spreads);
    }
    return out;
}

std::u16string UpperCaseProductCode(std::u16string_view code) {
    std::u16string upper(code.substr(0, kMaxProductCodeUnits));
    // A cut never leaves half of a surrogate pair at the end.
    if (upper.size() == kMaxProductCodeUnits && upper.back() >= 0xD800 && upper.back() <= 0xDBFF)
        upper.pop_back();
    for (char16_t &c : upper)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return upper;
}
