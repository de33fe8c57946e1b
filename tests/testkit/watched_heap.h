// The global allocation functions of a test program, replaced (C++ lets a program do that) so
// that a test can make allocations fail and can look at each block as it is released, while
// its contents are still the program's to read. A program gets them by linking
// vm_testkit_heap, which no other program may link (ThreadSanitizer's runtime replaces them
// itself). Only the test's own thread may allocate while an AllocationFault or a Watching
// lives, and one of each lives at a time.
#ifndef VELMORA_TESTS_TESTKIT_WATCHED_HEAP_H
#define VELMORA_TESTS_TESTKIT_WATCHED_HEAP_H

#include <string>
#include <vector>

namespace velmora {
namespace testkit {

// Which allocations an AllocationFault refuses: the one numbered failAt, or it and every
// later one.
enum class FailRun { kOne, kFromThenOn };

// While it lives, allocations are numbered from 0 and those of run fail: the throwing forms of
// operator new throw std::bad_alloc, the nothrow forms give null. A negative failAt fails
// none and only counts.
class AllocationFault {
public:
    explicit AllocationFault(long failAt, FailRun run = FailRun::kOne);
    ~AllocationFault();
    AllocationFault(const AllocationFault&) = delete;
    AllocationFault& operator=(const AllocationFault&) = delete;

    long Allocations() const;     // the allocations asked for while it lived
    bool Failed() const;          // whether one of them failed
    bool FailedThrowing() const;  // and whether the first that failed came by a throwing form
};

// Counts the blocks released while it lives, and those that still held one of the markers.
// Give it a named list: the temporaries of a list made in the call itself are released after
// the watch has begun, and would count as markers released.
class Watching {
public:
    explicit Watching(std::vector<std::string> markers);
    ~Watching();
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;

    int Released() const;
    int ReleasedWithMarker() const;

private:
    std::vector<std::string> m_markers;
};

}  // namespace testkit
}  // namespace velmora

#endif
