// The probes for reading, the same on every system: ReadableFile does the work.
#include "platform/file_probe.h"

namespace velmora {
namespace platform {

ReadOpenStatus ProbeFileForReading(const char* path) {
    ReadableFile file;
    return file.Open(path);
}

int CanOpenFileForReading(const char* path) {
    return ProbeFileForReading(path) == ReadOpenStatus::kOpened ? 1 : 0;
}

}  // namespace platform
}  // namespace velmora
