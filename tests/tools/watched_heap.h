// The test program's own global allocation functions (C++ lets a program replace them): while
// a Watching lives they look at each block as it is released, while its contents are still
// the program's to read; while an AllocationFault lives they make one allocation fail. Only
// the test's own thread allocates while either is armed.
#ifndef VELMORA_TESTS_TOOLS_WATCHED_HEAP_H
#define VELMORA_TESTS_TOOLS_WATCHED_HEAP_H

#include <string>

namespace velmora {
namespace tooltest {

// Counts the blocks released while it lives, and those that still held the marker.
class Watching {
public:
    explicit Watching(const std::string& marker);
    ~Watching();
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;
    int Released() const;
    int ReleasedWithMarker() const;
};

// While it lives, the allocation numbered failAt (0: the next one) fails: the throwing forms of
// operator new throw std::bad_alloc, the nothrow forms give null. The others succeed.
class AllocationFault {
public:
    explicit AllocationFault(long failAt);
    ~AllocationFault();
    AllocationFault(const AllocationFault&) = delete;
    AllocationFault& operator=(const AllocationFault&) = delete;
    long Allocations() const;     // the allocations asked for while it lived
    bool Failed() const;          // whether the one numbered failAt came
    bool FailedThrowing() const;  // and came through a throwing form
};

}  // namespace tooltest
}  // namespace velmora

#endif
