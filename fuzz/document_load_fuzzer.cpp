// Document loading on arbitrary bytes: byte-order marks, declarations and every encoding.
// A document that loads must save in each stored form into the room that measuring gives,
// and a saved text that opens with its declaration must load again, unless a name holds
// bytes from 0x80 up: an invalid sequence in a name may come back as "?", which ends a name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "litexml/xml_document.h"
#include "support/text.h"

namespace {

using velmora::XmlDocument;
using velmora::XmlNode;

bool OpensWithDeclaration(XmlDocument& doc) {
    XmlNode* first = doc.GetFirstChild(nullptr);
    return first != nullptr && doc.GetNodeType(first) == velmora::kXmlInstruction &&
           velmora::EqualsIgnoreAsciiCase(doc.GetNodeName(first), "xml");
}

bool AsciiName(const char* name) {
    for (; name != nullptr && *name != '\0'; ++name) {
        if (static_cast<unsigned char>(*name) >= 0x80)
            return false;
    }
    return true;
}

// Every element, instruction and attribute name is ASCII. Walks without recursion.
bool AsciiNames(XmlDocument& doc) {
    XmlNode* node = doc.GetFirstChild(nullptr);
    while (node != nullptr) {
        if (doc.GetNodeType(node) != velmora::kXmlText && !AsciiName(doc.GetNodeName(node)))
            return false;
        for (velmora::XmlAttribute* a = doc.GetFirstAttribute(node); a;
             a = doc.GetNextAttribute(a)) {
            if (!AsciiName(doc.GetAttributeName(a)))
                return false;
        }
        if (XmlNode* child = doc.GetFirstChild(node)) {
            node = child;
            continue;
        }
        while (node != nullptr && doc.GetNextSibling(node) == nullptr)
            node = doc.GetParent(node);
        if (node != nullptr)
            node = doc.GetNextSibling(node);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    if (!doc.LoadFromMemory(reinterpret_cast<const char*>(data), static_cast<int>(size)))
        return 0;
    const bool reloads = AsciiNames(doc);
    const int kFileCodePages[] = {doc.GetFileCodePage(), 65001, -1, 65000, 936, 0};
    for (int fileCodePage : kFileCodePages) {
        doc.SetFileCodePage(fileCodePage);
        int needed = 0;
        if (!doc.SaveToMemory(nullptr, 0, &needed) || needed <= 0)
            std::abort();
        std::vector<char> buffer(static_cast<size_t>(needed));
        int n = -1;
        if (!doc.SaveToMemory(buffer.data(), needed, &n))
            std::abort();
        if (n < 0 || n > needed)
            std::abort();
        if (!reloads || !OpensWithDeclaration(doc))
            continue;
        XmlDocument back("ProfileOfSystem", 936, 65001);
        if (!back.LoadFromMemory(buffer.data(), n) || back.GetFileCodePage() != fileCodePage)
            std::abort();
    }
    return 0;
}
