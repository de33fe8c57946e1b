/*
 * Turns a list file's raw bytes into UTF-8 and gives the list readers their small field helpers.
 * DecodeInputText looks for a byte-order mark, then takes one of three ways: Utf16ToUtf8, a GBK
 * conversion proved by converting back, or a UTF-8 check through IsValidUtf8. A failure's message
 * and its place travel apart: the text in error, the place in line and column, which PlaceOfOffset
 * works out for the byte encodings. The functions share no state, so calls need no order.
 */
#include "tools/documents/input_text.h"

#include <cstdio>
#include <vector>

#include "platform/code_page.h"
#include "support/text.h"
#include "tools/command_line/terminal_text.h"

namespace velmora {
namespace tool {

namespace {

// Line and column (in characters, 1-based) of byte offset in UTF-8 or GBK text.
void PlaceOfOffset(const std::string& text, size_t offset, bool gbk, int* line, int* column) {
    // Walks from the start and counts characters, not bytes. In GBK "A", B0 A1, "B", the pair is
    // one step, so offset 3 (the "B") gives column 3.
    int l = 1;
    int c = 1;
    for (size_t i = 0; i < offset && i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b == '\n') {
            ++l;
            c = 1;
            ++i;
            continue;
        }
        // The lead byte alone sets the step and trail bytes are not checked; callers pass the
        // offset of the first fault, so the text before it has already passed.
        size_t length = 1;
        if (gbk)
            length = b >= 0x81 && b <= 0xFE ? 2 : 1;
        else if (b >= 0xC0)
            length = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        i += length;
        ++c;
    }
    if (line != nullptr)
        *line = l;
    if (column != nullptr)
        *column = c;
}

std::string Hex(unsigned char b) {
    char text[8];
    std::snprintf(text, sizeof(text), "0x%02X", b);
    return text;
}

// start must not be beyond the end of bytes, or the unsigned subtraction wraps; callers pass 2
// only after matching a two-byte mark, and 0 otherwise.
bool Utf16ToUtf8(const std::string& bytes, size_t start, bool bigEndian, std::string& utf8,
                 std::string* error, int* line, int* column) {
    if ((bytes.size() - start) % 2 != 0) {
        if (error != nullptr)
            *error = "UTF-16 text of an odd number of bytes (cut short?)";
        return false;
    }
    std::vector<char16_t> units;
    units.reserve((bytes.size() - start) / 2);
    for (size_t i = start; i + 1 < bytes.size(); i += 2) {
        // Through unsigned char first, because a signed char from 0x80 up would spread its sign
        // into the other byte. Big-endian 4E 2D and little-endian 2D 4E both become 0x4E2D.
        const unsigned first = static_cast<unsigned char>(bytes[i]);
        const unsigned second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(
            static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    int l = 1;
    int c = 1;
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Only a high surrogate directly followed by a low one passes; a low one first, or a
            // high one at the end, is refused here, before the conversion sees it.
            const bool paired = unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                                units[i + 1] <= 0xDFFF;
            if (!paired) {
                if (error != nullptr)
                    *error = "not UTF-16 text (a lone surrogate)";
                if (line != nullptr)
                    *line = l;
                if (column != nullptr)
                    *column = c;
                return false;
            }
            // Steps over the low half, so that a pair counts as one column.
            ++i;
        }
        if (unit == '\n') {
            ++l;
            c = 1;
        } else {
            ++c;
        }
    }
    utf8.clear();
    // Nothing behind the mark is an empty text, not an error.
    if (units.empty())
        return true;
    const int count = static_cast<int>(units.size());
    // The first call, without a buffer, only measures; the second fills the string sized from it.
    const int needed =
        platform::WideToMultiByte(platform::kCodePageUtf8, units.data(), count, nullptr, 0);
    utf8.assign(static_cast<size_t>(needed), '\0');
    if (needed > 0)
        platform::WideToMultiByte(platform::kCodePageUtf8, units.data(), count, &utf8[0], needed);
    return true;
}

}  // namespace

// On false, encoding keeps the value it had.
bool ParseInputEncoding(const std::string& name, InputEncoding& encoding) {
    const char* n = name.c_str();
    if (EqualsIgnoreAsciiCase(n, "gbk") || EqualsIgnoreAsciiCase(n, "cp936") ||
        EqualsIgnoreAsciiCase(n, "gb2312")) {
        encoding = InputEncoding::kGbk;
        return true;
    }
    if (EqualsIgnoreAsciiCase(n, "utf-8") || EqualsIgnoreAsciiCase(n, "utf8")) {
        encoding = InputEncoding::kUtf8;
        return true;
    }
    if (EqualsIgnoreAsciiCase(n, "utf-16") || EqualsIgnoreAsciiCase(n, "utf16")) {
        encoding = InputEncoding::kUtf16;
        return true;
    }
    return false;
}

// Takes the length from the lead byte, gathers the code point from the trail bytes, then checks
// its range. Lead bytes 80 to C1 and F5 to FF keep length 0 and fail; C0 and C1 could only begin
// overlong forms, so two-byte characters need no range check later.
bool IsValidUtf8(const std::string& text, size_t* firstBad) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t code = 0;
        if (b < 0x80) {
            length = 1;
            code = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            code = b & 0x1Fu;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            code = b & 0x0Fu;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            code = b & 0x07u;
        }
        // A character cut off by the end of the text fails here, before the loop would read past
        // it.
        bool ok = length > 0 && i + length <= text.size();
        for (size_t k = 1; ok && k < length; ++k) {
            const unsigned char t = static_cast<unsigned char>(text[i + k]);
            ok = (t & 0xC0) == 0x80;
            // Each trail byte adds six bits: E4 B8 AD goes 0x4, 0x138, 0x4E2D.
            code = (code << 6) | (t & 0x3Fu);
        }
        // Refuses overlong forms (E0 80 80 gives 0) and surrogates (ED A0 80 gives 0xD800); the
        // four-byte test below likewise stops F4 90 80 80, which gives 0x110000.
        if (ok && length == 3)
            ok = code >= 0x800 && (code < 0xD800 || code > 0xDFFF);
        if (ok && length == 4)
            ok = code >= 0x10000 && code <= 0x10FFFF;
        if (!ok) {
            // The offset of the character's first byte, even when a later byte is the wrong one;
            // on success firstBad is left as it was.
            if (firstBad != nullptr)
                *firstBad = i;
            return false;
        }
        i += length;
    }
    return true;
}

