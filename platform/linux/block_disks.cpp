/*
 * Lists a system's disks from a sysfs block folder and turns one disk's sysfs attributes into the
 * bytes of a Windows-style storage device descriptor. Each attribute is read relative to an open
 * descriptor of the disk's folder, cleaned to printable text and dropped if blank. The texts are
 * then appended behind a fixed 40-byte header, and their offsets are written into that header
 * last. Serial numbers get their character pairs swapped on the way, and texts that look like
 * hexadecimal are stored as hex digits, so a reader has to undo both.
 */
#include "platform/linux/block_disks.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/device_requests.h"

namespace velmora {
namespace platform {

namespace {

constexpr size_t kMaxAttributeBytes = 4096;
constexpr size_t kMaxTextLength = 255;

bool HasPrefix(const char* name, const char* prefix) {
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

// Close a descriptor or a folder stream however the reading ends (a string or a list that
// cannot grow throws).
struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
};
struct DirCloser {
    DIR* dir;
    ~DirCloser() { closedir(dir); }
};

// The contents of a sysfs attribute below the disk's folder; empty when it can't be read.
std::string ReadAttribute(int diskDirFd, const char* relativePath) {
    const int fd = openat(diskDirFd, relativePath, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    const FdCloser closer{fd};
    std::string text;
    char chunk[512];
    // Reads may be short, so the last chunk can pass the limit: 4000 bytes plus a full chunk of
    // 512 gives 4512, which is cut to 4096 below.
    while (text.size() < kMaxAttributeBytes) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        // A read error ends the loop like the end of the file does, and what was read before it is
        // still returned.
        if (n <= 0)
            break;
        text.append(chunk, static_cast<size_t>(n));
    }
    if (text.size() > kMaxAttributeBytes)
        text.resize(kMaxAttributeBytes);
    return text;
}

bool IsPrintable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }
bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Printable characters only, trailing white space (sysfs ends with a line feed) removed,
// cut to 255 characters.
std::string CleanText(const std::string& raw) {
    std::string text;
    // Unprintable characters are dropped, not replaced, so the text on both sides of one closes
    // up.
    for (char c : raw)
        if (IsPrintable(static_cast<unsigned char>(c)))
            text += c;
    while (!text.empty() && IsWhite(text.back()))
        text.pop_back();
    if (text.size() > kMaxTextLength)
        text.resize(kMaxTextLength);
    return text;
}

// A text of blanks alone counts as missing.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return IsWhite(c); });
}

std::string ReadText(int diskDirFd, const char* relativePath) {
    std::string text = CleanText(ReadAttribute(diskDirFd, relativePath));
    return IsBlank(text) ? std::string() : text;
}

// Unit serial number VPD page (0x80): a 4-byte header with the length in bytes 2 and 3.
std::string ReadVpdSerial(int diskDirFd) {
    const std::string page = ReadAttribute(diskDirFd, "device/vpd_pg80");
    // Byte 1 holds the page code. The size test also keeps page.size() - 4 below from wrapping
    // around.
    if (page.size() < 4 || static_cast<unsigned char>(page[1]) != 0x80)
        return std::string();
    // The length is big-endian: bytes 0x01 0x02 give 258. It is then limited to the bytes really
    // present, since the page may be shorter than it claims.
    const size_t length = static_cast<size_t>(static_cast<unsigned char>(page[2])) << 8 |
                          static_cast<unsigned char>(page[3]);
    const std::string text = CleanText(page.substr(4, std::min(length, page.size() - 4)));
    return IsBlank(text) ? std::string() : text;
}

// Returns the first of the paths that gives a text, so their order is their priority.
std::string FirstText(int diskDirFd, std::initializer_list<const char*> paths) {
    for (const char* path : paths) {
        std::string text = ReadText(diskDirFd, path);
        if (!text.empty())
            return text;
    }
    return std::string();
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// True when a descriptor reader could take the text for hexadecimal digit pairs.
bool ReadsAsHex(const std::string& text) {
    // One character outside the hex digits and white space is enough for false: "12 AB" gives
    // true, "WD12" false. An empty text would give true, but AppendText returns before asking.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return IsHexDigit(c) || IsWhite(c); });
}

std::string ToHex(const std::string& text) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // High nibble first: "12" becomes "3132".
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0xF];
    }
    return hex;
}

// Exchanges each pair of characters; an odd text gets a trailing blank first, which the
// reader trims again.
std::string SwapPairs(std::string text) {
    // "ABC" is padded to "ABC " and becomes "BA C"; swapping again restores the padded text.
    if (text.size() % 2 != 0)
        text += ' ';
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        std::swap(text[i], text[i + 1]);
    return text;
}

