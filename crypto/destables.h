// Constant tables of the DES engine, shared by every DesCipher.
#ifndef VELMORA_CRYPTO_DESTABLES_H
#define VELMORA_CRYPTO_DESTABLES_H

#include <cstdint>

namespace velmora {

// Permuted choice 1 and 2 of FIPS 46-3 as 0-based bit numbers. PC-1 numbers key bits
// (bit b is bit b mod 8 of byte b / 8, the byte's top bit being 0); PC-2 numbers the 56
// bits of the two rotated 28-bit halves, C first.
extern const unsigned char kDesPc1[56];
extern const unsigned char kDesPc2[48];

// Running sums of the left-rotation schedule: the rotation of both halves at round i.
extern const unsigned char kDesTotalRotations[16];

// Byte-bit masks 0x80 .. 0x01, for picking key bits by number.
extern const unsigned char kDesByteBit[8];

// SP tables: entry i of table k (0-based) is S-box k+1's output for the six bits of i,
// placed at its nibble, put through P and rotated left by one bit. One round is eight
// look-ups, one per table, or-ed together.
struct DesSpTables {
    uint32_t sp[8][64];
};
extern const DesSpTables kDesSp;

}  // namespace velmora

#endif
