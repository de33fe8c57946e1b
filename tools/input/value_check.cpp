/*
 * Finds what a text or a 16-bit number would lose on its way to the client and words it as
 * InputLoss entries. CheckTextValue walks the UTF-8 character by character and measures the GBK
 * length only when no character was refused. CheckShortValue returns the value a write stores even
 * when it reports a loss. Both append to the caller's list, so the losses of several values can
 * gather in one vector.
 */
#include "tools/input/value_check.h"

#include <cstdio>

#include "support/text.h"
#include "tools/command_line/terminal_text.h"
#include "tools/documents/input_text.h"

namespace velmora {
namespace tool {

namespace {

void Add(std::vector<InputLoss>& losses, const InputPlace& place, const std::string& what,
         const std::string& stored) {
    InputLoss loss;
    loss.place = place;
    loss.what = what;
    loss.stored = stored;
    losses.push_back(loss);
}

// The place of the character at byte offset of a text that starts at place.
InputPlace PlaceInText(const InputPlace& place, const std::string& text, size_t offset) {
    InputPlace at = place;
    // A place without a line (0) is returned as it is: there is nothing to count from.
    if (at.line == 0)
        return at;
    // Columns count characters, not bytes, so continuation bytes (10xxxxxx) add nothing. From 3:7,
    // offset 4 in "ab", line feed, "cd" gives 4:2.
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++at.line;
            at.column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++at.column;
        }
    }
    return at;
}

// Takes the length from the lead byte alone and cuts it at the end of the text, so later reads
// stay inside. For i inside the text it is at least 1, which keeps the caller's loop moving.
size_t CharacterLength(const std::string& text, size_t i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    return i + length > text.size() ? text.size() - i : length;
}

// The lead byte gives its payload bits, then each further byte adds six: E2 82 AC goes 0x2, 0x82,
// 0x20AC.
uint32_t CodePointAt(const std::string& text, size_t i, size_t length) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    uint32_t code = length == 1 ? b : length == 2 ? b & 0x1Fu : length == 3 ? b & 0x0Fu : b & 0x07u;
    for (size_t k = 1; k < length; ++k)
        code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    return code;
}

}  // namespace

ArgumentText ReadArgumentText(const std::string& argument) {
    // UTF-8 as it comes on Linux (and from a wide command line); any other bytes are text in
    // the ANSI code page, as a narrow Windows command line gives it.
    ArgumentText text;
    if (IsValidUtf8(argument)) {
        text.utf8 = argument;
        text.gbk = Utf8ToGbk(argument);
    } else {
        text.gbk = argument;
        text.utf8 = GbkToUtf8(argument.c_str(), argument.size());
    }
    return text;
}

std::string CodePointName(uint32_t code) {
    char name[16];
    std::snprintf(name, sizeof(name), "U+%04X", static_cast<unsigned>(code));
    return name;
}

