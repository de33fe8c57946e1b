// Constant tables of the DES engine, shared by every DesCipher.
#ifndef VELMORA_CRYPTO_DES_TABLES_H
#define VELMORA_CRYPTO_DES_TABLES_H

#include <cstdint>

namespace velmora {

// Permuted choice 1 of FIPS 46-3 as 0-based key bit numbers: bit b is bit b mod 8 of
// byte b / 8, the byte's top bit being 0.
extern const unsigned char kDesPc1[56];

// Running sums of the left-rotation schedule: the rotation of both halves at round i.
extern const unsigned char kDesTotalRotations[16];

// Byte-bit masks 0x80 .. 0x01, for picking key bits by number.
extern const unsigned char kDesByteBit[8];

// Permuted choice 2 of FIPS 46-3 by table: the 56 bits of the rotated halves as eight chunks of
// seven bits (C's four chunks, then D's, each from its top bit down). Entry v of chunk j holds what
// the bits of v contribute to the two words of a round key in the key-table form: [0] the groups of
// S-boxes 1, 3, 5, 7, [1] those of S-boxes 2, 4, 6, 8.
struct DesPc2Tables {
    uint32_t chunk[8][128][2];
};
extern const DesPc2Tables kDesPc2Words;

// SP tables: entry i of table k (0-based) is S-box k+1's output for the six bits of i,
// placed at its nibble, put through P and rotated left by one bit. One round is eight
// look-ups, one per table, or-ed together.
struct DesSpTables {
    uint32_t sp[8][64];
};
extern const DesSpTables kDesSp;

}  // namespace velmora

#endif
