// GetXUserHardInfo as the trading client calls it: Velmora.dll loaded with LoadLibraryA, the
// entry found by name, the caller's buffer contract kept.
#include <windows.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

using HardInfoFunction = int(__cdecl*)(char* buffer, int size);
// Loads Velmora.dll afresh for each test, finds GetXUserHardInfo by name and checks its text, its
// return value and the bytes it must leave alone. The test bodies reach the function through Call,
// which fills a 1024-byte buffer with this value first, so that a written byte stands out. The
// small-buffer test takes a full call as its reference and compares the shortened texts with it.
constexpr unsigned char kUntouched = 0xCC;

class FingerprintDllTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_module = LoadLibraryA("Velmora.dll");
        ASSERT_NE(nullptr, m_module) << "LoadLibraryA failed, error " << GetLastError();
        m_function = reinterpret_cast<HardInfoFunction>(
            reinterpret_cast<void*>(GetProcAddress(m_module, "GetXUserHardInfo")));
        ASSERT_NE(nullptr, m_function);
    }
    void TearDown() override {
        // TearDown also runs after a fatal failure in SetUp, so the module may still be null here.
        if (m_module != nullptr) {
            EXPECT_TRUE(FreeLibrary(m_module));
        }
    }
    // Calls with size bytes of a larger buffer and checks nothing past size was written.
    int Call(int size, std::string* pText) {
        unsigned char buffer[1024];
        std::memset(buffer, kUntouched, sizeof buffer);
        const int result = m_function(reinterpret_cast<char*>(buffer), size);
        // A size of 780 leaves bytes 780 to 1023 to check; a negative size makes the scan start at
        // byte 0.
        for (int i = size < 0 ? 0 : size; i < static_cast<int>(sizeof buffer); ++i) {
            EXPECT_EQ(kUntouched, buffer[i]) << "byte " << i << " past the size " << size;
            if (buffer[i] != kUntouched)
                break;
        }
        // Below size 1 no terminator is written, so the buffer is not read as a string and *pText
        // keeps its old value.
        if (size >= 1)
            *pText = std::string(reinterpret_cast<char*>(buffer));
        else
            EXPECT_EQ(kUntouched, buffer[0]);
        return result;
    }

    HMODULE m_module = nullptr;
    HardInfoFunction m_function = nullptr;
};

TEST_F(FingerprintDllTest, FullBufferHoldsTheWholeText) {
    std::string text;
    const int length = Call(780, &text);
    EXPECT_EQ(static_cast<int>(text.size()), length);
    // Under Wine: processor keys exist, CPUID answers, no drive gives a serial.
    const size_t first = text.find(';');
    ASSERT_NE(std::string::npos, first) << text;
    const size_t second = text.find(';', first + 1);
    ASSERT_NE(std::string::npos, second) << text;
    const std::string processor = text.substr(0, first);
    // The last star is taken, since the name before the count could hold one itself.
    const size_t star = processor.rfind('*');
    ASSERT_NE(std::string::npos, star) << text;
    EXPECT_GT(std::atoi(processor.c_str() + star + 1), 0) << text;
    EXPECT_EQ(8u, second - first - 1) << text;
    EXPECT_EQ("", text.substr(second + 1)) << text;
}

TEST_F(FingerprintDllTest, SmallBuffers) {
    std::string full;
    const int length = Call(780, &full);
    std::string text = "unset";
    EXPECT_EQ(0, Call(0, &text));
    EXPECT_EQ(0, Call(-1, &text));
    EXPECT_EQ(0, Call(1, &text));
    EXPECT_EQ("", text);
    EXPECT_EQ(9, Call(10, &text));
    EXPECT_EQ(full.substr(0, 9), text);
    EXPECT_EQ(length, Call(length + 1, &text));
    EXPECT_EQ(full, text);
    // With exactly length bytes, the terminator costs the last character.
    EXPECT_EQ(length - 1, Call(length, &text));
    EXPECT_EQ(full.substr(0, static_cast<size_t>(length - 1)), text);
}

TEST_F(FingerprintDllTest, OrdinalTwoIsTheSameEntry) {
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(m_module, MAKEINTRESOURCEA(2))),
              reinterpret_cast<void*>(m_function));
}

}  // namespace
