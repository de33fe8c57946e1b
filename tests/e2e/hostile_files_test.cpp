// Hostile files through the exports, in both builds: for each kind of thing that can stand at
// a configuration path, what a read gives and what a write does. What does not load is never
// replaced: every read gives zeroed records and every write leaves the folder exactly as it
// was. What loads reads as the same document at an ordinary path does, and a write into it
// reads back as it does there. No call blocks: natively each row runs in a child process that
// is stopped after 10 seconds.
//
// In the Windows build under Wine, the Unix objects of the table (FIFOs, a device node) are
// made by the ctest fixture test_e2e_hostile_objects before the program runs; their folder
// comes in VELMORA_UNIX_OBJECTS. Rows that can't be made there say why they are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "brokercfg/config_document.h"
#include "crypto/des_cipher.h"
#include "e2e_support.h"
#include "litexml/xml_document.h"
#include "litexml/xml_status.h"
#include "platform/file_probe.h"
#include "testkit/encrypted_form.h"
#include "velmora/settings.h"

#if !defined(_WIN32)
#include <csignal>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace velmora_e2e {
namespace {

using velmora::XmlLoadStatus;

// ---- Documents -------------------------------------------------------------------------

std::string Sample() { return SampleDocument(2); }

using velmora::testkit::EncryptedFileForm;

// The sample enciphered under another password, chosen so that the document password, which
// the exports use, deciphers it into noise that starts with a NUL byte (about one password
// in 256 does). Empty when none of the candidates does.
std::string NulNoiseImage(std::string* password) {
    const std::string text = Sample();
    for (int n = 0; n < 4096; ++n) {
        const std::string candidate = "other-" + std::to_string(n);
        const std::string image = EncryptedFileForm(text, candidate.c_str());
        std::string units = image.substr(4);
        velmora::DesCipher cipher(VELMORA_DOCUMENT_PASSWORD, 3);
        cipher.Decrypt(reinterpret_cast<unsigned char*>(&units[0]),
                       static_cast<unsigned int>(units.size()));
        if (units[0] == '\0') {
            *password = candidate;
            return image;
        }
    }
    return std::string();
}

// Several top-level elements: the parser merges them into the root; the empty one behind
// the root must not empty the merged root.
std::string SeveralTopLevel() {
    return Sample() + "<Trailer/>\r\n<Second kept=\"1\"><Inner/></Second>\r\n<Last/>\r\n";
}

const std::string kEuro = "\xE2\x82\xAC";  // U+20AC, one byte (0x80) in code page 936

std::string Repeat(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// 20,000 euro signs: three bytes each in the file, one in memory, so the text grows almost
// threefold when it is saved.
std::string EuroNote() { return "<Note Text=\"" + Repeat(kEuro, 20000) + "\"/>\r\n"; }

// UTF-8 whose text is mostly euro signs: a note of them in QS_C and euro signs in a host name
// of QS_B (which the writes below leave as it is).
std::string EuroHeavy(bool withNote) {
    std::string doc = Sample();
    const size_t qsB = doc.find("QsTag=\"QS_B\"");
    const size_t host = doc.find("Site host 1-0", qsB);
    doc.replace(host, 13, Repeat(kEuro, 6) + " 1-0");
    if (withNote)
        doc.insert(doc.find("<LoginMode>", doc.find("QsTag=\"QS_C\"")), EuroNote());
    return doc;
}
std::string EuroHeavyWithNote() { return EuroHeavy(true); }
std::string EuroHeavyWithoutNote() { return EuroHeavy(false); }

// ---- The calls of a row ------------------------------------------------------------------

// What the exports give for one name, as bytes: the reads before any write (QS_A, all three
// host lists and its WtDefInfo), then, after a write of QS_A's "Site" and one of a new
// classification's "VipSite", those two lists and everything of QS_B. status is what the
// document library says of the file the exports load.
struct Calls {
    std::string before;
    std::string after;
    int status = -1;
};

Calls RunCalls(const std::string& name, int useXmb) {
    Calls c;
    velmora::OwnedText path;
    const int encrypted = velmora::ResolveConfigPath(name.c_str(), useXmb, path,
                                                     velmora::platform::DefaultServices().files);
    velmora::XmlDocument doc(velmora::kConfigRootName, velmora::kConfigMemoryCodePage,
                             velmora::kConfigFileCodePage);
    c.status = static_cast<int>(velmora::LoadConfigDocument(
        doc, path.Get(), encrypted, nullptr, velmora::platform::DefaultServices().files));
    for (char site : std::initializer_list<char>{0, 1, 2})
        c.before += Bytes(ReadHosts(name, "QS_A", site, useXmb));
    c.before += Bytes(ReadWtDef(name, "QS_A", useXmb));
    WriteHosts(name, "QS_A", 0, GeneratedTable(3, 1), useXmb);
    WriteHosts(name, "NEW_TAG", 1, GeneratedTable(150, 2), useXmb);
    c.after += Bytes(ReadHosts(name, "QS_A", 0, useXmb));
    c.after += Bytes(ReadHosts(name, "NEW_TAG", 1, useXmb));
    for (char site : std::initializer_list<char>{0, 1, 2})
        c.after += Bytes(ReadHosts(name, "QS_B", site, useXmb));
    c.after += Bytes(ReadWtDef(name, "QS_B", useXmb));
    return c;
}

#if !defined(_WIN32)
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string SizeText(size_t n) {
    char text[17];
    std::snprintf(text, sizeof(text), "%016zx", n);
    return text;
}
#endif

// RunCalls, natively in a child process that is stopped after 10 seconds: false when it was
// stopped (or died), so that a call that blocks fails the row instead of hanging the test.
bool GuardedCalls(const std::string& name, int useXmb, Calls* out) {
#if defined(_WIN32)
    *out = RunCalls(name, useXmb);
    return true;
#else
    int ends[2];
    if (::pipe(ends) != 0)
        return false;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        ::alarm(10);
        const Calls c = RunCalls(name, useXmb);
        const std::string message = SizeText(c.before.size()) + SizeText(c.after.size()) +
                                    SizeText(static_cast<size_t>(c.status)) + c.before + c.after;
        ::_exit(WriteAll(ends[1], message) ? 0 : 1);
    }
    ::close(ends[1]);
    std::string message;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(ends[0], buffer, sizeof(buffer));
        if (n > 0)
            message.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return false;
    if (message.size() < 48)
        return false;
    const size_t before = std::strtoull(message.substr(0, 16).c_str(), nullptr, 16);
    const size_t after = std::strtoull(message.substr(16, 16).c_str(), nullptr, 16);
    if (message.size() != 48 + before + after)
        return false;
    out->status = static_cast<int>(std::strtoull(message.substr(32, 16).c_str(), nullptr, 16));
    out->before = message.substr(48, before);
    out->after = message.substr(48 + before, after);
    return true;
#endif
}

// ---- What stands in a folder -------------------------------------------------------------

// Everything in folder but the entry named except (links not followed): each entry's name,
// kind and, natively, its node (inode, device number, mode, size); a link's text; a regular
// file's bytes. A file is read only when the library's probe says it is a regular file, so a
// FIFO that Wine shows as a file is never opened.
std::string FolderState(const std::string& folder, const std::string& except) {
    std::vector<std::string> lines;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path& path = it->path();
        const std::string relative = path.lexically_relative(folder).generic_string();
        if (relative == except)
            continue;
        std::ostringstream line;
        std::error_code e;
        const fs::file_status status = fs::symlink_status(path, e);
        line << relative << " kind " << static_cast<int>(status.type());
#if !defined(_WIN32)
        struct stat info;
        if (::lstat(path.c_str(), &info) == 0)
            line << " node " << info.st_ino << " rdev " << info.st_rdev << " mode " << info.st_mode
                 << " size " << info.st_size;
#endif
        if (fs::is_symlink(status)) {
            line << " -> " << fs::read_symlink(path, e).string();
        } else if (fs::is_regular_file(status)) {
            const velmora::platform::ReadOpenStatus probe =
                velmora::platform::ProbeFileForReading(path.string().c_str());
            if (probe == velmora::platform::ReadOpenStatus::kOpened)
                line << " bytes " << ReadFileBytes(path.string());
            else
                line << " probe " << static_cast<int>(probe);
        }
        lines.push_back(line.str());
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// ---- The rows ----------------------------------------------------------------------------

// Where a row's object stands: the folder that must stay as it was, the name the exports get
// (empty: the row is skipped, see skip) and a folder of the row's own that goes with it.
struct Site {
    std::string folder;
    std::string name;
    std::string skip;
    std::shared_ptr<void> owned;
};

enum class Outcome {
    kRefused,   // reads give zeroed records; writes leave the folder exactly as it was
    kReadOnly,  // reads give what they give for the reference document; writes leave the
                // folder exactly as it was
    kWorks,     // reads and writes give what they give for the reference document
};

struct Row {
    const char* what;
    Site (*make)(const ScratchFolder& scratch);
    int useXmb;
    Outcome outcome;
    XmlLoadStatus status;  // what the document library says of the file the exports load
    // kWorks, kReadOnly: the document that, at an ordinary path, gives the same reads (and,
    // kWorks, writes).
    std::string (*reference)() = nullptr;
    // kWorks: a text that the written file still holds; null for none.
    std::string (*keeps)() = nullptr;
};

Site At(const ScratchFolder& scratch, const std::string& name) {
    Site site;
    site.folder = scratch.Path().string();
    site.name = scratch.File(name);
    return site;
}

Site Skipped(const std::string& why) {
    Site site;
    site.skip = why;
    return site;
}

Site FileOf(const ScratchFolder& scratch, const std::string& name, const std::string& bytes) {
    WriteFileBytes(scratch.File(name), bytes);
    return At(scratch, name);
}

Site LeadingNul(const ScratchFolder& scratch) {
    return FileOf(scratch, "x.xml", std::string(1, '\0') + Sample());
}

Site NulNoiseXmb(const ScratchFolder& scratch) {
    std::string password;
    const std::string image = NulNoiseImage(&password);
    if (image.empty())
        return Skipped("no password among other-0 to other-4095 gives noise that starts with NUL");
    std::printf("  (the encrypted file is the sample under the password \"%s\")\n",
                password.c_str());
    WriteFileBytes(scratch.File("x.xmb"), image);
    return At(scratch, "x.xml");
}

// The sample, a NUL byte and more bytes: read up to the NUL, never written.
std::string SampleWithTail() { return Sample() + std::string(1, '\0') + "x<Trailer/>"; }

Site NulTail(const ScratchFolder& scratch) { return FileOf(scratch, "x.xml", SampleWithTail()); }

Site NulTailXmb(const ScratchFolder& scratch) {
    WriteFileBytes(scratch.File("x.xmb"),
                   EncryptedFileForm(SampleWithTail(), VELMORA_DOCUMENT_PASSWORD));
    return At(scratch, "x.xml");
}

Site Folder(const ScratchFolder& scratch) {
    fs::create_directory(scratch.Path() / "x.xml");
    WriteFileBytes(scratch.File("x.xml/inside.txt"), "kept\n");
    return At(scratch, "x.xml");
}

Site SeveralTopLevelElements(const ScratchFolder& scratch) {
    return FileOf(scratch, "x.xml", SeveralTopLevel());
}

Site EuroHeavyUtf8(const ScratchFolder& scratch) {
    return FileOf(scratch, "x.xml", EuroHeavyWithNote());
}

#if defined(_WIN32)

// A folder of Unix objects that the ctest fixture made, as a Windows path.
Site FixtureFolder(const char* sub, const char* name) {
    const char* base = std::getenv("VELMORA_UNIX_OBJECTS");
    if (base == nullptr || *base == '\0')
        return Skipped(
            "made by the ctest fixture test_e2e_hostile_objects; run this program through ctest");
    std::string folder = std::string("Z:") + base + "/" + sub;
    for (char& c : folder) {
        if (c == '/')
            c = '\\';
    }
    Site site;
    site.folder = folder;
    site.name = folder + "\\" + name;
    return site;
}

Site Fifo(const ScratchFolder&) { return FixtureFolder("fifo", "x.xml"); }

Site TwinFifo(const ScratchFolder&) {
    Site site = FixtureFolder("twin", "x.xml");
    if (site.skip.empty())
        WriteFileBytes(site.name, Sample());
    return site;
}

Site DeviceNode(const ScratchFolder&) { return FixtureFolder("device", "x.xml"); }

Site NulDevice(const ScratchFolder& scratch) {
    Site site = At(scratch, "x.xml");
    site.name = "NUL";
    return site;
}

Site ReservedName(const ScratchFolder& scratch) { return At(scratch, "nul.xml"); }

Site DanglingLink(const ScratchFolder&) {
    return Skipped(
        "Wine shows a Unix link that leads nowhere to Windows programs as no file at all, so a "
        "write creates the file; a Windows link is a reparse point that is there, and stays");
}

// Windows limits a whole path to 259 characters: the 250-byte name goes into a folder of
// four characters at the root of the temporary folder's drive.
Site Name250(const ScratchFolder&) {
    const fs::path root = fs::temp_directory_path().root_path();
    for (int n = 0; n < 100; ++n) {
        char folderName[8];
        std::snprintf(folderName, sizeof(folderName), "vh%02d", (std::rand() + n) % 100);
        const fs::path folder = root / folderName;
        std::error_code error;
        if (!fs::create_directory(folder, error))
            continue;
        Site site;
        site.folder = folder.string();
        site.name = (folder / (std::string(246, 'n') + ".xml")).string();
        site.owned = std::shared_ptr<void>(nullptr, [folder](void*) {
            std::error_code e;
            fs::remove_all(folder, e);
        });
        if (site.name.size() > 259)
            return Skipped(
                "the temporary folder's drive root is too long a path for a 250-byte name");
        WriteFileBytes(site.name, Sample());
        return site;
    }
    return Skipped("no short folder could be made at the drive root");
}

#else

Site Fifo(const ScratchFolder& scratch) {
    if (::mkfifo(scratch.File("x.xml").c_str(), 0644) != 0)
        return Skipped("no FIFO could be made");
    return At(scratch, "x.xml");
}

Site TwinFifo(const ScratchFolder& scratch) {
    if (::mkfifo(scratch.File("x.xmb").c_str(), 0644) != 0)
        return Skipped("no FIFO could be made");
    return FileOf(scratch, "x.xml", Sample());
}

// Root makes a device node of its own (a copy of /dev/null), so that a fault can never touch
// the system's; others link to /dev/null, which a save can't reach through its folder.
Site DeviceNode(const ScratchFolder& scratch) {
    const std::string path = scratch.File("x.xml");
    if (::geteuid() != 0 || ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        fs::create_symlink("/dev/null", path);
    return At(scratch, "x.xml");
}

Site DanglingLink(const ScratchFolder& scratch) {
    fs::create_symlink("nowhere.xml", scratch.Path() / "x.xml");
    return At(scratch, "x.xml");
}

Site Name250(const ScratchFolder& scratch) {
    return FileOf(scratch, std::string(246, 'n') + ".xml", Sample());
}

#endif

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

TEST(HostileFilesTest, ReadsAndWritesOfEachKindOfFile) {
    const Row kRows[] = {
        {"text that starts with a NUL byte", LeadingNul, 0, Outcome::kRefused,
         XmlLoadStatus::kNoRootElement},
        {".xmb under another password whose noise starts with NUL", NulNoiseXmb, 0,
         Outcome::kRefused, XmlLoadStatus::kNoRootElement},
        {"a NUL byte behind the root element, text behind it", NulTail, 0, Outcome::kReadOnly,
         XmlLoadStatus::kLoaded, Sample},
        {".xmb: a NUL byte behind the root element, text behind it", NulTailXmb, 0,
         Outcome::kReadOnly, XmlLoadStatus::kLoaded, Sample},
        {"FIFO", Fifo, 0, Outcome::kRefused, XmlLoadStatus::kNotRegularFile},
        // The twin is no file that can be opened, so the plain file is read and written.
        {"x.xml whose x.xmb twin is a FIFO", TwinFifo, 0, Outcome::kWorks, XmlLoadStatus::kLoaded,
         Sample},
        {"x.xml whose x.xmb twin is a FIFO, the twin asked for", TwinFifo, 1, Outcome::kRefused,
         XmlLoadStatus::kNotRegularFile},
        {"device node", DeviceNode, 0, Outcome::kRefused, XmlLoadStatus::kNotRegularFile},
#if defined(_WIN32)
        {"device name NUL", NulDevice, 0, Outcome::kRefused, XmlLoadStatus::kNotRegularFile},
        {"reserved name nul.xml in a folder", ReservedName, 0, Outcome::kRefused,
         XmlLoadStatus::kNotRegularFile},
#endif
        {"folder", Folder, 0, Outcome::kRefused, XmlLoadStatus::kNotRegularFile},
        {"dangling symbolic link", DanglingLink, 0, Outcome::kRefused, XmlLoadStatus::kMissing},
        {"250-byte name", Name250, 0, Outcome::kWorks, XmlLoadStatus::kLoaded, Sample},
        {"several top-level elements", SeveralTopLevelElements, 0, Outcome::kWorks,
         XmlLoadStatus::kLoaded, Sample},
        {"UTF-8 that is mostly euro signs", EuroHeavyUtf8, 0, Outcome::kWorks,
         XmlLoadStatus::kLoaded, EuroHeavyWithoutNote, EuroNote},
    };
    const std::string zeroBefore = std::string(3 * sizeof(JyHostTable) + sizeof(WtDefInfo), '\0');
    const std::string zeroAfter = std::string(5 * sizeof(JyHostTable) + sizeof(WtDefInfo), '\0');
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        ScratchFolder scratch("hostile");
        const Site site = row.make(scratch);
        if (!site.skip.empty()) {
            std::printf("  [%s] skipped: %s\n", row.what, site.skip.c_str());
            continue;
        }
        const std::string written =
            row.outcome == Outcome::kWorks ? FileName(site.name) : std::string();
        const std::string before = FolderState(site.folder, written);

        Calls calls;
        ASSERT_TRUE(GuardedCalls(site.name, row.useXmb, &calls)) << "a call blocked or died";
        const char* cause = velmora::DescribeLoadStatus(static_cast<XmlLoadStatus>(calls.status));
        std::printf("  [%s] %s\n", row.what, cause);
        EXPECT_EQ(static_cast<int>(row.status), calls.status) << cause;
        EXPECT_EQ(before, FolderState(site.folder, written)) << "the folder changed";

        if (row.outcome == Outcome::kRefused) {
            EXPECT_TRUE(calls.before == zeroBefore) << "a read gave more than zeroed records";
            EXPECT_TRUE(calls.after == zeroAfter)
                << "a read after the writes gave more than zeroed records";
            continue;
        }
        // The same calls on the reference document at an ordinary name.
        ScratchFolder ordinary("hostile-reference");
        WriteFileBytes(ordinary.File("ref.xml"), row.reference());
        const Calls expected = RunCalls(ordinary.File("ref.xml"), 0);
        ASSERT_EQ(static_cast<int>(XmlLoadStatus::kLoaded), expected.status);
        ASSERT_FALSE(expected.before == zeroBefore);
        EXPECT_TRUE(expected.before == calls.before) << "the reads differ from the reference's";
        if (row.outcome == Outcome::kReadOnly)
            continue;
        EXPECT_TRUE(expected.after == calls.after)
            << "the writes did not read back as the reference's";
        if (row.keeps != nullptr) {
            EXPECT_NE(std::string::npos, ReadFileBytes(site.name).find(row.keeps()))
                << "the written file lost text";
        }
    }
}

}  // namespace
}  // namespace velmora_e2e
