// MD5: the RFC 1321 suite at every split of the input, block-boundary lengths, and the text.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/md5.h"
#include "testkit/bytes.h"
#include "testkit/test_random.h"

using namespace velmora;
using velmora::testkit::ToHex;

namespace {

// Checks MD5 against fixed digests, through the one-call Md5Hex and through the Md5Init,
// Md5Update, Md5Final sequence. Digest wraps Md5Hex for string messages and serves the tests that
// need only the text, while the split test drives the context itself to show that the cut between
// updates does not matter.
struct Md5Vector {
    std::string message;
    const char* hex;
};

std::string Digest(const std::string& message) {
    char text[33];
    // Filled with a non-zero character so that the check of text[32] proves Md5Hex wrote the
    // terminator itself.
    std::memset(text, 'x', sizeof text);
    Md5Hex(reinterpret_cast<const unsigned char*>(message.data()),
           static_cast<unsigned int>(message.size()), text);
    EXPECT_EQ('\0', text[32]);
    return std::string(text);
}

}  // namespace

TEST(Md5Test, RfcSuiteAtEverySplit) {
    // RFC 1321, appendix A.5.
    const Md5Vector kVectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Md5Vector& v : kVectors) {
        SCOPED_TRACE("message \"" + v.message + "\"");
        EXPECT_EQ(v.hex, Digest(v.message));
        const auto* msg = reinterpret_cast<const unsigned char*>(v.message.data());
        const unsigned int len = static_cast<unsigned int>(v.message.size());
        // Both ends are included, so the first and last cuts make one of the two updates empty.
        for (unsigned int cut = 0; cut <= len; ++cut) {
            Md5Digest ctx;
            unsigned char digest[16];
            Md5Init(&ctx);
            Md5Update(&ctx, msg, cut);
            Md5Update(&ctx, msg + cut, len - cut);
            Md5Final(digest, &ctx);
            EXPECT_EQ(v.hex, ToHex(digest, 16)) << "cut " << cut;
        }
    }
}

// Where the closing 0x80 byte and the bit count fall into one or two final blocks.
TEST(Md5Test, LengthsAroundTheBlockBoundary) {
    struct LengthCase {
        size_t length;
        const char* hex;
    };
    // The 0x80 byte and the 8-byte count need 9 bytes after the message. 55 + 9 = 64 just fills
    // one block, while 56 + 9 = 65 spills into a second. One million bytes are exactly 15625
    // blocks, so the padding gets a block of its own.
    const LengthCase kCases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},      {56, "3b0c8ac703f828b04c6c197006d17218"},
        {57, "652b906d60af96844ebd21b674f35e93"},      {63, "b06521f39153d618550606be297466d5"},
        {64, "014842d480b571495a4a0363793f7367"},      {65, "c743a45e0d2e6a95cb859adae0248435"},
        {127, "020406e1d05cdc2aa287641f7ae2cc39"},     {128, "e510683b3f5ffe4093d021808bc6ff70"},
        {1000000, "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const LengthCase& c : kCases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        EXPECT_EQ(c.hex, Digest(std::string(c.length, 'a')));
    }
}

TEST(Md5Test, TextIsLowerCaseHexAndNullDataOfLengthZeroIsEmpty) {
    // Larger than the 33 bytes needed, so a write past the terminator would show in text[33].
    char text[40];
    std::memset(text, 'x', sizeof text);
    Md5Hex(nullptr, 0, text);
    EXPECT_STREQ("d41d8cd98f00b204e9800998ecf8427e", text);
    EXPECT_EQ('x', text[33]);  // exactly 33 bytes written

    // Digests of many inputs: never an upper-case digit.
    for (int i = 0; i < 200; ++i) {
        // The message is the byte value i repeated i times, which varies length and content
        // together and includes bytes above 127.
        const std::string digest =
            Digest(std::string(static_cast<size_t>(i), static_cast<char>(i)));
        ASSERT_EQ(32u, digest.size());
        for (char ch : digest) {
            // The cast matters because isdigit is undefined for negative values other than EOF,
            // and char may be signed.
            ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(ch)) || (ch >= 'a' && ch <= 'f'))
                << digest;
        }
    }
}
