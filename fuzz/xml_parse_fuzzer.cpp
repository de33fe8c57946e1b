// The XML parser on arbitrary bytes. Whatever it accepts must write out with a measured
// length equal to the written one, and that text must read back to the same tree (texts
// among other children included), which writes the same text again (texts that follow
// each other read back as one, whose text then stays). The cached last-child
// links and root element must match the lists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "litexml/xml_document.h"

namespace {

using velmora::XmlDocument;
using velmora::XmlNode;
using velmora::XmlTree;

std::string WriteAll(XmlTree& tree) {
    int measured = 0;
    for (XmlNode* n = tree.GetFirstChild(nullptr); n; n = tree.GetNextSibling(n))
        tree.WriteNode(n, nullptr, 0, &measured, 0);
    std::string out(static_cast<size_t>(measured), '\0');
    int written = 0;
    for (XmlNode* n = tree.GetFirstChild(nullptr); n; n = tree.GetNextSibling(n))
        tree.WriteNode(n, out.empty() ? nullptr : &out[0], measured, &written, 0);
    if (written != measured)
        std::abort();
    return out;
}

void CheckLinks(XmlTree& tree) {
    std::vector<XmlNode*> work;
    XmlNode* last = nullptr;
    XmlNode* root = nullptr;
    for (XmlNode* n = tree.GetFirstChild(nullptr); n; n = n->pNext) {
        work.push_back(n);
        last = n;
        if (root == nullptr && n->nType != velmora::kXmlInstruction)
            root = n;
    }
    if (tree.LastChildOf(nullptr) != last || tree.GetRootElement() != root)
        std::abort();
    while (!work.empty()) {
        XmlNode* n = work.back();
        work.pop_back();
        XmlNode* lastChild = nullptr;
        for (XmlNode* c = n->pFirstChild; c; c = c->pNext) {
            if (c->pParent != n)
                std::abort();
            lastChild = c;
            work.push_back(c);
        }
        if (n->pLastChild != lastChild)
            std::abort();
    }
}

// Double quotes as the writer writes them.
void AppendQuoteSafe(std::string& out, const char* text) {
    for (; text != nullptr && *text != '\0'; ++text)
        out += *text == '"' ? '\'' : *text;
    out += '\0';
}

// The tree in document order, one record per node: depth, type, name and attributes, as
// the writer's text reads back. An element of type 2 without children becomes type 1, and
// texts that follow each other (a later top-level element merged into the root can give
// them) become one, as their lines read back: joined by a line end and the indentation.
// Walks the links, without recursion.
std::string Shape(XmlTree& tree, bool* joined = nullptr) {
    std::string out;
    XmlNode* node = tree.GetFirstChild(nullptr);
    int depth = 0;
    while (node != nullptr) {
        int type = tree.GetNodeType(node);
        XmlNode* child = type == velmora::kXmlText ? nullptr : tree.GetFirstChild(node);
        if (type == velmora::kXmlElement && child == nullptr)
            type = velmora::kXmlEmptyElement;
        out += std::to_string(depth) + ":" + std::to_string(type) + ":";
        if (type == velmora::kXmlText) {
            std::string text = tree.GetNodeName(node) != nullptr ? tree.GetNodeName(node) : "";
            XmlNode* next = tree.GetNextSibling(node);
            while (next != nullptr && tree.GetNodeType(next) == velmora::kXmlText) {
                text += "\r\n" + std::string(static_cast<size_t>(depth < 259 ? depth : 259), '\t');
                text += tree.GetNodeName(next) != nullptr ? tree.GetNodeName(next) : "";
                if (joined != nullptr)
                    *joined = true;
                node = next;
                next = tree.GetNextSibling(node);
            }
            AppendQuoteSafe(out, text.c_str());
            out += '\n';
            while (node != nullptr && tree.GetNextSibling(node) == nullptr) {
                node = tree.GetParent(node);
                --depth;
            }
            if (node != nullptr)
                node = tree.GetNextSibling(node);
            continue;
        }
        AppendQuoteSafe(out, tree.GetNodeName(node));
        for (velmora::XmlAttribute* a = tree.GetFirstAttribute(node); a;
             a = tree.GetNextAttribute(a)) {
            AppendQuoteSafe(out, tree.GetAttributeName(a));
            AppendQuoteSafe(out, tree.GetAttributeValue(a));
        }
        out += '\n';
        if (child != nullptr) {
            node = child;
            ++depth;
            continue;
        }
        while (node != nullptr && tree.GetNextSibling(node) == nullptr) {
            node = tree.GetParent(node);
            --depth;
        }
        if (node != nullptr)
            node = tree.GetNextSibling(node);
    }
    return out;
}

// Parses an exact-size heap copy, so that a read past the terminator is caught.
int ParseCopy(XmlDocument& doc, const std::string& text) {
    char* exact = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(exact, text.c_str(), text.size() + 1);
    int result = doc.Parse(exact, 65001, 1.0f);
    std::free(exact);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(std::strlen(text.c_str()));

    XmlDocument doc("ProfileOfSystem", 936, 65001);
    const int result = ParseCopy(doc, text);
    CheckLinks(doc);
    if (result == 0) {
        doc.Clear();
        CheckLinks(doc);
        return 0;
    }
    const std::string written = WriteAll(doc);
    XmlDocument again("ProfileOfSystem", 936, 65001);
    if (ParseCopy(again, written) != 1)
        std::abort();
    CheckLinks(again);
    bool joined = false;
    if (Shape(again) != Shape(doc, &joined))
        std::abort();
    // Texts that followed each other come back as one, which is written on one line; from
    // there on the text stays.
    const std::string rewritten = WriteAll(again);
    if (rewritten != written) {
        XmlDocument third("ProfileOfSystem", 936, 65001);
        if (!joined || ParseCopy(third, rewritten) != 1 || WriteAll(third) != rewritten)
            std::abort();
    }
    return 0;
}
