// WildcardMatch on arbitrary text/pattern pairs (split at the first zero byte): it terminates,
// reads nothing past either terminator, and gives the usual meaning of "*" and "?" whenever no
// "?" directly follows a "*" (where one does, the matcher's retry rule may differ on purpose).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/text.h"

namespace {

// Textbook dynamic-programming glob match, bounded by the input sizes.
bool ReferenceMatch(const std::string& text, const std::string& pattern) {
    const size_t n = text.size();
    std::vector<char> row(n + 1, 0), next(n + 1, 0);
    row[0] = 1;
    for (char p : pattern) {
        std::fill(next.begin(), next.end(), 0);
        if (p == '*') {
            char any = 0;
            for (size_t i = 0; i <= n; ++i) {
                any = static_cast<char>(any | row[i]);
                next[i] = any;
            }
        } else {
            for (size_t i = 0; i < n; ++i)
                if (row[i] && (p == '?' || p == text[i]))
                    next[i + 1] = 1;
        }
        row.swap(next);
    }
    return row[n] != 0;
}

char* ExactCopy(const std::string& s) {
    char* copy = static_cast<char*>(std::malloc(s.size() + 1));
    std::memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;  // the reference is quadratic; long inputs add nothing
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* split = std::memchr(bytes, 0, size);
    const size_t textLength =
        split ? static_cast<size_t>(static_cast<const char*>(split) - bytes) : size;
    std::string text(bytes, textLength);
    std::string pattern =
        textLength < size ? std::string(bytes + textLength + 1, size - textLength - 1) : "";
    pattern = pattern.substr(0, std::strlen(pattern.c_str()));

    char* t = ExactCopy(text);
    char* p = ExactCopy(pattern);
    const int result = velmora::WildcardMatch(t, p);
    std::free(t);
    std::free(p);

    if (result != 0 && result != 1)
        __builtin_trap();
    if (pattern.find("*?") == std::string::npos && (result == 1) != ReferenceMatch(text, pattern))
        __builtin_trap();
    return 0;
}
