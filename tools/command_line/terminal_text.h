// Text between the library's GBK (code page 936) and the terminal's UTF-8, through the
// platform code-page layer, and the column widths of UTF-8 text in a terminal.
#ifndef VELMORA_TOOLS_COMMAND_LINE_TERMINAL_TEXT_H
#define VELMORA_TOOLS_COMMAND_LINE_TERMINAL_TEXT_H

#include <cstddef>
#include <string>

namespace velmora {
namespace tool {

// GBK bytes (up to the terminator or length bytes) as UTF-8. Bytes that are no GBK
// character become U+FFFD, as the platform layer converts them.
std::string GbkToUtf8(const char* text);
std::string GbkToUtf8(const char* text, size_t length);

// UTF-8 as GBK. Characters GBK lacks become "?"; *lossless (when given) tells whether the
// text survived the trip whole.
std::string Utf8ToGbk(const std::string& text, bool* lossless = nullptr);

// A command-line argument that names a document text (a tag) in GBK. The arguments are
// UTF-8 on every system (Windows: read from the wide command line).
std::string ArgumentToGbk(const char* argument);

// A FILE argument (UTF-8) as the path the library takes, in the system's form (Windows: the
// ANSI code page of the file functions). False, with *error "<argument>: ..." saying why,
// when the name has a character that form lacks: no other file is ever named instead.
bool ArgumentToPath(const std::string& argument, std::string* path, std::string* error);

// A path in the system's form as UTF-8, for the tool's messages.
std::string PathToUtf8(const std::string& path);

// The number of terminal columns the UTF-8 text takes: two for East Asian wide characters,
// one for every other character.
size_t DisplayWidth(const std::string& text);

// UTF-8 text as one line of a terminal: every control character (U+0000 to U+001F, U+007F
// and U+0080 to U+009F) becomes a visible escape, "\t", "\n", "\r" or "\xNN" ("\u0085" for
// the C1 ones), so a text from a document can neither break a table's rows nor send the
// terminal a command. Every other character stays.
std::string EscapeControls(const std::string& text);

// text followed by spaces up to width columns (text wider than that stays whole).
std::string PadToWidth(const std::string& text, size_t width);

// Whether bytes [0, length) of GBK text end inside a double-byte character.
bool EndsInsideGbkCharacter(const char* text, size_t length);

}  // namespace tool
}  // namespace velmora

#endif
