// Files as the library uses them: opened for reading without ever blocking, probed before a
// read or a replace, and replaced in one step. FileApi is the interface; the operating
// system's implementation is ReadableFile (readable_file.h), the probes of file_probe.h and
// ReplacementFile (file_replace.h), and tests hand in an in-memory file system.
#ifndef VELMORA_PLATFORM_FILES_H
#define VELMORA_PLATFORM_FILES_H

#include <cstddef>
#include <cstdint>
#include <memory>

namespace velmora {
namespace platform {

// What an open for reading found at a path.
enum class ReadOpenStatus {
    kOpened,          // a regular file, open for reading
    kMissing,         // nothing at the path (also a symbolic link that names nothing, or a
                      // folder of the path that does not exist)
    kDenied,          // a file is there but may not be read: no permission, or (Windows) it
                      // is locked by another program
    kNotRegularFile,  // a folder, FIFO, device node, socket or the like: never read as a file
    kError,           // any other failure (a null or too long path, a loop of links, ...)
    kOutOfMemory,     // no memory for the open file's object
};

// What stands under a path.
enum class PathPresence {
    kAbsent,   // nothing under this name (its folder may be missing too)
    kPresent,  // something is there: a file (readable or not, locked or not) or a folder
    kUnknown,  // the system would not say (for instance access to the folder is denied)
};

// The cause of a failed step of a replace; kOk when it succeeded.
enum class ReplaceStatus {
    kOk = 0,
    kBadArgument,     // a null or empty path; Write or Commit with no temporary file open
    kDevice,          // not a regular file: a character or block device node
    kFifo,            // not a regular file: a FIFO (a named pipe)
    kSocket,          // not a regular file: a socket
    kFolder,          // not a regular file: a folder
    kUnresolvedLink,  // a symbolic link that names nothing, loops, or changed while saving
    kDenied,          // no permission: the folder can't take a new file, the file is locked
    kReadOnly,        // the file may not be written (read-only mode or attribute), or the
                      // file system is mounted read-only
    kFolderMissing,   // the folder of the path does not exist, or a part of it is no folder
    kNameTooLong,     // the path or one of its names passes the system's limit
    kNoSpace,         // the disk or the user's quota is full, or the file passes a size limit
    kIoError,         // the device reported an error while writing or flushing
    kOtherError,      // any other failure of the system
    kOutOfMemory,     // no memory for the replacement's object
    kInUse,           // Windows: another program holds the file open without letting it be
                      // replaced, for longer than a save waits
    kWrittenPartly,   // a save in place failed after it had begun to write into the file:
                      // the file may hold a part of the new content
};

// One file open for reading; the object owns the open file and closes it when destroyed.
// Not for use by two threads at once.
class FileReader {
public:
    virtual ~FileReader() = default;
    // The size of the file when it was opened, in bytes; -1 when no file is open.
    virtual int64_t Size() const = 0;
    // Reads up to size bytes from the current position into buffer, going on after short
    // reads until size bytes are read or the file ends. Returns the number read (less than
    // size only at the end of the file, 0 there), or -1 on a read error or when no file is
    // open. size 0 reads nothing and returns 0.
    virtual int64_t Read(void* buffer, size_t size) = 0;
};

// The new content of one file on its way to replacing the file. Until Commit succeeds the
// file keeps its old content; an object destroyed before that discards what was written.
// Not for use by two threads at once.
class FileReplacer {
public:
    virtual ~FileReplacer() = default;
    // Appends size bytes. kOk when all were written; otherwise what was written is kept
    // until Commit or Discard (Commit after a failed Write is the caller's choice).
    virtual ReplaceStatus Write(const void* data, size_t size) = 0;
    // Flushes what was written to the disk and puts it in the place of the file. kOk on
    // success; on failure what was written is dropped and the file is left as it was. A
    // path that meanwhile holds anything but a regular file is still not replaced.
    virtual ReplaceStatus Commit() = 0;
    // Drops what was written; the file keeps its old content. Safe to call at any time.
    virtual void Discard() = 0;
    // True when Commit writes into the file itself rather than putting a new file in its
    // place (its folder refuses new files, the file itself may be written).
    virtual bool InPlace() const { return false; }
};

// The file system. Paths are in the system's own form (ANSI code page on Windows). Every
// call may be made by several threads at once; the objects it gives are used by one.
class FileApi {
public:
    virtual ~FileApi() = default;

    // Opens path for reading without ever blocking: a FIFO without a writer, a terminal or
    // a device is recognised from its type and not read. Symbolic links are followed. On
    // kOpened stores the open file in *result; on any other status stores null there.
    virtual ReadOpenStatus OpenForReading(const char* path,
                                          std::unique_ptr<FileReader>* result) = 0;

    // What OpenForReading would say of path, with nothing left open: kOpened only for a
    // regular file that can be opened for reading with no sharing restriction (other
    // readers and writers allowed). Never blocks.
    virtual ReadOpenStatus ProbeForReading(const char* path) = 0;

    // What stands under path, links not followed. Used before a file is replaced: only
    // kAbsent means that writing a new file cannot lose an old one.
    virtual PathPresence QueryPresence(const char* path) = 0;

    // Begins replacing the file target: decides what target is (nothing, a regular file, a
    // link to one; anything else is never replaced) and makes room for its new content. On
    // kOk stores the replacement in *result; on any other status stores null there, and
    // nothing was made and target is untouched.
    virtual ReplaceStatus OpenReplacement(const char* target,
                                          std::unique_ptr<FileReplacer>* result) = 0;
};

}  // namespace platform
}  // namespace velmora

#endif
