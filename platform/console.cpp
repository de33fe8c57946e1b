// What the console side shares on every system: writing UTF-8 to a standard stream, the
// standard input and output as bytes, and clearing the argument copies.
#include "platform/console.h"

#include <cstdio>
#include <new>

#include "platform/code_page.h"

namespace velmora {
namespace platform {

namespace {

// UTF-16 units converted at a time; a UTF-8 byte never gives more than one unit.
constexpr size_t kWideChunk = 1024;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The bytes a sequence that starts with lead takes (1 for a byte that starts none).
size_t SequenceLength(char lead) {
    const unsigned char b = static_cast<unsigned char>(lead);
    if (b >= 0xF0 && b <= 0xF7)
        return 4;
    if (b >= 0xE0)
        return b <= 0xEF ? 3 : 1;
    if (b >= 0xC0)
        return 2;
    return 1;
}

// The number of bytes at the end of text that begin a sequence whose rest has not come.
size_t CutTail(const char* text, size_t size) {
    for (size_t back = 1; back <= 3 && back <= size; ++back) {
        const char c = text[size - back];
        if (IsContinuation(c))
            continue;
        return SequenceLength(c) > back ? back : 0;
    }
    return 0;
}

// Zeroes size bytes through a volatile pointer, so that the stores are kept.
void ClearBytes(char* data, size_t size) {
    volatile char* p = data;
    for (size_t i = 0; i < size; ++i)
        p[i] = 0;
}

}  // namespace

bool Utf8StreamWriter::Write(const char* text, size_t size) {
    if (text == nullptr || size == 0)
        return true;
    if (m_console < 0)
        m_console = m_device.IsConsole() ? 1 : 0;
    if (m_console == 0)
        return m_device.WriteBytes(text, size);
    return WriteToConsole(text, size);
}

bool Utf8StreamWriter::WriteToConsole(const char* text, size_t size) {
    bool ok = true;
    size_t i = 0;
    if (m_heldSize > 0) {
        // The rest of the character cut at the end of the last write.
        const size_t need = SequenceLength(m_held[0]);
        while (m_heldSize < need && i < size && IsContinuation(text[i]))
            m_held[m_heldSize++] = text[i++];
        if (m_heldSize < need && i == size)
            return true;
        char16_t unit[4];
        const int units =
            MultiByteToWide(kCodePageUtf8, m_held, static_cast<int>(m_heldSize), unit, 4);
        m_heldSize = 0;
        if (units > 0)
            ok = m_device.WriteWide(unit, static_cast<size_t>(units));
    }
    const size_t tail = CutTail(text + i, size - i);
    const size_t end = size - tail;
    for (size_t k = 0; k < tail; ++k)
        m_held[k] = text[end + k];
    m_heldSize = tail;
    char16_t wide[kWideChunk];
    while (i < end) {
        size_t chunk = end - i < kWideChunk ? end - i : kWideChunk;
        // Never end a chunk inside a character.
        while (chunk < end - i && chunk > kWideChunk - 4 && IsContinuation(text[i + chunk]))
            --chunk;
        const int units = MultiByteToWide(kCodePageUtf8, text + i, static_cast<int>(chunk), wide,
                                          static_cast<int>(kWideChunk));
        if (units > 0 && !m_device.WriteWide(wide, static_cast<size_t>(units)))
            ok = false;
        i += chunk;
    }
    return ok;
}

bool Utf8StreamWriter::Finish() {
    if (m_heldSize == 0 || m_console != 1) {
        m_heldSize = 0;
        return true;
    }
    char16_t unit[4];
    const int units = MultiByteToWide(kCodePageUtf8, m_held, static_cast<int>(m_heldSize), unit, 4);
    m_heldSize = 0;
    return units <= 0 || m_device.WriteWide(unit, static_cast<size_t>(units));
}

bool ReadStandardInput(size_t limit, std::string* bytes) {
    SetBinaryMode(stdin);
    char buffer[8192];
    size_t read = 0;
    bool ok = true;
    try {
        while (read < limit) {
            const size_t want = limit - read < sizeof(buffer) ? limit - read : sizeof(buffer);
            const size_t got = std::fread(buffer, 1, want, stdin);
            bytes->append(buffer, got);
            read += got;
            if (got < want)
                break;
        }
        ok = std::ferror(stdin) == 0;
    } catch (...) {
        ClearBytes(buffer, sizeof(buffer));
        throw;
    }
    ClearBytes(buffer, sizeof(buffer));
    return ok;
}

bool WriteStandardOutput(const char* bytes, size_t size) {
    std::fflush(stdout);
    SetBinaryMode(stdout);
    const bool written = size == 0 || std::fwrite(bytes, 1, size, stdout) == size;
    return std::fflush(stdout) == 0 && written;
}

bool ProgramArguments::Point() {
    try {
        m_pointers.reserve(m_texts.size() + 1);
        for (const std::string& text : m_texts)
            m_pointers.push_back(text.c_str());
        m_pointers.push_back(nullptr);
    } catch (const std::bad_alloc&) {
        m_pointers.clear();
        return false;
    }
    m_count = static_cast<int>(m_texts.size());
    m_read = true;
    return true;
}

ProgramArguments::~ProgramArguments() {
    for (std::string& text : m_texts) {
        if (!text.empty())
            ClearBytes(&text[0], text.size());
    }
}

}  // namespace platform
}  // namespace velmora
