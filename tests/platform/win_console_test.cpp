// Windows: ConsoleStreams takes standard output over only where it is a console, shows what
// the program writes there as wide characters, and gives the console back when it goes. The
// console cases need a console (tests/tools/wine-console-run.sh gives one); without one they
// skip, unless VELMORA_REQUIRE_CONSOLE is set.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"

namespace velmora {
namespace {

bool IsConsoleFd(int fd) {
    DWORD mode = 0;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) != 0;
}

TEST(WinConsoleStreamsTest, StreamsThatAreNoConsoleAreLeftAlone) {
    if (IsConsoleFd(1) || IsConsoleFd(2))
        GTEST_SKIP() << "standard output or error is a console here";
    std::fflush(stdout);
    const HANDLE before = reinterpret_cast<HANDLE>(_get_osfhandle(1));
    {
        const platform::ConsoleStreams streams;
        EXPECT_FALSE(streams.Active());
        EXPECT_EQ(before, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
    }
    EXPECT_EQ(before, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
}

// The characters on the console from its top, trailing blanks kept.
std::wstring ConsoleText(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console, &info))
        return std::wstring();
    std::wstring text(static_cast<size_t>(info.dwSize.X) * static_cast<size_t>(info.dwSize.Y),
                      L' ');
    DWORD got = 0;
    const COORD origin = {0, 0};
    ReadConsoleOutputCharacterW(console, &text[0], static_cast<DWORD>(text.size()), origin, &got);
    text.resize(got);
    return text;
}

TEST(WinConsoleStreamsTest, ConsoleShowsUtf8AsWideCharactersAndIsGivenBack) {
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) {
        if (std::getenv("VELMORA_REQUIRE_CONSOLE") != nullptr)
            FAIL() << "no console, though the run was given one";
        GTEST_SKIP() << "no console: runs under tests/tools/wine-console-run.sh";
    }
    CONSOLE_SCREEN_BUFFER_INFO info;
    ASSERT_TRUE(GetConsoleScreenBufferInfo(console, &info));
    DWORD written = 0;
    const COORD origin = {0, 0};
    FillConsoleOutputCharacterW(
        console, L' ', static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y),
        origin, &written);
    SetConsoleCursorPosition(console, origin);

    // Standard output onto the console for the test, as when the program is run in one.
    std::fflush(stdout);
    const int savedOut = _dup(1);
    HANDLE copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), console, GetCurrentProcess(), &copy, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    const int consoleFd = _open_osfhandle(reinterpret_cast<intptr_t>(copy), _O_TEXT);
    ASSERT_GE(consoleFd, 0);
    ASSERT_EQ(0, _dup2(consoleFd, 1));
    _close(consoleFd);
    bool active = false;
    {
        const platform::ConsoleStreams streams;
        active = streams.Active();
        // 中文 and a character cut between two writes (证).
        std::fputs("\xE4\xB8\xAD\xE6\x96\x87 one \xE8\xAF", stdout);
        std::fflush(stdout);
        std::fputs("\x81 two\n", stdout);
    }
    const bool consoleAgain = IsConsoleFd(1);
    std::fflush(stdout);
    _dup2(savedOut, 1);
    _close(savedOut);

    EXPECT_TRUE(active);
    EXPECT_TRUE(consoleAgain);
    const std::wstring shown = ConsoleText(console);
    EXPECT_NE(std::wstring::npos, shown.find(L"\u4E2D\u6587 one \u8BC1 two")) << shown.size();
    CloseHandle(console);
}

}  // namespace
}  // namespace velmora
