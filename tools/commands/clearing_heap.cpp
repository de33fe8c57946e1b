// The allocation functions of the velmora program: every block is cleared before it goes back
// to the heap. The commands copy what they read from a document into strings, tables and
// messages, from encrypted documents too (host addresses, names, prompts); clearing each
// released block keeps none of those copies in freed memory, whoever made them. Linked into
// the program only: the library, which the trading client loads, keeps the client's own
// allocation functions, and the tests that run the tool in their own process have theirs.
#include <cstddef>
#include <cstdlib>
#include <new>

#include <malloc.h>

#include "crypto/secure_clear.h"

namespace {

void* Allocate(std::size_t size) noexcept { return std::malloc(size != 0 ? size : 1); }

void* AllocateOrThrow(std::size_t size) {
    for (;;) {
        if (void* p = Allocate(size))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

// The whole block as the heap holds it is cleared, also the bytes behind the size asked for,
// which may hold what an earlier block there held.
void Release(void* p) noexcept {
    if (p == nullptr)
        return;
#if defined(_WIN32)
    velmora::SecureClear(p, _msize(p));
#else
    velmora::SecureClear(p, malloc_usable_size(p));
#endif
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
