// Writes that cannot complete: a full disk (no room at all, or room for part of the file), a
// failed write, flush or rename, a read-only file, a folder that takes no new file, a
// missing folder, a name that is a folder. Each time the old file stays byte for byte, no
// temporary file is left behind, and a later read gives the old content; once the fault is
// gone the same writes do change the file.
//
// The faults are made on an in-memory file system handed to the host list export's body as
// its files service, so they need neither root nor a mount and run everywhere. What the
// system's own file calls do with such targets is tested in tests/platform; the real files
// below are those any user can make.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brokercfg/host_table.h"
#include "e2e_support.h"
#include "fakes/fake_file_system.h"
#include "litexml/xml_document.h"
#include "velmora/settings.h"

namespace velmora_e2e {
namespace {

using velmora::testing_fakes::FakeFileSystem;
using Step = FakeFileSystem::Step;
namespace p = velmora::platform;

// Form of the document under test: plain, or encrypted and reached through its ".xml" name.
class FormTest : public ::testing::TestWithParam<bool> {
protected:
    bool Encrypted() const { return GetParam(); }
    int UseXmb() const { return Encrypted() ? 1 : 0; }
    std::string Stored(const std::string& name) const {
        return Encrypted() ? name.substr(0, name.size() - 4) + ".xmb" : name;
    }
};

// ---- On the in-memory file system ----

constexpr char kFolder[] = "/config";
constexpr char kName[] = "/config/cfg.xml";

class SaveFault : public FormTest {
protected:
    SaveFault() : os(velmora::testing_fakes::ServicesWithFiles(files)) {}

    // A fresh folder holding the sample document under the name the calls use.
    void PlaceDocument(int hosts = 4) {
        files.Remove(kFolder);
        files.AddFolder(kFolder);
        const std::string text = SampleDocument(hosts);
        if (!Encrypted()) {
            files.AddFile(kName, text);
            return;
        }
        velmora::XmlDocument doc("ProfileOfSystem", 936, 65001);
        ASSERT_EQ(1, doc.LoadFromMemory(text.data(), static_cast<int>(text.size())));
        ASSERT_EQ(1, doc.SaveFile(Stored(kName).c_str(), VELMORA_DOCUMENT_PASSWORD, files));
    }

    JyHostTable Read(const char* tag, char siteType) {
        JyHostTable table;
        std::memset(&table, 0xA5, sizeof(table));  // the call must overwrite every byte
        velmora::ExchangeHostTable(tag, kName, 1, siteType, &table, UseXmb(), os);
        return table;
    }
    void Write(const char* tag, char siteType, const JyHostTable& table) {
        JyHostTable copy = table;
        velmora::ExchangeHostTable(tag, kName, 0, siteType, &copy, UseXmb(), os);
    }

    // Records what a failed write must leave: every path with its bytes, and a read.
    struct Before {
        std::string bytes;
        std::string snapshot;
        std::string read;
    };
    Before Capture() {
        Before before;
        before.bytes = files.Bytes(Stored(kName));
        before.snapshot = files.Snapshot();
        before.read = Bytes(Read("QS_A", 0));
        return before;
    }
    void ExpectUnchanged(const Before& before) {
        EXPECT_TRUE(files.Bytes(Stored(kName)) == before.bytes) << "the old file changed";
        EXPECT_EQ(before.snapshot, files.Snapshot()) << "a file was left behind or removed";
        EXPECT_EQ(before.read, Bytes(Read("QS_A", 0)));
        EXPECT_EQ(0, files.LiveReaders());
        EXPECT_EQ(0, files.LiveReplacements());
    }
    // Writes that would change the document: a bigger list, and a new classification.
    void AttemptWrites() {
        Write("QS_A", 0, GeneratedTable(150, 9));
        Write("QS_NEW", 2, GeneratedTable(20, 4));
    }
    // Once the fault is gone the same writes do change the file: the fault was what stopped them.
    void ExpectWritesWorkAgain(const Before& before) {
        AttemptWrites();
        EXPECT_FALSE(files.Bytes(Stored(kName)) == before.bytes)
            << "the writes change nothing even without the fault";
        EXPECT_EQ(150, Read("QS_A", 0).nHostCount);
        EXPECT_EQ(20, Read("QS_NEW", 2).nHostCount);
        EXPECT_EQ(std::vector<std::string>{velmora::testing_fakes::NameOf(Stored(kName))},
                  files.List(kFolder));
    }

