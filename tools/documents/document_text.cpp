#include "tools/documents/document_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_map>

#include "litexml/xml_document.h"
#include "platform/code_page.h"

namespace velmora {
namespace tool {

namespace {

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

std::u16string ToUnits(int codePage, const char* bytes, size_t length) {
    if (length == 0 || length > 0x3FFFFFFF)
        return std::u16string();
    const int n = static_cast<int>(length);
    const int units = platform::MultiByteToWide(codePage, bytes, n, nullptr, 0);
    if (units <= 0)
        return std::u16string();
    std::u16string out(static_cast<size_t>(units), u'\0');
    const int got = platform::MultiByteToWide(codePage, bytes, n, &out[0], units);
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return out;
}

std::string FromUnits(int codePage, const char16_t* units, size_t count) {
    if (count == 0 || count > 0x3FFFFFFF)
        return std::string();
    const int n = static_cast<int>(count);
    const int bytes = platform::WideToMultiByte(codePage, units, n, nullptr, 0);
    if (bytes <= 0)
        return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    const int got = platform::WideToMultiByte(codePage, units, n, &out[0], bytes);
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return out;
}

unsigned long CodePoint(const char16_t* units, size_t count) {
    if (count == 2)
        return 0x10000ul + ((static_cast<unsigned long>(units[0]) - 0xD800ul) << 10) +
               (static_cast<unsigned long>(units[1]) - 0xDC00ul);
    return units[0];
}

// How one UTF-16 character arrives in the memory code page, and whether it comes back.
struct Encoded {
    std::string bytes;
    bool whole;
};

// The length of the UTF-8 sequence that the lead byte b opens (1 for any other byte).
size_t Utf8Length(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 1;
}

}  // namespace

bool IsValidUtf8(const char* bytes, size_t length) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < length) {
        const unsigned char lead = b[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const size_t need = Utf8Length(lead);
        if (need == 1 || i + need > length)
            return false;
        unsigned char low = 0x80, high = 0xBF;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
        else if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
        if (b[i + 1] < low || b[i + 1] > high)
            return false;
        for (size_t k = 2; k < need; ++k) {
            if (b[i + k] < 0x80 || b[i + k] > 0xBF)
                return false;
        }
        i += need;
    }
    return true;
}

DocumentText DocumentText::Decode(const std::string& bytes, bool contentInGbk) {
    DocumentText t;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n && !t.m_nonAscii; ++i)
        t.m_nonAscii = b[i] >= 0x80;
    if (n > 0x3FFFFFFF)
        throw std::bad_alloc();

    // The library's load tells the encoding: its mark, its declaration, UTF-7 found by its
    // decoded declaration, and whether the text reaches the parser at all.
    const XmlLoadResult form =
        XmlDocument::ReadTextForm(bytes.data(), static_cast<int>(n), platform::kCodePageGbk);
    if (form.status == XmlLoadStatus::kOutOfMemory)
        throw std::bad_alloc();
    t.m_declared =
        form.declaredCodePage == XmlLoadResult::kNotRead ? kDeclaredNone : form.declaredCodePage;
    t.m_decodes = form.fileCodePage != XmlLoadResult::kNotRead;
    switch (form.mark) {
    case XmlByteOrderMark::kUtf8:
        t.m_form = TextForm::kUtf8Marked;
        t.DecodeUnicode(ToUnits(platform::kCodePageUtf8, bytes.data() + 3, n - 3));
        break;
    case XmlByteOrderMark::kUtf16Le:
    case XmlByteOrderMark::kUtf16Be: {
        const bool bigEndian = form.mark == XmlByteOrderMark::kUtf16Be;
        t.m_form = bigEndian ? TextForm::kUtf16BeMarked : TextForm::kUtf16LeMarked;
        std::u16string units((n - 2) / 2, u'\0');
        for (size_t i = 0; i < units.size(); ++i) {
            const unsigned first = b[2 + 2 * i], second = b[3 + 2 * i];
            units[i] =
                static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
        }
        t.DecodeUnicode(units);
        break;
    }
    case XmlByteOrderMark::kNone:
        if (form.fileCodePage == kDeclaredUtf8 || form.fileCodePage == kDeclaredUtf7) {
            t.m_form = form.fileCodePage == kDeclaredUtf8 ? TextForm::kUtf8 : TextForm::kUtf7;
            t.DecodeUnicode(ToUnits(form.fileCodePage, bytes.data(), n));
        } else if (t.m_declared == kDeclaredBig5 && contentInGbk) {
            t.DecodeUnicode(ToUnits(kDeclaredBig5, bytes.data(), n));
        } else {
            // UTF-16 without its mark does not load; its bytes are still counted for places.
            t.m_parsed = bytes;
            t.DecodeBytes();
        }
        break;
    }
    t.Finish();
    return t;
}

