// The XML declaration: the encodings table and ReadDeclaration.
#include <cstring>

#include "litexml/xml_document.h"
#include "litexml/xml_encoding.h"
#include "support/format.h"
#include "support/text.h"

namespace velmora {
namespace {

// Reads the pseudo-attributes of an XML declaration and translates between encoding names and file
// code pages. Both public readers go through ReadDeclarationUpTo, one with no end and one with an
// explicit end, and it looks at the text through BoundedText so that both cases share one scanner.
// Version numbers are parsed and written here by hand where the C locale could otherwise change
// the decimal separator.
struct EncodingName {
    const char* name;  // as read, ASCII case ignored
    int codePage;
};

// Several names may share a code page, so a name need not survive a load and save: GB18030 is read
// as kFileGbk, which EncodingNameForCodePage writes as GB2312.
const EncodingName kEncodingNames[] = {
    {"UTF-8", kFileUtf8}, {"UTF-7", kFileUtf7},  {"UNICODE", kFileUtf16}, {"GBK", kFileGbk},
    {"GB2312", kFileGbk}, {"GB18030", kFileGbk}, {"BIG5", kFileBig5},
};

// Pseudo-attribute names and values this long or longer are ignored.
constexpr size_t kMaxDeclarationText = 260;

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// Writes codePage only on a match, so after false the caller's variable still holds what it held
// before.
bool CodePageForEncodingName(const char* name, int* codePage) {
    for (const EncodingName& entry : kEncodingNames) {
        if (EqualsIgnoreAsciiCase(name, entry.name)) {
            *codePage = entry.codePage;
            return true;
        }
    }
    return false;
}

// Each name returned here, except the empty one, must also be in kEncodingNames, or a saved
// declaration could not be read back to the same code page.
const char* EncodingNameForCodePage(int codePage) {
    switch (codePage) {
    case kFileUtf8: return "UTF-8";
    case kFileUtf7: return "UTF-7";
    case kFileUtf16: return "unicode";
    case kFileGbk: return "GB2312";
    case kFileBig5: return "BIG5";
    default: return "";
    }
}

// Stops at the first character that does not fit and ignores the rest, so "1.0x" gives 1. Tracing
// "-2.5e1": the digits give 2, the fraction adds 5 * 0.1, the exponent multiplies once by 10, and
// the sign makes it -25.
double ParseLeadingDecimal(const char* text) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    bool digits = false;
    for (; *p >= '0' && *p <= '9'; ++p, digits = true)
        value = value * 10.0 + (*p - '0');
    if (*p == '.') {
        double scale = 0.1;
        for (++p; *p >= '0' && *p <= '9'; ++p, digits = true, scale /= 10.0)
            value += (*p - '0') * scale;
    }
    // A lone sign or point is not a number. Digits on either side of the point are enough, so ".5"
    // and "5." both count.
    if (!digits)
        return 0.0;
    // The exponent is scanned with a second pointer and counts only if a digit follows, so "3e"
    // and "3e+" stay 3.
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (*q == '+' || *q == '-') {
            negativeExponent = *q == '-';
            ++q;
        }
        if (*q >= '0' && *q <= '9') {
            int exponent = 0;
            for (; *q >= '0' && *q <= '9'; ++q) {
                // Further digits are consumed but no longer added once the exponent reaches 1000.
                // It therefore stays at 9999 or below, which prevents int overflow and bounds the
                // loop that follows.
                if (exponent < 1000)
                    exponent = exponent * 10 + (*q - '0');
            }
            for (int i = 0; i < exponent && value != 0.0; ++i)
                value = negativeExponent ? value / 10.0 : value * 10.0;
        }
    }
    return negative ? -value : value;
}

void FormatVersion(double value, char* out, int size) {
    // One decimal puts the separator second from the end: "1,0" has n = 3, so out[1] becomes a
    // point. Results such as "inf" do not end in a digit and are left alone.
    const int n = BoundedFormat(out, size, "%.1f", value);
    // A C library under another locale may have written its own decimal separator.
    if (n >= 3 && out[n - 1] >= '0' && out[n - 1] <= '9' &&
        !(out[n - 2] >= '0' && out[n - 2] <= '9'))
        out[n - 2] = '.';
}

