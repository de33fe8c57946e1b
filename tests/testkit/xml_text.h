// Trees as texts, for the tests of the XML library and of what is built on it: a compact
// description of a tree, parsing from a string and writing a tree to a string. Programs that
// include it link the XML library.
#ifndef VELMORA_TESTS_TESTKIT_XML_TEXT_H
#define VELMORA_TESTS_TESTKIT_XML_TEXT_H

#include <algorithm>
#include <string>
#include <vector>

#include "litexml/xml_document.h"

namespace velmora {
namespace testkit {

// Node: name#type, then {attr=value,...} when it has attributes, then [children] when it
// has any; a text node is 'text'. Siblings are separated by a space. Walks with an
// explicit stack so deep trees are fine. asWritten describes the tree that the writer's
// text reads back as: double quotes as single quotes, an element of type 2 without
// children as type 1, and texts that follow each other as one, joined as their lines read
// back (a line end and the indentation of their depth).
inline void Describe(XmlTree& tree, XmlNode* first, std::string& out, bool asWritten = false) {
    const size_t start = out.size();
    struct Frame {
        XmlNode* node;
        bool opened;
        int depth;
    };
    std::vector<Frame> stack;
    for (XmlNode* n = first; n != nullptr; n = tree.GetNextSibling(n))
        stack.push_back({n, false, 0});
    std::reverse(stack.begin(), stack.end());
    bool firstInList = true;
    while (!stack.empty()) {
        Frame f = stack.back();
        stack.pop_back();
        if (f.opened) {
            out += ']';
            firstInList = false;
            continue;
        }
        if (!firstInList)
            out += ' ';
        firstInList = false;
        XmlNode* n = f.node;
        const char* name = tree.GetNodeName(n);
        if (tree.GetNodeType(n) == kXmlText) {
            out += '\'';
            out += name ? name : "(null)";
            while (asWritten && !stack.empty() && !stack.back().opened &&
                   tree.GetNodeType(stack.back().node) == kXmlText) {
                const char* more = tree.GetNodeName(stack.back().node);
                out +=
                    "\r\n" + std::string(static_cast<size_t>(f.depth < 259 ? f.depth : 259), '\t');
                out += more ? more : "(null)";
                stack.pop_back();
            }
            out += '\'';
        } else {
            out += name ? name : "(null)";
            out += '#';
            const int type = tree.GetNodeType(n);
            const bool childless = tree.GetFirstChild(n) == nullptr;
            out += std::to_string(asWritten && type == kXmlElement && childless ? kXmlEmptyElement
                                                                                : type);
        }
        if (XmlAttribute* a = tree.GetFirstAttribute(n)) {
            out += '{';
            for (; a != nullptr; a = tree.GetNextAttribute(a)) {
                const char* an = tree.GetAttributeName(a);
                const char* av = tree.GetAttributeValue(a);
                out += an ? an : "(null)";
                out += '=';
                out += av ? av : "(null)";
                if (tree.GetNextAttribute(a))
                    out += ',';
            }
            out += '}';
        }
        if (XmlNode* c = tree.GetFirstChild(n)) {
            out += '[';
            firstInList = true;
            stack.push_back({n, true, f.depth});
            std::vector<XmlNode*> kids;
            for (; c != nullptr; c = tree.GetNextSibling(c))
                kids.push_back(c);
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                stack.push_back({*it, false, f.depth + 1});
        }
    }
    if (asWritten) {
        for (size_t i = start; i < out.size(); ++i)
            if (out[i] == '"')
                out[i] = '\'';
    }
}

inline std::string Describe(XmlTree& tree) {
    std::string out;
    Describe(tree, tree.GetFirstChild(nullptr), out);
    return out;
}

// True when two texts follow each other somewhere (a later top-level element merged into the
// root can give that): their lines read back as one text. Walks the links.
inline bool HasAdjacentTexts(XmlTree& tree) {
    XmlNode* node = tree.GetFirstChild(nullptr);
    while (node != nullptr) {
        XmlNode* next = tree.GetNextSibling(node);
        if (tree.GetNodeType(node) == kXmlText && next != nullptr &&
            tree.GetNodeType(next) == kXmlText)
            return true;
        XmlNode* child = tree.GetNodeType(node) == kXmlText ? nullptr : tree.GetFirstChild(node);
        if (child != nullptr) {
            node = child;
            continue;
        }
        while (node != nullptr && tree.GetNextSibling(node) == nullptr)
            node = tree.GetParent(node);
        if (node != nullptr)
            node = tree.GetNextSibling(node);
    }
    return false;
}

inline std::string DescribeAsWritten(XmlTree& tree) {
    std::string out;
    Describe(tree, tree.GetFirstChild(nullptr), out, true);
    return out;
}

// Parses a copy of text; gives Parse's result.
inline int ParseText(XmlDocument& doc, const std::string& text) {
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    return doc.Parse(buf.data(), 65001, 1.0f);
}

// The text of every top-level node, measured first and then written.
inline std::string WriteTree(XmlTree& tree) {
    int size = 0;
    for (XmlNode* n = tree.GetFirstChild(nullptr); n; n = tree.GetNextSibling(n))
        tree.WriteNode(n, nullptr, 0, &size, 0);
    std::string out(static_cast<size_t>(size), '\0');
    int count = 0;
    for (XmlNode* n = tree.GetFirstChild(nullptr); n; n = tree.GetNextSibling(n))
        tree.WriteNode(n, &out[0], size, &count, 0);
    return out;
}

inline std::string WriteOne(XmlTree& tree, XmlNode* node, int depth = 0) {
    int size = 0;
    tree.WriteNode(node, nullptr, 0, &size, depth);
    std::string out(static_cast<size_t>(size), '\0');
    int count = 0;
    tree.WriteNode(node, &out[0], size, &count, depth);
    return out;
}

}  // namespace testkit
}  // namespace velmora

#endif
