// Windows: the names that stand for devices rather than files, which are never read or
// replaced as files.
#include <gtest/gtest.h>

#include "platform/win/path_text.h"

namespace velmora {
namespace {

TEST(WinPathTextTest, DeviceNamesAndDeviceNamespace) {
    struct DeviceCase {
        const char* path;
        bool device;
        bool pipe;
    };
    // The rows fix which part of a path counts: the last component, without its extension and the
    // blanks before it, in any case, so "con  .txt" is a device and "C:\nul\config.xml" is not.
    // Port digits run from 1 to 9. "\\.\C:" names the volume, but a path continuing behind it
    // names a file.
    const DeviceCase kCases[] = {
        {"NUL", true, false},
        {"nul.xml", true, false},
        {"C:\\dir\\Com1.log", true, false},
        {"dir/LPT9", true, false},
        {"con  .txt", true, false},
        {"CONOUT$", true, false},
        {"\\\\.\\pipe\\server", true, true},
        {"//./PIPE/server", true, true},
        {"\\\\.\\PhysicalDrive0", true, false},
        {"\\\\.\\C:", true, false},
        {"\\\\.\\C:\\dir\\config.xml", false, false},
        {"\\\\?\\C:\\dir\\nul", false, false},
        {"\\\\?\\UNC\\server\\share\\config.xml", false, false},
        {"console.xml", false, false},
        {"COM10", false, false},
        {"COM0", false, false},
        {"nulx.xml", false, false},
        {"C:\\nul\\config.xml", false, false},
        {"config.xml", false, false},
    };
    for (const DeviceCase& c : kCases) {
        SCOPED_TRACE(c.path);
        // Starts as true, so the rows expecting false also prove that NamesDevice writes the
        // result.
        bool pipe = true;
        EXPECT_EQ(c.device, platform::win::NamesDevice(c.path, &pipe));
        EXPECT_EQ(c.pipe, pipe);
    }
}

}  // namespace
}  // namespace velmora
