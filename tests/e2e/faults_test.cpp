// Writes that cannot complete: a full disk, a read-only file, a folder without rights, a
// missing folder. Each time the old file stays byte for byte, no temporary file is left
// behind, and a later read gives the old content.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "litexml/xml_document.h"
#include "velmora/settings.h"

#if defined(__linux__)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace velmora_e2e {
namespace {

// Form of the document under test: plain, or encrypted and reached through its ".xml" name.
class SaveFault : public ::testing::TestWithParam<bool> {
protected:
    // Puts the sample document into folder under the name the calls use; gives that name.
    std::string PlaceDocument(const fs::path& folder, int hosts = 4) {
        const std::string name = (folder / "cfg.xml").string();
        const std::string plain = (folder / (Encrypted() ? "seed.xml" : "cfg.xml")).string();
        WriteBytes(plain, SampleDocument(hosts));
        if (Encrypted()) {
            EXPECT_TRUE(EncryptDocument(plain, Stored(name)));
            std::remove(plain.c_str());
        }
        return name;
    }
    bool Encrypted() const { return GetParam(); }
    int UseXmb() const { return Encrypted() ? 1 : 0; }
    std::string Stored(const std::string& name) const {
        return Encrypted() ? name.substr(0, name.size() - 4) + ".xmb" : name;
    }

