// Blowfish: the published key schedule and sixteen-iteration encipherment; buffers are read
// as little-endian halves.
#include "crypto/blowfish.h"

#include <cstring>

#include "crypto/blowfish_tables.h"
#include "crypto/secure_clear.h"
#include "support/byte_order.h"

namespace velmora {

namespace {

// The top byte of x indexes s[0] and the lowest s[3]; sums wrap at 32 bits. For x = 0x01020304 the
// entries are s[0][1], s[1][2], s[2][3] and s[3][4].
inline uint32_t F(const uint32_t (*s)[256], uint32_t x) {
    return ((s[0][x >> 24] + s[1][(x >> 16) & 0xFF]) ^ s[2][(x >> 8) & 0xFF]) + s[3][x & 0xFF];
}

// N blocks at once: each block's rounds form one dependent chain, so interleaving
// independent blocks lets their look-ups overlap.
template <int N>
inline void EncryptBlocks(const uint32_t* p, const uint32_t (*s)[256], uint32_t* left,
                          uint32_t* right) {
    for (int i = 0; i < N; ++i) {
        left[i] ^= p[0];
    }
    // Two rounds a pass: the halves trade roles instead of being swapped, and p[1] to p[16] are
    // used in order.
    for (int k = 1; k <= 16; k += 2) {
        for (int i = 0; i < N; ++i) {
            right[i] ^= F(s, left[i]) ^ p[k];
        }
        for (int i = 0; i < N; ++i) {
            left[i] ^= F(s, right[i]) ^ p[k + 1];
        }
    }
    for (int i = 0; i < N; ++i) {
        right[i] ^= p[17];
        const uint32_t t = left[i];
        left[i] = right[i];
        right[i] = t;
    }
}

template <int N>
inline void EncryptBuffer(const uint32_t* p, const uint32_t (*s)[256], unsigned char* data) {
    uint32_t left[static_cast<size_t>(N)];
    uint32_t right[static_cast<size_t>(N)];
    for (int i = 0; i < N; ++i) {
        left[i] = LoadLe32(data + 8 * i);
        right[i] = LoadLe32(data + 8 * i + 4);
    }
    EncryptBlocks<N>(p, s, left, right);
    for (int i = 0; i < N; ++i) {
        StoreLe32(data + 8 * i, left[i]);
        StoreLe32(data + 8 * i + 4, right[i]);
    }
}

}  // namespace

BlowfishCipher::BlowfishCipher(const unsigned char* key, short keyLength) : keyed(0) {
    std::memcpy(P, kBlowfishInitial.p, sizeof P);
    std::memcpy(S, kBlowfishInitial.s, sizeof S);
    SetKey(key, keyLength);
}

BlowfishCipher::~BlowfishCipher() {
    SecureClear(P, sizeof P);
    SecureClear(S, sizeof S);
}

void BlowfishCipher::SetKey(const unsigned char* key, short keyLength) {
    // keyed is nonzero only after a finished schedule, so the constructor's fresh tables are not
    // copied twice.
    if (keyed != 0) {
        std::memcpy(P, kBlowfishInitial.p, sizeof P);
        std::memcpy(S, kBlowfishInitial.s, sizeof S);
        keyed = 0;
    }
    // An earlier key is already dropped here, so a null key also leaves Encrypt refusing.
    if (key == nullptr || keyLength < 1) {
        return;
    }

    int next = 0;
    for (int i = 0; i < 18; ++i) {
        uint32_t word = 0;
        // Key bytes enter high byte first and wrap around: key 01 02 03 gives 0x01020301, then
        // 0x02030102.
        for (int j = 0; j < 4; ++j) {
            word = (word << 8) | key[next];
            if (++next == keyLength) {
                next = 0;
            }
        }
        P[i] ^= word;
    }

    // Each result is the next input and is enciphered with the entries replaced so far, so the
    // order of these loops matters: 9 calls fill P, then 512 fill S.
    uint32_t left = 0;
    uint32_t right = 0;
    for (int i = 0; i < 18; i += 2) {
        EncryptBlock(&left, &right);
        P[i] = left;
        P[i + 1] = right;
    }
    for (int box = 0; box < 4; ++box) {
        for (int j = 0; j < 256; j += 2) {
            EncryptBlock(&left, &right);
            S[box][j] = left;
            S[box][j + 1] = right;
        }
    }
    // Set last; EncryptBlock does not test it, which lets the schedule above use that method.
    keyed = 1;
}

void BlowfishCipher::EncryptBlock(uint32_t* left, uint32_t* right) const {
    EncryptBlocks<1>(P, S, left, right);
}

int BlowfishCipher::Encrypt(unsigned char* buffer, unsigned int length) const {
    if (keyed == 0 || length % 8 != 0) {
        return 0;
    }
    // Answered before the pointer is tested, so a null buffer with length 0 succeeds.
    if (length == 0) {
        return 1;
    }
    if (buffer == nullptr) {
        return 0;
    }
    unsigned int blocks = length / 8;
    unsigned char* data = buffer;
    // Blocks do not depend on each other, so grouping leaves the result unchanged: 56 bytes are
    // one group of four, then three single blocks.
    for (; blocks >= 4; blocks -= 4, data += 32) {
        EncryptBuffer<4>(P, S, data);
    }
    for (; blocks > 0; --blocks, data += 8) {
        EncryptBuffer<1>(P, S, data);
    }
    return 1;
}

}  // namespace velmora
