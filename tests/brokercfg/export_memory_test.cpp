// The configuration exports when memory runs out: nothing escapes the call, a reading call
// leaves its record either whole or all zero, and a writing call leaves the file either as
// it was or as a write with memory to spare leaves it. The allocation operators of this
// program fail every request from the n-th on while a call runs, for every n up to the
// call's own count (testkit/watched_heap.h).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "broker_test_util.h"
#include "brokercfg/config_document.h"
#include "litexml/xml_document.h"
#include "testkit/bytes.h"
#include "testkit/watched_heap.h"
#include "velmora/velmora.h"

namespace velmora {
namespace {

using brokertest::CopyFixture;
using testkit::AllZero;
using testkit::ReadFileBytes;
using testkit::ScratchFolder;
using testkit::WriteFileBytes;

// Runs call with the allocations from failFrom on refused; true when one was refused.
template <typename Call>
bool RunFailingFrom(long failFrom, Call call) {
    const testkit::AllocationFault fault(failFrom, testkit::FailRun::kFromThenOn);
    call();
    return fault.Failed();
}

// The encrypted twin of a plain document, under the document password.
bool SaveEncryptedTwin(const std::string& plain, const std::string& twin) {
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    return doc.LoadFile(plain.c_str(), nullptr, platform::DefaultServices().files) == 1 &&
           doc.SaveFile(twin.c_str(), ConfigDocumentPassword(),
                        platform::DefaultServices().files) == 1;
}

// Every n from 0 until a call runs through without a refusal.
constexpr long kMostRequests = 100000;

TEST(ExportMemoryTest, AReadGivesTheWholeRecordOrZeros) {
    for (int useXmb : {0, 1}) {
        SCOPED_TRACE("bUseXmb=" + std::to_string(useXmb));
        ScratchFolder folder;
        ASSERT_TRUE(folder.Ok());
        const std::string file = CopyFixture(folder, "broker.xml", "broker.xml");
        if (useXmb) {
            ASSERT_TRUE(SaveEncryptedTwin(file, folder.File("broker.xmb")));
        }
        std::unique_ptr<JyHostTable> whole(new JyHostTable);
        ProcessJYHostFromXML("HTZQ", file.c_str(), 1, 0, whole.get(), useXmb);
        std::unique_ptr<WtDefInfo> wholeInfo(new WtDefInfo);
        GetWtDefInfoFromXML("HTZQ", file.c_str(), wholeInfo.get(), useXmb);
        ASSERT_FALSE(AllZero(whole.get(), sizeof(JyHostTable)));
        ASSERT_FALSE(AllZero(wholeInfo.get(), sizeof(WtDefInfo)));

        std::unique_ptr<JyHostTable> table(new JyHostTable);
        std::unique_ptr<WtDefInfo> info(new WtDefInfo);
        long n = 0;
        for (bool refused = true; refused && n < kMostRequests; ++n) {
            std::memset(table.get(), 0x5A, sizeof(JyHostTable));
            std::memset(info.get(), 0x5A, sizeof(WtDefInfo));
            refused = RunFailingFrom(
                n, [&] { ProcessJYHostFromXML("HTZQ", file.c_str(), 1, 0, table.get(), useXmb); });
            refused |= RunFailingFrom(
                n, [&] { GetWtDefInfoFromXML("HTZQ", file.c_str(), info.get(), useXmb); });
            ASSERT_TRUE(AllZero(table.get(), sizeof(JyHostTable)) ||
                        std::memcmp(table.get(), whole.get(), sizeof(JyHostTable)) == 0)
                << "host table half filled, failing from request " << n;
            ASSERT_TRUE(AllZero(info.get(), sizeof(WtDefInfo)) ||
                        std::memcmp(info.get(), wholeInfo.get(), sizeof(WtDefInfo)) == 0)
                << "entrust record half filled, failing from request " << n;
        }
        EXPECT_LT(n, kMostRequests);
        // With enough memory the record is whole.
        EXPECT_EQ(0, std::memcmp(table.get(), whole.get(), sizeof(JyHostTable)));
        EXPECT_EQ(0, std::memcmp(info.get(), wholeInfo.get(), sizeof(WtDefInfo)));
    }
}

TEST(ExportMemoryTest, AWriteLeavesTheFileAsItWasOrWritesItWhole) {
    std::unique_ptr<JyHostTable> table(new JyHostTable);
    std::memset(table.get(), 0, sizeof(JyHostTable));
    table->nHostCount = 2;
    std::strcpy(table->szHostName[0], "first");
    std::strcpy(table->szHostName[1], "second");
    struct Case {
        const char* name;
        const char* tag;  // "A" is there; "NEW" is added
        int useXmb;
    };
    const Case kCases[] = {{"existing", "A", 0}, {"added", "NEW", 0}, {"encrypted", "A", 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        ASSERT_TRUE(folder.Ok());
        const std::string file = CopyFixture(folder, "write_base.xml", "doc.xml");
        const std::string used = c.useXmb ? folder.File("doc.xmb") : file;
        if (c.useXmb) {
            ASSERT_TRUE(SaveEncryptedTwin(file, used));
        }
        const std::string before = ReadFileBytes(used);
        ProcessJYHostFromXML(c.tag, file.c_str(), 0, 0, table.get(), c.useXmb);
        const std::string written = ReadFileBytes(used);
        ASSERT_NE(before, written);

        long n = 0;
        for (bool refused = true; refused && n < kMostRequests; ++n) {
            WriteFileBytes(used, before);
            refused = RunFailingFrom(
                n, [&] { ProcessJYHostFromXML(c.tag, file.c_str(), 0, 0, table.get(), c.useXmb); });
            const std::string after = ReadFileBytes(used);
            ASSERT_TRUE(after == before || after == written)
                << "file changed in part, failing from request " << n;
        }
        EXPECT_LT(n, kMostRequests);
        EXPECT_EQ(written, ReadFileBytes(used));
    }
}

}  // namespace
}  // namespace velmora