namespace {

// The text up to end (null: up to its terminator), read as if it ended there or at its first
// zero byte, whichever comes first.
class BoundedText {
public:
    explicit BoundedText(const char* end) : m_end(end) {}
    // The bound is tested before the byte is read, so the byte at m_end is never touched. A null
    // end relies on the zero terminator instead.
    char At(const char* p) const { return m_end == nullptr || p < m_end ? *p : '\0'; }
    const char* SkipWhiteSpace(const char* p) const {
        while (IsWhiteSpace(At(p)))
            ++p;
        return p;
    }
    // The first double quote from p on, or null when the text ends first.
    const char* FindQuote(const char* p) const {
        for (char c; (c = At(p)) != '\0'; ++p) {
            if (c == '"')
                return p;
        }
        return nullptr;
    }
    bool StartsWithXmlMark(const char* p) const {
        const char kMark[] = "<?xml";
        // Stops at the first zero or mismatch, so it does not look past the end of a text shorter
        // than the mark.
        for (int i = 0; i < 5; ++i) {
            const char c = At(p + i);
            if (c == '\0' || ToUpperAscii(c) != ToUpperAscii(kMark[i]))
                return false;
        }
        return true;
    }

private:
    const char* m_end;
};

// Returns the code page of the last recognised encoding, or 0. The version is set to 1.0 before
// any test, so it is defined even for a null text. Malformed input ends the scan but keeps what
// was found before it. For <?xml version="1.0" encoding="GBK"?> the first pass stores 1.0, the
// second sets 936, and the question mark returns it.
int ReadDeclarationUpTo(const char* text, const char* end, float* version) {
    if (version != nullptr)
        *version = 1.0f;
    if (text == nullptr)
        return 0;
    const BoundedText in(end);
    int result = 0;
    const char* p = in.SkipWhiteSpace(text);
    if (!in.StartsWithXmlMark(p))
        return 0;
    p += 5;
    // Rejects longer targets that merely begin with the mark, such as <?xml-stylesheet.
    if (!IsWhiteSpace(in.At(p)))
        return 0;
    for (;;) {
        p = in.SkipWhiteSpace(p);
        const char c = in.At(p);
        if (c == '\0' || c == '?' || c == '<' || c == '>')
            return result;
        const char* name = p;
        while (in.At(p) != '\0' && !IsWhiteSpace(in.At(p)) && in.At(p) != '=')
            ++p;
        const size_t nameLength = static_cast<size_t>(p - name);
        p = in.SkipWhiteSpace(p);
        if (in.At(p) != '=')
            return result;
        p = in.SkipWhiteSpace(p + 1);
        // Only double quotes are accepted; a single-quoted value ends the scan.
        if (in.At(p) != '"')
            return result;
        const char* value = p + 1;
        const char* close = in.FindQuote(value);
        if (close == nullptr)
            return result;
        const size_t valueLength = static_cast<size_t>(close - value);
        // Strictly less, so 259 characters plus the terminator just fill a copy. A longer pair is
        // skipped and the scan continues behind its closing quote.
        if (nameLength < kMaxDeclarationText && valueLength < kMaxDeclarationText) {
            char nameCopy[kMaxDeclarationText];
            char valueCopy[kMaxDeclarationText];
            std::memcpy(nameCopy, name, nameLength);
            nameCopy[nameLength] = '\0';
            std::memcpy(valueCopy, value, valueLength);
            valueCopy[valueLength] = '\0';
            if (EqualsIgnoreAsciiCase(nameCopy, "version") && version != nullptr)
                *version = static_cast<float>(ParseLeadingDecimal(valueCopy));
            // Left unset on purpose of the order below: it is read only after
            // CodePageForEncodingName has returned true. An unknown encoding keeps the earlier
            // result.
            int codePage;
            if (EqualsIgnoreAsciiCase(nameCopy, "encoding") &&
                CodePageForEncodingName(valueCopy, &codePage))
                result = codePage;
        }
        p = close + 1;
    }
}

}  // namespace

// With no end given, text must be zero-terminated.
int XmlDocument::ReadDeclaration(const char* text, float* version) {
    return ReadDeclarationUpTo(text, nullptr, version);
}

// A null text gets a null end, which avoids adding length to a null pointer; the reader then
// returns 0.
int ReadDeclarationOf(const char* text, size_t length, float* version) {
    return ReadDeclarationUpTo(text, text != nullptr ? text + length : nullptr, version);
}

}  // namespace velmora
