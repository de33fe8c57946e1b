// Helpers of the black-box checks of the exports: scratch folders, literal document texts,
// the encrypted file form under the document password and an independent watermark; whole
// files and UTF-16 bytes are the test kit's.
#ifndef VELMORA_TESTS_CONFORMANCE_CONFORMANCE_SUPPORT_H
#define VELMORA_TESTS_CONFORMANCE_CONFORMANCE_SUPPORT_H

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "testkit/bytes.h"
#include "testkit/files.h"
#include "velmora/velmora.h"

namespace velmora {
namespace conformance {

using testkit::FileExists;
using testkit::ReadFileBytes;
using testkit::Utf16LeBytes;
using testkit::WriteFileBytes;

// Joins lines, each ended by carriage return and line feed: the writer's line end.
std::string CrLfLines(std::initializer_list<const char*> lines);

// The encrypted file form of text: length field, then the text padded with zeros to whole
// 24-byte units, enciphered in mode 3 under the document password.
std::string MakeXmbFile(const std::string& text);

// Opens the encrypted file form. False when the length field does not fit the file length.
// text gets the first L deciphered bytes, padding the P - L bytes behind them.
bool OpenXmbFile(const std::string& file, std::string* text, std::string* padding);

// The library's watermark of the "ProfileOfSystem" subtree of a document text, with
// attributes, as the saver computes it ("" when the text does not load).
std::string LibraryWatermark(const std::string& documentText);

// Watermark of a canonical text computed without the library (OpenSSL's Blowfish and MD5
// under the watermark key); "" when this build has no OpenSSL.
std::string OracleWatermark(const std::string& canonicalText);

// Builds a canonical watermark text line by line with the growth rule of its buffer: node
// lines grow it (by their need or 10240 bytes, the larger) when they do not fit; attribute
// lines never grow it and are cut to the room left less one byte.
class WatermarkText {
public:
    void Node(const std::string& name, const std::string& text);
    void Attribute(const std::string& name, const std::string& value);
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
    size_t m_capacity = 0;
};

// A fresh folder under the system's temporary folder, removed with its contents.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool Ok() const { return !m_path.empty(); }
    std::string Path(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Copies text into a record field of size bytes exactly as given, without a terminator when
// the text fills the field.
inline void PutField(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), text.size() < size ? text.size() : size);
}

inline std::string Repeat(char c, size_t count) { return std::string(count, c); }

}  // namespace conformance
}  // namespace velmora

#endif
