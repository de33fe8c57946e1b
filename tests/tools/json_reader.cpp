/*
 * Turns one JSON text into a tree of JsonValue by recursive descent. ParseJson clears the caller's
 * value and runs a Parser, whose Document calls Value, and Value picks a reader by the first
 * character and calls itself for nested items. The readers share one read position and one error
 * text, and each leaves the position just after what it consumed. A failure returns false through
 * the callers at once, and Document then builds the message from the first error and the position.
 */
#include "json_reader.h"

namespace velmora {
namespace tooltest {

namespace {

// Lives for a single parse: it keeps a reference to the text, which must outlive it, and nothing
// resets the position or the error.
class Parser {
public:
    explicit Parser(const std::string& text) : m_text(text) {}

    bool Document(JsonValue& value, std::string* error) {
        SkipSpace();
        bool ok = Value(value, 0);
        SkipSpace();
        // Without this check "1 2" would pass as 1. A failed value skips it, so its own error
        // stands.
        if (ok && m_pos != m_text.size())
            ok = Error("text after the value");
        if (!ok && error != nullptr)
            *error = m_error + " at byte " + std::to_string(m_pos);
        return ok;
    }

private:
    // Keeps the first message, so the most specific one survives. The constant false lets a caller
    // report and fail in one return statement.
    bool Error(const char* what) {
        if (m_error.empty())
            m_error = what;
        return false;
    }
    void SkipSpace() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' ||
                                         m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
            ++m_pos;
    }
    bool Literal(const char* word) {
        const std::string w(word);
        // compare clamps the length at the end of the text, so a cut-off "tru" is a mismatch and
        // not an overrun.
        if (m_text.compare(m_pos, w.size(), w) != 0)
            return Error("bad literal");
        m_pos += w.size();
        return true;
    }
    static void AppendUtf8(std::string& out, unsigned long c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+8BC1 gives E8 AF 81.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    bool Hex4(unsigned long& unit) {
        if (m_pos + 4 > m_text.size())
            return Error("short \\u escape");
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_pos++];
            unit <<= 4;
            if (c >= '0' && c <= '9')
                unit |= static_cast<unsigned long>(c - '0');
            else if (c >= 'a' && c <= 'f')
                unit |= static_cast<unsigned long>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                unit |= static_cast<unsigned long>(c - 'A' + 10);
            else
                return Error("bad \\u escape");
        }
        return true;
    }
    // Appends to out, so callers pass an empty string. The position must be on the opening quote,
    // and on success it ends up after the closing one.
    bool String(std::string& out) {
        ++m_pos;  // the opening quote
        while (m_pos < m_text.size()) {
            // Unsigned, because with a signed char the bytes of UTF-8 sequences would be negative
            // and fail the control character test below.
            const unsigned char c = static_cast<unsigned char>(m_text[m_pos++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return Error("control character in a string");
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (m_pos >= m_text.size())
                return Error("escape at the end");
            const char e = m_text[m_pos++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned long unit = 0;
                if (!Hex4(unit))
                    return false;
                // A high surrogate is half a character and needs a second escape right behind it.
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    unsigned long low = 0;
                    if (m_text.compare(m_pos, 2, "\\u") != 0)
                        return Error("lone surrogate");
                    m_pos += 2;
                    if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return Error("lone surrogate");
                    // Each half gives 10 bits: D83D and DE00 make 0x10000 + 0xF400 + 0x200 =
                    // 0x1F600.
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }
                AppendUtf8(out, unit);
                break;
            }
            default: return Error("unknown escape");
            }
        }
        return Error("unterminated string");
    }
    // Value sends everything here that starts no other kind, so a stray letter, or the ']' in
    // "[1,]", is reported as "bad number".
    bool Number(JsonValue& value) {
        const size_t start = m_pos;
        if (m_text[m_pos] == '-')
            ++m_pos;
        if (m_pos >= m_text.size() || m_text[m_pos] < '0' || m_text[m_pos] > '9')
            return Error("bad number");
        // "0" and "-0" pass, "007" does not.
        if (m_text[m_pos] == '0' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] >= '0' &&
            m_text[m_pos + 1] <= '9')
            return Error("leading zero");
        while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9')
            ++m_pos;
        // Without this, 1.5 would stop after the 1 and be reported as a missing comma or as
        // trailing text.
        if (m_pos < m_text.size() &&
            (m_text[m_pos] == '.' || m_text[m_pos] == 'e' || m_text[m_pos] == 'E'))
            return Error("fractions are not expected");
        value.kind = JsonValue::kNumber;
        value.number = std::stoll(m_text.substr(start, m_pos - start));
        return true;
    }
    // Fills a value that must be fresh, since members, items and text are appended to. It expects
    // white space to be skipped already.
    bool Value(JsonValue& value, int depth) {
        // Bounds the recursion, and so the stack use. The outermost value has depth 0, so values
        // down to depth 64 are read and one at 65 fails.
        if (depth > 64)
            return Error("too deep");
        if (m_pos >= m_text.size())
            return Error("value expected");
        const char c = m_text[m_pos];
        if (c == '{') {
            value.kind = JsonValue::kObject;
            ++m_pos;
            SkipSpace();
            // The empty object is handled before the loop, because the loop demands a name on
            // every pass. That also makes it refuse a comma before '}'.
            if (m_pos < m_text.size() && m_text[m_pos] == '}') {
                ++m_pos;
                return true;
            }
            for (;;) {
                SkipSpace();
                if (m_pos >= m_text.size() || m_text[m_pos] != '"')
                    return Error("member name expected");
                std::string name;
                if (!String(name))
                    return false;
                SkipSpace();
                if (m_pos >= m_text.size() || m_text[m_pos] != ':')
                    return Error("':' expected");
                ++m_pos;
                SkipSpace();
                JsonValue member;
                if (!Value(member, depth + 1))
                    return false;
                // A repeated name is kept as a further entry; lookup by name returns the first.
                value.members.emplace_back(name, member);
                SkipSpace();
                if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                    ++m_pos;
                    continue;
                }
                if (m_pos < m_text.size() && m_text[m_pos] == '}') {
                    ++m_pos;
                    return true;
                }
                return Error("',' or '}' expected");
            }
        }
        if (c == '[') {
            value.kind = JsonValue::kArray;
            ++m_pos;
            SkipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == ']') {
                ++m_pos;
                return true;
            }
            for (;;) {
                SkipSpace();
                JsonValue item;
                if (!Value(item, depth + 1))
                    return false;
                value.items.push_back(item);
                SkipSpace();
                if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                    ++m_pos;
                    continue;
                }
                if (m_pos < m_text.size() && m_text[m_pos] == ']') {
                    ++m_pos;
                    return true;
                }
                return Error("',' or ']' expected");
            }
        }
        if (c == '"') {
            value.kind = JsonValue::kString;
            return String(value.text);
        }
        if (c == 't') {
            value.kind = JsonValue::kBool;
            value.boolean = true;
            return Literal("true");
        }
        if (c == 'f') {
            value.kind = JsonValue::kBool;
            // boolean is left at its default of false.
            return Literal("false");
        }
        if (c == 'n') {
            value.kind = JsonValue::kNull;
            return Literal("null");
        }
        return Number(value);
    }

    const std::string& m_text;
    size_t m_pos = 0;
    std::string m_error;
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& name) const {
    // Static, so the returned reference stays valid and lookups can be chained through absent
    // names. Such a value reads as number 0 and empty text, just like a member holding null.
    static const JsonValue kMissing;
    for (const auto& member : members) {
        if (member.first == name)
            return member.second;
    }
    return kMissing;
}

bool ParseJson(const std::string& text, JsonValue& value, std::string* error) {
    // Drops what an earlier parse left. After a failure value may hold the part read so far:
    // "[1,x]" leaves one item.
    value = JsonValue();
    Parser parser(text);
    return parser.Document(value, error);
}

}  // namespace tooltest
}  // namespace velmora
