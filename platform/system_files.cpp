/*
 * Adapts the concrete file classes and probe functions to FileApi. Both open methods clear the
 * caller's result first, call Open on a new heap object, and hand over ownership only on success,
 * so after any failure the caller holds null.
 */
#include "platform/system_files.h"

#include <new>
#include <utility>

#include "platform/file_probe.h"
#include "platform/file_replace.h"
#include "platform/readable_file.h"

namespace velmora {
namespace platform {

ReadOpenStatus SystemFiles::OpenForReading(const char* path, std::unique_ptr<FileReader>* result) {
    result->reset();
    // The nothrow form turns a failed allocation into a status the caller can test, not an
    // exception.
    std::unique_ptr<ReadableFile> file(new (std::nothrow) ReadableFile);
    if (!file)
        return ReadOpenStatus::kOutOfMemory;
    const ReadOpenStatus status = file->Open(path);
    if (status == ReadOpenStatus::kOpened)
        *result = std::move(file);
    return status;
}

ReadOpenStatus SystemFiles::ProbeForReading(const char* path) { return ProbeFileForReading(path); }

PathPresence SystemFiles::QueryPresence(const char* path) { return QueryPathPresence(path); }

ReplaceStatus SystemFiles::OpenReplacement(const char* target,
                                           std::unique_ptr<FileReplacer>* result) {
    result->reset();
    // About 8 KB of paths: on the heap rather than on the caller's stack.
    std::unique_ptr<ReplacementFile> file(new (std::nothrow) ReplacementFile);
    if (!file)
        return ReplaceStatus::kOutOfMemory;
    const ReplaceStatus status = file->Open(target);
    // On any other status, file still owns the object and deletes it on return.
    if (status == ReplaceStatus::kOk)
        *result = std::move(file);
    return status;
}

}  // namespace platform
}  // namespace velmora
