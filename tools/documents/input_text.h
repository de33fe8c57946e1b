// The text of an input file (a CSV or JSON list) as UTF-8, whatever encoding it came in:
// UTF-8, with or without its byte-order mark; UTF-16 with a mark (either byte order); GBK
// or UTF-16 without a mark when --encoding says so. Text that is not in the encoding it is
// read as is refused with its line and column, never turned into "?".
#ifndef VELMORA_TOOLS_DOCUMENTS_INPUT_TEXT_H
#define VELMORA_TOOLS_DOCUMENTS_INPUT_TEXT_H

#include <cstdint>
#include <string>

namespace velmora {
namespace tool {

enum class InputEncoding {
    kDetect,  // UTF-8, or UTF-16 by its mark
    kUtf8,
    kGbk,
    kUtf16,  // by its mark; little-endian without one
};

// The option every command that reads a list takes: --encoding gbk|utf-8|utf-16.
constexpr const char* kEncodingOptionName = "--encoding";

// "gbk" (also "cp936", "gb2312"), "utf-8" ("utf8"), "utf-16" ("utf16"), any case. false for
// any other name.
bool ParseInputEncoding(const std::string& name, InputEncoding& encoding);

// Turns bytes into UTF-8 text without a byte-order mark. false with *error set
// ("line 2, column 5: ...", without the file name) when the bytes are not text in that
// encoding.
bool DecodeInputText(const std::string& bytes, InputEncoding encoding, std::string& utf8,
                     std::string* error, int* line, int* column);

// Whether text is valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(const std::string& text, size_t* firstBad = nullptr);

// What the list readers (CSV and JSON) share about a field and its place.
// The text without the spaces and tabs around it.
std::string TrimmedField(const std::string& text);
// A decimal number with an optional sign, blanks around it allowed, of at most 2^40 in
// magnitude; false for anything else.
bool ParseFieldNumber(const std::string& field, int64_t& value);
// "LINE:COLUMN: ", how a message about a place in a list begins.
std::string PlacePrefix(int line, int column);

}  // namespace tool
}  // namespace velmora

#endif
