// Blowfish: the published vectors through the little-endian halves, re-keying, lengths.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/blowfish.h"
#include "testkit/bytes.h"
#include "testkit/test_random.h"

using velmora::BlowfishCipher;
using velmora::testkit::FromHex;
using velmora::testkit::TestRandom;
using velmora::testkit::ToHex;

namespace {

// Checks BlowfishCipher against published results and against itself. The vectors write each half
// of a block with its high byte first, while Encrypt works on little-endian halves, so
// ReverseHalves converts on the way in and out; EncryptBlock takes the halves as numbers and needs
// no conversion. The remaining tests compare the tables of a re-keyed and a fresh cipher and pin
// down what Encrypt does with odd lengths, empty data and a missing key.
struct BlowfishVector {
    const char* key;
    const char* plaintext;  // halves written big-endian, as published
    const char* ciphertext;
};

// Reverses the four bytes of each half: published order to our buffer order and back.
std::vector<unsigned char> ReverseHalves(std::vector<unsigned char> block) {
    // The bytes 4e f9 97 45 become 45 97 f9 4e, and a second call turns them back. A rest of fewer
    // than four bytes would stay as it is.
    for (size_t i = 0; i + 4 <= block.size(); i += 4) {
        std::reverse(block.begin() + static_cast<long>(i),
                     block.begin() + static_cast<long>(i) + 4);
    }
    return block;
}

// The length is passed as a short, so a key must stay below 32768 bytes; the longest one here has
// 24.
BlowfishCipher Keyed(const std::vector<unsigned char>& key) {
    return BlowfishCipher(key.data(), static_cast<short>(key.size()));
}

}  // namespace

TEST(BlowfishTest, ZeroKeyAndBlock) {
    const unsigned char key[8] = {0};
    unsigned char block[8] = {0};
    BlowfishCipher cipher(key, 8);
    ASSERT_EQ(1, cipher.Encrypt(block, 8));
    // This is the first published result below, 4ef99745 6198dd78, with the bytes of each half
    // reversed.
    EXPECT_EQ("4597f94e78dd9861", ToHex(block, 8));
}

TEST(BlowfishTest, PublishedVectorsWithHalvesReversed) {
    // Eric Young's test set for Schneier's Blowfish paper (ECB), halves big-endian.
    const BlowfishVector kVectors[] = {
        {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
        {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
        {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
        {"1111111111111111", "1111111111111111", "2466dd878b963c9d"},
        {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
        {"1111111111111111", "0123456789abcdef", "7d0cc630afda1ec7"},
        {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
        {"7ca110454a1a6e57", "01a1d6d039776742", "59c68245eb05282b"},
    };
    for (const BlowfishVector& v : kVectors) {
        SCOPED_TRACE(std::string("key=") + v.key + " plaintext=" + v.plaintext);
        std::vector<unsigned char> block = ReverseHalves(FromHex(v.plaintext));
        // The temporary key is gone after this statement, so the cipher must not depend on its
        // bytes later.
        BlowfishCipher cipher = Keyed(FromHex(v.key));
        ASSERT_EQ(1, cipher.Encrypt(block.data(), 8));
        EXPECT_EQ(v.ciphertext, ToHex(ReverseHalves(block)));

        // The same through EncryptBlock on the halves as numbers.
        const std::vector<unsigned char> plain = FromHex(v.plaintext);
        // Each byte is widened before the shift, since 0xff << 24 would overflow an int. The bytes
        // 01 23 45 67 give 0x01234567.
        uint32_t left = (uint32_t{plain[0]} << 24) | (uint32_t{plain[1]} << 16) |
                        (uint32_t{plain[2]} << 8) | plain[3];
        uint32_t right = (uint32_t{plain[4]} << 24) | (uint32_t{plain[5]} << 16) |
                         (uint32_t{plain[6]} << 8) | plain[7];
        cipher.EncryptBlock(&left, &right);
        char text[17];
        // The width of 8 keeps leading zeros, which the result starting with 0aceab0f needs.
        // Sixteen digits and the terminating zero fill the 17 bytes.
        std::snprintf(text, sizeof text, "%08x%08x", static_cast<unsigned>(left),
                      static_cast<unsigned>(right));
        EXPECT_EQ(v.ciphertext, std::string(text));
    }
}

TEST(BlowfishTest, RekeyingEqualsAFreshObject) {
    const std::vector<unsigned char> first = FromHex("0123456789abcdef");
    const std::vector<unsigned char> second =
        FromHex("f0e1d2c3b4a5968778695a4b3c2d1e0f0011223344556677");
    BlowfishCipher reused = Keyed(first);
    // Setting a key has to start again from the initial tables; anything left of the first key
    // would show in the comparisons below.
    reused.SetKey(second.data(), static_cast<short>(second.size()));
    const BlowfishCipher fresh = Keyed(second);
    // Comparing the 18 subkeys and the four boxes covers the whole key schedule, where one test
    // block would use just a few box entries.
    EXPECT_EQ(0, std::memcmp(reused.GetSubkeys(), fresh.GetSubkeys(), 18 * sizeof(uint32_t)));
    for (int box = 0; box < 4; ++box) {
        EXPECT_EQ(0, std::memcmp(reused.GetSBox(box), fresh.GetSBox(box), 256 * sizeof(uint32_t)))
            << "box " << box;
    }
}

TEST(BlowfishTest, LengthsAndRepeatedBlocks) {
    const std::vector<unsigned char> key = FromHex("a1b2c3d4e5");
    BlowfishCipher cipher = Keyed(key);
    TestRandom random(4);
    std::vector<unsigned char> data = random.Bytes(24);
    const std::vector<unsigned char> original = data;
    // A length that is no multiple of 8 is refused as a whole: not even the first complete block
    // of the 12 bytes is changed.
    EXPECT_EQ(0, cipher.Encrypt(data.data(), 12));
    EXPECT_EQ(original, data);
    // Zero bytes count as success, unlike a bad length.
    EXPECT_EQ(1, cipher.Encrypt(data.data(), 0));
    EXPECT_EQ(original, data);

    // No chaining: a block gives the same bytes wherever it stands, also across the
    // boundary between blocks taken four at a time and the single ones after them.
    std::vector<unsigned char> blocks(8 * 7);
    const std::vector<unsigned char> one = random.Bytes(8);
    for (size_t i = 0; i < 7; ++i) {
        std::memcpy(blocks.data() + 8 * i, one.data(), 8);
    }
    ASSERT_EQ(1, cipher.Encrypt(blocks.data(), static_cast<unsigned int>(blocks.size())));
    std::vector<unsigned char> single = one;
    ASSERT_EQ(1, cipher.Encrypt(single.data(), 8));
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(0, std::memcmp(blocks.data() + 8 * i, single.data(), 8)) << "block " << i;
    }
}

TEST(BlowfishTest, KeyLengthBelowOneLeavesNoKey) {
    const unsigned char key[1] = {0x42};
    BlowfishCipher cipher(key, 0);
    unsigned char block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Without a key the call reports 0 and leaves the block as it was.
    EXPECT_EQ(0, cipher.Encrypt(block, 8));
    EXPECT_EQ("0102030405060708", ToHex(block, 8));
    // The same object becomes usable once it gets a key, for which one byte is enough.
    cipher.SetKey(key, 1);
    EXPECT_EQ(1, cipher.Encrypt(block, 8));
}
