#include "platform/random_source.h"

#include <windows.h>
#include <bcrypt.h>

namespace velmora {
namespace platform {

bool FillRandomBytes(void* buffer, size_t size) {
    unsigned char* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ULONG chunk = size > 0x10000 ? 0x10000 : static_cast<ULONG>(size);
        if (BCryptGenRandom(nullptr, out, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
            return false;
        out += chunk;
        size -= chunk;
    }
    return true;
}

}  // namespace platform
}  // namespace velmora
