// Helpers of the document tests: whole files as byte strings, a scratch folder per test,
// and the stored form of a document.
#ifndef VELMORA_TESTS_LITEXML_DOCUMENT_TEST_UTIL_H
#define VELMORA_TESTS_LITEXML_DOCUMENT_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "litexml/xml_document.h"

namespace velmora {
namespace testing_doc {

namespace fs = std::filesystem;

using Bytes = std::string;

inline Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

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

// A folder of its own for each test, below the current folder (also under Wine).
class ScratchFolder {
public:
    explicit ScratchFolder(const char* name) : m_path(fs::path("document_test_scratch") / name) {
        std::error_code ec;
        fs::remove_all(m_path, ec);
        fs::create_directories(m_path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::permissions(m_path, fs::perms::all, ec);
        fs::remove_all(m_path, ec);
    }
    std::string File(const char* name) const { return (m_path / name).string(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        return names;
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

}  // namespace testing_doc
}  // namespace velmora

#endif
