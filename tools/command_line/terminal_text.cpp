/*
 * Converts text between GBK, UTF-8 and the system's path form, and fits UTF-8 text to a terminal's
 * lines and columns. The GBK functions all end in Convert, which goes through UTF-16 unless the
 * text is plain ASCII. Utf8ToGbk can convert its result back to learn whether anything was lost,
 * and ArgumentToGbk decides by that. DisplayWidth and EscapeControls work on the bytes directly,
 * without the code-page layer.
 */
#include "tools/command_line/terminal_text.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/code_page.h"
#include "platform/console.h"

namespace velmora {
namespace tool {

namespace {

// The longest text handed to the code-page layer at once: its lengths are ints.
constexpr size_t kMaxConvert = 0x3FFFFFFF;

bool IsAscii(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    }
    return true;
}

// Between GBK and UTF-8 (and the system's code page), ASCII is the same bytes in each, and
// most texts are ASCII: they are copied. Other texts take one call each way, in room that
// every character fits: a byte gives at most one UTF-16 unit, and a unit at most three bytes.
std::string Convert(int fromCodePage, int toCodePage, const char* text, size_t length) {
    // Null, empty and overlong input all give an empty string, the same result as a failed
    // conversion, so a caller can't tell them apart by the result alone.
    if (text == nullptr || length == 0 || length > kMaxConvert)
        return std::string();
    if (IsAscii(text, length))
        return std::string(text, length);
    const int inLength = static_cast<int>(length);
    std::vector<char16_t> wide(length);
    const int units =
        platform::MultiByteToWide(fromCodePage, text, inLength, wide.data(), inLength);
    if (units <= 0)
        return std::string();
    std::string out(3 * static_cast<size_t>(units), '\0');
    const int bytes = platform::WideToMultiByte(toCodePage, wide.data(), units, &out[0],
                                                static_cast<int>(out.size()));
    out.resize(bytes > 0 ? static_cast<size_t>(bytes) : 0);
    return out;
}

// Tells by fixed ranges whether a code point takes two columns. U+4E2D lies in 4E00 to 9FFF and is
// wide; the halfwidth forms from U+FF61 on are not, as that range ends at FF60.
bool IsWide(unsigned long c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

std::string GbkToUtf8(const char* text) {
    return text != nullptr ? GbkToUtf8(text, std::strlen(text)) : std::string();
}

std::string GbkToUtf8(const char* text, size_t length) {
    return Convert(platform::kCodePageGbk, platform::kCodePageUtf8, text, length);
}

std::string Utf8ToGbk(const std::string& text, bool* lossless) {
    std::string gbk =
        Convert(platform::kCodePageUtf8, platform::kCodePageGbk, text.data(), text.size());
    // A character that became "?" comes back as "?" and no longer equals the original, so the
    // comparison shows the loss. An empty text counts as lossless.
    if (lossless != nullptr)
        *lossless = (GbkToUtf8(gbk.data(), gbk.size()) == text);
    return gbk;
}

std::string ArgumentToGbk(const char* argument) {
    if (argument == nullptr)
        return std::string();
    const std::string text(argument);
    bool lossless = false;
    std::string gbk = Utf8ToGbk(text, &lossless);
    return lossless ? gbk : text;  // not UTF-8 (or not GBK-able): the bytes as given
}

// On failure error must point to a string, as it is written without a test. The argument is
// escaped there, so the message stays on one line.
bool ArgumentToPath(const std::string& argument, std::string* path, std::string* error) {
    if (platform::Utf8ToSystemText(argument, path))
        return true;
    *error = EscapeControls(argument) + ": the name has characters that code page " +
             std::to_string(platform::SystemTextCodePage()) +
             " lacks, and files are named in that code page";
    return false;
}

std::string PathToUtf8(const std::string& path) { return platform::SystemTextToUtf8(path); }

// Decodes each character by its lead byte and adds its width. E4 B8 AD gives 4, then 0x138, then
// 0x4E2D, which is wide and counts 2. The encoding isn't validated: a continuation byte with no
// lead before it counts as one column.
size_t DisplayWidth(const std::string& text) {
    size_t width = 0;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        unsigned long c = lead;
        size_t extra = 0;
        if (lead >= 0xF0) {
            c = lead & 0x07;
            extra = 3;
        } else if (lead >= 0xE0) {
            c = lead & 0x0F;
            extra = 2;
        } else if (lead >= 0xC0) {
            c = lead & 0x1F;
            extra = 1;
        }
        ++i;
        // The test against the size ends a sequence cut off at the end of the text, which still
        // counts as one character.
        for (size_t k = 0; k < extra && i < text.size(); ++k, ++i)
            c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        width += IsWide(c) ? 2u : 1u;
    }
    return width;
}

std::string EscapeControls(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char escape[8];
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof(escape), "\\x%02X", c);
            out += escape;
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F, encoded as C2 80 to C2 9F.
            std::snprintf(escape, sizeof(escape), "\\u%04X",
                          static_cast<unsigned char>(text[i + 1]));
            out += escape;
            // The second byte is already part of the escape, so it is skipped. For these
            // characters it equals the code point: C2 85 is U+0085.
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The comparison comes first because width - have is unsigned and would wrap to a huge count for a
// text that is too wide.
std::string PadToWidth(const std::string& text, size_t width) {
    const size_t have = DisplayWidth(text);
    return have >= width ? text : text + std::string(width - have, ' ');
}

// Walks from the start because a trail byte can look like a lead byte, so the last byte alone
// can't decide. For D6 D0 D6 a length of 2 gives false, while a length of 3 leaves the last D6
// without its trail byte and gives true.
bool EndsInsideGbkCharacter(const char* text, size_t length) {
    size_t i = 0;
    while (i < length) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x81 && c <= 0xFE) {
            if (i + 1 >= length)
                return true;
            i += 2;
        } else {
            ++i;
        }
    }
    return false;
}

}  // namespace tool
}  // namespace velmora
