// A document when operator new gives no memory: every allocation from the n-th on fails,
// for each n until none is left to fail. Nothing throws; building, loading and saving give
// a status, and once enough memory is had the same text as always (the failing allocation
// functions of testkit/watched_heap.h).
#include <gtest/gtest.h>

#include <string>

#include "litexml/xml_document.h"
#include "testkit/watched_heap.h"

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
    {
        const testkit::AllocationFault fault(failAt, testkit::FailRun::kFromThenOn);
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
        run.allocations = fault.Allocations();
    }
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
