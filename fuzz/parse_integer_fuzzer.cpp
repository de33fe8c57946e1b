// ParseInteger on arbitrary bytes: never reads past the terminator, and its result does not
// depend on outer blanks or on the case of ASCII letters. Plain decimal and "0x" texts that fit
// in 32 bits must give what the C library gives.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/text.h"

namespace {

bool AllOf(const std::string& s, size_t from, const char* set) {
    if (from >= s.size())
        return false;
    return s.find_first_not_of(set, from) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Texts are zero-terminated: the part before the first zero byte is what a caller can pass.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, std::strlen(text.c_str()));

    // An exact-size heap copy lets the sanitizer catch a read past the terminator.
    char* exact = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(exact, text.c_str(), text.size() + 1);
    const int32_t value = velmora::ParseInteger(exact);
    if (std::strcmp(exact, text.c_str()) != 0)
        __builtin_trap();  // the caller's text must not change
    std::free(exact);

    if (velmora::ParseInteger((" " + text + "  ").c_str()) != value)
        __builtin_trap();
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (velmora::ParseInteger(upper.c_str()) != value)
        __builtin_trap();

    if (text.size() <= 9 && AllOf(text, text[0] == '-' ? 1 : 0, "0123456789") &&
        !(text.size() >= 2 && text[1] == 'x')) {
        if (static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)) != value)
            __builtin_trap();
    }
    if (text.size() >= 3 && text.size() <= 10 && text[0] == '0' &&
        (text[1] == 'x' || text[1] == 'X') && AllOf(text, 2, "0123456789abcdefABCDEF")) {
        const uint32_t expected =
            static_cast<uint32_t>(std::strtoul(text.c_str() + 2, nullptr, 16));
        if (static_cast<uint32_t>(value) != expected)
            __builtin_trap();
    }
    return 0;
}
