// Loads and saves on an in-memory file system that makes each step fail: the open, a write
// (also a full disk part way), the flush and the rename of a save; the open and the read of
// a load. Whatever fails, the old file stays byte for byte, no temporary file remains, every
// file object is released, and the cause comes back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document_test_util.h"
#include "fakes/fake_file_system.h"
#include "litexml/xml_document.h"

namespace velmora {
namespace {

using testing_doc::Bytes;
using testing_doc::OnlyEmptyRoot;
using testing_doc::Saved;
using testing_fakes::FakeFileSystem;
using Step = FakeFileSystem::Step;
namespace p = platform;

const char kPassword[] = "{3A9C27F1-6D42-4b8e-9E15-C07D2F68A4B3}";
const char kPath[] = "/config/doc.xml";
// The Old attribute is what tells this file from the one a test tries to save, which has Changed
// instead.
const Bytes kOldText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ProfileOfSystem Old=\"yes\"/>\r\n";

// The plain or the encrypted form of a save, as each test runs both.
class XmlFileFaultTest : public ::testing::TestWithParam<bool> {
protected:
    // The test parameter selects the form: true gives the password and so the encrypted file, and
    // false gives null, which means plain XML.
    const char* Password() const { return GetParam() ? kPassword : nullptr; }

    // The old file, saved through the fake in the form under test into a fresh folder.
    void PlaceOldFile() {
        // The rows of a test share one fake, so whatever the row before left at this path, such as
        // a link or a folder, is removed first.
        files.Remove("/config");
        files.AddFolder("/config");
        XmlDocument old("ProfileOfSystem", 936, 65001);
        ASSERT_EQ(1, old.LoadFromMemory(kOldText.data(), static_cast<int>(kOldText.size())));
        // The old file is written by the save code itself, so its bytes have the right form for
        // the parameter. This works while no fault is set, which is why callers clear the faults
        // first.
        ASSERT_EQ(XmlSaveStatus::kSaved, old.SaveFileWithStatus(kPath, Password(), files));
        m_oldBytes = files.Bytes(kPath);
        ASSERT_FALSE(m_oldBytes.empty());
    }
    // A document that differs from the old file.
    void Change(XmlDocument& doc) { doc.SetAttribute(doc.GetRootElement(), "Changed", "yes"); }

    // The old file reads back through the fake as it was.
    void ExpectOldFileLoads() {
        // The bytes are compared before the load, so a file that still parses but was altered is
        // reported as well.
        EXPECT_EQ(m_oldBytes, files.Bytes(kPath));
        XmlDocument back("ProfileOfSystem", 936, 65001);
        ASSERT_EQ(XmlLoadStatus::kLoaded, back.LoadFileWithStatus(kPath, Password(), files));
        EXPECT_STREQ("yes", back.GetAttribute(back.GetRootElement(), "Old"));
        EXPECT_EQ(nullptr, back.GetAttribute(back.GetRootElement(), "Changed"));
    }