void CheckTextValue(const std::string& utf8, const std::string& name, size_t clientBytes,
                    const InputPlace& place, std::vector<InputLoss>& losses, size_t storedBytes) {
    // The first refused character ends the check, so one call adds at most one loss.
    for (size_t i = 0; i < utf8.size();) {
        const size_t length = CharacterLength(utf8, i);
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        const InputPlace at = PlaceInText(place, utf8, i);
        const uint32_t code = CodePointAt(utf8, i, length);
        // Codes 0x80 to 0x9F are control characters too, but take two bytes in UTF-8, so they are
        // tested by code and not by lead byte.
        if (b < 0x20 || b == 0x7F || (code >= 0x80 && code < 0xA0)) {
            Add(losses, at, name + " holds a control character (" + CodePointName(code) + ")",
                "written as it is");
            return;
        }
        if (b == '"') {
            Add(losses, at, name + " holds a double quote, which the document stores as '",
                "stored with ' for \"");
            return;
        }
        if (b == '&' || b == '<') {
            Add(losses, at,
                name + " holds \"" + std::string(1, static_cast<char>(b)) +
                    "\", which the document's writer does not escape (no XML reader but the "
                    "client's reads it back)",
                "written unescaped");
            return;
        }
        // Converting one character at a time tells which one GBK lacks, and so its place.
        if (b >= 0x80) {
            bool lossless = true;
            Utf8ToGbk(utf8.substr(i, length), &lossless);
            if (!lossless) {
                Add(losses, at,
                    name + " holds \"" + utf8.substr(i, length) + "\" (" + CodePointName(code) +
                        "), which GBK lacks",
                    "written as \"?\"");
                return;
            }
        }
        i += length;
    }
    const std::string gbk = Utf8ToGbk(utf8);
    if (clientBytes == 0 || gbk.size() <= clientBytes)
        return;
    // With clientBytes 20 and storedBytes 40, a text of 30 bytes is stored whole and one of 50 is
    // cut to 40; with storedBytes 0 both are cut to 20.
    const size_t kept = storedBytes > clientBytes ? storedBytes : clientBytes;
    // Limits are in bytes, so a cut can fall between the two bytes of a GBK character.
    const bool split = EndsInsideGbkCharacter(gbk.c_str(), clientBytes);
    std::string stored;
    if (gbk.size() <= kept)
        stored = "stored whole; the client receives its first " + std::to_string(clientBytes) +
                 " bytes" + (split ? " (a character split)" : "");
    else if (kept > clientBytes)
        stored = "cut to " + std::to_string(kept) + " bytes" +
                 (EndsInsideGbkCharacter(gbk.c_str(), kept) ? " (a character split)" : "") +
                 "; the client receives its first " + std::to_string(clientBytes);
    else
        stored =
            "cut to " + std::to_string(kept) + " bytes" + (split ? " (a character split)" : "");
    Add(losses, place,
        name + " is " + std::to_string(gbk.size()) + " bytes in GBK; its field holds " +
            std::to_string(clientBytes),
        stored);
}

bool ParseDecimalDigits(const std::string& text, uint64_t& value) {
    // Nineteen digits stay below 2^64, so the sum cannot overflow. Leading zeros count towards the
    // nineteen.
    if (text.empty() || text.size() > 19)
        return false;
    // A later non-digit leaves a partial number here ("12x" leaves 12), so value counts only when
    // true is returned.
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

uint16_t CheckShortValue(const std::string& text, const std::string& name, int clientBits,
                         const InputPlace& place, std::vector<InputLoss>& losses) {
    // All low bits set (8 bits give 255), so it serves as both the limit and the mask below.
    const uint64_t clientMax = clientBits >= 16 ? 0xFFFFu : (1u << clientBits) - 1u;
    uint64_t value = 0;
    if (!ParseDecimalDigits(text, value)) {
        const uint16_t read = static_cast<uint16_t>(ParseInteger(text.c_str()));
        Add(losses, place,
            name + " \"" + text + "\" is not a decimal number from 0 to " +
                std::to_string(clientMax) + "; the library reads it as " + std::to_string(read),
            "stored as " + std::to_string(read));
        return read;
    }
    if (value > 0xFFFFu) {
        // 70000 is stored as 4464, which is 70000 - 65536.
        const uint16_t low = static_cast<uint16_t>(value & 0xFFFFu);
        Add(losses, place, name + " " + text + " is outside 0.." + std::to_string(clientMax),
            "stored as " + std::to_string(low) + " (its low 16 bits)");
        return low;
    }
    // The record keeps the full value here, so the function goes on to return it unchanged: with 8
    // client bits, 300 is stored as 300 and read as 44.
    if (value > clientMax) {
        Add(losses, place,
            name + " " + text + " is outside 0.." + std::to_string(clientMax) +
                ", which the client receives",
            "stored as " + text + "; the client reads " + std::to_string(value & clientMax) +
                " (its low " + std::to_string(clientBits) + " bits)");
    }
    return static_cast<uint16_t>(value);
}

}  // namespace tool
}  // namespace velmora
