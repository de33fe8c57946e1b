// DES engine and DesCipher: known answers, key tables, the three-pass arrangements, the
// password derivation and the modes.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/des_cipher.h"
#include "testkit/bytes.h"
#include "testkit/test_random.h"
#include "velmora/settings.h"

using velmora::DesCipher;
using velmora::testkit::FromHex;
using velmora::testkit::TestRandom;
using velmora::testkit::ToHex;

namespace {

// Tests DesCipher at two levels. The DesEngineTest cases load key tables with the ScheduleKey
// methods and call the block and unit transforms directly, while the DesCipherTest cases go
// through the password constructor, Encrypt and Decrypt. The two meet in ReferenceKey and
// EncryptWithKey, which rebuild the password derivation from engine calls and compare it with what
// Encrypt gives. A transform uses whichever tables were scheduled last, so each engine test
// schedules a key and direction before it transforms data.
struct DesVector {
    const char* key;
    const char* plaintext;
    const char* ciphertext;
};

// FIPS 81 (ECB example), the worked example of FIPS 46-3 tutorials, NIST SP 800-17
// (variable plaintext, variable key and weak-key rows) and the all-ones block.
const DesVector kDesVectors[] = {
    {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},
    {"0123456789abcdef", "68652074696d6520", "6a271787ab8883f9"},
    {"0123456789abcdef", "666f7220616c6c20", "893d51ec4b563b53"},
    {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
    {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
    {"0101010101010101", "0000000000000000", "8ca64de9c1b123a7"},
    {"8001010101010101", "0000000000000000", "95a8d72813daa94d"},
    {"ffffffffffffffff", "ffffffffffffffff", "7359b2163e4edc58"},
};

DesCipher EngineObject() {
    // Mode 0 leaves the second and third tables at the all-zero schedule.
    return DesCipher("", 0);
}

// Copies the key tables out so that tests can compare the whole engine state without enciphering
// anything. The buffer must hold kSaveAreaWords words, because SaveKeyTables receives only a
// pointer.
std::vector<uint32_t> Tables(const DesCipher& cipher) {
    std::vector<uint32_t> saved(DesCipher::kSaveAreaWords);
    cipher.SaveKeyTables(saved.data());
    return saved;
}

// Takes the data by value, so the caller's buffer stays as it was and can be enciphered again
// under another password or mode. The check is an EXPECT because a gtest ASSERT cannot be used in
// a function that returns a value.
std::vector<unsigned char> EncryptWith(const char* password, int mode,
                                       std::vector<unsigned char> data) {
    DesCipher cipher(password, mode);
    EXPECT_EQ(1, cipher.Encrypt(data.data(), static_cast<unsigned int>(data.size())));
    return data;
}

}  // namespace

TEST(DesEngineTest, KnownAnswersBothDirections) {
    for (const DesVector& v : kDesVectors) {
        SCOPED_TRACE(std::string("key=") + v.key + " plaintext=" + v.plaintext);
        const std::vector<unsigned char> key = FromHex(v.key);
        std::vector<unsigned char> block = FromHex(v.plaintext);
        // A new object for each vector keeps tables scheduled for one row from influencing the
        // next.
        DesCipher cipher = EngineObject();
        cipher.ScheduleKey1(key.data(), DesCipher::kDirectionEncrypt);
        cipher.CipherBlock8(block.data(), block.data());
        // The expected text is compared as a string, so the table has to stay in lower-case hex.
        EXPECT_EQ(v.ciphertext, ToHex(block));
        cipher.ScheduleKey1(key.data(), DesCipher::kDirectionDecrypt);
        cipher.CipherBlock8(block.data(), block.data());
        EXPECT_EQ(v.plaintext, ToHex(block));
    }
}

TEST(DesEngineTest, ParityBitsTakeNoPart) {
    TestRandom random(11);
    for (int trial = 0; trial < 50; ++trial) {
        std::vector<unsigned char> key = random.Bytes(24);
        std::vector<unsigned char> flipped = key;
        for (unsigned char& b : flipped) {
            // Only the lowest bit of a key byte may change: 0x13 either stays or becomes 0x12. DES
            // takes its 56 key bits from the upper seven bits of each byte.
            b ^= static_cast<unsigned char>(random.Byte() & 1);
        }
        for (int direction = 0; direction < 2; ++direction) {
            DesCipher a = EngineObject();
            DesCipher b = EngineObject();
            a.ScheduleKey3(key.data(), direction);
            b.ScheduleKey3(flipped.data(), direction);
            // Equal tables are a stronger result than equal ciphertext for one block, since they
            // cover every possible input.
            EXPECT_EQ(Tables(a), Tables(b));
        }
    }
}

// Works because an all-zero schedule gives each round the same key, and DES with equal round keys
// is its own inverse. The second and third passes therefore cancel out and leave the result of the
// first. This relies on EngineObject using mode 0 and on ScheduleKey1 filling only the first
// table.
TEST(DesEngineTest, ThreePassesWithZeroSchedulesEqualOnePass) {
    const std::vector<unsigned char> key = FromHex("133457799bbcdff1");
    DesCipher cipher = EngineObject();
    cipher.ScheduleKey1(key.data(), DesCipher::kDirectionEncrypt);
    TestRandom random(5);
    for (int trial = 0; trial < 20; ++trial) {
        const std::vector<unsigned char> in = random.Bytes(8);
        unsigned char once[8];
        unsigned char thrice[8];
        cipher.CipherBlock8(in.data(), once);
        cipher.CipherBlock8x3(in.data(), thrice);
        EXPECT_EQ(ToHex(once, 8), ToHex(thrice, 8));
    }
}

// The unit transforms are not independent three-pass block transforms: one changed byte in
// the first block reaches every block of the unit.
TEST(DesEngineTest, UnitTransformsDiffuseAcrossBlocks) {
    TestRandom random(7);
    const std::vector<unsigned char> key = random.Bytes(24);
    DesCipher cipher = EngineObject();
    for (int size : {16, 24}) {
        SCOPED_TRACE("unit " + std::to_string(size));
        // Both sizes share one 24-byte key; ScheduleKey2 needs just its first 16 bytes.
        if (size == 16) {
            cipher.ScheduleKey2(key.data(), DesCipher::kDirectionEncrypt);
        } else {
            cipher.ScheduleKey3(key.data(), DesCipher::kDirectionEncrypt);
        }
        for (int position = 0; position < 8; ++position) {
            std::vector<unsigned char> a = random.Bytes(static_cast<size_t>(size));
            std::vector<unsigned char> b = a;
            // One flipped bit must spread through the whole unit. The first pass mixes it into all
            // of block 0, the exchange carries bytes 4-7 into block 1, and after the second pass
            // the exchange of bytes 12-15 with 16-19 carries it into block 2. Without the
            // exchanges, blocks 1 and 2 would come out equal in a and b.
            b[static_cast<size_t>(position)] ^= 0x01;
            if (size == 16) {
                cipher.CipherUnit16(a.data(), a.data());
                cipher.CipherUnit16(b.data(), b.data());
            } else {
                cipher.CipherUnit24(a.data(), a.data());
                cipher.CipherUnit24(b.data(), b.data());
            }
            for (int block = 0; block < size / 8; ++block) {
                EXPECT_NE(0, std::memcmp(a.data() + 8 * block, b.data() + 8 * block, 8))
                    << "byte " << position << " did not reach block " << block;
            }
        }
    }
}

TEST(DesEngineTest, DecipheringTablesUndoEveryTransform) {
    TestRandom random(3);
    for (int trial = 0; trial < 20; ++trial) {
        const std::vector<unsigned char> key = random.Bytes(24);
        const std::vector<unsigned char> in = random.Bytes(24);
        std::vector<unsigned char> data = in;
        DesCipher cipher = EngineObject();

        // The single-block call works on the first 8 bytes only, yet all 24 are compared, so a
        // write past the block would show as well.
        cipher.ScheduleKey1(key.data(), 0);
        cipher.CipherBlock8(data.data(), data.data());
        cipher.ScheduleKey1(key.data(), 1);
        cipher.CipherBlock8(data.data(), data.data());
        EXPECT_EQ(in, data);

        cipher.ScheduleKey2(key.data(), 0);
        cipher.CipherBlock8x3(data.data(), data.data());
        cipher.CipherUnit16(data.data(), data.data());
        // One schedule serves both the three-pass block and the 16-byte unit. The transforms are
        // undone last one first: the unit was applied second, so it is reversed before the block.
        cipher.ScheduleKey2(key.data(), 1);
        cipher.CipherUnit16(data.data(), data.data());
        cipher.CipherBlock8x3(data.data(), data.data());
        EXPECT_EQ(in, data);

        cipher.ScheduleKey3(key.data(), 0);
        cipher.CipherUnit24(data.data(), data.data());
        cipher.ScheduleKey3(key.data(), 1);
        cipher.CipherUnit24(data.data(), data.data());
        EXPECT_EQ(in, data);
    }
}

TEST(DesEngineTest, SaveAndRestoreCoverAllThreeTables) {
    // The three 8-byte parts differ, so a table restored into the wrong place would not compare
    // equal.
    const std::vector<unsigned char> key =
        FromHex("0123456789abcdeffedcba9876543210899aabbccddeeff0");
    DesCipher cipher = EngineObject();
    cipher.ScheduleKey3(key.data(), 0);
    const std::vector<uint32_t> before = Tables(cipher);
    std::vector<uint32_t> area = before;
    cipher.ScheduleKey3(key.data(), 1);
    // Makes sure the tables really changed; otherwise the comparison after the restore would pass
    // even if RestoreKeyTables did nothing.
    EXPECT_NE(before, Tables(cipher));
    cipher.RestoreKeyTables(area.data());
    EXPECT_EQ(before, Tables(cipher));
}

TEST(DesCipherTest, ModeOneEqualsModeZeroAndOtherModesEqualModeThree) {
    TestRandom random(21);
    // 96 is a multiple of 8, 16 and 24, so Encrypt accepts the same buffer in each mode compared
    // here.
    const std::vector<unsigned char> data = random.Bytes(96);
    for (const char* password :
         {"", "a", "elm-owl-bay", "{3A9C27F1-6D42-4b8e-9E15-C07D2F68A4B3}"}) {
        SCOPED_TRACE(std::string("password=") + password);
        EXPECT_EQ(EncryptWith(password, 0, data), EncryptWith(password, 1, data));
        const std::vector<unsigned char> mode3 = EncryptWith(password, 3, data);
        EXPECT_EQ(mode3, EncryptWith(password, 5, data));
        EXPECT_EQ(mode3, EncryptWith(password, -1, data));
        EXPECT_NE(mode3, EncryptWith(password, 2, data));
        EXPECT_NE(mode3, EncryptWith(password, 0, data));
    }
}

TEST(DesCipherTest, RefusesLengthsThatAreNotWholeUnits) {
    struct LengthCase {
        int mode;
        unsigned int length;
        int expected;
    };
    // Rows are mode, length and expected result. The unit is 8 bytes for modes 0 and 1, 16 for
    // mode 2 and 24 otherwise, so 24 bytes pass in mode 0 but not in mode 2, and mode 7 refuses
    // 16. Length zero is accepted and changes nothing.
    const LengthCase kCases[] = {
        {3, 20, 0}, {3, 48, 1}, {3, 0, 1},  {3, 8, 0}, {7, 16, 0}, {2, 24, 0},
        {2, 32, 1}, {2, 8, 0},  {0, 24, 1}, {0, 7, 0}, {1, 12, 0}, {1, 16, 1},
    };
    TestRandom random(9);
    for (const LengthCase& c : kCases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " length " + std::to_string(c.length));
        const std::vector<unsigned char> original = random.Bytes(64);
        std::vector<unsigned char> data = original;
        DesCipher cipher("pw", c.mode);
        EXPECT_EQ(c.expected, cipher.Encrypt(data.data(), c.length));
        // Bytes after the given length must be untouched. The buffer has 64 bytes and the longest
        // case is 48, so the subtraction cannot wrap.
        EXPECT_EQ(0,
                  std::memcmp(original.data() + c.length, data.data() + c.length, 64 - c.length));
        if (c.expected == 0 || c.length == 0) {
            EXPECT_EQ(original, data);
        } else {
            EXPECT_NE(original, data);
        }
        // Decrypt has to accept and refuse the same lengths as Encrypt. After a refusal the data
        // was never altered, so the original is expected either way.
        EXPECT_EQ(c.expected, cipher.Decrypt(data.data(), c.length));
        EXPECT_EQ(original, data);
    }
}

TEST(DesCipherTest, RoundTripsOnEveryMode) {
    TestRandom random(33);
    for (int mode : {0, 1, 2, 3, 4, -7}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        // 240 bytes make 30, 15 or 10 whole units of 8, 16 or 24 bytes, so one length suits all
        // the modes. Modes 4 and -7 stand for values outside 0 to 3.
        const std::vector<unsigned char> plain = random.Bytes(240);
        std::vector<unsigned char> data = plain;

        DesCipher cipher("round trip", mode);
        ASSERT_EQ(1, cipher.Encrypt(data.data(), 240));
        const std::vector<unsigned char> enciphered = data;
        EXPECT_NE(plain, data);
        ASSERT_EQ(1, cipher.Decrypt(data.data(), 240));
        EXPECT_EQ(plain, data);
        // Switching back rebuilds the enciphering tables.
        ASSERT_EQ(1, cipher.Encrypt(data.data(), 240));
        EXPECT_EQ(enciphered, data);

        // A fresh object deciphers at once.
        DesCipher other("round trip", mode);
        ASSERT_EQ(1, other.Decrypt(data.data(), 240));
        EXPECT_EQ(plain, data);
    }
}

TEST(DesCipherTest, EqualUnitsGiveEqualCiphertextAndUnitsStandAlone) {
    TestRandom random(44);
    for (int mode : {0, 2, 3}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        DesCipher probe("units", mode);
        // The size is asked of the object, so the offsets below follow the mode: 8, 16 or 24
        // bytes.
        const unsigned int unit = probe.GetUnitSize();
        const std::vector<unsigned char> one = random.Bytes(unit);
        // Seven units (an odd count) with units 0, 3 and 6 equal.
        std::vector<unsigned char> data = random.Bytes(7 * unit);
        for (unsigned int u : {0u, 3u, 6u}) {
            std::memcpy(data.data() + u * unit, one.data(), unit);
        }
        std::vector<unsigned char> whole = data;
        DesCipher cipher("units", mode);
        ASSERT_EQ(1, cipher.Encrypt(whole.data(), 7 * unit));
        // Equal units at different positions must encipher alike, which holds only if neither the
        // position nor the preceding unit enters the result.
        EXPECT_EQ(0, std::memcmp(whole.data(), whole.data() + 3 * unit, unit));
        EXPECT_EQ(0, std::memcmp(whole.data(), whole.data() + 6 * unit, unit));
        // Enciphering a buffer equals enciphering each unit on its own.
        for (unsigned int u = 0; u < 7; ++u) {
            std::vector<unsigned char> single(
                data.begin() + static_cast<std::ptrdiff_t>(u * unit),
                data.begin() + static_cast<std::ptrdiff_t>((u + 1) * unit));
            // The same probe enciphers all seven units in turn, so this also fails if one Encrypt
            // call leaves something behind that changes the next.
            ASSERT_EQ(1, probe.Encrypt(single.data(), unit));
            EXPECT_EQ(0, std::memcmp(single.data(), whole.data() + u * unit, unit)) << "unit " << u;
        }
    }
}

namespace {

// The derivation rebuilt from the engine operations with an explicit number of steps, for
// a key of `size` bytes (8, 16 or 24), and a unit enciphered under the key it gives.
std::vector<unsigned char> ReferenceKey(const std::string& password, size_t size, int steps) {
    const std::vector<unsigned char> seed =
        FromHex("0123456789abcdeffedcba987654321089abcdef01234567");
    // The seed plays two parts: its first `size` bytes are the starting key, and it also supplies
    // the fixed schedule that enciphers that key at each step.
    std::vector<unsigned char> key(seed.begin(), seed.begin() + static_cast<long>(size));
    DesCipher engine = EngineObject();
    // An 8-byte key is also derived under the two-key schedule, which is why its step below is the
    // three-pass CipherBlock8x3 and not a single pass.
    if (size == 24) {
        engine.ScheduleKey3(seed.data(), 0);
    } else {
        engine.ScheduleKey2(seed.data(), 0);
    }
    size_t next = 0;
    for (int step = 0; step < steps; ++step) {
        // The password position carries on from step to step while i restarts at the front of the
        // key. For 25 characters and a 24-byte key, step one takes 24 and step two XORs the last
        // one into key[0]. An empty password XORs nothing, but the enciphering still runs.
        for (size_t i = 0; i < size && next < password.size(); ++i, ++next) {
            // The mask drops the top bit, so characters that differ only there give the same key.
            key[i] ^= static_cast<unsigned char>(password[next] & 0x7F);
        }
        if (size == 8) {
            engine.CipherBlock8x3(key.data(), key.data());
        } else if (size == 16) {
            engine.CipherUnit16(key.data(), key.data());
        } else {
            engine.CipherUnit24(key.data(), key.data());
        }
    }
    return key;
}

std::vector<unsigned char> EncryptWithKey(const std::vector<unsigned char>& key,
                                          std::vector<unsigned char> data) {
    // The data must be exactly one unit, as long as the key, because each branch makes a single
    // transform call.
    DesCipher engine = EngineObject();
    if (key.size() == 8) {
        engine.ScheduleKey1(key.data(), 0);
        engine.CipherBlock8(data.data(), data.data());
    } else if (key.size() == 16) {
        engine.ScheduleKey2(key.data(), 0);
        engine.CipherUnit16(data.data(), data.data());
    } else {
        engine.ScheduleKey3(key.data(), 0);
        engine.CipherUnit24(data.data(), data.data());
    }
    return data;
}

}  // namespace

TEST(DesCipherTest, DerivationTakesOneStepPerKeyLengthOfCharacters) {
    struct StepCase {
        int mode;
        size_t length;
        int steps;
    };
    // The step count is the password length divided by the key size, rounded up, and at least 1.
    // With a 24-byte key, 24 characters take one step, 25 take two and 49 take three; with an
    // 8-byte key, 17 characters take three.
    const StepCase kCases[] = {
        {3, 0, 1},  {3, 1, 1},  {3, 24, 1}, {3, 25, 2}, {3, 48, 2}, {3, 49, 3}, {2, 0, 1},
        {2, 16, 1}, {2, 17, 2}, {0, 0, 1},  {0, 8, 1},  {0, 9, 2},  {1, 17, 3},
    };
    // 52 distinct letters cover the longest case of 49, and a skipped or reordered character would
    // change the key.
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (const StepCase& c : kCases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " length " + std::to_string(c.length));
        const std::string password = letters.substr(0, c.length);
        const size_t size = c.mode == 3 ? 24 : c.mode == 2 ? 16 : 8;
        std::vector<unsigned char> unit(size);
        for (size_t i = 0; i < size; ++i)
            unit[i] = static_cast<unsigned char>(i);
        const std::vector<unsigned char> actual = EncryptWith(password.c_str(), c.mode, unit);
        EXPECT_EQ(EncryptWithKey(ReferenceKey(password, size, c.steps), unit), actual);
        // Trying one step more must give another result, which pins the count and shows that the
        // comparison can tell step counts apart.
        EXPECT_NE(EncryptWithKey(ReferenceKey(password, size, c.steps + 1), unit), actual);
    }
}