    FakeFileSystem files;
    const p::Services os;
};

struct Fault {
    const char* label;
    std::function<void(FakeFileSystem&, const std::string& stored)> apply;
    bool makesTemporary;   // each save makes its temporary file before it fails...
    bool writesTemporary;  // ...and writes into it
};

TEST_P(SaveFault, FailedWritesLeaveTheFileAsItWas) {
    const Fault kFaults[] = {
        {"disk full", [](FakeFileSystem& f, const std::string&) { f.SetFreeSpace(0); }, true,
         false},
        {"disk full but for 6000 bytes",
         [](FakeFileSystem& f, const std::string&) { f.SetFreeSpace(6000); }, true, true},
        {"device error while writing",
         [](FakeFileSystem& f, const std::string&) {
             f.FailStep(Step::kWrite, p::ReplaceStatus::kIoError);
         },
         true, false},
        {"flush fails",
         [](FakeFileSystem& f, const std::string&) {
             f.FailStep(Step::kFlush, p::ReplaceStatus::kIoError);
         },
         true, true},
        {"stopped before the replacement (rename refused)",
         [](FakeFileSystem& f, const std::string&) {
             f.FailStep(Step::kRename, p::ReplaceStatus::kDenied);
         },
         true, true},
        {"rename fails",
         [](FakeFileSystem& f, const std::string&) {
             f.FailStep(Step::kRename, p::ReplaceStatus::kIoError);
         },
         true, true},
        {"read-only file",
         [](FakeFileSystem& f, const std::string& stored) { f.SetReadOnly(stored, true); }, false,
         false},
        {"folder without rights",
         [](FakeFileSystem& f, const std::string&) { f.SetNoNewFiles(kFolder, true); }, false,
         false},
        {"temporary file can't be made",
         [](FakeFileSystem& f, const std::string&) {
             f.FailStep(Step::kOpen, p::ReplaceStatus::kDenied);
         },
         false, false},
    };
    for (const Fault& fault : kFaults) {
        SCOPED_TRACE(fault.label);
        files.ClearFaults();
        PlaceDocument();
        const Before before = Capture();
        fault.apply(files, Stored(kName));
        const FakeFileSystem::Counts start = files.GetCounts();
        AttemptWrites();
        const FakeFileSystem::Counts end = files.GetCounts();
        ExpectUnchanged(before);
        EXPECT_EQ(start.renamed, end.renamed);
        EXPECT_EQ(fault.makesTemporary ? 2 : 0, end.replacementsOpened - start.replacementsOpened)
            << "how far the saves got";
        EXPECT_EQ(end.replacementsOpened - start.replacementsOpened,
                  end.discarded - start.discarded)
            << "a temporary file was kept";
        EXPECT_EQ(fault.writesTemporary, end.bytesWritten > start.bytesWritten);
        files.ClearFaults();
        files.SetReadOnly(Stored(kName), false);
        files.SetNoNewFiles(kFolder, false);
        ExpectWritesWorkAgain(before);
    }
}

// ---- On the real file system ----

class RealSaveFault : public FormTest {
protected:
    // Puts the sample document into folder under the name the calls use; gives that name.
    std::string PlaceDocument(const fs::path& folder) {
        const std::string name = (folder / "cfg.xml").string();
        const std::string plain = (folder / (Encrypted() ? "seed.xml" : "cfg.xml")).string();
        WriteFileBytes(plain, SampleDocument(4));
        if (Encrypted()) {
            EXPECT_TRUE(EncryptDocument(plain, Stored(name)));
            std::remove(plain.c_str());
        }
        return name;
    }
    void AttemptWrites(const std::string& name) {
        WriteHosts(name, "QS_A", 0, GeneratedTable(150, 9), UseXmb());
        WriteHosts(name, "QS_NEW", 2, GeneratedTable(20, 4), UseXmb());
    }
};

#if defined(_WIN32)
// The read-only attribute, which stops every user.
TEST_P(RealSaveFault, ReadOnlyFile) {
    ScratchFolder dir("rofile");
    const std::string name = PlaceDocument(dir.Path());
    const std::string bytes = ReadFileBytes(Stored(name));
    const std::string read = Bytes(ReadHosts(name, "QS_A", 0, UseXmb()));
    fs::permissions(Stored(name),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    AttemptWrites(name);
    EXPECT_TRUE(ReadFileBytes(Stored(name)) == bytes) << "the old file changed";
    EXPECT_EQ(std::vector<std::string>{fs::path(Stored(name)).filename().string()}, dir.Names());
    EXPECT_EQ(read, Bytes(ReadHosts(name, "QS_A", 0, UseXmb())));
    fs::permissions(Stored(name), fs::perms::owner_write, fs::perm_options::add);
    AttemptWrites(name);
    EXPECT_FALSE(ReadFileBytes(Stored(name)) == bytes)
        << "the writes change nothing even without the fault";
    EXPECT_EQ(20, ReadHosts(name, "QS_NEW", 2, UseXmb()).nHostCount);
}
#endif

TEST_P(RealSaveFault, MissingFolderCreatesNothing) {
    ScratchFolder dir("nofolder");
    const std::string name = dir.File("absent/cfg.xml");
    AttemptWrites(name);
    EXPECT_TRUE(dir.Names().empty());
    EXPECT_TRUE(AllZero(ReadHosts(name, "QS_NEW", 2, UseXmb())));
}

TEST_P(RealSaveFault, DocumentNameThatIsAFolder) {
    ScratchFolder dir("isfolder");
    fs::create_directory(Stored(dir.File("cfg.xml")));
    AttemptWrites(dir.File("cfg.xml"));
    EXPECT_EQ(1u, dir.Names().size());
    EXPECT_TRUE(fs::is_directory(Stored(dir.File("cfg.xml"))));
}

std::string FormName(const ::testing::TestParamInfo<bool>& param) {
    return param.param ? "Encrypted" : "Plain";
}
INSTANTIATE_TEST_SUITE_P(Forms, SaveFault, ::testing::Bool(), FormName);
INSTANTIATE_TEST_SUITE_P(Forms, RealSaveFault, ::testing::Bool(), FormName);

}  // namespace
}  // namespace velmora_e2e
