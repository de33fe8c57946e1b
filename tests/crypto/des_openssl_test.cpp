// DES engine against OpenSSL's single DES: random keys and blocks, both directions, and the
// three-pass unit transforms composed from single-DES passes and the word exchanges.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/des.h>

#include "crypto/des_cipher.h"
#include "testkit/bytes.h"
#include "testkit/test_random.h"

using velmora::DesCipher;
using velmora::testkit::TestRandom;
using velmora::testkit::ToHex;

namespace {

// Runs DesCipher and OpenSSL's single DES side by side on random data and requires equal bytes.
// The helper here enciphers or deciphers one block in place through OpenSSL; the first test
// compares it directly with CipherBlock8, and the two unit tests chain it into three passes with
// SwapWords between them to rebuild what CipherUnit24 and CipherUnit16 should give. One cipher
// object serves all trials of a test, so a ScheduleKey call must come before the transform, and
// that call alone sets key and direction. Fixed seeds make a failure repeatable.
void OpenSslDes(const unsigned char* key, unsigned char* block, int enc) {
    DES_cblock k;
    std::memcpy(k, key, 8);
    DES_key_schedule schedule;
    // Random bytes seldom have the odd parity that the checked variant demands (1 key in 256 has
    // it in all eight bytes), so the key is set without that check.
    DES_set_key_unchecked(&k, &schedule);
    DES_cblock in;
    DES_cblock out;
    std::memcpy(in, block, 8);
    DES_ecb_encrypt(&in, &out, &schedule, enc);
    std::memcpy(block, out, 8);
}

// Swaps unit bytes [a, a + 4) with [b, b + 4).
void SwapWords(unsigned char* unit, int a, int b) {
    // The first word is parked here because the second copy overwrites it. The two ranges must not
    // overlap. With a = 4 and b = 8, bytes 0-15 end up in the order 0-3, 8-11, 4-7, 12-15.
    unsigned char t[4];
    std::memcpy(t, unit + a, 4);
    std::memcpy(unit + a, unit + b, 4);
    std::memcpy(unit + b, t, 4);
}

}  // namespace

TEST(DesOpenSslTest, SingleDesMatchesOnRandomKeysAndBlocks) {
    TestRandom random(2026);
    DesCipher cipher("", 0);
    for (int trial = 0; trial < 4000; ++trial) {
        const std::vector<unsigned char> key = random.Bytes(8);
        const std::vector<unsigned char> plain = random.Bytes(8);
        std::vector<unsigned char> expected = plain;
        OpenSslDes(key.data(), expected.data(), DES_ENCRYPT);

        unsigned char block[8];
        cipher.ScheduleKey1(key.data(), DesCipher::kDirectionEncrypt);
        cipher.CipherBlock8(plain.data(), block);
        ASSERT_EQ(ToHex(expected), ToHex(block, 8))
            << "key " << ToHex(key) << " block " << ToHex(plain);

        // Decipher a random block too, not only our own output.
        std::vector<unsigned char> other = random.Bytes(8);
        // Copied before the cipher runs, since the call below writes its result over its own
        // input.
        std::vector<unsigned char> expectedPlain = other;
        OpenSslDes(key.data(), expectedPlain.data(), DES_DECRYPT);
        cipher.ScheduleKey1(key.data(), DesCipher::kDirectionDecrypt);
        cipher.CipherBlock8(other.data(), other.data());
        ASSERT_EQ(ToHex(expectedPlain), ToHex(other)) << "key " << ToHex(key);
    }
}

// Mode 3's unit: K1 forward on the three blocks, exchange bytes 4-7 with 8-11 and 12-15
// with 16-19, K2 backward, the same exchanges, K3 forward.
TEST(DesOpenSslTest, Unit24IsThreeSingleDesPassesWithWordExchanges) {
    TestRandom random(77);
    DesCipher cipher("", 0);
    for (int trial = 0; trial < 500; ++trial) {
        const std::vector<unsigned char> key = random.Bytes(24);
        const std::vector<unsigned char> plain = random.Bytes(24);

        std::vector<unsigned char> expected = plain;
        // Each row is a key offset and a direction, so the 24-byte key is used as bytes 0-7, 8-15
        // and 16-23.
        const int passes[3][2] = {{0, DES_ENCRYPT}, {8, DES_DECRYPT}, {16, DES_ENCRYPT}};
        for (int pass = 0; pass < 3; ++pass) {
            for (int block = 0; block < 3; ++block) {
                OpenSslDes(key.data() + passes[pass][0], expected.data() + 8 * block,
                           passes[pass][1]);
            }
            // Exchanges happen only between passes, so twice in all; the output of the last pass
            // stays where it is.
            if (pass < 2) {
                SwapWords(expected.data(), 4, 8);
                SwapWords(expected.data(), 12, 16);
            }
        }

        std::vector<unsigned char> actual = plain;
        cipher.ScheduleKey3(key.data(), DesCipher::kDirectionEncrypt);
        cipher.CipherUnit24(actual.data(), actual.data());
        ASSERT_EQ(ToHex(expected), ToHex(actual)) << "key " << ToHex(key);

        // An exchange undoes itself, so the same CipherUnit24 call can reverse the unit once the
        // deciphering tables are loaded.
        cipher.ScheduleKey3(key.data(), DesCipher::kDirectionDecrypt);
        cipher.CipherUnit24(actual.data(), actual.data());
        ASSERT_EQ(ToHex(plain), ToHex(actual));
    }
}

// Mode 2's unit: K1, K2 backward, K1, exchanging bytes 4-7 with 8-11 between the passes.
TEST(DesOpenSslTest, Unit16IsThreeSingleDesPassesWithWordExchanges) {
    TestRandom random(78);
    DesCipher cipher("", 0);
    for (int trial = 0; trial < 500; ++trial) {
        const std::vector<unsigned char> key = random.Bytes(16);
        const std::vector<unsigned char> plain = random.Bytes(16);

        std::vector<unsigned char> expected = plain;
        // The third pass goes back to offset 0, which is why 16 key bytes are enough.
        const int passes[3][2] = {{0, DES_ENCRYPT}, {8, DES_DECRYPT}, {0, DES_ENCRYPT}};
        for (int pass = 0; pass < 3; ++pass) {
            for (int block = 0; block < 2; ++block) {
                OpenSslDes(key.data() + passes[pass][0], expected.data() + 8 * block,
                           passes[pass][1]);
            }
            if (pass < 2) {
                SwapWords(expected.data(), 4, 8);
            }
        }

        std::vector<unsigned char> actual = plain;
        cipher.ScheduleKey2(key.data(), DesCipher::kDirectionEncrypt);
        cipher.CipherUnit16(actual.data(), actual.data());
        ASSERT_EQ(ToHex(expected), ToHex(actual)) << "key " << ToHex(key);
    }
}
