#include "tools/input/json_input.h"

namespace velmora {
namespace tool {

namespace {

constexpr int kMaxDepth = 32;
constexpr int64_t kMaxMagnitude = int64_t{1} << 53;

class JsonParser {
public:
    JsonParser(const std::string& text, std::string* error) : m_text(text), m_error(error) {}

    bool ParseDocument(JsonInput& value) {
        SkipSpace();
        if (!ParseValue(value, 0))
            return false;
        SkipSpace();
        if (m_i < m_text.size())
            return Error("text after the JSON value");
        return true;
    }

private:
    bool Error(const std::string& message) {
        if (m_error != nullptr)
            *m_error = std::to_string(m_line) + ":" + std::to_string(Column()) + ": " + message;
        return false;
    }

    int Column() const {
        int column = 1;
        for (size_t k = m_lineStart; k < m_i && k < m_text.size(); ++k)
            column += (static_cast<unsigned char>(m_text[k]) & 0xC0) != 0x80 ? 1 : 0;
        return column;
    }

    void SkipSpace() {
        while (m_i < m_text.size()) {
            const char c = m_text[m_i];
            if (c == '\n') {
                ++m_line;
                m_lineStart = ++m_i;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++m_i;
            } else {
                break;
            }
        }
    }

    bool Literal(const char* word) {
        const std::string w = word;
        if (m_text.compare(m_i, w.size(), w) != 0)
            return Error("not a JSON value");
        m_i += w.size();
        return true;
    }

    bool ParseValue(JsonInput& value, int depth) {
        value.line = m_line;
        value.column = Column();
        if (m_i >= m_text.size())
            return Error("the text ends where a value should be");
        const char c = m_text[m_i];
        switch (c) {
        case '{': return ParseObject(value, depth);
        case '[': return ParseArray(value, depth);
        case '"': value.kind = JsonInput::kString; return ParseString(value.text);
        case 't':
            value.kind = JsonInput::kBool;
            value.boolean = true;
            return Literal("true");
        case 'f': value.kind = JsonInput::kBool; return Literal("false");
        case 'n': value.kind = JsonInput::kNull; return Literal("null");
        default: return ParseNumber(value);
        }
    }

    bool ParseNumber(JsonInput& value) {
        value.kind = JsonInput::kNumber;
        bool negative = false;
        if (m_i < m_text.size() && m_text[m_i] == '-') {
            negative = true;
            ++m_i;
        }
        if (m_i >= m_text.size() || m_text[m_i] < '0' || m_text[m_i] > '9')
            return Error("not a JSON value");
        if (m_text[m_i] == '0' && m_i + 1 < m_text.size() && m_text[m_i + 1] >= '0' &&
            m_text[m_i + 1] <= '9')
            return Error("a number with a leading zero");
        int64_t magnitude = 0;
        while (m_i < m_text.size() && m_text[m_i] >= '0' && m_text[m_i] <= '9') {
            magnitude = magnitude * 10 + (m_text[m_i++] - '0');
            if (magnitude > kMaxMagnitude)
                return Error("a number too large");
        }
        if (m_i < m_text.size() && (m_text[m_i] == '.' || m_text[m_i] == 'e' || m_text[m_i] == 'E'))
            return Error("a number with a fraction or exponent (only whole numbers belong here)");
        value.number = negative ? -magnitude : magnitude;
        return true;
    }

    static void AppendUtf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool ReadHex4(uint32_t& unit) {
        if (m_i + 4 > m_text.size())
            return Error("a \\u escape cut short");
        unit = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = m_text[m_i++];
            unit <<= 4;
            if (h >= '0' && h <= '9')
                unit |= static_cast<uint32_t>(h - '0');
            else if (h >= 'a' && h <= 'f')
                unit |= static_cast<uint32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                unit |= static_cast<uint32_t>(h - 'A' + 10);
            else
                return Error("a \\u escape without four hex digits");
        }
        return true;
    }