TEST(DesCipherTest, PasswordsEqualUpToTopBitsAndCharactersPast259) {
    // 48 bytes are whole units in all three modes: six, three or two.
    const std::vector<unsigned char> unit(48, 0x5A);
    std::string low = "Pass-word_123";
    std::string high = low;
    for (char& ch : high) {
        // Sets the top bit of each character, so 'P' goes from 0x50 to 0xD0.
        ch = static_cast<char>(static_cast<unsigned char>(ch) | 0x80);
    }
    for (int mode : {0, 2, 3}) {
        EXPECT_EQ(EncryptWith(low.c_str(), mode, unit), EncryptWith(high.c_str(), mode, unit));
    }

    // 259 characters are the most that count. Both 259 and 258 need 11 steps with a 24-byte key
    // (10 * 24 = 240, leaving 19 or 18), so the difference expected below comes from the last
    // character, XORed into key[18], and not from an extra step.
    const std::string base(259, 'q');
    const std::string longer = base + "tail that is ignored";
    const std::string shorter(258, 'q');
    EXPECT_EQ(EncryptWith(base.c_str(), 3, unit), EncryptWith(longer.c_str(), 3, unit));
    EXPECT_NE(EncryptWith(base.c_str(), 3, unit), EncryptWith(shorter.c_str(), 3, unit));
}

