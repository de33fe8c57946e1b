// The console side on Linux: the arguments are the bytes given, file names are bytes, and a
// terminal takes the UTF-8 output as it is, so the streams are left alone.
#include "platform/console.h"

#include <new>

#include "platform/code_page.h"

namespace velmora {
namespace platform {

ProgramArguments::ProgramArguments(int argc, char** argv) {
    try {
        m_texts.reserve(argc > 0 ? static_cast<size_t>(argc) : 0);
        for (int i = 0; i < argc; ++i)
            m_texts.emplace_back(argv[i] != nullptr ? argv[i] : "");
    } catch (const std::bad_alloc&) {
        return;
    }
    Point();
}

bool Utf8ToSystemText(const std::string& utf8, std::string* out) {
    *out = utf8;
    return true;
}

std::string SystemTextToUtf8(const std::string& text) { return text; }

unsigned SystemTextCodePage() { return kCodePageUtf8; }

void SetBinaryMode(std::FILE*) {}

ConsoleStreams::ConsoleStreams() = default;

ConsoleStreams::~ConsoleStreams() = default;

}  // namespace platform
}  // namespace velmora
