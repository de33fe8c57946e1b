// The console side on Windows. The arguments come from the wide command line. Standard output
// and error that are a console are taken over for the program's life: their C-runtime file
// descriptors are pointed at one pipe, in the order the program writes, and a thread reads
// the pipe and shows the UTF-8 text on the console with WriteConsoleW. A stream that is a file
// or pipe is left alone and gets the UTF-8 bytes.
#include "platform/console.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <new>

#include "platform/code_page.h"
#include "platform/win/path_text.h"

namespace velmora {
namespace platform {

namespace {

constexpr int kStandardOutputFd = 1;
constexpr int kStandardErrorFd = 2;
// The units handed to WriteConsoleW at once: older consoles refuse much longer writes.
constexpr DWORD kConsoleChunk = 8192;
// The longest text converted: the conversion functions count in ints.
constexpr size_t kMaxText = 0x3FFFFFFF;

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool IsConsoleHandle(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

// One console handle as the writer's device.
class ConsoleDevice : public StreamDevice {
public:
    explicit ConsoleDevice(HANDLE console) : m_console(console) {}

    bool IsConsole() override { return IsConsoleHandle(m_console); }

    bool WriteWide(const char16_t* units, size_t count) override {
        while (count > 0) {
            DWORD chunk = count < kConsoleChunk ? static_cast<DWORD>(count) : kConsoleChunk;
            // A surrogate pair stays in one write.
            if (chunk < count && units[chunk - 1] >= 0xD800 && units[chunk - 1] <= 0xDBFF)
                --chunk;
            DWORD written = 0;
            if (!WriteConsoleW(m_console, reinterpret_cast<const WCHAR*>(units), chunk, &written,
                               nullptr) ||
                written == 0)
                return false;
            units += written;
            count -= written;
        }
        return true;
    }

    bool WriteBytes(const char* bytes, size_t size) override {
        while (size > 0) {
            const DWORD chunk = size < 0x10000 ? static_cast<DWORD>(size) : 0x10000;
            DWORD written = 0;
            if (!WriteFile(m_console, bytes, chunk, &written, nullptr) || written == 0)
                return false;
            bytes += written;
            size -= written;
        }
        return true;
    }

private:
    HANDLE m_console;
};

// A buffer of size characters that is cleared before its memory goes back, also on the way
// out of an exception: the text converted may be a password.
template <typename Char>
class ClearedText {
public:
    explicit ClearedText(size_t size) : m_text(new Char[size]()), m_size(size) {}
    ~ClearedText() {
        SecureZeroMemory(m_text, m_size * sizeof(Char));
        delete[] m_text;
    }
    ClearedText(const ClearedText&) = delete;
    ClearedText& operator=(const ClearedText&) = delete;
    Char* Data() { return m_text; }

private:
    Char* m_text;
    size_t m_size;
};

// Terminated UTF-16 text as UTF-8 in *out (a lone surrogate becomes U+FFFD).
bool ToUtf8(const wchar_t* wide, std::string* out) {
    const int length = static_cast<int>(wcslen(wide));
    if (length == 0)
        return true;
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return false;
    out->resize(static_cast<size_t>(bytes));
    return WideCharToMultiByte(CP_UTF8, 0, wide, length, &(*out)[0], bytes, nullptr, nullptr) ==
           bytes;
}

}  // namespace

ProgramArguments::ProgramArguments(int, char**) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return;
    bool read = true;
    try {
        m_texts.resize(count > 0 ? static_cast<size_t>(count) : 0);
        for (int i = 0; i < count && read; ++i)
            read = ToUtf8(wide[i], &m_texts[static_cast<size_t>(i)]);
    } catch (const std::bad_alloc&) {
        read = false;
    }
    // The block holds the arguments, which may hold a password.
    for (int i = 0; i < count; ++i)
        SecureZeroMemory(wide[i], wcslen(wide[i]) * sizeof(wchar_t));
    LocalFree(wide);
    if (read)
        Point();
}

bool Utf8ToSystemText(const std::string& utf8, std::string* out) {
    out->clear();
    if (utf8.empty())
        return true;
    if (utf8.size() > kMaxText)
        return false;
    const int length = static_cast<int>(utf8.size());
    const int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (units <= 0)
        return false;
    ClearedText<wchar_t> wide(static_cast<size_t>(units));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.Data(), units);
    const UINT codePage = SystemTextCodePage();
    // No best fit: "\u0101" must not become "a", which names another file. UTF-8 takes no
    // such flags (and holds every character).
    const bool unicode = codePage == CP_UTF8;
    const DWORD flags = unicode ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* pUsedDefault = unicode ? nullptr : &usedDefault;
    const int bytes =
        WideCharToMultiByte(codePage, flags, wide.Data(), units, nullptr, 0, nullptr, pUsedDefault);
    if (bytes <= 0 || usedDefault)
        return false;
    ClearedText<char> text(static_cast<size_t>(bytes));
    WideCharToMultiByte(codePage, flags, wide.Data(), units, text.Data(), bytes, nullptr,
                        pUsedDefault);
    // Only a text that reads back as the same characters is the same name.
    ClearedText<wchar_t> back(static_cast<size_t>(units) + 1);
    const int backUnits =
        MultiByteToWideChar(codePage, 0, text.Data(), bytes, back.Data(), units + 1);
    if (usedDefault || backUnits != units ||
        std::wmemcmp(back.Data(), wide.Data(), static_cast<size_t>(units)) != 0)
        return false;
    out->assign(text.Data(), static_cast<size_t>(bytes));
    return true;
}

std::string SystemTextToUtf8(const std::string& text) {
    std::string utf8;
    const int length = text.size() <= kMaxText ? static_cast<int>(text.size()) : 0;
    const UINT codePage = SystemTextCodePage();
    const int units =
        length > 0 ? MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0) : 0;
    if (units > 0) {
        std::wstring wide(static_cast<size_t>(units) + 1, L'\0');
        MultiByteToWideChar(codePage, 0, text.data(), length, &wide[0], units);
        if (ToUtf8(wide.c_str(), &utf8))
            return utf8;
    }
    utf8.assign(text.data(), text.size());  // not converted: the bytes as they are
    return utf8;
}

