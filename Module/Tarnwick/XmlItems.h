// Reading and changing settings items in the XML document: the text of a node, the first
// element of a name, the item whose "Index" holds a number, and the size rule of the gets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace tarnwick {

// All character data below the node, in document order (the node's own value for text nodes).
std::string nodeText(pugi::xml_node node);

// Replaces everything below the element by one text node (none for an empty text); a text
// node itself takes the text as its value. False when the document cannot grow.
bool setNodeText(pugi::xml_node element, std::string_view text);

// The first element of that name anywhere below `root`, in document order.
pugi::xml_node findFirstElement(pugi::xml_node root, std::string_view name);

// Calls `visit` for every element of that name below `root` in document order; stops early
// when it returns false.
template <class Visit> void forEachElement(pugi::xml_node root, std::string_view name, Visit &&visit);

// The n-th child node (0 the first), or an empty node.
pugi::xml_node childAt(pugi::xml_node node, size_t n);

// The first element named `itemName` anywhere in the document whose first child's text is the
// index as decimal text (7 matches "7", not "07") and that has at least `childrenNeeded` children.
pugi::xml_node findItem(pugi::xml_node root, std::string_view itemName, int32_t index, size_t childrenNeeded);

// Hands a text to the caller by the size rule: a size of 0 asks for the size (stored, nothing
// copied); a smaller size than the text's fails and copies nothing; otherwise the text's bytes
// are copied (when there is a buffer) and its size stored. No terminator is written.
bool putText(std::u16string_view text, char16_t *buffer, uint32_t *size);

// True when every name and value in the document is well-formed UTF-8. The reader does not
// check this itself, and a name with a bad byte sequence would not survive a save.
bool isWellEncoded(const pugi::xml_document &document);

// Moves to the next node in document order without leaving `root`'s subtree; empty at the end.
pugi::xml_node nextInDocumentOrder(pugi::xml_node node, pugi::xml_node root);

template <class Visit> void forEachElement(pugi::xml_node root, std::string_view name, Visit &&visit) {
    for (pugi::xml_node node = nextInDocumentOrder(root, root); node; node = nextInDocumentOrder(node, root)) {
        if (node.type() == pugi::node_element && name == node.name() && !visit(node))
            return;
    }
}

} // namespace tarnwick
