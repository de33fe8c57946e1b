#include "testkit/watched_heap.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Which allocations fail while an AllocationFault lives, and what came.
struct Fault {
    bool armed;
    long failAt;
    bool fromThenOn;
    long allocations;  // asked for while armed
    bool failed;
    bool failedThrowing;
};
Fault g_fault = {false, -1, false, 0, false, false};

// What the replaced operator delete looks for while a Watching lives, and what it saw.
struct ReleaseWatch {
    bool armed;
    const std::vector<std::string>* markers;
    int released;            // blocks released while armed
    int releasedWithMarker;  // of those, the ones that still held a marker
};
ReleaseWatch g_watch = {false, nullptr, 0, 0};

// Counts an allocation; true when it is to fail.
bool FailsNow(bool throwing) {
    if (!g_fault.armed)
        return false;
    const long number = g_fault.allocations++;
    if (g_fault.failAt < 0 || number < g_fault.failAt ||
        (number > g_fault.failAt && !g_fault.fromThenOn))
        return false;
    if (!g_fault.failed)
        g_fault.failedThrowing = throwing;
    g_fault.failed = true;
    return true;
}

bool Holds(const unsigned char* block, size_t size, const std::string& pattern) {
    const size_t length = pattern.size();
    if (length == 0 || size < length)
        return false;
    for (size_t i = 0; i + length <= size; ++i) {
        if (block[i] == static_cast<unsigned char>(pattern[0]) &&
            std::memcmp(block + i, pattern.data(), length) == 0)
            return true;
    }
    return false;
}

// Each block carries its size in a header of this size in front of it, which keeps the
// alignment of malloc.
const size_t kHeader = 16;

void* Allocate(size_t size) {
    unsigned char* raw = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (raw == nullptr)
        return nullptr;
    std::memcpy(raw, &size, sizeof(size));
    // A new block never shows what an earlier one held: malloc may hand back memory that a
    // block released before the watch began left a marker in, which the watch would then see
    // when the new block goes back.
    std::memset(raw + kHeader, 0xCD, size);
    return raw + kHeader;
}

void* AllocateOrThrow(size_t size) {
    if (!FailsNow(true)) {
        if (void* p = Allocate(size))
            return p;
    }
    throw std::bad_alloc();
}

void* AllocateOrNull(size_t size) { return FailsNow(false) ? nullptr : Allocate(size); }

void Release(void* p) {
    if (p == nullptr)
        return;
    unsigned char* raw = static_cast<unsigned char*>(p) - kHeader;
    if (g_watch.armed) {
        size_t size;
        std::memcpy(&size, raw, sizeof(size));
        ++g_watch.released;
        for (const std::string& marker : *g_watch.markers) {
            if (Holds(static_cast<const unsigned char*>(p), size, marker)) {
                ++g_watch.releasedWithMarker;
                break;
            }
        }
    }
    std::free(raw);
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size);
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace velmora {
namespace testkit {

AllocationFault::AllocationFault(long failAt, FailRun run) {
    g_fault = {true, failAt, run == FailRun::kFromThenOn, 0, false, false};
}
AllocationFault::~AllocationFault() { g_fault.armed = false; }
long AllocationFault::Allocations() const { return g_fault.allocations; }
bool AllocationFault::Failed() const { return g_fault.failed; }
bool AllocationFault::FailedThrowing() const { return g_fault.failedThrowing; }

Watching::Watching(std::vector<std::string> markers) : m_markers(std::move(markers)) {
    g_watch = {true, &m_markers, 0, 0};
}
Watching::~Watching() { g_watch.armed = false; }
int Watching::Released() const { return g_watch.released; }
int Watching::ReleasedWithMarker() const { return g_watch.releasedWithMarker; }

}  // namespace testkit
}  // namespace velmora