unsigned SystemTextCodePage() {
    const UINT codePage = win::FileApiCodePage();
    return codePage == CP_OEMCP ? GetOEMCP() : (codePage == CP_ACP ? GetACP() : codePage);
}

void SetBinaryMode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

struct ConsoleStreams::State {
    int savedFds[3] = {-1, -1, -1};  // by descriptor: the console as it was, for the restore
    HANDLE readEnd = nullptr;
    HANDLE console = nullptr;  // the handle of a saved descriptor: the pump writes to it
    HANDLE thread = nullptr;
};

namespace {

DWORD WINAPI PumpToConsole(void* parameter) {
    ConsoleStreams::State* state = static_cast<ConsoleStreams::State*>(parameter);
    ConsoleDevice device(state->console);
    Utf8StreamWriter writer(device);
    char buffer[4096];
    DWORD got = 0;
    // A console that fails is still drained, so the program never blocks on a full pipe.
    while (ReadFile(state->readEnd, buffer, sizeof(buffer), &got, nullptr)) {
        if (got > 0)
            writer.Write(buffer, got);
    }
    writer.Finish();
    return 0;
}

void Release(ConsoleStreams::State* state) {
    if (state == nullptr)
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    // Putting the consoles back closes the pipe's write ends: the pump reads to the end of
    // what was written and stops.
    for (int fd = kStandardOutputFd; fd <= kStandardErrorFd; ++fd) {
        if (state->savedFds[fd] >= 0)
            _dup2(state->savedFds[fd], fd);
    }
    if (state->thread != nullptr) {
        WaitForSingleObject(state->thread, INFINITE);
        CloseHandle(state->thread);
    }
    for (int fd = kStandardOutputFd; fd <= kStandardErrorFd; ++fd) {
        if (state->savedFds[fd] >= 0)
            _close(state->savedFds[fd]);
    }
    CloseHandle(state->readEnd);
    delete state;
}

}  // namespace

ConsoleStreams::ConsoleStreams() {
    const bool consoles[3] = {false, IsConsoleHandle(HandleOf(kStandardOutputFd)),
                              IsConsoleHandle(HandleOf(kStandardErrorFd))};
    if (!consoles[kStandardOutputFd] && !consoles[kStandardErrorFd])
        return;
    State* state = new (std::nothrow) State;
    if (state == nullptr)
        return;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&state->readEnd, &writeEnd, nullptr, 0)) {
        delete state;
        return;
    }
    const int pipeFd = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_TEXT);
    if (pipeFd < 0) {
        CloseHandle(writeEnd);
        CloseHandle(state->readEnd);
        delete state;
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    bool ok = true;
    for (int fd = kStandardOutputFd; fd <= kStandardErrorFd && ok; ++fd) {
        if (!consoles[fd])
            continue;
        state->savedFds[fd] = _dup(fd);
        ok = state->savedFds[fd] >= 0 && _dup2(pipeFd, fd) == 0;
        if (ok && state->console == nullptr)
            state->console = HandleOf(state->savedFds[fd]);
    }
    _close(pipeFd);
    if (ok) {
        state->thread = CreateThread(nullptr, 0, PumpToConsole, state, 0, nullptr);
        ok = state->thread != nullptr;
    }
    if (ok)
        m_state = state;
    else
        Release(state);  // puts back what was taken over
}

ConsoleStreams::~ConsoleStreams() { Release(m_state); }

}  // namespace platform
}  // namespace velmora
