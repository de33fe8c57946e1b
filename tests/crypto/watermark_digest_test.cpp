// The watermark digest over a text: whole blocks enciphered in place under the key, the
// tail left plain, MD5 over both.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/blowfish.h"
#include "crypto/md5.h"
#include "crypto/watermark.h"
#include "testkit/bytes.h"
#include "testkit/test_random.h"
#include "velmora/settings.h"

using namespace velmora;
using velmora::testkit::TestRandom;

namespace {

std::string DigestOf(std::string text) {
    char digest[kWatermarkDigestSize];
    std::memset(digest, 'x', sizeof digest);
    WatermarkDigest(reinterpret_cast<unsigned char*>(&text[0]),
                    static_cast<unsigned int>(text.size()), digest);
    EXPECT_EQ('\0', digest[32]);
    return digest;
}

bool DeliveredKey() { return std::strcmp(VELMORA_WATERMARK_KEY, "k7Rq-Velmora-wm-2026") == 0; }

}  // namespace

TEST(WatermarkDigestTest, KnownAnswersUnderTheDeliveredKey) {
    if (!DeliveredKey()) {
        GTEST_SKIP() << "the build has a watermark key of its own";
    }
    // Computed independently with OpenSSL's Blowfish (halves reversed) and MD5: 20
    // characters of which 16 are enciphered, and 13 of which 8 are.
    EXPECT_EQ("ae3cc61365c5d050269bbc7ac248d000", DigestOf("<A:1>\r\n<B:>\r\n<k:v>\r\n"));
    EXPECT_EQ("1d5f6898ff155961e2136b0f8c0e7ba4", DigestOf("<A:1>\r\n<B:>\r\n"));
}

TEST(WatermarkDigestTest, EmptyTextGivesTheDigestOfTheEmptyMessage) {
    char digest[kWatermarkDigestSize];
    WatermarkDigest(nullptr, 0, digest);
    EXPECT_STREQ("d41d8cd98f00b204e9800998ecf8427e", digest);
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", DigestOf(""));
}

// Every length from no block to three and a half: the whole blocks are enciphered in place,
// the tail stays as it was, and the digest covers exactly the bytes left in the text.
TEST(WatermarkDigestTest, WholeBlocksEncipheredInPlaceTailPlain) {
    const BlowfishCipher cipher(reinterpret_cast<const unsigned char*>(VELMORA_WATERMARK_KEY),
                                VELMORA_WATERMARK_KEY_LENGTH);
    TestRandom random(6);
    for (unsigned int length = 0; length <= 28; ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        const std::vector<unsigned char> plain = random.Bytes(length);
        std::vector<unsigned char> expected = plain;
        const unsigned int whole = length / 8 * 8;
        ASSERT_EQ(1, cipher.Encrypt(expected.data(), whole));

        std::vector<unsigned char> text = plain;
        char digest[kWatermarkDigestSize];
        WatermarkDigest(text.data(), length, digest);
        EXPECT_EQ(expected, text);
        char md5[33];
        Md5Hex(expected.data(), length, md5);
        EXPECT_STREQ(md5, digest);
    }
}
