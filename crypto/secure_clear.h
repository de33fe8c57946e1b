// Clearing of secrets (key material, password copies) that the compiler may not drop.
#ifndef VELMORA_CRYPTO_SECURE_CLEAR_H
#define VELMORA_CRYPTO_SECURE_CLEAR_H

#include <cstddef>

namespace velmora {

// Sets `size` bytes at `data` to zero, at memset's speed, in a way the compiler may not drop
// even when the memory is never read again.
void SecureClear(void* data, size_t size);

}  // namespace velmora

#endif
