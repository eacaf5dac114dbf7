#include "Module/Tarnwick/XmlItems.h"

#include <cstring>
#include <limits>

namespace tarnwick {

namespace {

bool isText(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

bool hasChildren(pugi::xml_node node, size_t count) {
    return count == 0 || childAt(node, count - 1);
}

} // namespace

// Walks without recursion, so a deeply nested file cannot exhaust the stack.
pugi::xml_node nextInDocumentOrder(pugi::xml_node node, pugi::xml_node root) {
    if (pugi::xml_node child = node.first_child())
        return child;
    while (node && node != root) {
        if (pugi::xml_node sibling = node.next_sibling())
            return sibling;
        node = node.parent();
    }
    return pugi::xml_node();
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
        if (first && nodeText(first) == indexText && hasChildren(item, childrenNeeded)) {
            found = item;
            return false;
        }
        return true;
    });
    return found;
}

bool putText(std::u16string_view text, char16_t *buffer, uint32_t *size) {
    if (text.size() > std::numeric_limits<uint32_t>::max() / 2)
        return false;
    const uint32_t textSize = static_cast<uint32_t>(text.size() * 2);
    if (*size == 0) {
        *size = textSize;
        return true;
    }
    if (*size < textSize)
        return false;
    if (buffer && textSize > 0)
        std::memcpy(buffer, text.data(), textSize);
    *size = textSize;
    return true;
}

} // namespace tarnwick
