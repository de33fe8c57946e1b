// A document when operator new gives no memory: every allocation from the n-th on fails,
// for each n until none is left to fail. Nothing throws; building, loading and saving give
// a status, and once enough memory is had the same text as always. This program replaces
// the global allocation functions (which C++ allows a program to do) to make them fail.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "litexml/xml_document.h"

namespace {

// While armed, allocations are counted, and number failAt (counting from 0) and every
// later one fail; none fails for a negative failAt. Only this test's own thread allocates
// while armed.
struct FailingHeap {
    bool armed;
    long failAt;
    long count;
};
FailingHeap g_heap = {false, -1, 0};

void* Allocate(std::size_t size) {
    if (g_heap.armed) {
        const long number = g_heap.count++;
        if (g_heap.failAt >= 0 && number >= g_heap.failAt)
            return nullptr;
    }
    return std::malloc(size != 0 ? size : 1);
}

void Release(void* p) { std::free(p); }

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace velmora {
namespace {

// What one run gave: the statuses, the saved text, and whether anything was thrown.
struct Outcome {
    bool threw = false;
    XmlLoadStatus load = XmlLoadStatus::kLoaded;
    XmlSaveStatus save = XmlSaveStatus::kSaved;
    std::string saved;
    long allocations = 0;
};

// Builds a document, loads text into it and saves it as UTF-8, with allocation failAt and
// every later one failing (never, for a negative failAt). The text is long enough that the
// working buffers lie on the heap.
Outcome LoadAndSave(const std::string& text, long failAt) {
    Outcome run;
    std::string out(16 * text.size() + 64, '\0');
    int length = 0;
    g_heap = {true, failAt, 0};
    try {
        XmlDocument doc("ProfileOfSystem", 936, 65001);
        run.load = doc.LoadFromMemoryWithStatus(text.data(), static_cast<int>(text.size()));
        run.save = XmlSaveStatus::kWriteFailed;
        if (run.load == XmlLoadStatus::kLoaded) {
            doc.SetFileCodePage(65001);
            run.save = doc.SaveToMemory(&out[0], static_cast<int>(out.size()), &length) != 0
                           ? XmlSaveStatus::kSaved
                           : XmlSaveStatus::kOutOfMemory;
        }
    } catch (...) {
        run.threw = true;
    }
    run.allocations = g_heap.count;
    g_heap.armed = false;
    if (run.save == XmlSaveStatus::kSaved)
        run.saved.assign(out.data(), static_cast<size_t>(length));
    return run;
}

TEST(XmlNoMemoryTest, EveryFailingAllocationGivesAStatusNeverAnException) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ProfileOfSystem><ITEM QsTag=\"";
    while (text.size() < 3000)
        text += "\xE4\xB8\xAD-host-";  // UTF-8, so that the text is converted both ways
    text += "\"><Note>n</Note></ITEM></ProfileOfSystem>\r\n";

    const Outcome full = LoadAndSave(text, -1);
    ASSERT_FALSE(full.threw);
    ASSERT_EQ(XmlLoadStatus::kLoaded, full.load);
    ASSERT_EQ(XmlSaveStatus::kSaved, full.save);
    ASSERT_LT(0, full.allocations) << "the document allocates through operator new";

    for (long failAt = 0; failAt <= full.allocations; ++failAt) {
        SCOPED_TRACE("allocations from number " + std::to_string(failAt) + " on fail");
        const Outcome run = LoadAndSave(text, failAt);
        EXPECT_FALSE(run.threw);
        if (failAt < full.allocations) {
            // The failure is met somewhere: the load or the save says so.
            EXPECT_TRUE(run.load == XmlLoadStatus::kOutOfMemory ||
                        (run.load == XmlLoadStatus::kLoaded && run.save != XmlSaveStatus::kSaved))
                << "load " << static_cast<int>(run.load) << ", save " << static_cast<int>(run.save);
        } else {
            EXPECT_EQ(full.saved, run.saved);
        }
    }
}

}  // namespace
}  // namespace velmora
