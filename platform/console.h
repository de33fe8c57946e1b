// The program's side of the console, for the command-line tool: its arguments as UTF-8,
// texts between UTF-8 and the form the system's file functions take, and standard output
// and error that show UTF-8 text whole on a console; the standard input and output as bytes.
//
// On Windows a console shows wide characters (WriteConsoleW) in any code page, while bytes
// written to it are read in the console's own code page; a file or pipe gets the UTF-8 bytes
// as they are. On Linux the arguments are the bytes given and the streams are left alone.
// Only the tool links this (vm_console); the library never touches the console.
#ifndef VELMORA_PLATFORM_CONSOLE_H
#define VELMORA_PLATFORM_CONSOLE_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace velmora {
namespace platform {

// The program's arguments, argv[0] included, as UTF-8. Windows: read from the wide command
// line (argc and argv are not used), so that no character is lost to the ANSI code page;
// elsewhere argv's bytes as they are. The copies are zeroed when the object goes: an
// argument may be a password.
class ProgramArguments {
public:
    ProgramArguments(int argc, char** argv);
    ~ProgramArguments();
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    // False when they could not be read: memory ran out, or (Windows) the system could not
    // split the command line. Count() is then 0 and Values() null.
    bool Read() const { return m_read; }
    int Count() const { return m_count; }
    // Count() terminated texts followed by a null, as argv.
    const char* const* Values() const { return m_read ? m_pointers.data() : nullptr; }

private:
    // Makes the pointers to m_texts; false when memory ran out.
    bool Point();

    std::vector<std::string> m_texts;
    std::vector<const char*> m_pointers;
    int m_count = 0;
    bool m_read = false;
};

// UTF-8 text in the form the system's file functions take (files.h: the ANSI code page of
// the file functions on Windows). Gives false, *out left empty, when a character has no form
// there: it is never replaced by a look-alike or "?", which could name another file.
// Elsewhere the bytes as they are. Like the tool's other texts, may throw std::bad_alloc.
bool Utf8ToSystemText(const std::string& utf8, std::string* out);

// The reverse, for messages: a text of the system's file functions as UTF-8.
std::string SystemTextToUtf8(const std::string& text);

// The code page of Utf8ToSystemText's form, for messages (Windows: the file functions' code
// page, such as 936 or 1252; elsewhere 65001, UTF-8).
unsigned SystemTextCodePage();

// The standard streams as bytes, never translated: on Windows a C stream in text mode would
// turn CR LF into LF and end the input at a Ctrl-Z, so these put it into binary mode first.
// Puts stream into binary mode (Windows: _setmode _O_BINARY); elsewhere a stream is bytes
// already. Flush an output stream before.
void SetBinaryMode(std::FILE* stream);

// Appends the standard input to *bytes until it ends or limit bytes were read (the rest
// stays unread, so a caller that passes one byte more than it takes can tell "too long").
// False on a read error. The chunk buffer is cleared after use: the input may be a secret
// document.
bool ReadStandardInput(size_t limit, std::string* bytes);

// Writes size bytes to the standard output and flushes it; false when not all were written.
bool WriteStandardOutput(const char* bytes, size_t size);

// The system's side of one standard stream.
class StreamDevice {
public:
    virtual ~StreamDevice() = default;
    // Whether the stream is a console (which then takes wide characters).
    virtual bool IsConsole() = 0;
    // Writes UTF-16 units to the console (WriteConsoleW). False when not all were written.
    virtual bool WriteWide(const char16_t* units, size_t count) = 0;
    // Writes bytes as they are. False when not all were written.
    virtual bool WriteBytes(const char* bytes, size_t size) = 0;
};

// Writes UTF-8 text to one stream: to a console as UTF-16, elsewhere the bytes unchanged.
// A character cut between two calls is held until its rest comes; bytes that are no UTF-8
// become U+FFFD on a console. Asks the device once, at the first write, which it is.
class Utf8StreamWriter {
public:
    explicit Utf8StreamWriter(StreamDevice& device) : m_device(device) {}

    // False when the device did not take everything.
    bool Write(const char* text, size_t size);
    // Writes what is held (a cut character, as U+FFFD). False when the device failed.
    bool Finish();

private:
    bool WriteToConsole(const char* text, size_t size);

    StreamDevice& m_device;
    int m_console = -1;  // -1 not asked yet, 0 bytes, 1 console
    char m_held[4] = {0, 0, 0, 0};
    size_t m_heldSize = 0;
};

// While it lives, what the program writes with the C streams stdout and stderr reaches a
// console, where one of them is a console, through a Utf8StreamWriter: Chinese names show
// right in any console code page. Output into a file or pipe stays UTF-8 bytes. Make it
// first thing in main; when it goes it flushes both streams and waits until everything is
// shown. Elsewhere than Windows it does nothing.
class ConsoleStreams {
public:
    ConsoleStreams();
    ~ConsoleStreams();
    ConsoleStreams(const ConsoleStreams&) = delete;
    ConsoleStreams& operator=(const ConsoleStreams&) = delete;

    // Whether a stream was taken over (a console was found and the take-over worked).
    bool Active() const { return m_state != nullptr; }

    struct State;  // the system's side

private:
    State* m_state = nullptr;
};

}  // namespace platform
}  // namespace velmora

#endif
