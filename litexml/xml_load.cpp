// XmlDocument::LoadFromMemory: byte-order marks, the declaration, conversion into the memory
// code page, then the parser; and why a text did not load.
#include <cstdint>
#include <cstring>
#include <new>

#include "litexml/xml_document.h"
#include "litexml/xml_encoding.h"
#include "platform/code_page.h"
#include "support/call_phase.h"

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

XmlByteOrderMark MarkOf(Mark mark) {
    switch (mark) {
    case Mark::kUtf8: return XmlByteOrderMark::kUtf8;
    case Mark::kUtf16Le: return XmlByteOrderMark::kUtf16Le;
    case Mark::kUtf16Be: return XmlByteOrderMark::kUtf16Be;
    case Mark::kNone: break;
    }
    return XmlByteOrderMark::kNone;
}

enum class Conversion { kDone, kNothing, kNoMemory };

// count UTF-16 units into the memory code page, terminated, in out; *length gets the bytes
// before the terminator. Room for two bytes a unit first, which fits every double-byte page;
// a page that needs more for some character gets the size it measures instead of failing.
Conversion EncodeToMemory(int memoryCodePage, const char16_t* units, int count, WorkBuffer& out,
                          int* length) {
    if (count <= 0)
        return Conversion::kNothing;
    int64_t room = 2 * static_cast<int64_t>(count);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (room <= 0 || room >= INT32_MAX)
            return Conversion::kNothing;
        if (!out.Reset(static_cast<size_t>(room) + 1))
            return Conversion::kNoMemory;
        const int n = platform::WideToMultiByte(memoryCodePage, units, count, out.Chars(),
                                                static_cast<int>(room));
        if (n > 0) {
            out.Chars()[n] = '\0';
            *length = n;
            return Conversion::kDone;
        }
        room = platform::WideToMultiByte(memoryCodePage, units, count, nullptr, 0);
    }
    return Conversion::kNothing;
}

// length bytes from codePage into the memory code page, terminated, in out.
Conversion ConvertToMemory(int memoryCodePage, int codePage, const char* bytes, int length,
                           bool secret, WorkBuffer& out, int* outLength) {
    if (length <= 0)
        return Conversion::kNothing;
    WorkBuffer wide(secret);
    if (!wide.Reset(static_cast<size_t>(length) * sizeof(char16_t)))
        return Conversion::kNoMemory;
    const int units = platform::MultiByteToWide(codePage, bytes, length, wide.Units(), length);
    if (units <= 0)
        return Conversion::kNothing;
    return EncodeToMemory(memoryCodePage, wide.Units(), units, out, outLength);
}

// length bytes from codePage into the memory code page, terminated, in out, without UTF-16 in
// between where the platform can. Room for the text's own length first, which every
// double-byte page keeps from UTF-8 (no character takes more bytes there); a text that needs
// more gets the size it measures instead of failing.
Conversion ConvertStraight(int memoryCodePage, int codePage, const char* bytes, int length,
                           WorkBuffer& out, int* outLength) {
    if (length <= 0)
        return Conversion::kNothing;
    int room = length;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (room <= 0 || room >= INT32_MAX)
            return Conversion::kNothing;
        if (!out.Reset(static_cast<size_t>(room) + 1))
            return Conversion::kNoMemory;
        const int n =
            platform::ConvertMultiByte(codePage, bytes, length, memoryCodePage, out.Chars(), room);
        if (n < 0)
            return Conversion::kNoMemory;
        if (n > 0) {
            out.Chars()[n] = '\0';
            *outLength = n;
            return Conversion::kDone;
        }
        room = platform::ConvertMultiByte(codePage, bytes, length, memoryCodePage, nullptr, 0);
        if (room < 0)
            return Conversion::kNoMemory;
    }
    return Conversion::kNothing;
}

