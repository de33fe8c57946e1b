// The XML parser on arbitrary bytes. Whatever it accepts must write out with a measured
// length equal to the written one, and that text must read back to a tree that writes the
// same text again. The cached last-child links and root element must match the lists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "litexml/xmldocument.h"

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
    if (WriteAll(again) != written)
        std::abort();
    return 0;
}
