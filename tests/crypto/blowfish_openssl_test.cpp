// Blowfish against OpenSSL's BF_ecb_encrypt on random keys of every length and random
// blocks; OpenSSL reads each half big-endian, so the halves are reversed between the two.
#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/blowfish.h>

#include "crypto/blowfish.h"
#include "testkit/bytes.h"
#include "testkit/test_random.h"

using velmora::testkit::TestRandom;
using velmora::testkit::ToHex;

TEST(BlowfishOpenSslTest, RandomKeysAndBlocksMatch) {
    TestRandom random(1993);
    for (int trial = 0; trial < 600; ++trial) {
        const int keyLength = 1 + trial % 80;  // past 72 bytes only the first 72 count
        const std::vector<unsigned char> key = random.Bytes(static_cast<size_t>(keyLength));
        BF_KEY schedule;
        BF_set_key(&schedule, keyLength, key.data());
        velmora::BlowfishCipher cipher(key.data(), static_cast<short>(keyLength));

        std::vector<unsigned char> data = random.Bytes(8 * (1 + random.Next() % 9));
        std::vector<unsigned char> expected(data.size());
        for (size_t i = 0; i < data.size(); i += 8) {
            unsigned char in[8];
            unsigned char out[8];
            for (size_t j = 0; j < 8; ++j)
                in[j] = data[i + (j & ~size_t{3}) + 3 - (j & 3)];
            BF_ecb_encrypt(in, out, &schedule, BF_ENCRYPT);
            for (size_t j = 0; j < 8; ++j)
                expected[i + (j & ~size_t{3}) + 3 - (j & 3)] = out[j];
        }
        ASSERT_EQ(1, cipher.Encrypt(data.data(), static_cast<unsigned int>(data.size())));
        ASSERT_EQ(ToHex(expected), ToHex(data)) << "key length " << keyLength;
    }
}
