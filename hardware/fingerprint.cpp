#include "hardware/fingerprint.h"

#include <cstring>

#include "hardware/diskprobe/disk_probe.h"
#include "hardware/processor.h"
#include "support/format.h"
#include "support/text.h"

namespace velmora {

namespace {

constexpr char kProcessorKeyRoot[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor";
constexpr char kProcessorNameValue[] = "ProcessorNameString";
// Keeps a registry that answers every key from looping for ever.
constexpr int kMaxProcessorKeys = 1 << 16;

// Opens a key; it counts only when the call succeeded and gave a key.
platform::RegistryKey OpenKey(platform::RegistryApi& registry, const char* path) {
    platform::RegistryKey key = 0;
    if (!registry.OpenMachineKey(path, platform::kKeyRead, &key))
        return 0;
    return key;
}

// Appends text to list (a 260-byte field); what does not fit is dropped.
void AppendBounded(char* list, const char* text) {
    const int used = static_cast<int>(std::strlen(list));
    BoundedCopy(list + used, kFingerprintFieldSize - used, text);
}

}  // namespace

char* GetProcessorNameText(char* out, int size, const platform::Services& os) {
    if (size > 0)
        out[0] = '\0';

    char value[kProcessorValueSize] = {};
    int count = 0;
    for (; count < kMaxProcessorKeys; ++count) {
        BoundedFormat(value, sizeof value, "%s\\%d", kProcessorKeyRoot, count);
        const platform::RegistryKey key = OpenKey(os.registry, value);
        if (key == 0)
            break;
        os.registry.CloseKey(key);
    }
    if (count == 0)
        return out;

    BoundedFormat(value, sizeof value, "%s\\%d", kProcessorKeyRoot, 0);
    const platform::RegistryKey key = OpenKey(os.registry, value);
    if (key == 0)
        return out;
    std::memset(value, 0, sizeof value);
    uint32_t dataSize = sizeof value;
    const int read = os.registry.QueryValue(key, kProcessorNameValue, value, &dataSize);
    os.registry.CloseKey(key);
    if (!read)
        return out;
    value[sizeof value - 1] = '\0';  // a value that filled the buffer without a terminator
    TrimSpaces(value);
    BoundedFormat(out, size, "%s*%d", value, count);
    return out;
}

int GetProcessorIdText(char* out, int size, const platform::Services& os) {
    if (size > 0)
        out[0] = '\0';
    ProcessorInfo processor(os.processor);
    if (!processor.Query())
        return 0;
    if (size > 0)
        BoundedCopy(out, size, processor.GetSignatureText());
    return 1;
}

int GetDiskSerialText(int driveIndex, char* out, int size, const platform::Services& os) {
    if (size > 0)
        out[0] = '\0';
    DiskInfo info;
    std::memset(&info, 0, sizeof info);
    if (!QueryDiskInfo(driveIndex, &info, os))
        return 0;
    if (size > 0)
        BoundedCopy(out, size, info.szSerial);
    return 1;
}

int GetXUserHardInfo(char* buffer, int size, const platform::Services& os) {
    if (buffer == nullptr)
        return 0;  // nowhere to write: as for a buffer of no size
    char processorField[kFingerprintFieldSize] = {};
    char idField[kFingerprintFieldSize] = {};
    char driveList[kFingerprintFieldSize] = {};
    char slot[kFingerprintFieldSize] = {};

    GetProcessorNameText(processorField, sizeof processorField, os);
    GetProcessorIdText(idField, sizeof idField, os);

    // Drives before the first serial leave nothing; a drive without one between two serials
    // leaves an empty element; trailing commas go once the list is complete (or cut).
    driveList[0] = '\0';
    for (int drive = 0; drive < kFingerprintDrives; ++drive) {
        std::memset(slot, 0, sizeof slot);
        if (!GetDiskSerialText(drive, slot, sizeof slot, os))
            slot[0] = '\0';
        if (driveList[0] != '\0')
            AppendBounded(driveList, ",");
        AppendBounded(driveList, slot);
    }
    for (size_t n = std::strlen(driveList); n > 0 && driveList[n - 1] == ','; --n)
        driveList[n - 1] = '\0';

    return BoundedFormat(buffer, size, "%s;%s;%s", processorField, idField, driveList);
}

}  // namespace velmora
