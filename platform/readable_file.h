// Opening a file for reading without ever blocking, and saying what stands at the path when it
// can't be read: nothing, something we may not read, or something that is not a regular file
// (a folder, a FIFO, a device node, a socket).
#ifndef VELMORA_PLATFORM_READABLE_FILE_H
#define VELMORA_PLATFORM_READABLE_FILE_H

#include <cstddef>
#include <cstdint>

namespace velmora {
namespace platform {

enum class ReadOpenStatus {
    kOpened,          // a regular file, open for reading
    kMissing,         // nothing at the path (also a symbolic link that names nothing, or a
                      // folder of the path that does not exist)
    kDenied,          // a file is there but may not be read: no permission, or (Windows) it
                      // is locked by another program
    kNotRegularFile,  // a folder, FIFO, device node, socket or the like: never read as a file
    kError,           // any other failure (a null or too long path, a loop of links, ...)
};

// One file open for reading. The open never blocks: a FIFO without a writer, a terminal or a
// device is recognised from its type and closed again at once.
//   Linux: open(O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), fstat; anything but a regular
//          file is closed; then O_NONBLOCK is cleared for the reads.
//   Windows: CreateFileA(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
//          GetFileType must be FILE_TYPE_DISK; a folder is kNotRegularFile.
// Symbolic links are followed. Not for use by two threads at once; the object owns its
// handle and closes it in the destructor.
class ReadableFile {
public:
    ReadableFile();
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    // Closes what was open, then opens path. The file is open exactly when kOpened is returned.
    ReadOpenStatus Open(const char* path);
    // True between a successful Open and Close.
    bool IsOpen() const { return m_handle != -1; }
    // The size of the file when it was opened, in bytes; -1 when no file is open.
    int64_t Size() const { return m_size; }
    // Reads up to size bytes from the current position into buffer, going on after short
    // reads until size bytes are read or the file ends. Returns the number read (less than
    // size only at the end of the file, 0 there), or -1 on a read error or when no file is
    // open. size 0 reads nothing and returns 0.
    int64_t Read(void* buffer, size_t size);
    // Closes the file, if any. Safe to call at any time.
    void Close();

private:
    intptr_t m_handle;  // the open file, or -1
    int64_t m_size;
};

}  // namespace platform
}  // namespace velmora

#endif
