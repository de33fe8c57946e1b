// Random bytes from the operating system's generator, for secrets such as the token of the
// tool's local page: Linux getrandom (falling back to /dev/urandom), Windows
// BCryptGenRandom with the system's preferred generator. Only the tool links this.
#ifndef VELMORA_PLATFORM_RANDOM_SOURCE_H
#define VELMORA_PLATFORM_RANDOM_SOURCE_H

#include <cstddef>

namespace velmora {
namespace platform {

// Fills size bytes; false when the system's generator gave none (the buffer is then not
// to be used).
bool FillRandomBytes(void* buffer, size_t size);

}  // namespace platform
}  // namespace velmora

#endif
