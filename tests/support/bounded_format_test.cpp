// BoundedFormat and BoundedCopy: what is stored, what is returned, and that nothing is
// written outside the given capacity.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/format.h"

namespace velmora {
namespace {

constexpr char kFill = '#';

// A buffer of `size` bytes with fill bytes around it, so a write past either end shows.
struct GuardedBuffer {
    static constexpr int kGuard = 16;
    char bytes[kGuard + 64 + kGuard];
    int size;

    explicit GuardedBuffer(int capacity) : size(capacity) {
        std::memset(bytes, kFill, sizeof bytes);
    }
    char* data() { return bytes + kGuard; }
    bool GuardsIntact() const {
        for (int i = 0; i < kGuard; ++i)
            if (bytes[i] != kFill)
                return false;
        for (int i = kGuard + size; i < static_cast<int>(sizeof bytes); ++i)
            if (bytes[i] != kFill)
                return false;
        return true;
    }
};

struct FormatCase {
    int size;
    const char* text;
    const char* stored;
    int result;
};

TEST(BoundedFormatTest, StoresWhatFitsAndCutsTheRest) {
    const FormatCase kCases[] = {
        {8, "1234567", "1234567", 7},               // fits with its terminator
        {8, "12345678", "1234567", 7},              // exactly size characters: loses the last
        {8, "12345678901234567890", "1234567", 7},  // far too long
        {1, "abc", "", 0},                          // room for the terminator only
        {8, "", "", 0},
    };
    for (const FormatCase& c : kCases) {
        SCOPED_TRACE(std::string("size=") + std::to_string(c.size) + " text=\"" + c.text + "\"");
        GuardedBuffer buffer(c.size);
        EXPECT_EQ(c.result, BoundedFormat(buffer.data(), c.size, "%s", c.text));
        EXPECT_STREQ(c.stored, buffer.data());
        EXPECT_TRUE(buffer.GuardsIntact());
    }
}

TEST(BoundedFormatTest, NoCapacityLeavesBufferUntouched) {
    for (int size : {0, -1, -1024}) {
        SCOPED_TRACE(size);
        GuardedBuffer buffer(0);
        EXPECT_EQ(0, BoundedFormat(buffer.data(), size, "%s", "text"));
        EXPECT_TRUE(buffer.GuardsIntact());
    }
}

TEST(BoundedFormatTest, FormatsArgumentsLikePrintf) {
    char buffer[64];
    EXPECT_EQ(19,
              BoundedFormat(buffer, sizeof buffer, "%s:%d:%08x:%c", "line", -42, 0x306a9u, 'Z'));
    EXPECT_STREQ("line:-42:000306a9:Z", buffer) << "got " << buffer;
}

struct CopyCase {
    int size;
    const char* text;
    const char* stored;
};

TEST(BoundedCopyTest, CopiesAtMostSizeMinusOneAndTerminates) {
    const CopyCase kCases[] = {
        {8, "abc", "abc"}, {8, "1234567", "1234567"}, {8, "12345678", "1234567"},
        {1, "abc", ""},    {8, nullptr, ""},  // null counts as the empty text
    };
    for (const CopyCase& c : kCases) {
        SCOPED_TRACE(std::string("size=") + std::to_string(c.size) +
                     " text=" + (c.text ? c.text : "(null)"));
        GuardedBuffer buffer(c.size);
        EXPECT_EQ(buffer.data(), BoundedCopy(buffer.data(), c.size, c.text));
        EXPECT_STREQ(c.stored, buffer.data());
        EXPECT_TRUE(buffer.GuardsIntact());
    }
}

TEST(BoundedCopyTest, NoCapacityLeavesBufferUntouched) {
    GuardedBuffer buffer(0);
    EXPECT_EQ(buffer.data(), BoundedCopy(buffer.data(), 0, "text"));
    EXPECT_TRUE(buffer.GuardsIntact());
}

}  // namespace
}  // namespace velmora
