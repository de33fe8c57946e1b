// The DES engine of DesCipher: key schedules into the word form of the key tables, the
// block function with masked-exchange permutations, and the one-, three-pass and
// interleaved unit transforms.
//
// A key table holds 32 words, two per round in the order the rounds use them. Word 2r has
// the round key's six-bit groups for S-boxes 1, 3, 5, 7 at bits 24-29, 16-21, 8-13, 0-5,
// word 2r + 1 those for S-boxes 2, 4, 6, 8. A round then costs eight SP look-ups.
#include <cstring>

#include "crypto/des_cipher.h"
#include "crypto/des_tables.h"
#include "support/byte_order.h"

namespace velmora {

namespace {

inline uint32_t RotateLeft(uint32_t value, int count) {
    return (value << count) | (value >> (32 - count));
}

inline uint32_t RotateRight(uint32_t value, int count) {
    return (value >> count) | (value << (32 - count));
}

// Schedule of one 8-byte key for one direction into `table` (32 words). The parity bit of
// each key byte is not selected by PC-1 and so takes no part.
void ScheduleOneKey(const unsigned char* key, int direction, uint32_t* table) {
    // The 56 selected bits as two 28-bit halves, the first selected bit at bit 27 of C.
    uint32_t c = 0;
    uint32_t d = 0;
    for (int j = 0; j < 28; ++j) {
        const int b = kDesPc1[j];
        c = (c << 1) | ((key[b >> 3] & kDesByteBit[b & 7]) ? 1u : 0u);
    }
    for (int j = 28; j < 56; ++j) {
        const int b = kDesPc1[j];
        d = (d << 1) | ((key[b >> 3] & kDesByteBit[b & 7]) ? 1u : 0u);
    }

    for (int round = 0; round < 16; ++round) {
        const int shift = kDesTotalRotations[round];
        const uint32_t cr = ((c << shift) | (c >> (28 - shift))) & 0x0FFFFFFFu;
        const uint32_t dr = ((d << shift) | (d >> (28 - shift))) & 0x0FFFFFFFu;

        uint32_t word0 = 0;
        uint32_t word1 = 0;
        for (int j = 0; j < 4; ++j) {
            const uint32_t* fromC = kDesPc2Words.chunk[j][(cr >> (21 - 7 * j)) & 127];
            const uint32_t* fromD = kDesPc2Words.chunk[4 + j][(dr >> (21 - 7 * j)) & 127];
            word0 |= fromC[0] | fromD[0];
            word1 |= fromC[1] | fromD[1];
        }
        const int slot = direction == DesCipher::kDirectionEncrypt ? round : 15 - round;
        table[2 * slot] = word0;
        table[2 * slot + 1] = word1;
    }
}

inline void InitialPermutation(uint32_t& left, uint32_t& right) {
    uint32_t w = ((left >> 4) ^ right) & 0x0F0F0F0Fu;
    right ^= w;
    left ^= w << 4;
    w = ((left >> 16) ^ right) & 0x0000FFFFu;
    right ^= w;
    left ^= w << 16;
    w = ((right >> 2) ^ left) & 0x33333333u;
    left ^= w;
    right ^= w << 2;
    w = ((right >> 8) ^ left) & 0x00FF00FFu;
    left ^= w;
    right ^= w << 8;
    right = RotateLeft(right, 1);
    w = (left ^ right) & 0xAAAAAAAAu;
    left ^= w;
    right ^= w;
    left = RotateLeft(left, 1);
}

inline void FinalPermutation(uint32_t& left, uint32_t& right) {
    right = RotateRight(right, 1);
    uint32_t w = (left ^ right) & 0xAAAAAAAAu;
    left ^= w;
    right ^= w;
    left = RotateRight(left, 1);
    w = ((left >> 8) ^ right) & 0x00FF00FFu;
    right ^= w;
    left ^= w << 8;
    w = ((left >> 2) ^ right) & 0x33333333u;
    right ^= w;
    left ^= w << 2;
    w = ((right >> 16) ^ left) & 0x0000FFFFu;
    left ^= w;
    right ^= w << 16;
    w = ((right >> 4) ^ left) & 0x0F0F0F0Fu;
    left ^= w;
    right ^= w << 4;
}

inline uint32_t RoundFunction(uint32_t half, uint32_t oddKey, uint32_t evenKey) {
    // clang-format off
    const uint32_t (*sp)[64] = kDesSp.sp;
    // clang-format on
    uint32_t w = RotateRight(half, 4) ^ oddKey;
    uint32_t f =
        sp[0][(w >> 24) & 63] | sp[2][(w >> 16) & 63] | sp[4][(w >> 8) & 63] | sp[6][w & 63];
    w = half ^ evenKey;
    f |= sp[1][(w >> 24) & 63] | sp[3][(w >> 16) & 63] | sp[5][(w >> 8) & 63] | sp[7][w & 63];
    return f;
}

#if defined(_MSC_VER)
#define VELMORA_FORCE_INLINE __forceinline
#elif defined(__GNUC__)
#define VELMORA_FORCE_INLINE inline __attribute__((always_inline))
#else
#define VELMORA_FORCE_INLINE inline
#endif

// One pass of the block function over N independent blocks at once, held as word pairs
// (left[i], right[i]). Interleaving the blocks round by round lets their table look-ups
// overlap. The words and the round keys are worked on in locals: through the pointers the
// compiler would have to assume that storing a word may change a key word. The output
// pair of each block is (right, left), written back in that order.
template <int N>
VELMORA_FORCE_INLINE void PassBlocks(uint32_t* left, uint32_t* right, const uint32_t* table) {
    uint32_t l[static_cast<size_t>(N)];
    uint32_t r[static_cast<size_t>(N)];
    for (int i = 0; i < N; ++i) {
        l[i] = left[i];
        r[i] = right[i];
        InitialPermutation(l[i], r[i]);
    }
    for (int pair = 0; pair < 8; ++pair) {
        const uint32_t k0 = table[4 * pair];
        const uint32_t k1 = table[4 * pair + 1];
        const uint32_t k2 = table[4 * pair + 2];
        const uint32_t k3 = table[4 * pair + 3];
        for (int i = 0; i < N; ++i) {
            l[i] ^= RoundFunction(r[i], k0, k1);
        }
        for (int i = 0; i < N; ++i) {
            r[i] ^= RoundFunction(l[i], k2, k3);
        }
    }
    for (int i = 0; i < N; ++i) {
        FinalPermutation(l[i], r[i]);
        left[i] = r[i];
        right[i] = l[i];
    }
}

template <int N>
inline void LoadBlocks(const unsigned char* in, uint32_t* left, uint32_t* right) {
    for (int i = 0; i < N; ++i) {
        left[i] = LoadBe32(in + 8 * i);
        right[i] = LoadBe32(in + 8 * i + 4);
    }
}

template <int N>
inline void StoreBlocks(unsigned char* out, const uint32_t* left, const uint32_t* right) {
    for (int i = 0; i < N; ++i) {
        StoreBe32(out + 8 * i, left[i]);
        StoreBe32(out + 8 * i + 4, right[i]);
    }
}

// The exchanges between the passes of the 24-byte transform, over `units` units laid out
// as consecutive groups of three blocks: L1 with M0 and M1 with R0. Each is its own inverse.
template <int Units>
inline void ExchangeUnit24Words(uint32_t* left, uint32_t* right) {
    for (int u = 0; u < Units; ++u) {
        uint32_t* l = left + 3 * u;
        uint32_t* r = right + 3 * u;
        uint32_t t = r[0];
        r[0] = l[1];
        l[1] = t;
        t = r[1];
        r[1] = l[2];
        l[2] = t;
    }
}

template <int Units>
inline void TransformUnits24(const unsigned char* in, unsigned char* out, const uint32_t* first,
                             const uint32_t* second, const uint32_t* third) {
    uint32_t left[static_cast<size_t>(3 * Units)];
    uint32_t right[static_cast<size_t>(3 * Units)];
    LoadBlocks<3 * Units>(in, left, right);
    PassBlocks<3 * Units>(left, right, first);
    ExchangeUnit24Words<Units>(left, right);
    PassBlocks<3 * Units>(left, right, second);
    ExchangeUnit24Words<Units>(left, right);
    PassBlocks<3 * Units>(left, right, third);
    StoreBlocks<3 * Units>(out, left, right);
}

}  // namespace

void DesCipher::ScheduleKey1(const unsigned char* key8, int direction) {
    ScheduleOneKey(key8, direction, m_firstTable);
}

void DesCipher::ScheduleKey2(const unsigned char* key16, int direction) {
    const int opposite = direction == kDirectionEncrypt ? kDirectionDecrypt : kDirectionEncrypt;
    ScheduleOneKey(key16 + 8, opposite, m_firstTable);
    std::memcpy(m_secondTable, m_firstTable, sizeof m_secondTable);
    ScheduleOneKey(key16, direction, m_firstTable);
    std::memcpy(m_thirdTable, m_firstTable, sizeof m_thirdTable);
}

void DesCipher::ScheduleKey3(const unsigned char* key24, int direction) {
    const bool encrypt = direction == kDirectionEncrypt;
    const int opposite = encrypt ? kDirectionDecrypt : kDirectionEncrypt;
    ScheduleOneKey(key24 + 8, opposite, m_firstTable);
    std::memcpy(m_secondTable, m_firstTable, sizeof m_secondTable);
    ScheduleOneKey(encrypt ? key24 + 16 : key24, direction, m_firstTable);
    std::memcpy(m_thirdTable, m_firstTable, sizeof m_thirdTable);
    ScheduleOneKey(encrypt ? key24 : key24 + 16, direction, m_firstTable);
}

void DesCipher::SaveKeyTables(uint32_t* saveArea) const {
    std::memcpy(saveArea, m_firstTable, sizeof m_firstTable);
    std::memcpy(saveArea + kKeyTableWords, m_secondTable, sizeof m_secondTable);
    std::memcpy(saveArea + 2 * kKeyTableWords, m_thirdTable, sizeof m_thirdTable);
}

void DesCipher::RestoreKeyTables(const uint32_t* saveArea) {
    std::memcpy(m_firstTable, saveArea, sizeof m_firstTable);
    std::memcpy(m_secondTable, saveArea + kKeyTableWords, sizeof m_secondTable);
    std::memcpy(m_thirdTable, saveArea + 2 * kKeyTableWords, sizeof m_thirdTable);
}

void DesCipher::CipherBlock8(const unsigned char* in, unsigned char* out) const {
    uint32_t left[1];
    uint32_t right[1];
    LoadBlocks<1>(in, left, right);
    PassBlocks<1>(left, right, m_firstTable);
    StoreBlocks<1>(out, left, right);
}

void DesCipher::CipherBlock8x3(const unsigned char* in, unsigned char* out) const {
    uint32_t left[1];
    uint32_t right[1];
    LoadBlocks<1>(in, left, right);
    PassBlocks<1>(left, right, m_firstTable);
    PassBlocks<1>(left, right, m_secondTable);
    PassBlocks<1>(left, right, m_thirdTable);
    StoreBlocks<1>(out, left, right);
}

void DesCipher::CipherUnit16(const unsigned char* in, unsigned char* out) const {
    uint32_t left[2];
    uint32_t right[2];
    LoadBlocks<2>(in, left, right);
    PassBlocks<2>(left, right, m_firstTable);
    uint32_t t = right[0];  // A1 with B0
    right[0] = left[1];
    left[1] = t;
    PassBlocks<2>(left, right, m_secondTable);
    t = right[0];
    right[0] = left[1];
    left[1] = t;
    PassBlocks<2>(left, right, m_thirdTable);
    StoreBlocks<2>(out, left, right);
}

void DesCipher::CipherUnit24(const unsigned char* in, unsigned char* out) const {
    TransformUnits24<1>(in, out, m_firstTable, m_secondTable, m_thirdTable);
}

void DesCipher::TransformUnits(unsigned char* buffer, unsigned int units) const {
    switch (m_nMode) {
    case 0:
        for (unsigned int i = 0; i < units; ++i) {
            CipherBlock8(buffer + 8 * i, buffer + 8 * i);
        }
        break;
    case 1:
        for (unsigned int i = 0; i < units; ++i) {
            CipherBlock8x3(buffer + 8 * i, buffer + 8 * i);
        }
        break;
    case 2:
        for (unsigned int i = 0; i < units; ++i) {
            CipherUnit16(buffer + 16 * i, buffer + 16 * i);
        }
        break;
    default: {
        // Units are independent: two at a time keeps six blocks in flight.
        unsigned int i = 0;
        for (; i + 2 <= units; i += 2) {
            TransformUnits24<2>(buffer + 24 * i, buffer + 24 * i, m_firstTable, m_secondTable,
                                m_thirdTable);
        }
        for (; i < units; ++i) {
            CipherUnit24(buffer + 24 * i, buffer + 24 * i);
        }
        break;
    }
    }
}

}  // namespace velmora
