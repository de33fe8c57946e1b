// A small JSON reader for checking the tool's --json output: strict RFC 8259 syntax,
// numbers kept as integers (the tool writes no fractions).
#ifndef VELMORA_TESTS_TOOLS_JSON_READER_H
#define VELMORA_TESTS_TOOLS_JSON_READER_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace tooltest {

struct JsonValue {
    enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
    bool boolean = false;
    int64_t number = 0;
    std::string text;  // UTF-8
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;  // in document order

    // The member called name; a null value when there is none.
    const JsonValue& operator[](const std::string& name) const;
    const JsonValue& operator[](size_t index) const { return items.at(index); }
    size_t size() const { return kind == kObject ? members.size() : items.size(); }
};

// Parses the whole text (white space around the value allowed). false with *error set for
// anything that is not one JSON value.
bool ParseJson(const std::string& text, JsonValue& value, std::string* error);

}  // namespace tooltest
}  // namespace velmora

#endif
