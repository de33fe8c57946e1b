// Clearing of secrets with stores the compiler may not drop.
#include "crypto/secure_clear.h"

#include <cstring>

namespace velmora {

#if defined(__GNUC__) || defined(__clang__)

// memset at its full speed; the empty statement after it claims to read the memory through
// data, so the stores cannot be dropped as dead even when the memory is released next.
void SecureClear(void* data, size_t size) {
    if (data == nullptr || size == 0)
        return;
    std::memset(data, 0, size);
    __asm__ __volatile__("" : : "r"(data) : "memory");
}

#else

namespace {

// Called through a volatile pointer, memset cannot be known to the compiler, so the call
// stays.
void* (*const volatile kClearBytes)(void*, int, size_t) = &std::memset;

}  // namespace

void SecureClear(void* data, size_t size) {
    if (data == nullptr || size == 0)
        return;
    kClearBytes(data, 0, size);
}

#endif

}  // namespace velmora