// Each character goes into the memory code page on its own, so that the ones that do not come
// back are known with their place; together they must give what the whole text gives, the
// library's conversion, or the places are not told.
void DocumentText::DecodeUnicode(const std::u16string& units) {
    m_shownCodePage = platform::kCodePageGbk;
    // Every character is encoded once: those of the Basic Multilingual Plane found by their
    // unit (a text holds a few thousand of them a million times over), the others by code.
    std::vector<Encoded> encoded;
    std::vector<int32_t> bmp(0x10000, -1);
    std::unordered_map<unsigned long, int32_t> beyond;
    m_parsed.clear();
    m_parsed.reserve(units.size());
    for (size_t i = 0; i < units.size();) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            m_parsed.push_back(static_cast<char>(unit));
            ++i;
            continue;
        }
        size_t count = 1;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
            count = 2;
        const unsigned long code = CodePoint(&units[i], count);
        int32_t& slot = code < 0x10000 ? bmp[code] : beyond.emplace(code, -1).first->second;
        if (slot < 0) {
            Encoded e;
            e.bytes = FromUnits(platform::kCodePageGbk, &units[i], count);
            const std::u16string back =
                ToUnits(platform::kCodePageGbk, e.bytes.data(), e.bytes.size());
            e.whole = !e.bytes.empty() && back == units.substr(i, count);
            slot = static_cast<int32_t>(encoded.size());
            encoded.push_back(e);
        }
        const Encoded* found = &encoded[static_cast<size_t>(slot)];
        if (!found->whole) {
            LostCharacter lost;
            lost.offset = m_parsed.size();
            lost.length = found->bytes.size();
            lost.code = code;
            lost.shown = FromUnits(platform::kCodePageUtf8, &units[i], count);
            if (lost.shown.empty())
                lost.shown = kReplacementUtf8;
            m_lost.push_back(lost);
        }
        m_parsed += found->bytes;
        i += count;
    }
    const std::string whole = FromUnits(platform::kCodePageGbk, units.data(), units.size());
    if (whole != m_parsed) {
        m_parsed = whole;
        m_mapped = false;
    }
}

// The bytes are parsed as they stand. Their characters are counted as the file's encoding
// has them: Big5 when declared so, UTF-8 when they are UTF-8 (an editor shows them so), GBK
// otherwise; read as GBK, a byte sequence that is no GBK character does not arrive as one.
void DocumentText::DecodeBytes() {
    if (m_declared == kDeclaredBig5) {
        m_shownCodePage = platform::kCodePageBig5;
        return;
    }
    if (m_nonAscii && IsValidUtf8(m_parsed.data(), m_parsed.size())) {
        m_bytesUtf8 = true;
        m_shownCodePage = platform::kCodePageUtf8;
        return;
    }
    m_shownCodePage = platform::kCodePageGbk;
    std::vector<signed char> whole(65536, -1);  // by the pair's value; -1 not yet known
    for (size_t i = 0; i < m_parsed.size();) {
        const size_t length = CharacterLength(i);
        const auto lead = static_cast<unsigned char>(m_parsed[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const unsigned key =
            length == 2 ? (unsigned{lead} << 8) | static_cast<unsigned char>(m_parsed[i + 1])
                        : unsigned{lead};
        if (whole[key] < 0) {
            const std::u16string units = ToUnits(platform::kCodePageGbk, &m_parsed[i], length);
            whole[key] = FromUnits(platform::kCodePageGbk, units.data(), units.size()) ==
                                 m_parsed.substr(i, length)
                             ? 1
                             : 0;
        }
        if (whole[key] == 0) {
            LostCharacter lost;
            lost.offset = i;
            lost.length = length;
            lost.code = 0;
            lost.shown = kReplacementUtf8;
            m_lost.push_back(lost);
        }
        i += length;
    }
}

size_t DocumentText::CharacterLength(size_t offset) const {
    const auto b = static_cast<unsigned char>(m_parsed[offset]);
    size_t length = 1;
    if (b >= 0x80) {
        if (m_shownCodePage == platform::kCodePageUtf8)
            length = Utf8Length(b);
        else if (platform::IsLeadByte(m_shownCodePage, b))
            length = 2;
    }
    return std::min(length, m_parsed.size() - offset);
}

void DocumentText::Finish() {
    m_lineStarts.assign(1, 0);
    for (size_t i = 0; i < m_parsed.size(); ++i) {
        const char c = m_parsed[i];
        if (c == '\n' || (c == '\r' && (i + 1 == m_parsed.size() || m_parsed[i + 1] != '\n')))
            m_lineStarts.push_back(i + 1);
    }
    for (LostCharacter& lost : m_lost)
        lost.place = PlaceOf(lost.offset);
}

TextPlace DocumentText::PlaceOf(size_t offset) const {
    TextPlace place;
    if (!m_mapped)
        return place;
    offset = std::min(offset, m_parsed.size());
    const auto line = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset) - 1;
    place.line = static_cast<int>(line - m_lineStarts.begin()) + 1;
    place.column = 1;
    // Characters from the line's start up to offset: a lost character is one, whatever it
    // became in the parsed text.
    auto lost = std::lower_bound(m_lost.begin(), m_lost.end(), *line,
                                 [](const LostCharacter& l, size_t at) { return l.offset < at; });
    for (size_t i = *line; i < offset; ++place.column) {
        if (lost != m_lost.end() && lost->offset == i) {
            i += lost->length;  // nothing for a character that became nothing
            ++lost;
        } else {
            i += CharacterLength(i);
        }
    }
    return place;
}

}  // namespace tool
}  // namespace velmora
