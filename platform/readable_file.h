// The operating system's file open for reading (FileReader of files.h): opened without ever
// blocking, saying what stands at the path when it can't be read: nothing, something we may
// not read, or something that is not a regular file (a folder, a FIFO, a device node, a
// socket).
#ifndef VELMORA_PLATFORM_READABLE_FILE_H
#define VELMORA_PLATFORM_READABLE_FILE_H

#include <cstddef>
#include <cstdint>

#include "platform/files.h"

namespace velmora {
namespace platform {

// One file open for reading. The open never blocks: a FIFO without a writer, a terminal or a
// device is recognised from its type and closed again at once.
//   Linux: open(O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), fstat; anything but a regular
//          file is closed; then O_NONBLOCK is cleared for the reads.
//   Windows: CreateFileA(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
//          OPEN_EXISTING), asked again for up to about half a second while another program
//          holds the file without sharing it (ERROR_SHARING_VIOLATION); GetFileType must be
//          FILE_TYPE_DISK; a folder is kNotRegularFile. From the open to the close the file's
//          save gate is held (platform/win/save_gate.h), so that no save of the library has
//          to rename over it.
// Symbolic links are followed. Not for use by two threads at once; the object owns its
// handle and closes it in the destructor. Size and Read as FileReader says.
class ReadableFile final : public FileReader {
public:
    ReadableFile();
    ~ReadableFile() override;
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    // Closes what was open, then opens path. The file is open exactly when kOpened is returned.
    ReadOpenStatus Open(const char* path);
    // True between a successful Open and Close.
    bool IsOpen() const { return m_handle != -1; }
    int64_t Size() const override { return m_size; }
    int64_t Read(void* buffer, size_t size) override;
    // Closes the file, if any. Safe to call at any time.
    void Close();

private:
    intptr_t m_handle;  // the open file, or -1
    int64_t m_size;
    intptr_t m_gate;  // Windows: the save gate held while the file is open (or 0); Linux: unused
};

}  // namespace platform
}  // namespace velmora

#endif
