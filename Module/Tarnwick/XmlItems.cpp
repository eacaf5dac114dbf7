/*
 * Walks an XML tree in document order and builds the item lookup, text access and UTF-8 check on
 * that walk. A get finds its item with findItem, picks a child by position with childAt, gathers
 * the text with nodeText and delivers it through putText once it is UTF-16. A set finds the item
 * the same way and rewrites its children with setNodeText. Nodes are handles into the caller's
 * document, which must stay alive while they are used.
 */
#include "Module/Tarnwick/XmlItems.h"

#include <cstring>
#include <limits>

namespace tarnwick {

namespace {

bool isText(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Zero is tested first because count - 1 would wrap around.
bool hasChildren(pugi::xml_node node, size_t count) {
    return count == 0 || childAt(node, count - 1);
}

// The length of a well-formed UTF-8 sequence starting at `text`, or 0: no overlong forms, no
// surrogates, nothing above U+10FFFF.
size_t sequenceLength(const unsigned char *text) {
    const unsigned char lead = text[0];
    auto follows = [&](size_t i) { return (text[i] & 0xC0) == 0x80; };
    if (lead < 0x80)
        return 1;
    // Leads C0 and C1 fall through to 0, since they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF)
        return follows(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // E0 80 80 would be overlong, so after E0 the second byte starts at A0; ED A0 80 would be
        // the surrogate U+D800, so after ED it ends at 9F.
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return text[1] >= low && text[1] <= high && follows(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF, the two ends of the four-byte range.
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return text[1] >= low && text[1] <= high && follows(2) && follows(3) ? 4 : 0;
    }
    return 0;
}

// The texts end in a zero, which fails every continuation check, so no check runs past the end.
bool isUtf8(const char *text) {
    const auto *at = reinterpret_cast<const unsigned char *>(text);
    while (*at) {
        size_t length = sequenceLength(at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

} // namespace

// Walks without recursion, so a deeply nested file cannot exhaust the stack.
pugi::xml_node nextInDocumentOrder(pugi::xml_node node, pugi::xml_node root) {
    if (pugi::xml_node child = node.first_child())
        return child;
    // Climbs until an ancestor has a next sibling; testing for root first keeps the walk away from
    // root's own siblings.
    while (node && node != root) {
        if (pugi::xml_node sibling = node.next_sibling())
            return sibling;
        node = node.parent();
    }
    return pugi::xml_node();
}

bool isWellEncoded(const pugi::xml_document &document) {
    for (pugi::xml_node n = nextInDocumentOrder(document, document); n; n = nextInDocumentOrder(n, document)) {
        if (!isUtf8(n.name()) || !isUtf8(n.value()))
            return false;
        for (pugi::xml_attribute a : n.attributes()) {
            if (!isUtf8(a.name()) || !isUtf8(a.value()))
                return false;
        }
    }
    return true;
}

std::string nodeText(pugi::xml_node node) {
    if (isText(node))
        return node.value();
    std::string text;
    for (pugi::xml_node n = nextInDocumentOrder(node, node); n; n = nextInDocumentOrder(n, node)) {
        if (isText(n))
            text += n.value();
    }
    return text;
}

bool setNodeText(pugi::xml_node element, std::string_view text) {
    if (isText(element))
        return element.set_value(std::string(text).c_str());
    if (!element.remove_children())
        return false;
    if (text.empty())
        return true;
    pugi::xml_node data = element.append_child(pugi::node_pcdata);
    return data && data.set_value(std::string(text).c_str());
}

pugi::xml_node findFirstElement(pugi::xml_node root, std::string_view name) {
    pugi::xml_node found;
    forEachElement(root, name, [&](pugi::xml_node element) {
        found = element;
        return false;
    });
    return found;
}

// Counts nodes of every type, not just elements; in an Index, Type, Value item, 2 gives Value and
// 3 an empty node.
pugi::xml_node childAt(pugi::xml_node node, size_t n) {
    pugi::xml_node child = node.first_child();
    for (; child && n > 0; --n)
        child = child.next_sibling();
    return child;
}

pugi::xml_node findItem(pugi::xml_node root, std::string_view itemName, int32_t index, size_t childrenNeeded) {
    const std::string indexText = std::to_string(index);
    pugi::xml_node found;
    forEachElement(root, itemName, [&](pugi::xml_node item) {
        pugi::xml_node first = item.first_child();
        // A matching item with too few children is passed over and the search goes on; among
        // duplicates the first that qualifies wins.
        if (first && nodeText(first) == indexText && hasChildren(item, childrenNeeded)) {
            found = item;
            return false;
        }
        return true;
    });
    return found;
}

bool putText(std::u16string_view text, char16_t *buffer, uint32_t *size) {
    // Keeps the doubling below within 32 bits.
    if (text.size() > std::numeric_limits<uint32_t>::max() / 2)
        return false;
    const uint32_t textSize = static_cast<uint32_t>(text.size() * 2);
    if (*size == 0) {
        *size = textSize;
        return true;
    }
    // For "20", 4 bytes long, a size of 3 fails and stays 3, while 20 copies 4 bytes and becomes
    // 4.
    if (*size < textSize)
        return false;
    if (buffer && textSize > 0)
        std::memcpy(buffer, text.data(), textSize);
    *size = textSize;
    return true;
}

} // namespace tarnwick
