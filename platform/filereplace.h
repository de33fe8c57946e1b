// Replacing a file in one step: the new content goes to a temporary file in the same folder,
// is flushed to the disk and then takes the file's place, so the file holds either its old
// content or all of the new one, never a part.
#ifndef VELMORA_PLATFORM_FILEREPLACE_H
#define VELMORA_PLATFORM_FILEREPLACE_H

#include <cstddef>
#include <cstdint>

namespace velmora {
namespace platform {

class ReplacementFile {
public:
    ReplacementFile();
    // Discards a temporary file that was not committed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Creates a new, empty temporary file in the folder of target. 1 on success; 0 when the
    // folder does not exist, can't be written or the name is too long.
    int Open(const char* target);
    // Appends size bytes. 1 when all were written, 0 otherwise.
    int Write(const void* data, size_t size);
    // Flushes the temporary file to the disk, closes it and puts it in the place of target
    // (Windows: MoveFileExA with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH; Linux:
    // fsync, rename, fsync of the folder). 1 on success; on failure the temporary file is
    // removed and target is left as it was.
    int Commit();
    // Closes and removes the temporary file, if any.
    void Discard();

    // The temporary file's name while one is open, else the empty text.
    const char* TemporaryPath() const { return m_szTemporary; }

    enum { kMaxPath = 4096 };

private:
    intptr_t m_handle;  // the open temporary file, or -1
    char m_szTarget[kMaxPath];
    char m_szTemporary[kMaxPath];
};

}  // namespace platform
}  // namespace velmora

#endif
