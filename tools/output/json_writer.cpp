/*
 * Builds indented JSON text in one string as the calls come in. The stack of open levels supplies
 * the indentation and tells whether a comma is due, and a flag set by Key keeps the following
 * value on the key's line. Callers put a Key before each value in an object and match each Begin
 * with its End; the writer does not check this order.
 */
#include "tools/output/json_writer.h"

#include <cstdio>

namespace velmora {
namespace tool {

namespace {

// Length of the well-formed UTF-8 sequence at text[i], 0 when there is none (overlong
// forms, surrogates and values above U+10FFFF are not well-formed).
size_t Utf8SequenceLength(const std::string& text, size_t i) {
    const unsigned char b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80)
        return 1;
    size_t length;
    // Bounds of the second byte only. The lead bytes E0, ED, F0 and F4 narrow them to shut out
    // overlong forms, surrogates and codes above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0)
            low = 0xA0;
        else if (b0 == 0xED)
            high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0)
            low = 0x90;
        else if (b0 == 0xF4)
            high = 0x8F;
    } else {
        // Stray continuation bytes, C0, C1 and F5 to FF start no sequence.
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char b = static_cast<unsigned char>(text[i + k]);
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

}  // namespace

std::string JsonWriter::Quote(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Each continue here goes on with the while loop, so only characters without a short
        // escape reach the code below the switch.
        switch (c) {
        case '"':
            out += "\\\"";
            ++i;
            continue;
        case '\\':
            out += "\\\\";
            ++i;
            continue;
        case '\b':
            out += "\\b";
            ++i;
            continue;
        case '\f':
            out += "\\f";
            ++i;
            continue;
        case '\n':
            out += "\\n";
            ++i;
            continue;
        case '\r':
            out += "\\r";
            ++i;
            continue;
        case '\t':
            out += "\\t";
            ++i;
            continue;
        default: break;
        }
        // 0x7F is escaped as well, though JSON does not demand it.
        if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", c);
            out += escape;
            ++i;
            continue;
        }
        const size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD for a byte that starts no UTF-8 character
            // Skipping just one byte lets a good character after a broken one survive: E2 82 41
            // becomes two U+FFFD and "A".
            ++i;
            continue;
        }
        out.append(text, i, length);
        i += length;
    }
    out += '"';
    return out;
}

// Indents by the levels open now, so the stack must be pushed or popped before the call.
void JsonWriter::NewLine() {
    m_text += '\n';
    m_text.append(m_levels.size() * 2, ' ');
}

void JsonWriter::BeforeValue() {
    // Key has already counted this member and written its comma, so the value must do neither
    // again.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_levels.empty()) {
        Level& level = m_levels.back();
        if (level.count++ > 0)
            m_text += ',';
        NewLine();
    }
}

void JsonWriter::Key(const std::string& name) {
    // Needs an open level: back() on an empty stack is undefined.
    Level& level = m_levels.back();
    if (level.count++ > 0)
        m_text += ',';
    NewLine();
    m_text += Quote(name);
    m_text += ": ";
    m_afterKey = true;
}

void JsonWriter::BeginObject() {
    BeforeValue();
    m_text += '{';
    m_levels.push_back(Level{true, 0});
}

void JsonWriter::BeginArray() {
    BeforeValue();
    m_text += '[';
    m_levels.push_back(Level{false, 0});
}

void JsonWriter::Close(char bracket) {
    // Read before the pop discards the level. An empty object or array closes on the same line, as
    // {} or [].
    const bool empty = m_levels.back().count == 0;
    m_levels.pop_back();
    if (!empty)
        NewLine();
    m_text += bracket;
    if (m_levels.empty())
        m_text += '\n';
}

void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::String(const std::string& utf8) {
    BeforeValue();
    m_text += Quote(utf8);
}

void JsonWriter::Integer(int64_t value) {
    BeforeValue();
    m_text += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    m_text += value ? "true" : "false";
}

void JsonWriter::StringMember(const std::string& name, const std::string& utf8) {
    Key(name);
    String(utf8);
}

void JsonWriter::IntegerMember(const std::string& name, int64_t value) {
    Key(name);
    Integer(value);
}

void JsonWriter::BoolMember(const std::string& name, bool value) {
    Key(name);
    Bool(value);
}

}  // namespace tool
}  // namespace velmora
