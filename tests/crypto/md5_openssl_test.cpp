// MD5 against OpenSSL on random lengths and contents.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/md5.h>

#include "crypto/md5.h"
#include "testkit/bytes.h"
#include "testkit/test_random.h"

using velmora::testkit::TestRandom;
using velmora::testkit::ToHex;

// Compares the MD5 code with OpenSSL in two ways: once through Md5Hex in a single call, and once
// through Md5Init, Md5Update and Md5Final with the same data cut into random pieces.
TEST(Md5OpenSslTest, RandomLengthsMatch) {
    TestRandom random(1321);
    for (int trial = 0; trial < 2000; ++trial) {
        // The first 300 trials take each length from 0 to 299 and so cross several 64-byte block
        // boundaries; later ones draw up to 19999.
        const size_t length = trial < 300 ? static_cast<size_t>(trial) : random.Next() % 20000;
        const std::vector<unsigned char> data = random.Bytes(length);
        unsigned char expected[MD5_DIGEST_LENGTH];
        MD5(data.data(), data.size(), expected);
        char text[33];
        velmora::Md5Hex(data.data(), static_cast<unsigned int>(data.size()), text);
        ASSERT_EQ(ToHex(expected, MD5_DIGEST_LENGTH), std::string(text)) << "length " << length;

        // Fed in random pieces.
        velmora::Md5Digest ctx;
        velmora::Md5Init(&ctx);
        size_t offset = 0;
        while (offset < length) {
            // A piece has 0 to 149 bytes, so empty updates occur too, and the minimum stops the
            // last one at the end of the data.
            const size_t piece = std::min<size_t>(length - offset, random.Next() % 150);
            velmora::Md5Update(&ctx, data.data() + offset, static_cast<unsigned int>(piece));
            offset += piece;
        }
        unsigned char digest[16];
        velmora::Md5Final(digest, &ctx);
        ASSERT_EQ(ToHex(expected, MD5_DIGEST_LENGTH), ToHex(digest, 16)) << "length " << length;
    }
}
