// MD5 message digest (RFC 1321) and its rendering as 32 lower-case hexadecimal digits.
#ifndef VELMORA_CRYPTO_MD5_H
#define VELMORA_CRYPTO_MD5_H

#include <cstdint>

namespace velmora {

// State of one digest computation.
struct Md5Digest {
    uint32_t state[4];         // chaining values A, B, C, D
    uint32_t count[2];         // message bits taken in, modulo 2^64, low word first
    unsigned char buffer[64];  // input that does not yet fill a block
};

void Md5Init(Md5Digest* ctx);
// Takes in `length` bytes; data may be null when length is 0.
void Md5Update(Md5Digest* ctx, const unsigned char* data, unsigned int length);
// Pads, takes in the bit count and writes the digest. Md5Init again before reuse.
void Md5Final(unsigned char digest[16], Md5Digest* ctx);
// The compression function over one 64-byte block.
void Md5Transform(Md5Digest* ctx, const unsigned char block[64]);
// The digest of `length` bytes as 32 lower-case hexadecimal digits and a terminator; `out`
// must hold 33 bytes.
void Md5Hex(const unsigned char* data, unsigned int length, char* out);

}  // namespace velmora

#endif
