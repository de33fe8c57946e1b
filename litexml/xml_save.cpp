// XmlDocument::SaveToMemory and the text SaveFile stores: the declaration brought up to
// date, the writer's text, and its conversion into the file's encoding.
#include <cstdint>
#include <cstring>
#include <new>

#include "litexml/xml_document.h"
#include "litexml/xml_encoding.h"
#include "platform/code_page.h"
#include "support/call_phase.h"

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

// The fewest bytes that the stored form of a text of count bytes can take. From a single- or
// double-byte memory code page no form takes fewer bytes than the text (a character of one
// or two bytes is one UTF-16 unit, and at least one byte of UTF-8 or UTF-7), and UTF-16
// adds its mark. Three bytes of a UTF-8 memory text may make one unit: two thirds of them
// for UTF-16, and half for UTF-7. A text whose least size passes kMaxDocumentFileBytes is
// refused from its measured length, before it is built.
int64_t LeastStoredSize(int memoryCodePage, int fileCodePage, int64_t count) {
    const bool utf8Memory = memoryCodePage == kFileUtf8;
    switch (fileCodePage) {
    case kFileUtf16: return (utf8Memory ? 2 * (count / 3) : count) + 2;
    case kFileUtf7: return utf8Memory ? count / 2 : count;
    default: return count;
    }
}

// A double-byte character cut in two (a lead byte at the end or before a byte below 0x40,
// where no code page has trail bytes) becomes "?" in the working text, as the conversion
// would make it anyway; the conversion could otherwise take the quote or "<" behind it
// for a trail byte and break the saved document. Returns the number of bytes from 0x80 up
// that are left. Runs of ASCII, most of any document, are passed over eight bytes at a time.
int64_t MarkCutCharacters(int memoryCodePage, char* text, int length) {
    bool lead[256];
    for (int b = 0; b < 256; ++b)
        lead[b] = b >= 0x80 && platform::IsLeadByte(memoryCodePage, static_cast<unsigned char>(b));
    auto* bytes = reinterpret_cast<unsigned char*>(text);
    int64_t high = 0;
    int i = 0;
    while (i < length) {
        while (length - i >= 8) {
            uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            if ((word & 0x8080808080808080ull) != 0)
                break;
            i += 8;
        }
        if (i >= length)
            break;
        const unsigned char b = bytes[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (!lead[b]) {
            ++high;
            ++i;
        } else if (i + 1 >= length || bytes[i + 1] < 0x40) {
            bytes[i] = '?';
            ++i;
        } else {
            high += bytes[i + 1] >= 0x80 ? 2 : 1;
            i += 2;
        }
    }
    return high;
}

// The bytes a UTF-8 form of a text of count bytes in a double-byte memory code page needs,
// high of them from 0x80 up, the two spare bytes of the conversion included: a byte below
// 0x80 is one character and one byte, and every character with a byte from 0x80 up takes
// at most three bytes, as does a replacement character.
int64_t Utf8SizeFromDoubleByte(int64_t count, int64_t high) { return count + 2 * high + 2; }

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

// The text converted into fileCodePage (UTF-8 or UTF-7), into buffer, which must keep two
// bytes to spare. The bytes are those of the way through UTF-16; UTF-8 from a double-byte
// page is made without it.
XmlSaveStatus StoreConverted(int memoryCodePage, int fileCodePage, const char* text, int textLength,
                             char* buffer, int capacity, int* length) {
    const int n = platform::ConvertMultiByte(memoryCodePage, text, textLength, fileCodePage, buffer,
                                             capacity);
    if (n < 0)
        return XmlSaveStatus::kOutOfMemory;
    if (n == 0 || n > capacity - 2)
        return XmlSaveStatus::kConversionFailed;
    *length = n;
    return XmlSaveStatus::kSaved;
}

// The declaration brought up to date: the version and the file's encoding.
void UpdateDeclaration(XmlDocument& doc) {
    if (XmlNode* declaration = doc.MakePath("xml", kXmlInstruction, kXmlAddFirst)) {
        char version[kVersionTextSize];
        FormatVersion(doc.GetVersion(), version, kVersionTextSize);
        SetDeclarationValue(doc, declaration, "version", version);
        SetDeclarationValue(doc, declaration, "encoding",
                            EncodingNameForCodePage(doc.GetFileCodePage()));
    }
}

int64_t RoundUp(int64_t n, int unit) { return (n + unit - 1) / unit * unit; }

// The room, a multiple of unit, for a text stored as it stands that was loaded from kept
// bytes (its terminator included): a sixty-fourth and 4 KiB more, for the edits since (a
// larger share costs more fresh pages than it saves in second passes), and never
// more than a text may take at offset. 0 without a loaded text: the text is measured first.
int64_t SavedSizeHint(size_t kept, int offset, int unit) {
    if (kept == 0)
        return 0;
    const int64_t most = (kMaxDocumentFileBytes - offset) / unit * unit;
    const int64_t loaded = static_cast<int64_t>(kept);
    const int64_t room = RoundUp(loaded + loaded / 64 + 4096, unit);
    return room < most ? room : most;
}

}  // namespace

int XmlDocument::SaveToMemory(char* buffer, int capacity, int* length) {
    return StoreText(buffer, capacity, length, false) == XmlSaveStatus::kSaved ? 1 : 0;
}

XmlSaveStatus XmlDocument::SaveToMemoryWithStatus(char* buffer, int capacity, int* length) {
    return StoreText(buffer, capacity, length, false);
}

