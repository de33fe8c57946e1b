// XmlDocument::LoadFromMemory: byte-order marks, the declaration, conversion into the memory
// code page, then the parser.
#include <cstdint>
#include <cstring>

#include "litexml/xmldocument.h"
#include "litexml/xmlencoding.h"
#include "platform/codepage.h"

namespace velmora {
namespace {

enum class Mark { kNone, kUtf8, kUtf16Le, kUtf16Be };

Mark DetectMark(const unsigned char* b, int length) {
    if (length >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return Mark::kUtf8;
    if (length >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return Mark::kUtf16Le;
    if (length >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return Mark::kUtf16Be;
    return Mark::kNone;
}

// count UTF-16 units into the memory code page, terminated, in out. Room for two bytes a
// unit first, which fits every double-byte page; a page that needs more for some character
// gets the size it measures instead of failing.
bool EncodeToMemory(int memoryCodePage, const char16_t* units, int count, WorkBuffer& out) {
    if (count <= 0)
        return false;
    int64_t room = 2 * static_cast<int64_t>(count);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (room <= 0 || room >= INT32_MAX || !out.Reset(static_cast<size_t>(room) + 1))
            return false;
        const int n = platform::WideToMultiByte(memoryCodePage, units, count, out.Chars(),
                                                static_cast<int>(room));
        if (n > 0) {
            out.Chars()[n] = '\0';
            return true;
        }
        room = platform::WideToMultiByte(memoryCodePage, units, count, nullptr, 0);
    }
    return false;
}

// length bytes from codePage into the memory code page, terminated, in out.
bool ConvertToMemory(int memoryCodePage, int codePage, const char* bytes, int length,
                     WorkBuffer& out) {
    if (length <= 0)
        return false;
    WorkBuffer wide;
    if (!wide.Reset(static_cast<size_t>(length) * sizeof(char16_t)))
        return false;
    const int units = platform::MultiByteToWide(codePage, bytes, length, wide.Units(), length);
    return units > 0 && EncodeToMemory(memoryCodePage, wide.Units(), units, out);
}

// The whole 16-bit units behind a two-byte mark into the memory code page.
bool ConvertUtf16ToMemory(int memoryCodePage, const unsigned char* bytes, int length,
                          bool bigEndian, WorkBuffer& out) {
    const int count = (length - 2) / 2;
    if (count <= 0)
        return false;
    WorkBuffer wide;
    if (!wide.Reset(static_cast<size_t>(count) * sizeof(char16_t)))
        return false;
    const unsigned char* p = bytes + 2;
    for (int i = 0; i < count; ++i, p += 2) {
        const unsigned first = p[0], second = p[1];
        wide.Units()[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second
                                                          : (second << 8) | first);
    }
    return EncodeToMemory(memoryCodePage, wide.Units(), count, out);
}

// UTF-7 as Windows writes it puts "<" in a base64 run: "+ADw-?xml".
bool StartsAsUtf7Markup(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
        ++text;
    return std::strncmp(text, "+ADw", 4) == 0;
}

}  // namespace

int XmlDocument::LoadFromMemory(const char* text, int length) {
    Clear();
    if (text == nullptr || length < 0)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    WorkBuffer converted;
    float version = 1.0f;
    int codePage;
    switch (DetectMark(bytes, length)) {
        case Mark::kUtf8:
            if (!ConvertToMemory(m_nMemoryCodePage, kFileUtf8, text + 3, length - 3, converted))
                return 0;
            if (ReadDeclaration(converted.Chars(), &version) != kFileUtf8)
                return 0;
            codePage = kFileUtf8;
            break;
        case Mark::kUtf16Le:
        case Mark::kUtf16Be:
            if (!ConvertUtf16ToMemory(m_nMemoryCodePage, bytes, length,
                                      DetectMark(bytes, length) == Mark::kUtf16Be, converted))
                return 0;
            if (ReadDeclaration(converted.Chars(), &version) != kFileUtf16)
                return 0;
            codePage = kFileUtf16;
            break;
        case Mark::kNone:
        default:
            if (!converted.Reset(static_cast<size_t>(length) + 1))
                return 0;
            if (length > 0)
                std::memcpy(converted.Chars(), text, static_cast<size_t>(length));
            converted.Chars()[length] = '\0';
            codePage = ReadDeclaration(converted.Chars(), &version);
            if (codePage == kFileUtf16)
                return 0;  // UTF-16 text needs its mark
            if (codePage == kFileUtf8 || codePage == kFileUtf7) {
                if (!ConvertToMemory(m_nMemoryCodePage, codePage, text, length, converted))
                    return 0;
            } else if (codePage == 0 && StartsAsUtf7Markup(converted.Chars())) {
                // Our own UTF-7 output: its declaration is only readable once decoded.
                WorkBuffer decoded;
                float decodedVersion = 1.0f;
                if (ConvertToMemory(m_nMemoryCodePage, kFileUtf7, text, length, decoded) &&
                    ReadDeclaration(decoded.Chars(), &decodedVersion) == kFileUtf7) {
                    const size_t n = std::strlen(decoded.Chars());
                    if (!converted.Reset(n + 1))
                        return 0;
                    std::memcpy(converted.Chars(), decoded.Chars(), n + 1);
                    codePage = kFileUtf7;
                    version = decodedVersion;
                }
            }
            break;
    }
    if (!Parse(converted.Chars(), codePage, version)) {
        Clear();
        return 0;
    }
    return 1;
}

}  // namespace velmora
