// The operating system's replace of a file in one step (FileReplacer of files.h): the new
// content goes to a temporary file in the same folder, is flushed to the disk and then takes
// the file's place, so the file holds either its old content or all of the new one, never a
// part.
//
// What is replaced:
// - Nothing at the path: a new file is made there (the folder must exist).
// - A regular file: replaced. The new file keeps on Linux the old one's mode, and its owner
//   and group where the system permits (always for root; the group for an owner who belongs
//   to it); on Windows its hidden, system, archive and not-indexed attributes. Access
//   control lists and extended attributes are not carried over.
// - A symbolic link (every level, Linux realpath) that leads to a regular file: that file is
//   replaced, in its own folder; the link stays as it is. A link that leads nowhere (dangling,
//   a loop) fails with kUnresolvedLink, one that leads to anything else fails with the
//   status of what it leads to.
// - Anything that is not a regular file (a folder, FIFO, device node, socket; on Windows also
//   a reserved device name such as NUL or COM1 and a \\.\ device path) is never replaced:
//   Open fails with its status and the path stays as it was.
// - A file with several hard links: the saved path gets a new file of its own; the other
//   names keep the old content (and the old file).
//
// Saving in place. A folder that refuses a new file (no right to add names to it) while the
// file itself may be written (a program installed in a protected folder, its document given
// write rights) gets its file rewritten in place, as the only way to save there: Open opens
// the file itself and InPlace() says so; Write only gathers the new content in memory; Commit
// first reserves room for all of it without changing the file (Linux: fallocate with
// FALLOC_FL_KEEP_SIZE; Windows: the file lengthened to the new size where it grows), and
// only then writes it from the start, flushes, cuts the file to the new length and flushes
// again. A full disk, or a file system that can't reserve room, so refuses the save with
// the file as it was. What can still fail after the writing began (a device error) leaves
// the file partly written and is reported as kWrittenPartly, never as success. A save in
// place changes the content of every hard link of the file, and a reader (of another
// program, or on Linux) may see the file while it is rewritten; on Windows the file is
// opened without sharing for the rewrite, so the library's own readers wait for it.
//
// Temporary files: a short name in the target's folder (Linux ".velmora-<16 hex>-<8 hex>.tmp",
// Windows "~vm<8 hex>.tmp", the first hex digits from the target's name), so any name the
// system allows can be saved. While a save runs its temporary file is held (Linux: an
// exclusive flock; Windows: open shared only for reading and deletion). A save that is killed
// leaves its temporary file behind; the next save of the same file removes every temporary
// file of that file's name that nobody holds, and never one that a running save holds, so
// two uncoordinated saves of one file never disturb each other: each either completes (the
// last one to commit wins) or fails on its own. Where the file system has no locks (Linux
// flock unsupported) left-over temporary files are kept, not guessed at. (An unnamed
// temporary file, Linux O_TMPFILE, would still need a name of its own before the rename
// over the target, and not every file system has it; so the named one is used everywhere.)
//
// The statuses (ReplaceStatus, files.h) carry the cause of a failure. After any failure the
// path is as it was and no temporary file of this object remains.
#ifndef VELMORA_PLATFORM_FILE_REPLACE_H
#define VELMORA_PLATFORM_FILE_REPLACE_H

#include <cstddef>
#include <cstdint>

#include "platform/files.h"
#include "platform/pending_bytes.h"

namespace velmora {
namespace platform {

class ReplacementFile final : public FileReplacer {
public:
    ReplacementFile();
    // Discards a temporary file that was not committed.
    ~ReplacementFile() override;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Decides what target is (see above), clears left-over temporary files of its name and
    // creates a new, empty temporary file beside it. kOk on success; otherwise nothing was
    // created and target is untouched.
    ReplaceStatus Open(const char* target);
    // Appends size bytes. kOk when all were written; otherwise the temporary file is kept
    // until Commit or Discard (Commit after a failed Write is the caller's choice).
    ReplaceStatus Write(const void* data, size_t size) override;
    // Flushes the temporary file to the disk and puts it in the place of target (Linux:
    // fsync, a last check that target is still absent or a regular file, rename, fsync of the
    // folder; Windows: FlushFileBuffers, the same check, MoveFileExA with
    // MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, tried again for up to about a
    // second while another program holds the target open without sharing it for deletion,
    // which Windows does not replace; then kInUse). kOk on success; on failure the
    // temporary file is removed and target is left as it was.
    ReplaceStatus Commit() override;
    // Closes and removes the temporary file, if any; a save in place is dropped unwritten.
    void Discard() override;
    bool InPlace() const override { return m_bInPlace; }

    // The temporary file's path while one is open, else the empty text.
    const char* TemporaryPath() const { return m_szTemporary; }
    // The file that Commit replaces (a link resolved), from a successful Open until the next
    // Open; else the empty text.
    const char* TargetPath() const { return m_szTarget; }

    enum { kMaxPath = 4096 };

private:
    intptr_t m_handle;       // the open temporary file, or -1
    intptr_t m_folder;       // Linux: the target's folder, open, or -1; Windows: unused
    size_t m_nameOffset;     // where the target's own name starts in m_szTarget
    bool m_bInPlace;         // the target is rewritten in place (see above)
    PendingBytes m_pending;  // in place: the new content until Commit
    char m_szTarget[kMaxPath];
    char m_szTemporary[kMaxPath + 64];
};

}  // namespace platform
}  // namespace velmora

#endif
