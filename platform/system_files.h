// The operating system's files behind FileApi, the same on every system: ReadableFile, the
// probes of file_probe.h and ReplacementFile do the work.
#ifndef VELMORA_PLATFORM_SYSTEM_FILES_H
#define VELMORA_PLATFORM_SYSTEM_FILES_H

#include "platform/files.h"

namespace velmora {
namespace platform {

// Keeps no state.
class SystemFiles final : public FileApi {
public:
    ReadOpenStatus OpenForReading(const char* path, std::unique_ptr<FileReader>* result) override;
    ReadOpenStatus ProbeForReading(const char* path) override;
    PathPresence QueryPresence(const char* path) override;
    ReplaceStatus OpenReplacement(const char* target,
                                  std::unique_ptr<FileReplacer>* result) override;
};

}  // namespace platform
}  // namespace velmora

#endif
