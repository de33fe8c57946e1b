// The bodies of the two configuration exports on an in-memory file system handed down as
// the files service: the twin is found, read and written there, and every failed step of a
// save leaves the document as it was and says why.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "broker_test_util.h"
#include "brokercfg/config_document.h"
#include "brokercfg/host_table.h"
#include "brokercfg/wt_def_info.h"
#include "fakes/fake_file_system.h"
#include "litexml/xml_document.h"
#include "support/format.h"
#include "testkit/records.h"

namespace velmora {
namespace {

using brokertest::FixturePath;
using testing_fakes::FakeFileSystem;
using testkit::ByValue;
using testkit::ReadFileBytes;
using Step = FakeFileSystem::Step;

// The calls below are handed only the plain name. The twin's name differs in the last letter of
// the extension, so placing both shows which of the two a call takes.
constexpr char kPlain[] = "/config/broker.xml";
constexpr char kTwin[] = "/config/broker.xmb";

// Rows are named by index, so TableOf(2) holds "row0" and "row1" and a test can tell the first row
// from the last.
std::unique_ptr<JyHostTable> TableOf(int rows) {
    std::unique_ptr<JyHostTable> table = testkit::NewHostTable();
    table->nHostCount = static_cast<int16_t>(rows);
    for (int i = 0; i < rows; ++i)
        BoundedCopy(table->szHostName[i], 50, ("row" + std::to_string(i)).c_str());
    return table;
}

// The encrypted form of a fixture, as the document library writes it.
std::string EncryptedBytes(const std::string& fixture) {
    FakeFileSystem scratch;
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    EXPECT_EQ(
        1, doc.LoadFile(FixturePath(fixture).c_str(), nullptr, platform::DefaultServices().files));
    EXPECT_EQ(1, doc.SaveFile("/twin.xmb", ConfigDocumentPassword(), scratch));
    return scratch.Bytes("/twin.xmb");
}

TEST(ExportFilesTest, TheTwinIsFoundReadAndWrittenThroughTheFilesService) {
    FakeFileSystem files;
    files.AddFile(kPlain, "not a document: the twin must be taken");
    // Both names exist, and the plain one holds no XML. A call that took it could not come back
    // with hosts.
    files.AddFile(kTwin, EncryptedBytes("write_base.xml"));
    const platform::Services os = testing_fakes::ServicesWithFiles(files);

    std::unique_ptr<JyHostTable> table(new JyHostTable);
    // The third argument gives the direction, 1 to read and 0 to write, and the fourth the site
    // list. List 0 of "A" holds five rows in the fixture.
    ExchangeHostTable("A", kPlain, 1, 0, table.get(), 0, os);
    ASSERT_EQ(5, ByValue(table->nHostCount));
    EXPECT_STREQ("s1", table->szHostName[0]);
    std::unique_ptr<WtDefInfo> info(new WtDefInfo);
    ReadWtDefInfo("A", kPlain, info.get(), 0, os);
    EXPECT_EQ(1, ByValue(info->nAccountTypeCount));

    // Writes two rows into list 1, with the last flag still 0. The plain bytes must stay as they
    // are, so the rows can only have gone into the twin.
    ExchangeHostTable("A", kPlain, 0, 1, TableOf(2).get(), 0, os);
    EXPECT_EQ("not a document: the twin must be taken", files.Bytes(kPlain));
    // The table still holds the five rows read above. A count of 2 shows that the read replaced
    // them with what was just written.
    ExchangeHostTable("A", kPlain, 1, 1, table.get(), 0, os);
    ASSERT_EQ(2, ByValue(table->nHostCount));
    EXPECT_STREQ("row1", table->szHostName[1]);

    // Nothing of this reached the real file system.
    EXPECT_FALSE(testkit::FileExists(kTwin));
}

TEST(ExportFilesTest, AFailedSaveLeavesTheDocumentAsItWasAndSaysWhy) {
    struct Case {
        const char* name;
        // Applied to a file system that already holds the document at kPlain.
        std::function<void(FakeFileSystem&)> fault;
        XmlSaveStatus save;
    };
    // The status names the cause and not the step: a failed write and a failed flush both give
    // kWriteFailed, while a denied rename and a read-only target both give kDenied. With 100 bytes
    // free there is some room, but too little for the whole document.
    const Case kCases[] = {
        {"disk full", [](FakeFileSystem& f) { f.SetFreeSpace(0); }, XmlSaveStatus::kNoSpace},
        {"disk full part way", [](FakeFileSystem& f) { f.SetFreeSpace(100); },
         XmlSaveStatus::kNoSpace},
        {"write fails",
         [](FakeFileSystem& f) { f.FailStep(Step::kWrite, platform::ReplaceStatus::kIoError); },
         XmlSaveStatus::kWriteFailed},
        {"flush fails",
         [](FakeFileSystem& f) { f.FailStep(Step::kFlush, platform::ReplaceStatus::kIoError); },
         XmlSaveStatus::kWriteFailed},
        {"rename fails",
         [](FakeFileSystem& f) { f.FailStep(Step::kRename, platform::ReplaceStatus::kDenied); },
         XmlSaveStatus::kDenied},
        {"read-only file", [](FakeFileSystem& f) { f.SetReadOnly(kPlain, true); },
         XmlSaveStatus::kDenied},
    };
    const std::string base = ReadFileBytes(FixturePath("write_base.xml"));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeFileSystem files;
        files.AddFile(kPlain, base);
        c.fault(files);
        // Taken after the fault is set, so that a change made by the fault itself is not counted
        // as an effect of the write.
        const std::string before = files.Snapshot();

        HostTableWrite write;
        WriteHostTable("A", kPlain, 0, *TableOf(3), 0, nullptr, write, files);
        // The status says only that the save failed, and the save field holds the cause. The load
        // field is kLoaded because the document is read before it is changed and saved.
        EXPECT_EQ(HostWriteStatus::kSaveFailed, write.status);
        EXPECT_EQ(c.save, write.save) << DescribeSaveStatus(write.save);
        EXPECT_EQ(XmlLoadStatus::kLoaded, write.load);
        EXPECT_STREQ(kPlain, write.path.Get());
        EXPECT_EQ(before, files.Snapshot());
        // A failed save must also give up the replacement it began, or the count would stay above
        // 0.
        EXPECT_EQ(0, files.LiveReplacements());

        // The export itself the same way, and a read afterwards still sees the old list.
        ExchangeHostTable("A", kPlain, 0, 0, TableOf(3).get(), 0,
                          testing_fakes::ServicesWithFiles(files));
        EXPECT_EQ(before, files.Snapshot());
        // The faults are lifted so that the read below depends on the stored document alone.
        files.ClearFaults();
        std::unique_ptr<JyHostTable> table(new JyHostTable);
        int found = 0;
        EXPECT_EQ(XmlLoadStatus::kLoaded,
                  ReadHostTable("A", kPlain, 0, *table, 0, nullptr, &found, files));
        EXPECT_EQ(1, found);
        // Five is the count of the fixture. Three would mean that rows of a refused write had
        // reached the file.
        EXPECT_EQ(5, ByValue(table->nHostCount));
    }
}

TEST(ExportFilesTest, WhatCannotBeReadIsNeitherReadNorReplaced) {
    struct Case {
        const char* name;
        std::function<void(FakeFileSystem&)> place;
        XmlLoadStatus load;
    };
    const std::string base = ReadFileBytes(FixturePath("write_base.xml"));
    // Something stands under the name in each case, but it cannot be loaded. A locked file and a
    // failing read share kUnreadable; a folder and a FIFO share kNotRegularFile.
    const Case kCases[] = {
        {"locked",
         [&](FakeFileSystem& f) {
             f.AddFile(kPlain, base);
             f.SetLocked(kPlain, true);
         },
         XmlLoadStatus::kUnreadable},
        {"read fails",
         [&](FakeFileSystem& f) {
             f.AddFile(kPlain, base);
             f.SetReadFails(kPlain, true);
         },
         XmlLoadStatus::kUnreadable},
        {"a folder", [](FakeFileSystem& f) { f.AddFolder(kPlain); },
         XmlLoadStatus::kNotRegularFile},
        {"a FIFO", [](FakeFileSystem& f) { f.AddNode(kPlain, FakeFileSystem::Kind::kFifo); },
         XmlLoadStatus::kNotRegularFile},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeFileSystem files;
        c.place(files);
        const std::string before = files.Snapshot();

        std::unique_ptr<JyHostTable> table(new JyHostTable);
        // With every byte 0x5A, an untouched count would be 23130 and an untouched name would
        // begin with 'Z'. The zero count and the empty name below therefore prove that a failed
        // read clears them.
        std::memset(table.get(), 0x5A, sizeof(JyHostTable));
        // Starts at -1 so that the 0 expected below must have been set by the call.
        int found = -1;
        EXPECT_EQ(c.load, ReadHostTable("A", kPlain, 0, *table, 0, nullptr, &found, files));
        EXPECT_EQ(0, found);
        EXPECT_EQ(0, ByValue(table->nHostCount));
        EXPECT_STREQ("", table->szHostName[0]);

        HostTableWrite write;
        WriteHostTable("A", kPlain, 0, *TableOf(1), 0, nullptr, write, files);
        // The write stops at the load, and createdFile stays 0: a file that exists but cannot be
        // read must not be taken for a missing one, or a new document would replace it.
        EXPECT_EQ(HostWriteStatus::kNotLoaded, write.status);
        EXPECT_EQ(c.load, write.load) << DescribeLoadStatus(write.load);
        EXPECT_EQ(0, write.createdFile);
        EXPECT_EQ(before, files.Snapshot());
    }

    // Only a name with certainly nothing under it is made anew; its folder must exist.
    FakeFileSystem files;
    HostTableWrite write;
    // Here nothing stands under the name, so a new document is begun and createdFile is 1,
    // although the save then fails. The flag therefore does not prove that a file is on the disk.
    WriteHostTable("A", "/missing/broker.xml", 0, *TableOf(1), 0, nullptr, write, files);
    EXPECT_EQ(HostWriteStatus::kSaveFailed, write.status);
    EXPECT_EQ(XmlSaveStatus::kFolderMissing, write.save);
    EXPECT_EQ(1, write.createdFile);
    EXPECT_FALSE(files.Exists("/missing"));
}

}  // namespace
}  // namespace velmora