TEST(DesCipherTest, NullPasswordIsTheDefaultPasswordNotTheEmptyOne) {
    const std::vector<unsigned char> unit(48, 0);
    for (int mode : {0, 2, 3}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        const std::vector<unsigned char> byNull = EncryptWith(nullptr, mode, unit);
        EXPECT_EQ(EncryptWith(VELMORA_CIPHER_DEFAULT_PASSWORD, mode, unit), byNull);
        // The second comparison keeps a null pointer from being treated as an empty string, which
        // would silently change the key.
        EXPECT_NE(EncryptWith("", mode, unit), byNull);
    }
}

// Pins the bytes of the encrypted document form: a stored file depends on every step, from
// the derivation to the word exchanges.
TEST(DesCipherTest, ModeThreeKeepsItsBytes) {
    std::vector<unsigned char> data(48);
    // Counting bytes make the two 24-byte units differ, so a misplaced byte or unit changes the
    // result.
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<unsigned char>(i);
    }
    DesCipher cipher("elm-owl-bay", 3);
    ASSERT_EQ(1, cipher.Encrypt(data.data(), 48));
    // A round trip would still pass if both directions changed in the same way; only fixed bytes
    // catch that.
    EXPECT_EQ(
        "967ccc1e55fdbd51334642bee6c84cfc031e822cca842577162f7408313d0f22c9ebcd71ecacc890aa49c59f26a7d453",
        ToHex(data));
}
