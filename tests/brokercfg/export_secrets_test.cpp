// The records a configuration export reads out of an encrypted document hold its deciphered
// texts: host addresses, names, branch prefixes. Every block that held them (the record lists'
// node blocks above all) is cleared before its memory goes back to the heap; this program's
// allocation functions see each block as it is released (testkit/watched_heap.h).
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "brokercfg/config_document.h"
#include "crypto/secure_clear.h"
#include "litexml/xml_document.h"
#include "testkit/bytes.h"
#include "testkit/records.h"
#include "testkit/scratch_folder.h"
#include "testkit/watched_heap.h"
#include "velmora/velmora.h"

namespace velmora {
namespace {

using testkit::ScratchFolder;
using testkit::Watching;

// Texts that stand in the document only: an address in each host list, a branch prefix and
// an account type's prompt.
const char kSiteAddress[] = "10.97.53.201";
const char kVipAddress[] = "10.97.53.202";
const char kVip2Address[] = "10.97.53.203";
const char kPrefix[] = "Qz7PFX";
const char kPrompt[] = "Qz7-prompt";

std::string Document() {
    auto host = [](const char* address) {
        return std::string("<ITEM Name=\"h\" Address=\"") + address + "\" Port=\"7708\"/>";
    };
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ProfileOfSystem><Classification>"
               "<ITEM ClassificationName=\"a\" QsTag=\"A\"><Site>") +
           host(kSiteAddress) + "</Site><VipSite>" + host(kVipAddress) + "</VipSite><VipSite2>" +
           host(kVip2Address) + "</VipSite2><LoginMode><ITEM AccountType=\"8\" Prompt=\"" +
           kPrompt + "\"/></LoginMode><Branch><ITEM ID=\"1\" Prefix=\"" + kPrefix +
           "\"/></Branch></ITEM></Classification></ProfileOfSystem>\r\n";
}

// The document at folder/name.xml, or (encrypted) its twin name.xmb under the document
// password; the name the exports are given.
std::string Place(const ScratchFolder& folder, bool encrypted) {
    const std::string plain = folder.File("doc.xml");
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    const std::string text = Document();
    EXPECT_EQ(1, doc.LoadFromMemory(text.data(), static_cast<int>(text.size())));
    platform::FileApi& files = platform::DefaultServices().files;
    EXPECT_EQ(1, encrypted
                     ? doc.SaveFile(folder.File("doc.xmb").c_str(), ConfigDocumentPassword(), files)
                     : doc.SaveFile(plain.c_str(), nullptr, files));
    return plain;
}

// Every reading call of both exports, and a write of one host list.
void RunCalls(const std::string& file, bool encrypted) {
    const int useXmb = encrypted ? 1 : 0;
    std::unique_ptr<JyHostTable> table(new JyHostTable);
    for (char site : std::initializer_list<char>{0, 1, 2}) {
        ProcessJYHostFromXML("A", file.c_str(), 1, site, table.get(), useXmb);
        EXPECT_EQ(1, testkit::ByValue(table->nHostCount));
    }
    std::unique_ptr<WtDefInfo> info(new WtDefInfo);
    GetWtDefInfoFromXML("A", file.c_str(), info.get(), useXmb);
    EXPECT_EQ(1, testkit::ByValue(info->nBranchCount));
    table->nHostCount = 0;
    ProcessJYHostFromXML("A", file.c_str(), 0, 2, table.get(), useXmb);
    // The caller's own records hold what it read: its to clear.
    SecureClear(table.get(), sizeof(JyHostTable));
    SecureClear(info.get(), sizeof(WtDefInfo));
}

// The calls on the document, plain or encrypted, under a watch for its texts: the blocks
// released while they ran, and those that still held one of the texts.
struct Released {
    int blocks;
    int withText;
};

Released WatchCalls(bool encrypted) {
    const std::vector<std::string> markers = {kSiteAddress, kVipAddress, kVip2Address, kPrefix,
                                              kPrompt};
    ScratchFolder folder;
    EXPECT_TRUE(folder.Ok());
    const std::string file = Place(folder, encrypted);
    Watching watch(markers);
    RunCalls(file, encrypted);
    return {watch.Released(), watch.ReleasedWithMarker()};
}

TEST(ExportSecretsTest, DecipheredRecordsAreClearedBeforeTheirMemoryIsReleased) {
    const Released released = WatchCalls(true);
    EXPECT_LT(0, released.blocks);
    EXPECT_EQ(0, released.withText);
}

// The same calls on the plain document: its text is no secret, and the watch finds it in
// released blocks, so a watch that sees nothing above has looked.
TEST(ExportSecretsTest, TheWatchSeesTheTextsOfAPlainDocument) {
    EXPECT_LT(0, WatchCalls(false).withText);
}

}  // namespace
}  // namespace velmora
