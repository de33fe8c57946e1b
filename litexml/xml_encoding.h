// The encodings of a stored document: file code page values, the "encoding" names of the
// declaration, and working memory for the conversions. Private to the document code.
#ifndef VELMORA_LITEXML_XML_ENCODING_H
#define VELMORA_LITEXML_XML_ENCODING_H

#include <cstddef>
#include <new>

#include "crypto/secure_clear.h"

namespace velmora {

// File code page values. Every other value stores the memory code page text unconverted.
constexpr int kFileUtf16 = -1;  // FF FE, then UTF-16 little-endian
constexpr int kFileUtf7 = 65000;
constexpr int kFileUtf8 = 65001;
constexpr int kFileGbk = 936;
constexpr int kFileBig5 = 950;

// The file code page a declared "encoding" value names (ASCII case ignored); false for a
// name not in the table.
bool CodePageForEncodingName(const char* name, int* codePage);
// The "encoding" value written for a file code page: "" for 0 and every unknown value.
const char* EncodingNameForCodePage(int codePage);

// XmlDocument::ReadDeclaration on the length bytes at text, which need no terminator: read
// as if the text ended at length or at its first zero byte, whichever comes first.
int ReadDeclarationOf(const char* text, size_t length, float* version);

// Reads the leading decimal number of text after white space ("1.5", "-2", "3e1"; 0 when there is
// none), independent of the C locale.
double ParseLeadingDecimal(const char* text);
// Writes value as "%.1f" would in the C locale, bounded by size.
void FormatVersion(double value, char* out, int size);

// Working memory of one operation: small sizes on the stack, larger ones on the heap (through
// operator new, so that a test can look at what is released). A buffer made secret (it
// holds deciphered text, or text to be enciphered) is cleared by SecureClear before its
// memory is released or replaced.
class WorkBuffer {
public:
    explicit WorkBuffer(bool secret = false) : m_pData(m_inline), m_nSize(0), m_bSecret(secret) {}
    ~WorkBuffer() { Release(); }
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;

    // Replaces the memory with size bytes (contents undefined). False when none can be had.
    bool Reset(size_t size) {
        Release();
        if (size > sizeof(m_inline)) {
            m_pData = new (std::nothrow) unsigned char[size];
            if (m_pData == nullptr)
                return false;
        }
        m_nSize = size;
        return true;
    }
    char* Chars() { return reinterpret_cast<char*>(m_pData); }
    unsigned char* Bytes() { return m_pData; }
    char16_t* Units() { return reinterpret_cast<char16_t*>(m_pData); }

private:
    void Release() {
        if (m_bSecret && m_pData != nullptr)
            SecureClear(m_pData, m_nSize);
        if (m_pData != m_inline)
            delete[] m_pData;
        m_pData = m_inline;
        m_nSize = 0;
    }

    alignas(8) unsigned char m_inline[1024];
    unsigned char* m_pData;  // m_inline, a heap block, or null after a failed Reset
    size_t m_nSize;          // bytes at m_pData in use
    bool m_bSecret;
};

}  // namespace velmora

#endif
