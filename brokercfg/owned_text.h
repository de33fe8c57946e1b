// A text on the heap with one owner, made without exceptions: where memory runs out it says
// so, and the configuration exports carry that as a status instead of throwing.
#ifndef VELMORA_BROKERCFG_OWNED_TEXT_H
#define VELMORA_BROKERCFG_OWNED_TEXT_H

#include <cstddef>

namespace velmora {

class OwnedText {
public:
    OwnedText() = default;
    ~OwnedText() { Clear(); }
    OwnedText(const OwnedText&) = delete;
    OwnedText& operator=(const OwnedText&) = delete;

    // Replaces the text by the length bytes at text and a terminator (text may be null when
    // length is 0). false when memory ran out: the object then holds no text.
    bool Assign(const char* text, size_t length);
    // The same for a terminated text; null is the empty text.
    bool Assign(const char* text);

    // True while a text is held: after an Assign that succeeded, until Clear.
    bool IsSet() const { return m_pText != nullptr; }
    // The text; "" when none is held.
    const char* Get() const { return m_pText != nullptr ? m_pText : ""; }
    size_t GetLength() const { return m_nLength; }
    // The text's bytes for changing in place (its length stays); null when none is held.
    char* GetBuffer() { return m_pText; }
    // True when a text is held and equals text byte for byte (null equals nothing).
    bool Equals(const char* text) const;

    void Clear();

private:
    char* m_pText = nullptr;
    size_t m_nLength = 0;
};

}  // namespace velmora

#endif
