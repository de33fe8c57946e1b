// Helpers of the document tests: the stored form of a document, and what a failed load
// leaves.
#ifndef VELMORA_TESTS_LITEXML_DOCUMENT_TEST_UTIL_H
#define VELMORA_TESTS_LITEXML_DOCUMENT_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "litexml/xml_document.h"
#include "testkit/files.h"
#include "testkit/scratch_folder.h"

namespace velmora {
namespace testing_doc {

using Bytes = std::string;

// Whole files and scratch folders come from the test library.
using testkit::ReadFileBytes;
using testkit::ScratchFolder;
using testkit::WriteFileBytes;

inline std::string Hex(const Bytes& bytes, size_t limit = 64) {
    std::string out;
    char item[4];
    for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
        std::snprintf(item, sizeof(item), "%02X", static_cast<unsigned char>(bytes[i]));
        out += item;
    }
    return out;
}

// The stored form of a document, through SaveToMemory with the size it asks for.
inline Bytes Saved(XmlDocument& doc) {
    int needed = 0;
    EXPECT_EQ(1, doc.SaveToMemory(nullptr, 0, &needed));
    std::vector<char> buffer(static_cast<size_t>(needed));
    int n = -1;
    EXPECT_EQ(1, doc.SaveToMemory(buffer.data(), needed, &n));
    return n >= 0 ? Bytes(buffer.data(), static_cast<size_t>(n)) : Bytes();
}

// Exactly one empty root element: what a failed load leaves.
inline bool OnlyEmptyRoot(XmlDocument& doc) {
    XmlNode* top = doc.GetFirstChild(nullptr);
    return top != nullptr && doc.GetNextSibling(top) == nullptr &&
           doc.GetNodeType(top) == kXmlElement && doc.GetFirstChild(top) == nullptr &&
           doc.GetFirstAttribute(top) == nullptr;
}

}  // namespace testing_doc
}  // namespace velmora

#endif