XmlSaveStatus XmlDocument::SaveToBlock(unsigned char** block, int* length, bool secret) {
    *block = nullptr;
    *length = 0;
    WorkBuffer bytes(secret);
    int n = 0;
    const XmlSaveStatus status = StoreFileText(bytes, 0, 1, secret, &n);
    if (status != XmlSaveStatus::kSaved)
        return status;
    if (n < 0)
        return XmlSaveStatus::kConversionFailed;
    size_t size = 0;
    unsigned char* taken = bytes.Detach(&size);
    // Behind the text the block holds nothing the caller knows of: cleared, so that clearing
    // the text clears it all.
    if (taken != nullptr && secret && size > static_cast<size_t>(n))
        SecureClear(taken + n, size - static_cast<size_t>(n));
    if (taken == nullptr) {  // a short text, in the buffer's own memory: copied out
        taken = new (std::nothrow) unsigned char[static_cast<size_t>(n) + 1];
        if (taken == nullptr)
            return XmlSaveStatus::kOutOfMemory;
        std::memcpy(taken, bytes.Bytes(), static_cast<size_t>(n));
    }
    *block = taken;
    *length = n;
    return XmlSaveStatus::kSaved;
}

XmlSaveStatus XmlDocument::StoreText(char* buffer, int capacity, int* length, bool secret) {
    int ignored;
    if (length == nullptr)
        length = &ignored;
    if (capacity < 0)
        return XmlSaveStatus::kWriteFailed;

    UpdateDeclaration(*this);

    const int64_t count = WriteTopLevel(*this, nullptr, INT32_MAX);
    const int64_t needed = NeededSize(m_nFileCodePage, count);
    if (count < 0 || needed > INT32_MAX ||
        LeastStoredSize(m_nMemoryCodePage, m_nFileCodePage, count) > kMaxDocumentFileBytes)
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
                          capacity, length);
}

XmlSaveStatus XmlDocument::StoreFileText(WorkBuffer& bytes, int offset, int unit, bool secret,
                                         int* length) {
    UpdateDeclaration(*this);
    const bool utf16 = m_nFileCodePage == kFileUtf16;
    const bool utf7or8 = m_nFileCodePage == kFileUtf8 || m_nFileCodePage == kFileUtf7;
    // A text stored as it stands in memory is written straight into the file's buffer, any
    // other into a buffer of its own (with a terminator) that is converted next.
    const bool asIs = !utf16 && !utf7or8;
    WorkBuffer text(secret);
    WorkBuffer& target = asIs ? bytes : text;
    const int at = asIs ? offset : 0;

    // One pass when the text fits a buffer sized from the text the document was loaded from;
    // the pass counts the whole text even where it does not fit, so that a text that has grown
    // past it is measured already. Without a loaded text it is measured first.
    int64_t count = -1;
    bool written = false;
    const int64_t hint = SavedSizeHint(GetKeptTextSize(), at, asIs ? unit : 1);
    if (hint > 0) {
        if (!target.Reset(static_cast<size_t>(at + hint) + 1))
            return XmlSaveStatus::kOutOfMemory;
        count = WriteTopLevel(*this, target.Chars() + at, static_cast<int>(hint));
        written = count >= 0 && count <= hint;
    }
    if (count < 0)
        count = WriteTopLevel(*this, nullptr, INT32_MAX);
    if (count < 0 || NeededSize(m_nFileCodePage, count) > INT32_MAX ||
        offset + LeastStoredSize(m_nMemoryCodePage, m_nFileCodePage, count) > kMaxDocumentFileBytes)
        return XmlSaveStatus::kTooLarge;
    if (!written) {
        const int64_t room = asIs ? RoundUp(count, unit) : count + 1;
        if (at + room > INT32_MAX)
            return XmlSaveStatus::kTooLarge;
        if (!target.Reset(static_cast<size_t>(at + room)))
            return XmlSaveStatus::kOutOfMemory;
        if (WriteTopLevel(*this, target.Chars() + at, static_cast<int>(count)) != count)
            return XmlSaveStatus::kWriteFailed;
    }
    if (asIs) {
        *length = static_cast<int>(count);
        EndCallPhase(CallPhase::kWriteText);
        return XmlSaveStatus::kSaved;
    }

    text.Chars()[count] = '\0';
    const int textLength = static_cast<int>(count);
    const int64_t high = MarkCutCharacters(m_nMemoryCodePage, text.Chars(), textLength);
    EndCallPhase(CallPhase::kWriteText);
    // The file's buffer sized once: UTF-8 from a double-byte page by what the text holds,
    // every other form by the bound of its length.
    const bool doubleByte = platform::IsLeadByte(m_nMemoryCodePage, 0x81);
    const int64_t needed = m_nFileCodePage == kFileUtf8 && doubleByte
                               ? Utf8SizeFromDoubleByte(count, high)
                               : NeededSize(m_nFileCodePage, count);
    const int64_t room = RoundUp(needed, unit);
    if (offset + room > INT32_MAX)
        return XmlSaveStatus::kTooLarge;
    if (!bytes.Reset(static_cast<size_t>(offset + room)))
        return XmlSaveStatus::kOutOfMemory;
    char* const out = bytes.Chars() + offset;
    const XmlSaveStatus stored =
        utf16 ? StoreUtf16(m_nMemoryCodePage, text.Chars(), textLength, out, static_cast<int>(room),
                           secret, length)
              : StoreConverted(m_nMemoryCodePage, m_nFileCodePage, text.Chars(), textLength, out,
                               static_cast<int>(room), length);
    EndCallPhase(CallPhase::kConvertOut);
    return stored;
}

}  // namespace velmora
