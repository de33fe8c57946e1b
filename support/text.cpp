/*
 * Trims, folds, parses, compares and matches zero-terminated text without allocating memory. The
 * comparisons, the hexadecimal reader and the upper-casing share ToUpperAscii, so they agree on
 * case whatever the locale. ParseInteger handles the "0X" form itself and leaves the rest to
 * ParseDecimal. Null pointers are answered at the start of the routines, before any byte is read.
 */
#include "support/text.h"

#include <cstring>

#include "support/format.h"

namespace velmora {

namespace {

inline bool IsBlank(char c) { return c == ' '; }

inline bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

char* TrimSpaces(char* text) {
    if (text == nullptr)
        return text;
    size_t lead = 0;
    while (IsBlank(text[lead]))
        ++lead;
    // For "  a " lead is 2 and length 2; the move takes length + 1 bytes to bring the terminator
    // along, and has to be memmove because the ranges overlap.
    size_t length = std::strlen(text + lead);
    if (lead != 0)
        std::memmove(text, text + lead, length + 1);
    // Trailing blanks go, but never the first position.
    while (length > 1 && IsBlank(text[length - 1]))
        text[--length] = '\0';
    return text;
}

void UpperCaseAscii(char* text) {
    if (text == nullptr)
        return;
    for (; *text != '\0'; ++text)
        *text = ToUpperAscii(*text);
}

int32_t ParseDecimal(const char* text) {
    if (text == nullptr)
        return 0;
    while (IsCSpace(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = (*text == '-');
        ++text;
    }
    // Unsigned arithmetic makes the overflow wrap instead of being undefined: "4294967297" gives
    // 1.
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + static_cast<uint32_t>(*text - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

int32_t ParseInteger(const char* text) {
    if (text == nullptr)
        return 0;
    // Works on the trimmed view of the text instead of a trimmed copy: same result.
    const char* begin = text;
    while (IsBlank(*begin))
        ++begin;
    const char* end = begin + std::strlen(begin);
    while (end - begin > 1 && IsBlank(end[-1]))
        --end;
    // Only 0x20 was skipped above, so a tab before "0x10" misses this branch; ParseDecimal then
    // skips the tab, reads the 0 and stops at the x.
    if (end - begin >= 2 && begin[0] == '0' && ToUpperAscii(begin[1]) == 'X') {
        uint32_t value = 0;
        for (const char* p = begin + 2; p < end; ++p) {
            const char c = ToUpperAscii(*p);
            // "0x1F" gives 1, then 1 * 16 + 15 = 31. Letters past F count on, so "0xG" is 16, and
            // characters below '0' count negative: "0x-" is -3.
            const int32_t digit =
                (c >= 'A' && c <= 'Z') ? c - 55 : static_cast<signed char>(c) - 48;
            value = value * 16u + static_cast<uint32_t>(digit);
        }
        return static_cast<int32_t>(value);
    }
    // Decimal reading stops at the first non-digit, so the trailing blanks do not matter.
    return ParseDecimal(begin);
}

bool EqualsIgnoreAsciiCase(const char* a, const char* b) {
    if (a == nullptr || b == nullptr)
        return a == b;
    for (;; ++a, ++b) {
        const char ca = ToUpperAscii(*a);
        const char cb = ToUpperAscii(*b);
        if (ca != cb)
            return false;
        if (ca == '\0')
            return true;
    }
}

bool StartsWithIgnoreAsciiCase(const char* text, const char* prefix) {
    if (text == nullptr || prefix == nullptr)
        return false;
    for (; *prefix != '\0'; ++text, ++prefix) {
        if (ToUpperAscii(*text) != ToUpperAscii(*prefix))
            return false;  // also at the end of text, whose zero matches no prefix byte
    }
    return true;
}

int ParseBool(const char* text) {
    if (text == nullptr)
        return 0;
    // The text is compared as it stands, so " YES" with a blank in front gives 0.
    return (EqualsIgnoreAsciiCase(text, "YES") || EqualsIgnoreAsciiCase(text, "TRUE") ||
            std::strcmp(text, "1") == 0)
               ? 1
               : 0;
}

char* FormatBool(int value, char* buffer, int size) {
    BoundedFormat(buffer, size, "%s", value != 0 ? "YES" : "NO");
    return buffer;
}

int WildcardMatch(const char* text, const char* pattern) {
    if (text == nullptr || pattern == nullptr)
        return 0;
    const char* t = text;
    const char* p = pattern;
    const char* patternMark = nullptr;  // just after the latest "*"
    const char* textMark = nullptr;     // where a retry resumes in the text
    enum { Direct, Star } mode = Direct;
    for (;;) {
        if (*p == '?') {  // any one character, whatever the mode
            if (*t == '\0')
                return 0;
            ++t;
            ++p;
        } else if (mode == Direct) {
            if (*p == '*') {
                patternMark = ++p;
                mode = Star;
            } else if (*p == '\0' && *t == '\0') {
                return 1;
            } else if (*p != '\0' && *t == '\0') {
                return 0;
            } else if (*p != '\0' && *t == *p) {
                ++t;
                ++p;
            } else {
                // Text left after the pattern, or a character that differs: retry behind the
                // latest "*", if there is one.
                if (patternMark == nullptr)
                    return 0;
                // With text "abac" and pattern "*ac", the first "a" is followed by "b" instead of
                // "c"; the search resumes at that "b", finds the second "a", and "c" then
                // completes the match.
                t = textMark;
                p = patternMark;
                mode = Star;
            }
        } else {
            // A "*" at the end of the pattern accepts whatever text is left, including none.
            if (*p == '\0')
                return 1;
            if (*p == '*') {
                patternMark = ++p;
            } else {
                while (*t != '\0' && *t != *p)
                    ++t;
                if (*t == '\0')
                    return 0;
                ++t;
                ++p;
                // The mark lies behind the character just found, so a retry cannot find the same
                // one again and the loop comes to an end.
                textMark = t;
                mode = Direct;
            }
        }
    }
}

}  // namespace velmora
