// Byte-bounded copy between text fields of records and of the caller's tables.
#ifndef VELMORA_BROKERCFG_FIELD_COPY_H
#define VELMORA_BROKERCFG_FIELD_COPY_H

namespace velmora {

// Copies the text at src up to its terminator or up to maxBytes bytes, whichever comes
// first, and fills the rest of dst up to and including dst[maxBytes] with zeros, so dst
// must hold more than maxBytes bytes. Counts bytes, so a double-byte character that
// straddles the limit is cut in two. src must have room for more than maxBytes bytes too (it
// may lack a terminator there). Gives 1 when src held more than maxBytes bytes.
inline int CopyFieldText(char* dst, const char* src, int maxBytes) {
    int n = 0;
    for (; n < maxBytes && src[n] != '\0'; ++n)
        dst[n] = src[n];
    const int cut = (n == maxBytes && src[n] != '\0') ? 1 : 0;
    for (; n <= maxBytes; ++n)
        dst[n] = '\0';
    return cut;
}

}  // namespace velmora

#endif
