// Initial subkey array and substitution boxes of Blowfish.
#ifndef VELMORA_CRYPTO_BLOWFISH_TABLES_H
#define VELMORA_CRYPTO_BLOWFISH_TABLES_H

#include <cstdint>

namespace velmora {

struct BlowfishInitialTables {
    uint32_t p[18];
    uint32_t s[4][256];
};

// The digits of pi after the point, 8 per word: P first, then S-box 1 to 4.
extern const BlowfishInitialTables kBlowfishInitial;

}  // namespace velmora

#endif
