// A JSON reader for the lists the tool takes as input (RFC 8259), each value with the line
// and column where it starts, so that messages can point at it. Numbers are integers (the
// lists hold no others); nesting is limited to 32 levels.
#ifndef VELMORA_TOOLS_INPUT_JSON_INPUT_H
#define VELMORA_TOOLS_INPUT_JSON_INPUT_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velmora {
namespace tool {

struct JsonInput {
    enum Kind { kNull, kBool, kNumber, kString, kArray, kObject };
    Kind kind = kNull;
    bool boolean = false;
    int64_t number = 0;
    std::string text;                                        // kString, UTF-8
    std::vector<JsonInput> items;                            // kArray
    std::vector<std::pair<std::string, JsonInput>> members;  // kObject, in order
    int line = 0;                                            // 1-based
    int column = 0;                                          // 1-based, in characters

    // The member of that name, or null.
    const JsonInput* Member(const std::string& name) const;
};

// Parses UTF-8 text holding one JSON value. false with *error ("3:14: ...", line and column
// first) when it is not JSON, holds a number that is no integer of at most 2^53 in
// magnitude, or nests deeper than 32 levels.
bool ParseJsonInput(const std::string& text, JsonInput& value, std::string* error);

// "a string", "a number", ... for messages.
const char* DescribeJsonKind(JsonInput::Kind kind);

}  // namespace tool
}  // namespace velmora

#endif