    // Records what a failed write must leave: the bytes, the folder listing and a read.
    struct Before {
        std::string bytes;
        std::vector<std::string> listing;
        std::string read;
    };
    Before Capture(const std::string& name) {
        Before before;
        before.bytes = ReadBytes(Stored(name));
        for (const auto& entry : fs::directory_iterator(fs::path(name).parent_path()))
            before.listing.push_back(entry.path().filename().string());
        std::sort(before.listing.begin(), before.listing.end());
        before.read = Bytes(ReadHosts(name, "QS_A", 0, UseXmb()));
        return before;
    }
    void ExpectUnchanged(const std::string& name, const Before& before) {
        EXPECT_TRUE(ReadBytes(Stored(name)) == before.bytes) << "the old file changed";
        std::vector<std::string> listing;
        for (const auto& entry : fs::directory_iterator(fs::path(name).parent_path()))
            listing.push_back(entry.path().filename().string());
        std::sort(listing.begin(), listing.end());
        EXPECT_EQ(before.listing, listing) << "a file was left behind or removed";
        EXPECT_EQ(before.read, Bytes(ReadHosts(name, "QS_A", 0, UseXmb())));
    }
    // Writes that would change the document: a bigger list, and a new classification.
    void AttemptWrites(const std::string& name) {
        WriteHosts(name, "QS_A", 0, GeneratedTable(150, 9), UseXmb());
        WriteHosts(name, "QS_NEW", 2, GeneratedTable(20, 4), UseXmb());
    }
    // Once the fault is gone the same writes do change the file: the fault was what stopped them.
    void ExpectWritesWorkAgain(const std::string& name, const Before& before) {
        AttemptWrites(name);
        EXPECT_FALSE(ReadBytes(Stored(name)) == before.bytes) << "the writes change nothing even without the fault";
        EXPECT_EQ(20, ReadHosts(name, "QS_NEW", 2, UseXmb()).nHostCount);
    }
};

#if defined(__linux__)

// A small tmpfs, mounted for one test (root only) and detached at the end.
class SmallTmpfs {
public:
    SmallTmpfs(const fs::path& where, const char* size) : m_where(where) {
        fs::create_directory(where);
        const std::string options = std::string("size=") + size;
        m_mounted = mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallTmpfs() {
        if (m_mounted)
            umount2(m_where.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }

private:
    fs::path m_where;
    bool m_mounted = false;
};

// Fills the file system of folder until a write fails, then gives back `room` bytes.
void FillUp(const fs::path& folder, long room) {
    const std::string filler = (folder / "filler").string();
    FILE* out = std::fopen(filler.c_str(), "wb");
    ASSERT_NE(nullptr, out);
    std::setvbuf(out, nullptr, _IONBF, 0);
    const std::string chunk(4096, 'f');
    long total = 0;
    while (std::fwrite(chunk.data(), 1, chunk.size(), out) == chunk.size())
        total += static_cast<long>(chunk.size());
    for (int i = 0; i < 4096 && std::fwrite("f", 1, 1, out) == 1; ++i)
        ++total;
    std::fclose(out);
    ASSERT_EQ(0, truncate(filler.c_str(), total > room ? total - room : 0));
}

// The immutable flag stops even root from changing a file or a folder's entries.
class Immutable {
public:
    explicit Immutable(const fs::path& path) : m_path(path) { m_set = Set(true); }
    ~Immutable() {
        if (m_set)
            Set(false);
    }
    bool IsSet() const { return m_set; }

private:
    bool Set(bool on) {
        const int fd = open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return done;
    }
    fs::path m_path;
    bool m_set = false;
};

TEST_P(SaveFault, FullDisk) {
    ScratchDir dir("full");
    SmallTmpfs disk(dir.Path() / "disk", "256k");
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here (" << std::strerror(errno) << ")";
    for (long room : {0L, 6000L}) {
        SCOPED_TRACE("bytes left free: " + std::to_string(room));
        const fs::path folder = dir.Path() / "disk";
        const std::string name = PlaceDocument(folder);
        FillUp(folder, room);
        const Before before = Capture(name);
        AttemptWrites(name);
        ExpectUnchanged(name, before);
        fs::remove(folder / "filler");
        ExpectWritesWorkAgain(name, before);
        fs::remove(Stored(name));
    }
}

TEST_P(SaveFault, ReadOnlyFile) {
    ScratchDir dir("rofile");
    const std::string name = PlaceDocument(dir.Path());
    const Before before = Capture(name);
    if (geteuid() == 0) {
        Immutable locked(Stored(name));
        if (!locked.IsSet())
            GTEST_SKIP() << "the file system has no immutable flag for root";
        AttemptWrites(name);
        ExpectUnchanged(name, before);
    } else {
        fs::permissions(Stored(name), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        AttemptWrites(name);
        ExpectUnchanged(name, before);
        fs::permissions(Stored(name), fs::perms::owner_write, fs::perm_options::add);
    }
    ExpectWritesWorkAgain(name, before);
}

TEST_P(SaveFault, FolderWithoutRights) {
    ScratchDir dir("rofolder");
    const fs::path folder = dir.Path() / "locked";
    fs::create_directory(folder);
    const std::string name = PlaceDocument(folder);
    const Before before = Capture(name);
    if (geteuid() == 0) {
        Immutable locked(folder);
        if (!locked.IsSet())
            GTEST_SKIP() << "the file system has no immutable flag for root";
        AttemptWrites(name);
        ExpectUnchanged(name, before);
    } else {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        AttemptWrites(name);
        ExpectUnchanged(name, before);
        fs::permissions(folder, fs::perms::owner_all);
    }
    ExpectWritesWorkAgain(name, before);
}

#else

TEST_P(SaveFault, ReadOnlyFile) {
    ScratchDir dir("rofile");
    const std::string name = PlaceDocument(dir.Path());
    const Before before = Capture(name);
    // On Windows this sets the read-only attribute.
    fs::permissions(Stored(name), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    AttemptWrites(name);
    ExpectUnchanged(name, before);
    fs::permissions(Stored(name), fs::perms::owner_write, fs::perm_options::add);
    ExpectWritesWorkAgain(name, before);
}

#endif

TEST_P(SaveFault, MissingFolderCreatesNothing) {
    ScratchDir dir("nofolder");
    const std::string name = dir.File("absent/cfg.xml");
    AttemptWrites(name);
    EXPECT_TRUE(dir.List().empty());
    EXPECT_TRUE(AllZero(ReadHosts(name, "QS_NEW", 2, UseXmb())));
}

TEST_P(SaveFault, DocumentNameThatIsAFolder) {
    ScratchDir dir("isfolder");
    fs::create_directory(Stored(dir.File("cfg.xml")));
    AttemptWrites(dir.File("cfg.xml"));
    EXPECT_EQ(1u, dir.List().size());
    EXPECT_TRUE(fs::is_directory(Stored(dir.File("cfg.xml"))));
}

INSTANTIATE_TEST_SUITE_P(Forms, SaveFault, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Encrypted" : "Plain");
                         });

}  // namespace
}  // namespace velmora_e2e