bool DecodeInputText(const std::string& bytes, InputEncoding encoding, std::string& utf8,
                     std::string* error, int* line, int* column) {
    // Zeroed first, so that a failure without a place, such as an odd number of UTF-16 bytes,
    // leaves 0 and not an old value.
    if (line != nullptr)
        *line = 0;
    if (column != nullptr)
        *column = 0;
    const bool utf8Mark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const bool leMark = bytes.compare(0, 2, "\xFF\xFE") == 0;
    const bool beMark = bytes.compare(0, 2, "\xFE\xFF") == 0;
    // A UTF-16 mark counts only when the encoding is open or UTF-16. Under an explicit UTF-8 its
    // bytes go on to the check below and fail there, as FF and FE begin no character.
    if ((leMark || beMark) &&
        (encoding == InputEncoding::kDetect || encoding == InputEncoding::kUtf16))
        return Utf16ToUtf8(bytes, 2, beMark, utf8, error, line, column);
    if (encoding == InputEncoding::kUtf16)
        return Utf16ToUtf8(bytes, 0, false, utf8, error, line, column);
    if (encoding == InputEncoding::kGbk) {
        const size_t start = utf8Mark ? 3 : 0;
        const std::string gbk = bytes.substr(start);
        utf8 = GbkToUtf8(gbk.data(), gbk.size());
        bool lossless = true;
        const std::string back = Utf8ToGbk(utf8, &lossless);
        // The way back is the test: bytes that are not GBK do not return as they were, and the
        // first difference names the byte to report.
        if (back != gbk) {
            size_t at = 0;
            while (at < back.size() && at < gbk.size() && back[at] == gbk[at])
                ++at;
            PlaceOfOffset(gbk, at, true, line, column);
            if (error != nullptr)
                *error = "not GBK text (byte " + Hex(static_cast<unsigned char>(gbk[at])) + ")";
            return false;
        }
        return true;
    }
    const size_t start = utf8Mark ? 3 : 0;
    utf8 = bytes.substr(start);
    // NUL bytes are valid UTF-8 but no text: UTF-16 without a mark is the usual cause.
    const size_t nul = utf8.find('\0');
    size_t bad = 0;
    const bool valid = IsValidUtf8(utf8, &bad);
    if (valid && nul == std::string::npos)
        return true;
    std::string message;
    // Reports whichever fault stands first. bad means something only when valid is false, hence
    // the test of valid before the comparison: with a NUL at 1 and a bad byte at 2 the NUL is
    // told.
    if (nul != std::string::npos && (valid || nul < bad)) {
        PlaceOfOffset(utf8, nul, false, line, column);
        message = "a NUL byte: UTF-16 text without a byte-order mark? give --encoding utf-16";
    } else {
        PlaceOfOffset(utf8, bad, false, line, column);
        message = "not UTF-8 text (byte " + Hex(static_cast<unsigned char>(utf8[bad])) + ")";
        // The hint is given only when the encoding was guessed; a user who named UTF-8 is told
        // just the bad byte.
        if (encoding == InputEncoding::kDetect)
            message += "; a file saved as GBK (ANSI on a Chinese system)? give --encoding gbk";
    }
    if (error != nullptr)
        *error = message;
    utf8.clear();
    return false;
}

// Only spaces and tabs go; a carriage return or line feed stays. A field of blanks alone gives an
// empty string.
std::string TrimmedField(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.substr(begin, end - begin);
}

bool ParseFieldNumber(const std::string& field, int64_t& value) {
    const std::string text = TrimmedField(field);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // An empty or blank field, or a sign alone, is no number.
    if (i == text.size())
        return false;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        magnitude = magnitude * 10 + (text[i] - '0');
        // Tested after each digit, so the value is at most 2^40 before it is multiplied by ten and
        // cannot overflow. 1099511627776 passes, 1099511627777 does not.
        if (magnitude > (int64_t{1} << 40))
            return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

std::string PlacePrefix(int line, int column) {
    return std::to_string(line) + ":" + std::to_string(column) + ": ";
}

}  // namespace tool
}  // namespace velmora
