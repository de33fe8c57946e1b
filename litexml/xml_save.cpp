// XmlDocument::SaveToMemory: the declaration brought up to date, the writer's text, and its
// conversion into the file's encoding.
#include <cstdint>
#include <cstring>

#include "litexml/xml_document.h"
#include "litexml/xml_encoding.h"
#include "platform/code_page.h"

namespace velmora {
namespace {

constexpr int kVersionTextSize = 260;

// Writes every top-level node at offset 0 of buffer (null: measures only); the text's length.
int64_t WriteTopLevel(XmlTree& tree, char* buffer, int capacity) {
    int count = 0;
    for (XmlNode* node = tree.GetFirstChild(nullptr); node != nullptr;
         node = tree.GetNextSibling(node))
        tree.WriteNode(node, buffer, capacity, &count, 0);
    return count;
}

// The bytes a buffer needs for a text of count bytes in the memory code page, a bound that
// every text of that length keeps: a text of n bytes never decodes to more than n UTF-16
// units (each character takes at least one byte, and one unit in a double-byte page).
int64_t NeededSize(int fileCodePage, int64_t count) {
    switch (fileCodePage) {
    case kFileUtf8:
        // A unit takes at most three bytes in UTF-8 (a surrogate pair four for two), and
        // the single bytes 0x80 and 0xFF of code page 936 are such units: three a byte.
        // Two more, as the conversion must end two bytes short of the buffer's end.
        return 3 * count + 2;
    case kFileUtf7:
        // A unit outside the direct characters ("<" among them) alone in its run becomes
        // "+", three base64 bytes and "-": five bytes for one; longer runs take less.
        return 5 * count + 2;
    case kFileUtf16:
        // The mark and two bytes a unit, and two more that the buffer must have.
        return 2 * count + 4;
    default: return count + 1;
    }
}

// A double-byte character cut in two (a lead byte at the end or before a byte below 0x40,
// where no code page has trail bytes) becomes "?" in the working text, as the conversion
// would make it anyway; the conversion could otherwise take the quote or "<" behind it
// for a trail byte and break the saved document.
void MarkCutCharacters(int memoryCodePage, char* text, int length) {
    bool lead[256];
    for (int b = 0; b < 256; ++b)
        lead[b] = b >= 0x80 && platform::IsLeadByte(memoryCodePage, static_cast<unsigned char>(b));
    for (int i = 0; i < length; ++i) {
        if (!lead[static_cast<unsigned char>(text[i])])
            continue;
        if (i + 1 >= length || static_cast<unsigned char>(text[i + 1]) < 0x40)
            text[i] = '?';
        else
            ++i;
    }
}

// Sets the pseudo-attribute, appending it when missing. A repeated one gets the value too:
// the reader takes the last, which must not contradict the first.
void SetDeclarationValue(XmlTree& tree, XmlNode* declaration, const char* name, const char* value) {
    tree.SetAttribute(declaration, name, value);
    for (XmlAttribute* a = tree.GetFirstAttribute(declaration); a != nullptr;
         a = tree.GetNextAttribute(a)) {
        if (NameEquals(tree.GetAttributeName(a), name))
            tree.FillAttribute(a, nullptr, value);
    }
}

// The text as UTF-16 little-endian behind its mark FF FE, into buffer.
XmlSaveStatus StoreUtf16(int memoryCodePage, const char* text, int textLength, char* buffer,
                         int capacity, bool secret, int* length) {
    if (capacity <= 2)
        return XmlSaveStatus::kWriteFailed;
    // A text of n bytes never gives more than n units.
    const int room = capacity / 2 - 1 < textLength ? capacity / 2 - 1 : textLength;
    if (room <= 0)
        return XmlSaveStatus::kWriteFailed;
    WorkBuffer wide(secret);
    if (!wide.Reset(static_cast<size_t>(room) * sizeof(char16_t)))
        return XmlSaveStatus::kOutOfMemory;
    const int units =
        platform::MultiByteToWide(memoryCodePage, text, textLength, wide.Units(), room);
    if (units <= 0 || 2 * static_cast<int64_t>(units) + 4 > capacity)
        return XmlSaveStatus::kConversionFailed;
    auto* out = reinterpret_cast<unsigned char*>(buffer);
    out[0] = 0xFF;
    out[1] = 0xFE;
    for (int i = 0; i < units; ++i) {
        out[2 + 2 * i] = static_cast<unsigned char>(wide.Units()[i] & 0xFF);
        out[3 + 2 * i] = static_cast<unsigned char>(wide.Units()[i] >> 8);
    }
    *length = 2 * units + 2;
    return XmlSaveStatus::kSaved;
}

// The text converted through UTF-16 into fileCodePage (UTF-8 or UTF-7), into buffer, which
// must keep two bytes to spare.
XmlSaveStatus StoreConverted(int memoryCodePage, int fileCodePage, const char* text, int textLength,
                             char* buffer, int capacity, bool secret, int* length) {
    WorkBuffer wide(secret);
    if (!wide.Reset((static_cast<size_t>(textLength) + 1) * sizeof(char16_t)))
        return XmlSaveStatus::kOutOfMemory;
    const int units =
        platform::MultiByteToWide(memoryCodePage, text, textLength, wide.Units(), textLength + 1);
    if (units <= 0)
        return XmlSaveStatus::kConversionFailed;
    const int n = platform::WideToMultiByte(fileCodePage, wide.Units(), units, buffer, capacity);
    if (n <= 0 || n > capacity - 2)
        return XmlSaveStatus::kConversionFailed;
    *length = n;
    return XmlSaveStatus::kSaved;
}

}  // namespace

int XmlDocument::SaveToMemory(char* buffer, int capacity, int* length) {
    return StoreText(buffer, capacity, length, false) == XmlSaveStatus::kSaved ? 1 : 0;
}

XmlSaveStatus XmlDocument::StoreText(char* buffer, int capacity, int* length, bool secret) {
    int ignored;
    if (length == nullptr)
        length = &ignored;
    if (capacity < 0)
        return XmlSaveStatus::kWriteFailed;

    if (XmlNode* declaration = MakePath("xml", kXmlInstruction, kXmlAddFirst)) {
        char version[kVersionTextSize];
        FormatVersion(m_fVersion, version, kVersionTextSize);
        SetDeclarationValue(*this, declaration, "version", version);
        SetDeclarationValue(*this, declaration, "encoding",
                            EncodingNameForCodePage(m_nFileCodePage));
    }

    const int64_t count = WriteTopLevel(*this, nullptr, INT32_MAX);
    const int64_t needed = NeededSize(m_nFileCodePage, count);
    if (count < 0 || needed > INT32_MAX)
        return XmlSaveStatus::kTooLarge;
    if (buffer == nullptr || capacity == 0) {
        *length = static_cast<int>(needed);
        return XmlSaveStatus::kSaved;
    }

    const bool utf16 = m_nFileCodePage == kFileUtf16;
    const bool utf7or8 = m_nFileCodePage == kFileUtf8 || m_nFileCodePage == kFileUtf7;
    if (!utf16 && !utf7or8) {
        // Stored as it stands in memory. A buffer that is too small holds the first capacity
        // bytes; the full length is still given, and the save fails.
        const int64_t n = WriteTopLevel(*this, buffer, capacity);
        *length = static_cast<int>(n);
        return n <= capacity ? XmlSaveStatus::kSaved : XmlSaveStatus::kWriteFailed;
    }

    WorkBuffer text(secret);
    if (!text.Reset(static_cast<size_t>(count) + 1))
        return XmlSaveStatus::kOutOfMemory;
    WriteTopLevel(*this, text.Chars(), static_cast<int>(count));
    text.Chars()[count] = '\0';
    const int textLength = static_cast<int>(count);
    MarkCutCharacters(m_nMemoryCodePage, text.Chars(), textLength);

    if (utf16)
        return StoreUtf16(m_nMemoryCodePage, text.Chars(), textLength, buffer, capacity, secret,
                          length);
    return StoreConverted(m_nMemoryCodePage, m_nFileCodePage, text.Chars(), textLength, buffer,
                          capacity, secret, length);
}

}  // namespace velmora
