// The machine fingerprint: "<processor name>*<count>;<signature>;<drive serials>".
#ifndef VELMORA_HARDWARE_FINGERPRINT_H
#define VELMORA_HARDWARE_FINGERPRINT_H

#include "platform/services.h"

namespace velmora {

constexpr int kFingerprintFieldSize = 260;
constexpr int kFingerprintDrives = 16;
constexpr int kProcessorValueSize = 1024;

// Each text below is read afresh from the registry, the processor and the devices of os.

// Writes the fingerprint into buffer (size bytes) through BoundedFormat and gives its
// result: the length written, size - 1 when cut, 0 (nothing written) when size < 1 or
// buffer is null.
int GetXUserHardInfo(char* buffer, int size, const platform::Services& os);

// The registry's processor name, trimmed of blanks, "*" and the number of processor keys;
// empty when there is no key or key 0 has no readable name. Returns out.
char* GetProcessorNameText(char* out, int size, const platform::Services& os);

// The processor signature as eight lower-case hexadecimal digits. Gives 1 when the processor
// was identified, 0 (out empty) when not; size < 1 writes nothing but still queries.
int GetProcessorIdText(char* out, int size, const platform::Services& os);

// The serial of one drive. Gives 1 when QueryDiskInfo succeeded, 0 (out empty) when not;
// size < 1 writes nothing but still probes.
int GetDiskSerialText(int driveIndex, char* out, int size, const platform::Services& os);

}  // namespace velmora

#endif
