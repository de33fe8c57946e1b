// Constant tables of the DES engine: the permuted choices and rotations of the key
// schedule from FIPS 46-3, and the PC-2 and SP tables, computed at compile time from the
// standard's PC-2, S-boxes and permutation P.
#include "crypto/des_tables.h"

namespace velmora {

// FIPS 46-3 PC-1, each entry minus one.
// clang-format off
const unsigned char kDesPc1[56] = {
    56, 48, 40, 32, 24, 16,  8,
     0, 57, 49, 41, 33, 25, 17,
     9,  1, 58, 50, 42, 34, 26,
    18, 10,  2, 59, 51, 43, 35,
    62, 54, 46, 38, 30, 22, 14,
     6, 61, 53, 45, 37, 29, 21,
    13,  5, 60, 52, 44, 36, 28,
    20, 12,  4, 27, 19, 11,  3,
};
// clang-format on

// Shift schedule 1 1 2 2 2 2 2 2 1 2 2 2 2 2 2 1, summed.
const unsigned char kDesTotalRotations[16] = {
    1, 2, 4, 6, 8, 10, 12, 14, 15, 17, 19, 21, 23, 25, 27, 28,
};

const unsigned char kDesByteBit[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

namespace {

// FIPS 46-3 PC-2, each entry minus one: bit numbers of the rotated halves, C first.
// clang-format off
constexpr unsigned char kPc2[48] = {
    13, 16, 10, 23,  0,  4,
     2, 27, 14,  5, 20,  9,
    22, 18, 11,  3, 25,  7,
    15,  6, 26, 19, 12,  1,
    40, 51, 30, 36, 46, 54,
    29, 39, 50, 44, 32, 47,
    43, 48, 38, 55, 33, 52,
    45, 41, 49, 35, 28, 31,
};
// clang-format on

constexpr DesPc2Tables BuildPc2Tables() {
    // Where each input bit of PC-2 lands: the round-key bit it becomes, or -1.
    int position[56] = {};
    for (int b = 0; b < 56; ++b) {
        position[b] = -1;
    }
    for (int p = 0; p < 48; ++p) {
        position[kPc2[p]] = p;
    }
    DesPc2Tables tables{};
    for (int chunk = 0; chunk < 8; ++chunk) {
        for (int v = 0; v < 128; ++v) {
            for (int i = 0; i < 7; ++i) {
                const int p = position[7 * chunk + i];
                if (p < 0 || (v & (64 >> i)) == 0) {
                    continue;
                }
                // Round-key bit p is bit 5 - p % 6 of the group of S-box p / 6 + 1.
                const int group = p / 6;
                const int shift = 24 - 8 * (group / 2) + 5 - p % 6;
                tables.chunk[chunk][v][group & 1] |= uint32_t{1} << shift;
            }
        }
    }
    return tables;
}

// FIPS 46-3 S-boxes: row (0-3) then column (0-15).
constexpr unsigned char kSBox[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}},
};

// FIPS 46-3 permutation P: output bit j (1 = most significant) is input bit kP[j - 1].
constexpr unsigned char kP[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25,
};

constexpr uint32_t PermuteP(uint32_t value) {
    uint32_t out = 0;
    for (int j = 0; j < 32; ++j) {
        if (value & (0x80000000u >> (kP[j] - 1))) {
            out |= 0x80000000u >> j;
        }
    }
    return out;
}

constexpr DesSpTables BuildSpTables() {
    DesSpTables tables{};
    for (int box = 0; box < 8; ++box) {
        for (int i = 0; i < 64; ++i) {
            const int row = ((i >> 4) & 2) | (i & 1);
            const int column = (i >> 1) & 15;
            // Bits 4k-3 .. 4k of the word, bit 1 most significant, for box k = box + 1.
            const uint32_t placed = static_cast<uint32_t>(kSBox[box][row][column])
                                    << (28 - 4 * box);
            const uint32_t permuted = PermuteP(placed);
            tables.sp[box][i] = (permuted << 1) | (permuted >> 31);
        }
    }
    return tables;
}

}  // namespace

extern const DesSpTables kDesSp = BuildSpTables();
extern const DesPc2Tables kDesPc2Words = BuildPc2Tables();

}  // namespace velmora