// The whole 16-bit units behind a two-byte mark into the memory code page.
Conversion ConvertUtf16ToMemory(int memoryCodePage, const unsigned char* bytes, int length,
                                bool bigEndian, bool secret, WorkBuffer& out, int* outLength) {
    const int count = (length - 2) / 2;
    if (count <= 0)
        return Conversion::kNothing;
    WorkBuffer wide(secret);
    if (!wide.Reset(static_cast<size_t>(count) * sizeof(char16_t)))
        return Conversion::kNoMemory;
    const unsigned char* p = bytes + 2;
    for (int i = 0; i < count; ++i, p += 2) {
        const unsigned first = p[0], second = p[1];
        wide.Units()[i] =
            static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return EncodeToMemory(memoryCodePage, wide.Units(), count, out, outLength);
}

bool IsWhite(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// UTF-7 as Windows writes it puts "<" in a base64 run: "+ADw-?xml". The length bytes at text
// are read as if they ended at the first zero byte.
bool StartsAsUtf7Markup(const char* text, int length) {
    int i = 0;
    while (i < length && IsWhite(static_cast<unsigned char>(text[i])))
        ++i;
    return length - i >= 4 && std::memcmp(text + i, "+ADw", 4) == 0;
}

// Whether a text that did not parse is text at all: after white space it opens with "<", and
// its first bytes hold no control byte but white space. Bytes deciphered under a wrong
// password are noise, which almost never passes (about 1 in 10^4).
bool LooksLikeDocumentText(const char* text, int length) {
    const int kSample = 32;
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    int i = 0;
    while (i < length && IsWhite(b[i]))
        ++i;
    if (i == length || b[i] != '<')
        return false;
    const int end = length < kSample ? length : kSample;
    for (i = 0; i < end; ++i) {
        if (b[i] < 0x20 && !IsWhite(b[i]))
            return false;
    }
    return true;
}

// Why a text (in the memory code page or as given) did not load, once it is known not to
// be a document: text that is not well-formed, or not text at all.
XmlLoadStatus NotADocument(const char* text, int length) {
    return LooksLikeDocumentText(text, length) ? XmlLoadStatus::kNotWellFormed
                                               : XmlLoadStatus::kNotDocumentText;
}

// A conversion gives nothing only for an empty text behind a mark, or a UTF-16 mark with no
// whole unit behind it.
XmlLoadStatus ConversionFailure(Conversion conversion) {
    return conversion == Conversion::kNoMemory ? XmlLoadStatus::kOutOfMemory
                                               : XmlLoadStatus::kNotWellFormed;
}

// The text as the parser reads it: in the memory code page and terminated, with the file
// code page and the version that its mark and declaration give. It lies in text, or in the
// loaded file's own buffer when that needs no conversion.
struct DecodedText {
    explicit DecodedText(bool secret)
        : text(secret),
          chars(nullptr),
          length(0),
          codePage(0),
          declared(XmlLoadResult::kNotRead),
          version(1.0f) {}
    WorkBuffer text;
    char* chars;
    int length;  // bytes before the terminator
    int codePage;
    int declared;  // what the declaration names; kNotRead until it is read
    float version;
};

// The loaded file's buffer, writable, holding the text with a byte to spare behind it.
struct SourceBuffer {
    WorkBuffer* buffer;  // null when the text is the caller's (LoadFromMemory)
    char* text;
};

// A text behind a UTF-8 or UTF-16 mark, converted; its declaration must name the mark's
// encoding. kLoaded when the text is decoded, else why the document does not load.
XmlLoadStatus DecodeMarked(int memoryCodePage, Mark mark, const char* text, int length, bool secret,
                           DecodedText* out) {
    const int codePage = mark == Mark::kUtf8 ? kFileUtf8 : kFileUtf16;
    const Conversion conversion =
        mark == Mark::kUtf8
            ? ConvertStraight(memoryCodePage, kFileUtf8, text + 3, length - 3, out->text,
                              &out->length)
            : ConvertUtf16ToMemory(memoryCodePage, reinterpret_cast<const unsigned char*>(text),
                                   length, mark == Mark::kUtf16Be, secret, out->text, &out->length);
    if (conversion != Conversion::kDone)
        return ConversionFailure(conversion);
    out->chars = out->text.Chars();
    out->declared = XmlDocument::ReadDeclaration(out->text.Chars(), &out->version);
    if (out->declared != codePage)
        return NotADocument(out->text.Chars(), out->length);
    out->codePage = codePage;
    return XmlLoadStatus::kLoaded;
}

// A text without a mark: the encoding its declaration names. UTF-16 needs a mark; UTF-8 is
// converted straight into the memory code page and UTF-7 through UTF-16; any other is taken
// as it stands (in the file's own buffer when there is one, else in a copy), unless it is
// our own UTF-7 output, whose declaration can only be read once it is decoded. kLoaded when
// the text is decoded.
XmlLoadStatus DecodeUnmarked(int memoryCodePage, const char* text, int length, bool secret,
                             const SourceBuffer& source, DecodedText* out) {
    out->codePage = ReadDeclarationOf(text, static_cast<size_t>(length), &out->version);
    out->declared = out->codePage;
    if (out->codePage == kFileUtf16)
        return NotADocument(text, length);
    if (out->codePage == kFileUtf8 || out->codePage == kFileUtf7) {
        const Conversion conversion =
            out->codePage == kFileUtf8
                ? ConvertStraight(memoryCodePage, kFileUtf8, text, length, out->text, &out->length)
                : ConvertToMemory(memoryCodePage, kFileUtf7, text, length, secret, out->text,
                                  &out->length);
        out->chars = out->text.Chars();
        return conversion == Conversion::kDone ? XmlLoadStatus::kLoaded
                                               : ConversionFailure(conversion);
    }
    if (out->codePage == 0 && StartsAsUtf7Markup(text, length)) {
        WorkBuffer decoded(secret);
        int decodedLength = 0;
        float decodedVersion = 1.0f;
        const Conversion conversion = ConvertToMemory(memoryCodePage, kFileUtf7, text, length,
                                                      secret, decoded, &decodedLength);
        if (conversion == Conversion::kNoMemory)
            return XmlLoadStatus::kOutOfMemory;
        if (conversion == Conversion::kDone &&
            XmlDocument::ReadDeclaration(decoded.Chars(), &decodedVersion) == kFileUtf7) {
            if (!out->text.Reset(static_cast<size_t>(decodedLength) + 1))
                return XmlLoadStatus::kOutOfMemory;
            std::memcpy(out->text.Chars(), decoded.Chars(), static_cast<size_t>(decodedLength) + 1);
            out->chars = out->text.Chars();
            out->length = decodedLength;
            out->codePage = kFileUtf7;
            out->declared = kFileUtf7;
            out->version = decodedVersion;
            return XmlLoadStatus::kLoaded;
        }
    }
    out->length = length;
    if (source.buffer != nullptr) {
        out->chars = source.text;
    } else {
        if (!out->text.Reset(static_cast<size_t>(length) + 1))
            return XmlLoadStatus::kOutOfMemory;
        if (length > 0)
            std::memcpy(out->text.Chars(), text, static_cast<size_t>(length));
        out->chars = out->text.Chars();
    }
    out->chars[length] = '\0';
    return XmlLoadStatus::kLoaded;
}

// Whether every byte in [from, end) is zero.
bool OnlyZeros(const char* from, const char* end) {
    for (const char* p = from; p < end; ++p) {
        if (*p != '\0')
            return false;
    }
    return true;
}

// The offset in the loaded text (behind nothing: the mark counts) of the first NUL
// character, which the converted text holds as its first NUL byte at parsedOffset: a zero
// byte of an 8-bit form, a zero unit of UTF-16. A text that holds its NUL in no such form
// (UTF-7 may encode it) gives the offset in the converted text instead.
int64_t OffsetOfFirstNul(const char* text, int length, Mark mark, size_t parsedOffset) {
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    if (mark == Mark::kUtf16Le || mark == Mark::kUtf16Be) {
        for (int i = 2; i + 1 < length; i += 2) {
            if (b[i] == 0 && b[i + 1] == 0)
                return i;
        }
    } else if (const void* nul = std::memchr(text, '\0', static_cast<size_t>(length))) {
        return static_cast<const char*>(nul) - text;
    }
    return static_cast<int64_t>(parsedOffset);
}

}  // namespace

int XmlDocument::LoadFromMemory(const char* text, int length) {
    return LoadFromMemoryWithStatus(text, length) == XmlLoadStatus::kLoaded ? 1 : 0;
}

XmlLoadStatus XmlDocument::LoadFromMemoryWithStatus(const char* text, int length) {
    return LoadFromMemoryWithResult(text, length).status;
}

XmlLoadResult XmlDocument::LoadFromMemoryWithResult(const char* text, int length) {
    XmlLoadResult result;
    LoadText(text, length, false, nullptr, result);
    return result;
}

XmlLoadResult XmlDocument::LoadFromMemoryWithResult(const char* text, int length,
                                                    XmlPlaceHook* hook) {
    XmlLoadResult result;
    m_pPlaceHook = hook;
    LoadText(text, length, false, nullptr, result);
    m_pPlaceHook = nullptr;
    return result;
}

XmlLoadResult XmlDocument::ReadTextForm(const char* text, int length, int memoryCodePage) {
    XmlLoadResult result;
    if (text == nullptr || length < 0) {
        result.status = XmlLoadStatus::kNotWellFormed;
        return result;
    }
    DecodedText decoded(false);
    const Mark mark = DetectMark(reinterpret_cast<const unsigned char*>(text), length);
    result.mark = MarkOf(mark);
    const SourceBuffer noSource = {nullptr, const_cast<char*>(text)};
    result.status = mark == Mark::kNone
                        ? DecodeUnmarked(memoryCodePage, text, length, false, noSource, &decoded)
                        : DecodeMarked(memoryCodePage, mark, text, length, false, &decoded);
    result.declaredCodePage = decoded.declared;
    if (result.status == XmlLoadStatus::kLoaded)
        result.fileCodePage = decoded.codePage;
    return result;
}

void XmlDocument::LoadText(const char* text, int length, bool secret, WorkBuffer* source,
                           XmlLoadResult& result) {
    Clear();
    result.stopOffset = -1;
    m_nUnreadTailOffset = -1;
    if (text == nullptr || length < 0) {
        result.status = XmlLoadStatus::kNotWellFormed;
        return;
    }
    DecodedText decoded(secret);
    const Mark mark = DetectMark(reinterpret_cast<const unsigned char*>(text), length);
    result.mark = MarkOf(mark);
    const SourceBuffer sourceBuffer = {source, const_cast<char*>(text)};
    const XmlLoadStatus decoding =
        mark == Mark::kNone
            ? DecodeUnmarked(m_nMemoryCodePage, text, length, secret, sourceBuffer, &decoded)
            : DecodeMarked(m_nMemoryCodePage, mark, text, length, secret, &decoded);
    result.declaredCodePage = decoded.declared;
    if (decoding != XmlLoadStatus::kLoaded) {
        result.status = decoding;
        return;
    }
    result.fileCodePage = decoded.codePage;
    // The text ends at its first NUL byte: the parser is handed only what stands before it.
    // Whether anything but zeros stands behind it, and how the text begins, are seen first,
    // as the parser writes into the text.
    char* parsed = decoded.chars;
    const char* end = parsed + decoded.length;
    const char* nul =
        static_cast<const char*>(std::memchr(parsed, '\0', static_cast<size_t>(decoded.length)));
    const bool onlyZerosBehind = nul == nullptr || OnlyZeros(nul, end);
    const size_t parsedLength =
        nul != nullptr ? static_cast<size_t>(nul - parsed) : static_cast<size_t>(decoded.length);
    const XmlLoadStatus unparsed = NotADocument(parsed, decoded.length);
    const int64_t tailOffset =
        onlyZerosBehind ? -1 : OffsetOfFirstNul(text, length, mark, parsedLength);
    // A file's text that was converted is not needed any more: its memory goes back before
    // the tree is built.
    if (source != nullptr && decoded.chars != text)
        source->Reset(0);
    EndCallPhase(CallPhase::kConvertIn);

    // The tree keeps the text it parses, with its names and values where they stand in it:
    // the buffer that holds the text when that is a heap block (the converted text, or the
    // file's own buffer), else a copy.
    size_t blockSize = 0;
    unsigned char* block = nullptr;
    if (parsed == decoded.text.Chars())
        block = decoded.text.Detach(&blockSize);
    else if (source != nullptr && parsed == text)
        block = source->Detach(&blockSize);
    if (block == nullptr) {
        blockSize = static_cast<size_t>(decoded.length) + 1;
        block = new (std::nothrow) unsigned char[blockSize];
        if (block == nullptr) {
            Clear();
            result.status = XmlLoadStatus::kOutOfMemory;
            return;
        }
        std::memcpy(block, parsed, blockSize);
        parsed = reinterpret_cast<char*>(block);
    }
    XmlLoadStatus status = ParseKeptText(block, blockSize, parsed, parsedLength, secret,
                                         decoded.codePage, decoded.version, &result.stopOffset);
    if (status != XmlLoadStatus::kNotWellFormed)
        result.stopOffset = -1;  // the parser gives 0 when it did not stop
    if (status == XmlLoadStatus::kNotWellFormed)
        status = unparsed;
    else if (status == XmlLoadStatus::kLoaded && nul != nullptr && GetRootElement() == nullptr)
        status = XmlLoadStatus::kNoRootElement;
    if (status != XmlLoadStatus::kLoaded)
        Clear();
    else
        m_nUnreadTailOffset = tailOffset;  // read, but a save would drop what stands behind
    EndCallPhase(CallPhase::kParse);
    result.status = status;
}

}  // namespace velmora
