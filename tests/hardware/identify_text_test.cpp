// IDENTIFY words as texts and the rules by which they fill a DiskInfo record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fakes/identify_blocks.h"
#include "hardware/diskprobe/disk_probe.h"
#include "hardware/diskprobe/probe_support.h"

namespace velmora {
namespace {

using testing_fakes::IdentifyBlock;

// Feeds IDENTIFY data through the text conversion and the storing step and checks the strings that
// come out. Words widens a scripted block to 256 numbers for StoreIdentifyData, which fills a
// DiskInfo record; the conversion tests set single words by hand instead. A record has to start
// out zeroed, because a serial already in it stops the store.
std::vector<uint32_t> Words(const testing_fakes::Bytes& block) {
    std::vector<uint32_t> words(256);
    LoadIdentifyWords(block.data(), words.data());
    return words;
}

DiskInfo EmptyRecord() {
    DiskInfo info;
    std::memset(&info, 0, sizeof info);
    return info;
}

TEST(IdentifyWordsToTextTest, HighByteFirstAndTrailingWhiteSpaceCut) {
    std::vector<uint32_t> words(256, 0x2020);
    words[0] = 0x4142;  // "AB"
    words[1] = 0x4320;  // "C "
    words[2] = 0x090D;  // tab, carriage return
    words[3] = 0x0A0B;
    words[4] = 0x0C20;
    char out[64];
    // Both ends of the range are included: 0 to 4 covers ten characters, of which the seven after
    // "ABC" are white space and go. The range 0 to 0 is the single word "AB".
    EXPECT_STREQ("ABC", IdentifyWordsToText(words.data(), 0, 4, out));
    EXPECT_STREQ("AB", IdentifyWordsToText(words.data(), 0, 0, out));
    // Only the high byte of each widened word's low 16 bits counts.
    words[5] = 0xFFFF5859;
    EXPECT_STREQ("XY", IdentifyWordsToText(words.data(), 5, 5, out));
}

TEST(IdentifyWordsToTextTest, FirstCharacterStaysEvenWhenBlank) {
    std::vector<uint32_t> words(256, 0x2020);
    char out[64];
    // Twenty blanks shrink to one, because the cut from the end stops at the first character.
    EXPECT_STREQ(" ", IdentifyWordsToText(words.data(), 10, 19, out));
    words[10] = 0x0920;
    EXPECT_STREQ("\t", IdentifyWordsToText(words.data(), 10, 19, out));
}

TEST(IdentifyWordsToTextTest, RangeOutsideTheWordsGivesEmptyText) {
    std::vector<uint32_t> words(256, 0x4141);
    char out[600];
    std::memset(out, 'x', sizeof out);
    EXPECT_STREQ("", IdentifyWordsToText(words.data(), -1, 3, out));
    // Index 256 is one past the last word, and the whole range is refused rather than shortened.
    EXPECT_STREQ("", IdentifyWordsToText(words.data(), 250, 256, out));
    EXPECT_STREQ("", IdentifyWordsToText(words.data(), 5, 4, out));
    // All 256 words give 512 characters, so the output needs 513 bytes.
    EXPECT_EQ(512u, std::strlen(IdentifyWordsToText(words.data(), 0, 255, out)));
}

struct StoreCase {
    const char* name;
    std::string serial;  // the 20 characters of words 10 to 19 (padded with blanks)
    bool stored;
    const char* expectedSerial;
};

TEST(StoreIdentifyDataTest, SerialAcceptanceByFirstOrTwentiethCharacter) {
    // A letter or digit at index 0 or at index 19 is enough. Twelve blanks and eight digits put
    // '8' at index 19, so that serial is stored without its blanks; " 1234567" has a blank at both
    // places and is refused. A refused serial keeps the model and revision out as well.
    const StoreCase kCases[] = {
        {"plain", "WD-WCC4N1234567", true, "WD-WCC4N1234567"},
        {"twelve leading blanks, eight digits", "            12345678", true, "12345678"},
        {"leading blank, ends before index 19", " 1234567", false, ""},
        {"leading dash, digit at index 19", "-------------------9", true, "-------------------9"},
        {"leading dash, ends before index 19", "-ABC", false, ""},
        {"all blanks", "", false, ""},
        {"twenty characters, letter first", "ABCDEFGHIJKLMNOPQRST", true, "ABCDEFGHIJKLMNOPQRST"},
    };
    for (const StoreCase& c : kCases) {
        SCOPED_TRACE(c.name);
        DiskInfo info = EmptyRecord();
        StoreIdentifyData(
            Words(IdentifyBlock(c.serial, "  Samsung SSD 860 EVO", "RVT01B6Q")).data(), &info);
        EXPECT_STREQ(c.expectedSerial, info.szSerial);
        EXPECT_STREQ(c.stored ? "Samsung SSD 860 EVO" : "", info.szModel);
        EXPECT_STREQ(c.stored ? "RVT01B6Q" : "", info.szRevision);
    }
}

TEST(StoreIdentifyDataTest, SerialAlreadyThereLeavesTheRecordAlone) {
    DiskInfo info = EmptyRecord();
    std::strcpy(info.szSerial, "FIRST");
    std::strcpy(info.szModel, "first model");
    StoreIdentifyData(Words(IdentifyBlock("SECOND", "second model", "2")).data(), &info);
    EXPECT_STREQ("FIRST", info.szSerial);
    EXPECT_STREQ("first model", info.szModel);
    // The revision was empty before and stays so: an existing serial blocks the whole store, not
    // just the fields already filled.
    EXPECT_STREQ("", info.szRevision);
}

TEST(StoreIdentifyDataTest, OnlyBlanksAreTrimmedFromTheStoredTexts) {
    DiskInfo info = EmptyRecord();
    // A tab inside the model is kept; the blanks around the texts go.
    StoreIdentifyData(Words(IdentifyBlock("            S3Z9NB0K", " Model\tX ", " 1.0 ")).data(),
                      &info);
    EXPECT_STREQ("S3Z9NB0K", info.szSerial);
    EXPECT_STREQ("Model\tX", info.szModel);
    EXPECT_STREQ("1.0", info.szRevision);
}

}  // namespace
}  // namespace velmora