// Appends the text terminated and returns its offset; 0 for a missing text.
uint32_t AppendText(std::vector<unsigned char>& bytes, const std::string& text) {
    // 0 can stand for a missing text because real texts start behind the header, at offset 40 or
    // later.
    if (text.empty())
        return 0;
    const std::string stored = ReadsAsHex(text) ? ToHex(text) : text;
    // Taken before the insert, so it is the position of the text's first byte.
    const uint32_t offset = static_cast<uint32_t>(bytes.size());
    bytes.insert(bytes.end(), stored.begin(), stored.end());
    bytes.push_back(0);
    return offset;
}

}  // namespace

bool IsExcludedBlockDevice(const char* name) {
    static const char* const kExcluded[] = {"loop", "ram", "zram", "sr", "dm-", "md", "nbd"};
    // These are prefixes, so "sr" excludes sr0 and "md" excludes md127, but also any other name
    // that begins that way.
    for (const char* prefix : kExcluded)
        if (HasPrefix(name, prefix))
            return true;
    // Covers the "." and ".." entries that readdir returns.
    return name[0] == '.';
}

std::vector<std::string> ListPhysicalDisks(const char* sysBlockDir) {
    std::vector<std::string> disks;
    DIR* dir = opendir(sysBlockDir);
    // A folder that can't be opened gives the same empty list as one without disks.
    if (!dir)
        return disks;
    {
        const DirCloser closer{dir};
        while (const dirent* entry = readdir(dir)) {
            if (!IsExcludedBlockDevice(entry->d_name))
                disks.emplace_back(entry->d_name);
        }
    }
    // readdir promises no order, so sorting makes the result repeatable. The order is by bytes:
    // sda, sdaa, sdb.
    std::sort(disks.begin(), disks.end());
    return disks;
}

std::string DiskNameOfDirectory(int diskDirFd) {
    char link[64];
    // The kernel shows an open descriptor as a link to its path, so the name is found without the
    // caller passing a path.
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", diskDirFd);
    char target[4096];
    // readlink adds no terminator; one byte is held back for the one stored below.
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return std::string();
    target[n] = '\0';
    const char* slash = std::strrchr(target, '/');
    return std::string(slash ? slash + 1 : target);
}

std::vector<unsigned char> BuildDeviceDescriptor(int diskDirFd, const std::string& diskName) {
    const std::string vendor = ReadText(diskDirFd, "device/vendor");
    std::string product = ReadText(diskDirFd, "device/model");
    // The disk's kernel name stands in for a missing model.
    if (product.empty())
        product = CleanText(diskName);
    const std::string revision = FirstText(diskDirFd, {"device/rev", "device/firmware_rev"});
    std::string serial = FirstText(diskDirFd, {"serial", "device/serial"});
    // The plain serial attributes come first, then the VPD page, and the wwid only when all of
    // those gave nothing.
    if (serial.empty())
        serial = ReadVpdSerial(diskDirFd);
    if (serial.empty())
        serial = ReadText(diskDirFd, "device/wwid");

    // The header starts as zeros, so fields not set below, such as the bus type and the raw
    // length, stay 0.
    std::vector<unsigned char> bytes(kStorageDescriptorHeaderSize, 0);
    // Each text takes its length plus a terminator: vendor "ATA" lies at 40 to 43, so the product
    // starts at 44.
    const uint32_t vendorOffset = AppendText(bytes, vendor);
    const uint32_t productOffset = AppendText(bytes, product);
    const uint32_t revisionOffset = AppendText(bytes, revision);
    // Pairs are swapped before any hex encoding: serial "1234" becomes "2143" and is stored as
    // "32313433".
    const uint32_t serialOffset = serial.empty() ? 0 : AppendText(bytes, SwapPairs(serial));

    // Taken only after the last append, since a growing vector can move its bytes and leave an
    // earlier pointer dangling.
    unsigned char* header = bytes.data();
    StoreLe32(header + kStorageDescriptorVersion, kStorageDescriptorHeaderSize);
    // The total size, header and texts together, so it too must wait for the last append.
    StoreLe32(header + kStorageDescriptorSize, static_cast<uint32_t>(bytes.size()));
    // ReadText has removed the line feed, so a plain comparison works; an unreadable attribute
    // counts as not removable.
    header[kStorageDescriptorRemovable] = ReadText(diskDirFd, "removable") == "1" ? 1 : 0;
    StoreLe32(header + kStorageDescriptorVendorIdOffset, vendorOffset);
    StoreLe32(header + kStorageDescriptorProductIdOffset, productOffset);
    StoreLe32(header + kStorageDescriptorRevisionOffset, revisionOffset);
    StoreLe32(header + kStorageDescriptorSerialOffset, serialOffset);
    return bytes;
}

}  // namespace platform
}  // namespace velmora
