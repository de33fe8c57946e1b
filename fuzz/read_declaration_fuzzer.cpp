// ReadDeclaration on arbitrary zero-terminated text: reads nothing past the terminator,
// gives only code pages of the encodings table, gives 0 and version 1.0 for a text that
// does not open with a declaration, and the same answer twice.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "litexml/xml_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, std::strlen(text.c_str()));
    char* exact = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(exact, text.c_str(), text.size() + 1);

    float version = -7.0f;
    const int codePage = velmora::XmlDocument::ReadDeclaration(exact, &version);
    float again = -7.0f;
    if (velmora::XmlDocument::ReadDeclaration(exact, &again) != codePage ||
        std::memcmp(&version, &again, sizeof(version)) != 0)
        __builtin_trap();
    std::free(exact);

    switch (codePage) {
    case 0:
    case 65001:
    case 65000:
    case -1:
    case 936:
    case 950: break;
    default: __builtin_trap();
    }
    const size_t start = text.find_first_not_of(" \t\r\n");
    const bool opens =
        start != std::string::npos && text.size() >= start + 6 &&
        (text.compare(start, 5, "<?xml") == 0 || text.compare(start, 5, "<?XML") == 0 ||
         (text[start] == '<' && text[start + 1] == '?' && (text[start + 2] | 0x20) == 'x' &&
          (text[start + 3] | 0x20) == 'm' && (text[start + 4] | 0x20) == 'l'));
    if (!opens && (codePage != 0 || version != 1.0f))
        __builtin_trap();
    return 0;
}