    // The test framework builds a new fixture for each test, so tests start with a fresh fake,
    // while the rows inside one test must undo their own changes.
    FakeFileSystem files;
    // Set by PlaceOldFile and compared by ExpectOldFileLoads, so the first must have run in the
    // same test.
    Bytes m_oldBytes;
};

struct SaveFault {
    const char* label;
    // Called after the old file is in place, so a fault affects the save under test and not the
    // preparation.
    std::function<void(FakeFileSystem&)> apply;
    XmlSaveStatus status;
    bool madeTemporary;  // the save got as far as its temporary file
};

TEST_P(XmlFileFaultTest, FailedSaveLeavesTheOldFileAndNoTemporary) {
    // Errors of the platform layer are mapped to save results: a lack of space keeps its own
    // status whether the write or the flush finds it, while device errors and an unspecified
    // rename error both become kWriteFailed. Thirty bytes of free space end inside the declaration
    // of a plain file, so that save stops part way.
    const SaveFault kFaults[] = {
        {"no file may be made in the folder",
         [](FakeFileSystem& f) { f.SetNoNewFiles("/config", true); }, XmlSaveStatus::kDenied,
         false},
        {"read-only file", [](FakeFileSystem& f) { f.SetReadOnly(kPath, true); },
         XmlSaveStatus::kDenied, false},
        {"file locked by another program", [](FakeFileSystem& f) { f.SetLocked(kPath, true); },
         XmlSaveStatus::kDenied, false},
        {"open of the temporary file fails",
         [](FakeFileSystem& f) { f.FailStep(Step::kOpen, p::ReplaceStatus::kIoError); },
         XmlSaveStatus::kWriteFailed, false},
        {"no memory for the replacement",
         [](FakeFileSystem& f) { f.FailStep(Step::kOpen, p::ReplaceStatus::kOutOfMemory); },
         XmlSaveStatus::kOutOfMemory, false},
        {"disk full", [](FakeFileSystem& f) { f.SetFreeSpace(0); }, XmlSaveStatus::kNoSpace, true},
        {"disk full after 30 bytes", [](FakeFileSystem& f) { f.SetFreeSpace(30); },
         XmlSaveStatus::kNoSpace, true},
        {"quota passed on the write",
         [](FakeFileSystem& f) { f.FailStep(Step::kWrite, p::ReplaceStatus::kNoSpace); },
         XmlSaveStatus::kNoSpace, true},
        {"device error on the write",
         [](FakeFileSystem& f) { f.FailStep(Step::kWrite, p::ReplaceStatus::kIoError); },
         XmlSaveStatus::kWriteFailed, true},
        {"flush fails",
         [](FakeFileSystem& f) { f.FailStep(Step::kFlush, p::ReplaceStatus::kIoError); },
         XmlSaveStatus::kWriteFailed, true},
        {"flush finds the disk full",
         [](FakeFileSystem& f) { f.FailStep(Step::kFlush, p::ReplaceStatus::kNoSpace); },
         XmlSaveStatus::kNoSpace, true},
        {"rename refused (the file is open elsewhere)",
         [](FakeFileSystem& f) { f.FailStep(Step::kRename, p::ReplaceStatus::kDenied); },
         XmlSaveStatus::kDenied, true},
        {"rename fails",
         [](FakeFileSystem& f) { f.FailStep(Step::kRename, p::ReplaceStatus::kOtherError); },
         XmlSaveStatus::kWriteFailed, true},
    };
    for (const SaveFault& fault : kFaults) {
        SCOPED_TRACE(fault.label);
        // Faults of the row before would also hit the save inside PlaceOldFile, so they go first.
        files.ClearFaults();
        PlaceOldFile();
        fault.apply(files);
        // Taken after the fault is applied, so the comparison covers what the saves do and not
        // what the fault itself changed.
        const std::string before = files.Snapshot();
        const FakeFileSystem::Counts start = files.GetCounts();

        XmlDocument doc("ProfileOfSystem", 936, 65001);
        Change(doc);
        const XmlSaveStatus status = doc.SaveFileWithStatus(kPath, Password(), files);
        EXPECT_EQ(fault.status, status) << DescribeSaveStatus(status);
        // The second save goes through the form that returns 0 or 1. It meets the same fault, so
        // the counters below move by two for each row.
        EXPECT_EQ(0, doc.SaveFile(kPath, Password(), files));

        EXPECT_EQ(before, files.Snapshot()) << "the file system changed";
        // A replacement object still alive here would mean that a failing path did not release it.
        EXPECT_EQ(0, files.LiveReplacements());
        const FakeFileSystem::Counts end = files.GetCounts();
        EXPECT_EQ(end.renamed, start.renamed);
        // When the save got as far as a temporary file, both attempts must have opened one and
        // discarded it. For the other faults the counter of opened files may not move at all.
        if (fault.madeTemporary) {
            EXPECT_EQ(start.replacementsOpened + 2, end.replacementsOpened);
            EXPECT_EQ(start.discarded + 2, end.discarded) << "a temporary file was left";
        } else {
            EXPECT_EQ(start.replacementsOpened, end.replacementsOpened);
        }
        files.ClearFaults();
        // The read-only, lock and folder settings are undone one by one. A lock left on would make
        // the load below fail for the wrong reason.
        files.SetReadOnly(kPath, false);
        files.SetLocked(kPath, false);
        files.SetNoNewFiles("/config", false);
        ExpectOldFileLoads();

        // Without the fault the same save replaces the file.
        ASSERT_EQ(XmlSaveStatus::kSaved, doc.SaveFileWithStatus(kPath, Password(), files));
        // The same document object is saved after its two failures, and the folder again holds a
        // single file.
        EXPECT_EQ(std::vector<std::string>{"doc.xml"}, files.List("/config"));
        XmlDocument back("ProfileOfSystem", 936, 65001);
        ASSERT_EQ(1, back.LoadFile(kPath, Password(), files));
        EXPECT_STREQ("yes", back.GetAttribute(back.GetRootElement(), "Changed"));
    }
}

TEST_P(XmlFileFaultTest, WhatIsNotARegularFileIsNeverReplaced) {
    struct Target {
        const char* label;
        std::function<void(FakeFileSystem&)> place;
        XmlSaveStatus status;
    };
    // The folder row makes the target path a folder by placing a file beneath it. The last row
    // creates an unrelated folder and nothing else, so the parent of the target is absent.
    const Target kTargets[] = {
        {"folder", [](FakeFileSystem& f) { f.AddFile("/config/doc.xml/inside.txt", "kept"); },
         XmlSaveStatus::kNotRegularFile},
        {"FIFO", [](FakeFileSystem& f) { f.AddNode(kPath, FakeFileSystem::Kind::kFifo); },
         XmlSaveStatus::kNotRegularFile},
        {"device", [](FakeFileSystem& f) { f.AddNode(kPath, FakeFileSystem::Kind::kDevice); },
         XmlSaveStatus::kNotRegularFile},
        {"socket", [](FakeFileSystem& f) { f.AddNode(kPath, FakeFileSystem::Kind::kSocket); },
         XmlSaveStatus::kNotRegularFile},
        {"link that leads nowhere", [](FakeFileSystem& f) { f.AddLink(kPath, "/nowhere/doc.xml"); },
         XmlSaveStatus::kUnresolvedLink},
        {"link to a FIFO",
         [](FakeFileSystem& f) {
             f.AddNode("/pipes/p", FakeFileSystem::Kind::kFifo);
             f.AddLink(kPath, "/pipes/p");
         },
         XmlSaveStatus::kNotRegularFile},
        {"missing folder", [](FakeFileSystem& f) { f.AddFolder("/elsewhere"); },
         XmlSaveStatus::kFolderMissing},
    };
    for (const Target& target : kTargets) {
        SCOPED_TRACE(target.label);
        // Both places are cleared for each row, since the row before put its node at the target
        // path or at the end of a link.
        files.Remove("/config");
        files.Remove("/pipes");
        target.place(files);
        // The snapshot includes the node just placed, so replacing a pipe, device or link with a
        // regular file would show up as a change.
        const std::string before = files.Snapshot();
        XmlDocument doc("ProfileOfSystem", 936, 65001);
        EXPECT_EQ(target.status, doc.SaveFileWithStatus(kPath, Password(), files));
        EXPECT_EQ(before, files.Snapshot());
        EXPECT_EQ(0, files.LiveReplacements());
    }
}

TEST_P(XmlFileFaultTest, LinkToARegularFileReplacesWhatItLeadsTo) {
    // The text "old" is no valid document in either form, so a load that succeeds afterwards
    // proves that this file was replaced.
    files.AddFile("/config/real.xml", "old");
    // The target is a relative name, which has to be resolved from the folder of the link.
    files.AddLink(kPath, "real.xml");
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    Change(doc);
    ASSERT_EQ(XmlSaveStatus::kSaved, doc.SaveFileWithStatus(kPath, Password(), files));
    EXPECT_EQ(FakeFileSystem::Kind::kLink, files.KindOf(kPath)) << "the link stays";
    // Both names and no third one: the new content went into the target, and no temporary file
    // stayed beside it.
    EXPECT_EQ((std::vector<std::string>{"doc.xml", "real.xml"}), files.List("/config"));
    XmlDocument back("ProfileOfSystem", 936, 65001);
    // The load names the target directly, so it does not depend on links being followed when
    // reading.
    ASSERT_EQ(1, back.LoadFile("/config/real.xml", Password(), files));
    EXPECT_STREQ("yes", back.GetAttribute(back.GetRootElement(), "Changed"));
}

struct LoadFault {
    const char* label;
    std::function<void(FakeFileSystem&)> apply;
    XmlLoadStatus status;
    bool treeKept;  // the failure comes before the text, so the tree stays as it was
};

TEST_P(XmlFileFaultTest, FailedLoadGivesItsCauseAndReleasesTheFile) {
    // The last row depends on the form. Ten bytes of an encrypted file leave 6 after the length
    // field, which is no multiple of 24, so the load refuses it and the tree stays. In the plain
    // form the same cut reaches the parser, which fails and leaves an empty root.
    const LoadFault kFaults[] = {
        {"missing", [](FakeFileSystem& f) { f.Remove(kPath); }, XmlLoadStatus::kMissing, true},
        {"missing folder", [](FakeFileSystem& f) { f.Remove("/config"); }, XmlLoadStatus::kMissing,
         true},
        {"link that leads nowhere",
         [](FakeFileSystem& f) {
             // The old file must go first, because the link takes the same path.
             f.Remove(kPath);
             f.AddLink(kPath, "gone.xml");
         },
         XmlLoadStatus::kMissing, true},
        {"locked", [](FakeFileSystem& f) { f.SetLocked(kPath, true); }, XmlLoadStatus::kUnreadable,
         true},
        {"a FIFO", [](FakeFileSystem& f) { f.AddNode(kPath, FakeFileSystem::Kind::kFifo); },
         XmlLoadStatus::kNotRegularFile, true},
        {"a folder", [](FakeFileSystem& f) { f.AddNode(kPath, FakeFileSystem::Kind::kFolder); },
         XmlLoadStatus::kNotRegularFile, true},
        {"open fails",
         [](FakeFileSystem& f) { f.FailOpenForReading(kPath, p::ReadOpenStatus::kError); },
         XmlLoadStatus::kUnreadable, true},
        {"no memory for the open file",
         [](FakeFileSystem& f) { f.FailOpenForReading(kPath, p::ReadOpenStatus::kOutOfMemory); },
         XmlLoadStatus::kOutOfMemory, true},
        {"read error", [](FakeFileSystem& f) { f.SetReadFails(kPath, true); },
         XmlLoadStatus::kUnreadable, true},
        {"file got shorter while read", [](FakeFileSystem& f) { f.SetReadLimit(kPath, 10); },
         XmlLoadStatus::kUnreadable, true},
        {"cut to 10 bytes",
         [](FakeFileSystem& f) { f.AddFile(kPath, f.Bytes(kPath).substr(0, 10)); },
         GetParam() ? XmlLoadStatus::kWrongEncryptedLength : XmlLoadStatus::kNotWellFormed,
         GetParam()},
    };
    for (const LoadFault& fault : kFaults) {
        SCOPED_TRACE(fault.label);
        files.ClearFaults();
        PlaceOldFile();
        fault.apply(files);
        XmlDocument doc("ProfileOfSystem", 936, 65001);
        // The extra attribute makes the tree differ from the empty root of a failed parse, so the
        // two outcomes cannot be confused.
        Change(doc);
        // This save also adds the declaration before the load is tried, so the later one compares
        // like with like.
        const Bytes before = Saved(doc);
        const XmlLoadStatus status = doc.LoadFileWithStatus(kPath, Password(), files);
        EXPECT_EQ(fault.status, status) << DescribeLoadStatus(status);
        // The file opened for reading must be released on every failing path, including those
        // where the read itself fails.
        EXPECT_EQ(0, files.LiveReaders());
        if (fault.treeKept) {
            EXPECT_EQ(before, Saved(doc)) << "the tree changed";
        } else {
            EXPECT_TRUE(OnlyEmptyRoot(doc));
        }
    }
}

// Each test runs once for false and once for true. The names replace the numeric suffixes in the
// test output, and the framework accepts only letters, digits and underscores in them.
INSTANTIATE_TEST_SUITE_P(Forms, XmlFileFaultTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Encrypted" : "Plain");
                         });

}  // namespace
}  // namespace velmora
