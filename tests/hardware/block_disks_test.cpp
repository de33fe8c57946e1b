// Linux drives as Windows sees them: which block devices count, and the storage descriptor
// built from a disk's sysfs folder, read back the way the descriptor probe reads it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "hardware/diskprobe/disk_probe.h"
#include "platform/device_requests.h"
#include "platform/linux/block_disks.h"

namespace velmora {
namespace {

namespace p = platform;

// A temporary folder shaped like /sys/block/<name>, removed at the end.
class FakeSysfsDisk {
public:
    explicit FakeSysfsDisk(const std::string& name) {
        // mkdtemp writes the generated name over the X characters, so the pattern has to be a
        // writable array and not a literal.
        char pattern[] = "/tmp/velmora-sysfs-XXXXXX";
        m_root = mkdtemp(pattern);
        // The root plays /sys/block and the disk is one folder below it. Tests can therefore put
        // more disks beside this one and list them all through Root().
        m_dir = m_root + "/" + name;
        mkdir(m_dir.c_str(), 0700);
        // Needed before Write is given a path such as "device/model", because a file stream does
        // not create folders.
        mkdir((m_dir + "/device").c_str(), 0700);
    }
    // Removes the whole root, and with it the folders a test added beside the disk.
    ~FakeSysfsDisk() { std::system(("rm -rf '" + m_root + "'").c_str()); }
    void Write(const std::string& relative, const std::string& content) {
        // The temporary stream is closed at the end of the statement, so the content can be read
        // back at once. Binary mode and std::string keep zero bytes, which the VPD page needs.
        std::ofstream(m_dir + "/" + relative, std::ios::binary) << content;
    }
    const std::string& Root() const { return m_root; }
    // The descriptor and its three texts as the descriptor probe decodes them.
    void Decode(std::string* product, std::string* revision, std::string* serial) const {
        const int fd = open(m_dir.c_str(), O_RDONLY | O_DIRECTORY);
        // ASSERT returns from the function it stands in, which must be void; that is why the texts
        // leave through pointers. After a failure the caller goes on with its strings as they
        // were.
        ASSERT_GE(fd, 0);
        const std::string name = p::DiskNameOfDirectory(fd);
        std::vector<unsigned char> bytes = p::BuildDeviceDescriptor(fd, name);
        close(fd);
        ASSERT_GE(bytes.size(), 40u);
        // Has to come before the resize below, which changes the size that the header field is
        // compared with.
        EXPECT_EQ(bytes.size(), p::LoadLe32(bytes.data() + p::kStorageDescriptorSize));
        // The decoder works on a reply of the full size, so the rest is zero-filled. The reply
        // pointer is taken afterwards, since growing the vector may move its bytes.
        bytes.resize(kDescriptorReplySize, 0);
        const char* reply = reinterpret_cast<const char*>(bytes.data());
        char out[kDescriptorTextSize];
        // The serial is read with the pair exchange on, so it matches only if
        // BuildDeviceDescriptor stored it in a form that the exchange turns back.
        auto field = [&](int offsetField, int swap) {
            DecodeDescriptorText(reply, static_cast<int>(p::LoadLe32(bytes.data() + offsetField)),
                                 swap, out);
            return std::string(out);
        };
        *product = field(p::kStorageDescriptorProductIdOffset, 0);
        *revision = field(p::kStorageDescriptorRevisionOffset, 0);
        *serial = field(p::kStorageDescriptorSerialOffset, 1);
    }

private:
    std::string m_root;
    std::string m_dir;
};

TEST(BlockDisksTest, OnlyWholePhysicalDisksSortedByName) {
    // The fixture creates "vdb" itself, which is why the expected list has a name that the loop
    // does not make.
    FakeSysfsDisk sysfs("vdb");
    for (const char* name :
         {"sda", "loop0", "ram1", "zram0", "sr0", "dm-0", "md127", "nbd3", "nvme0n1", "vda"})
        mkdir((sysfs.Root() + "/" + name).c_str(), 0700);
    EXPECT_EQ((std::vector<std::string>{"nvme0n1", "sda", "vda", "vdb"}),
              p::ListPhysicalDisks(sysfs.Root().c_str()));
    // A folder that cannot be listed gives an empty list.
    EXPECT_TRUE(p::ListPhysicalDisks("/nonexistent/sys/block").empty());
}

struct DescriptorCase {
    const char* name;
    // Paths are relative to the disk's folder. Contents are std::string because the VPD page
    // starts with a zero byte: its four header bytes end in 0x0f, the length of the 15-character
    // serial that follows.
    std::vector<std::pair<const char*, std::string>> files;
    const char* product;
    const char* revision;
    const char* serial;
};

// Several texts would not survive the decoder if stored as they are: "4142" would read as the
// hexadecimal form of "AB", and "ABC12" would lose its last character to the pair exchange. The
// builder has to store them so that they come back whole. Where no model file exists, the product
// is the folder's name, "vdx".
TEST(BlockDisksTest, DescriptorTextsReadBackAsSysfsHasThem) {
    const DescriptorCase kCases[] = {
        {"virtio disk: no model, serial of hex digits",
         {{"serial", "1616631420840967"}},
         "vdx",
         "",
         "1616631420840967"},
        {"odd serial keeps its last character", {{"serial", "ABC12"}}, "vdx", "", "ABC12"},
        {"ATA disk through SCSI: padded model, serial from the VPD page",
         {{"device/model", "Samsung SSD 860 \n"},
          {"device/rev", "1B6Q\n"},
          {"device/vpd_pg80", std::string("\x00\x80\x00\x0f", 4) + "S3Z9NB0K123456X"}},
         "Samsung SSD 860",
         "1B6Q",
         "S3Z9NB0K123456X"},
        {"NVMe: device serial and firmware revision",
         {{"device/model", "WDC PC SN730\n"},
          {"device/firmware_rev", "11170101\n"},
          {"device/serial", "   2030AB123456   \n"}},
         "WDC PC SN730",
         "11170101",
         "2030AB123456"},
        {"model made of hexadecimal digits",
         {{"device/model", "4142\n"}, {"serial", "S"}},
         "4142",
         "",
         "S"},
        {"wwid when nothing else names the disk",
         {{"device/wwid", "naa.5000c500a1b2c3d4\n"}},
         "vdx",
         "",
         "naa.5000c500a1b2c3d4"},
        {"unprintable bytes are dropped",
         {{"serial",
           "AB\x01"
           "CD\n"}},
         "vdx",
         "",
         "ABCD"},
    };
    for (const DescriptorCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that files of one case cannot answer for the next.
        FakeSysfsDisk disk("vdx");
        for (const auto& file : c.files)
            disk.Write(file.first, file.second);
        std::string product, revision, serial;
        disk.Decode(&product, &revision, &serial);
        EXPECT_EQ(c.product, product);
        EXPECT_EQ(c.revision, revision);
        EXPECT_EQ(c.serial, serial);
    }
}

}  // namespace
}  // namespace velmora
