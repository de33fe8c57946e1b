/*
 * Keeps a heap copy of a text together with its length; a failed allocation drops the old text
 * too.
 */
#include "brokercfg/owned_text.h"

#include <cstring>
#include <new>

namespace velmora {

// The copy is made before the old text goes: text may point into it.
bool OwnedText::Assign(const char* text, size_t length) {
    // The largest size_t is refused because length + 1 would wrap to 0 and leave no room for the
    // terminator.
    char* copy = length < static_cast<size_t>(-1) ? new (std::nothrow) char[length + 1] : nullptr;
    if (copy == nullptr) {
        Clear();
        return false;
    }
    // memcpy may not be given a null pointer, even for 0 bytes.
    if (length > 0)
        std::memcpy(copy, text, length);
    copy[length] = '\0';
    Clear();
    m_pText = copy;
    m_nLength = length;
    return true;
}

bool OwnedText::Assign(const char* text) {
    return Assign(text, text != nullptr ? std::strlen(text) : 0);
}

bool OwnedText::Equals(const char* text) const {
    return m_pText != nullptr && text != nullptr && std::strcmp(m_pText, text) == 0;
}

void OwnedText::Clear() {
    delete[] m_pText;
    m_pText = nullptr;
    m_nLength = 0;
}

}  // namespace velmora
