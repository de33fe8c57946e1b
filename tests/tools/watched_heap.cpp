/*
 * Replaces the program's global operator new and delete with versions built on malloc and free
 * that store the requested size in front of each block, so the release side knows how many bytes
 * to search. Constructing a Watching or an AllocationFault overwrites g_watch or g_fault, and
 * destroying it only disarms that record. Each class has one shared record and no lock, so a
 * second object of the same class alive at once would reset the first one's counts.
 */
#include "watched_heap.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// What the replaced operator delete looks for, and what it saw.
struct ReleaseWatch {
    bool armed;
    // Borrowed from the string given to Watching, which must stay alive and unchanged while armed.
    const char* marker;
    size_t markerLength;
    int released;            // blocks released while armed
    int releasedWithMarker;  // of those, the ones that still held the marker
};
ReleaseWatch g_watch = {false, nullptr, 0, 0, 0};

// Which allocation the replaced operator new fails, and whether it came.
struct Fault {
    bool armed;
    long failAt;
    long allocations;  // asked for while armed
    bool failed;
    bool failedThrowing;
};
Fault g_fault = {false, 0, 0, false, false};

// Counts an allocation; true for the one that is to fail.
bool FailsNow(bool throwing) {
    if (!g_fault.armed)
        return false;
    // The count is compared before it is raised, and the failed request is counted too: with
    // failAt 2, requests 0 and 1 succeed, the third fails, and Allocations() then gives 3.
    if (g_fault.allocations++ != g_fault.failAt)
        return false;
    g_fault.failed = true;
    g_fault.failedThrowing = throwing;
    return true;
}

bool Holds(const unsigned char* block, size_t size, const char* pattern, size_t length) {
    if (length == 0 || size < length)
        return false;
    // Written as a sum because size - length would wrap for a short block; with size 20 and length
    // 8 the last i is 12.
    for (size_t i = 0; i + length <= size; ++i) {
        if (block[i] == static_cast<unsigned char>(pattern[0]) &&
            std::memcmp(block + i, pattern, length) == 0)
            return true;
    }
    return false;
}

// Each block carries its size in front of it.
const size_t kHeader = 16;

void* Allocate(size_t size) {
    // Sixteen bytes, more than a size_t needs, keep malloc's alignment up to 16 for the caller. A
    // request for 0 bytes still gets a non-null pointer.
    unsigned char* raw = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (raw == nullptr)
        return nullptr;
    std::memcpy(raw, &size, sizeof(size));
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
    // The search has to come before free, after which the bytes may no longer be read.
    if (g_watch.armed) {
        size_t size;
        std::memcpy(&size, raw, sizeof(size));
        ++g_watch.released;
        if (Holds(static_cast<const unsigned char*>(p), size, g_watch.marker, g_watch.markerLength))
            ++g_watch.releasedWithMarker;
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
// The size passed in is ignored; the header holds the one that Release uses.
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace velmora {
namespace tooltest {

Watching::Watching(const std::string& marker) {
    g_watch = {true, marker.c_str(), marker.size(), 0, 0};
}
Watching::~Watching() { g_watch.armed = false; }
int Watching::Released() const { return g_watch.released; }
int Watching::ReleasedWithMarker() const { return g_watch.releasedWithMarker; }

AllocationFault::AllocationFault(long failAt) { g_fault = {true, failAt, 0, false, false}; }
AllocationFault::~AllocationFault() { g_fault.armed = false; }
long AllocationFault::Allocations() const { return g_fault.allocations; }
bool AllocationFault::Failed() const { return g_fault.failed; }
bool AllocationFault::FailedThrowing() const { return g_fault.failedThrowing; }

}  // namespace tooltest
}  // namespace velmora