    bool ParseEscape(std::string& out) {
        const char e = m_text[m_i++];
        switch (e) {
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case '/': out += '/'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': break;
        default: return Error("an unknown escape in a string");
        }
        uint32_t unit = 0;
        if (!ReadHex4(unit))
            return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return Error("a lone surrogate in a string");
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            uint32_t low = 0;
            if (m_text.compare(m_i, 2, "\\u") != 0)
                return Error("a lone surrogate in a string");
            m_i += 2;
            if (!ReadHex4(low))
                return false;
            if (low < 0xDC00 || low > 0xDFFF)
                return Error("a lone surrogate in a string");
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(out, unit);
        return true;
    }

    bool ParseString(std::string& out) {
        ++m_i;  // the opening quote
        for (;;) {
            if (m_i >= m_text.size())
                return Error("a string that is never closed");
            const char c = m_text[m_i];
            if (c == '"') {
                ++m_i;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return Error("a control character in a string (write it as an escape)");
            ++m_i;
            if (c == '\\') {
                if (m_i >= m_text.size())
                    return Error("a string that is never closed");
                if (!ParseEscape(out))
                    return false;
                continue;
            }
            out += c;
        }
    }

    bool ParseArray(JsonInput& value, int depth) {
        if (depth >= kMaxDepth)
            return Error("nested more than 32 levels deep");
        value.kind = JsonInput::kArray;
        ++m_i;
        SkipSpace();
        if (m_i < m_text.size() && m_text[m_i] == ']') {
            ++m_i;
            return true;
        }
        for (;;) {
            SkipSpace();
            value.items.emplace_back();
            if (!ParseValue(value.items.back(), depth + 1))
                return false;
            SkipSpace();
            if (m_i < m_text.size() && m_text[m_i] == ',') {
                ++m_i;
                continue;
            }
            if (m_i < m_text.size() && m_text[m_i] == ']') {
                ++m_i;
                return true;
            }
            return Error("expected ',' or ']'");
        }
    }

    bool ParseObject(JsonInput& value, int depth) {
        if (depth >= kMaxDepth)
            return Error("nested more than 32 levels deep");
        value.kind = JsonInput::kObject;
        ++m_i;
        SkipSpace();
        if (m_i < m_text.size() && m_text[m_i] == '}') {
            ++m_i;
            return true;
        }
        for (;;) {
            SkipSpace();
            if (m_i >= m_text.size() || m_text[m_i] != '"')
                return Error("expected a member name in double quotes");
            std::string name;
            if (!ParseString(name))
                return false;
            SkipSpace();
            if (m_i >= m_text.size() || m_text[m_i] != ':')
                return Error("expected ':' after a member name");
            ++m_i;
            SkipSpace();
            value.members.emplace_back(name, JsonInput());
            if (!ParseValue(value.members.back().second, depth + 1))
                return false;
            SkipSpace();
            if (m_i < m_text.size() && m_text[m_i] == ',') {
                ++m_i;
                continue;
            }
            if (m_i < m_text.size() && m_text[m_i] == '}') {
                ++m_i;
                return true;
            }
            return Error("expected ',' or '}'");
        }
    }

    const std::string& m_text;
    std::string* m_error;
    size_t m_i = 0;
    int m_line = 1;
    size_t m_lineStart = 0;
};

}  // namespace

const JsonInput* JsonInput::Member(const std::string& name) const {
    for (const auto& member : members) {
        if (member.first == name)
            return &member.second;
    }
    return nullptr;
}

bool ParseJsonInput(const std::string& text, JsonInput& value, std::string* error) {
    value = JsonInput();
    JsonParser parser(text, error);
    return parser.ParseDocument(value);
}

const char* DescribeJsonKind(JsonInput::Kind kind) {
    switch (kind) {
    case JsonInput::kNull: return "null";
    case JsonInput::kBool: return "true or false";
    case JsonInput::kNumber: return "a number";
    case JsonInput::kString: return "a string";
    case JsonInput::kArray: return "an array";
    case JsonInput::kObject: return "an object";
    }
    return "a value";
}

}  // namespace tool
}  // namespace velmora
