// A small JSON writer: objects, arrays, strings, integers and booleans, indented by two
// spaces. Strings are escaped as RFC 8259 requires, and bytes that are not UTF-8 become
// U+FFFD, so the output is always valid JSON whatever the input bytes.
#ifndef VELMORA_TOOLS_OUTPUT_JSON_WRITER_H
#define VELMORA_TOOLS_OUTPUT_JSON_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {
namespace tool {

class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The name of the next member of the current object.
    void Key(const std::string& name);
    void String(const std::string& utf8);
    void Integer(int64_t value);
    void Bool(bool value);
    // A member's name and value in one call.
    void StringMember(const std::string& name, const std::string& utf8);
    void IntegerMember(const std::string& name, int64_t value);
    void BoolMember(const std::string& name, bool value);

    // The document written so far, with a final line feed once the outermost value is closed.
    const std::string& Text() const { return m_text; }

    // text as a JSON string literal, quotes included.
    static std::string Quote(const std::string& text);

private:
    void BeforeValue();
    void Close(char bracket);
    void NewLine();

    struct Level {
        bool isObject;
        int count;
    };
    std::string m_text;
    std::vector<Level> m_levels;
    bool m_afterKey = false;
};

}  // namespace tool
}  // namespace velmora

#endif
