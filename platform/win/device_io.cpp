/*
 * Forwards device open, control and close requests to CreateFileA, DeviceIoControl and
 * CloseHandle, and reduces their results to plain integers. Ahead of that, compile-time checks
 * compare the constants used to build and read request buffers with the Windows SDK's own macros
 * and structures, so a mismatch stops the build instead of misreading a buffer at run time. A
 * handle from OpenDevice goes into ControlDevice any number of times and ends in CloseDevice.
 * Nothing is remembered between calls, so the caller owns the handle and must close it.
 */
#include "platform/win/device_io.h"

#include <windows.h>
#include <winioctl.h>
#include <ntddscsi.h>

#include <cstddef>

#include "platform/device_requests.h"

namespace velmora {
namespace platform {

// The byte layouts used above this layer must be the system's own.
static_assert(kSmartGetVersion == SMART_GET_VERSION, "SMART_GET_VERSION");
static_assert(kSmartRcvDriveData == SMART_RCV_DRIVE_DATA, "SMART_RCV_DRIVE_DATA");
static_assert(kIoctlScsiMiniport == IOCTL_SCSI_MINIPORT, "IOCTL_SCSI_MINIPORT");
static_assert(kIoctlStorageQueryProperty == IOCTL_STORAGE_QUERY_PROPERTY,
              "IOCTL_STORAGE_QUERY_PROPERTY");
// OpenDevice hands its arguments to CreateFileA untranslated, so these values must match bit for
// bit.
static_assert(kGenericRead == GENERIC_READ && kGenericWrite == GENERIC_WRITE, "access rights");
static_assert(kShareRead == FILE_SHARE_READ && kShareWrite == FILE_SHARE_WRITE &&
                  kShareDelete == FILE_SHARE_DELETE,
              "share modes");
static_assert(kOpenExisting == OPEN_EXISTING, "OPEN_EXISTING");
static_assert(kFlagDeleteOnClose == FILE_FLAG_DELETE_ON_CLOSE, "FILE_FLAG_DELETE_ON_CLOSE");

static_assert(sizeof(GETVERSIONINPARAMS) == kGetVersionSize, "GETVERSIONINPARAMS size");
static_assert(offsetof(GETVERSIONINPARAMS, bIDEDeviceMap) == kGetVersionDeviceMap, "bIDEDeviceMap");
static_assert(offsetof(GETVERSIONINPARAMS, fCapabilities) == kGetVersionCapabilities,
              "fCapabilities");

static_assert(sizeof(SENDCMDINPARAMS) == kSendCmdInSize, "SENDCMDINPARAMS size");
static_assert(offsetof(SENDCMDINPARAMS, cBufferSize) == kSendCmdInBufferSize, "cBufferSize");
// The registers sit in an IDEREGS nested inside SENDCMDINPARAMS, so a position in the flat buffer
// is the sum of two offsets. For example, irDriveRegs at 4 plus bCommandReg at 6 puts the command
// byte at 10.
static_assert(offsetof(SENDCMDINPARAMS, irDriveRegs) + offsetof(IDEREGS, bFeaturesReg) ==
                  kSendCmdInFeatures,
              "bFeaturesReg");
static_assert(offsetof(SENDCMDINPARAMS, irDriveRegs) + offsetof(IDEREGS, bSectorCountReg) ==
                  kSendCmdInSectorCount,
              "bSectorCountReg");
static_assert(offsetof(SENDCMDINPARAMS, irDriveRegs) + offsetof(IDEREGS, bSectorNumberReg) ==
                  kSendCmdInSectorNumber,
              "bSectorNumberReg");
static_assert(offsetof(SENDCMDINPARAMS, irDriveRegs) + offsetof(IDEREGS, bCylLowReg) ==
                  kSendCmdInCylLow,
              "bCylLowReg");
static_assert(offsetof(SENDCMDINPARAMS, irDriveRegs) + offsetof(IDEREGS, bCylHighReg) ==
                  kSendCmdInCylHigh,
              "bCylHighReg");
static_assert(offsetof(SENDCMDINPARAMS, irDriveRegs) + offsetof(IDEREGS, bDriveHeadReg) ==
                  kSendCmdInDriveHead,
              "bDriveHeadReg");
static_assert(offsetof(SENDCMDINPARAMS, irDriveRegs) + offsetof(IDEREGS, bCommandReg) ==
                  kSendCmdInCommand,
              "bCommandReg");
static_assert(offsetof(SENDCMDINPARAMS, bDriveNumber) == kSendCmdInDriveNumber, "bDriveNumber");
// bBuffer is a one-byte array marking where the data starts, so its offset of 32 is one less than
// the structure's size of 33.
static_assert(offsetof(SENDCMDINPARAMS, bBuffer) == kSendCmdInBuffer, "SENDCMDINPARAMS.bBuffer");

static_assert(offsetof(SENDCMDOUTPARAMS, cBufferSize) == kSendCmdOutBufferSize, "cBufferSize");
// The status is nested too: DriverStatus follows the four-byte cBufferSize, which puts the driver
// error at 4 and the IDE error at 5.
static_assert(offsetof(SENDCMDOUTPARAMS, DriverStatus) + offsetof(DRIVERSTATUS, bDriverError) ==
                  kSendCmdOutDriverError,
              "bDriverError");
static_assert(offsetof(SENDCMDOUTPARAMS, DriverStatus) + offsetof(DRIVERSTATUS, bIDEError) ==
                  kSendCmdOutIdeError,
              "bIDEError");
static_assert(offsetof(SENDCMDOUTPARAMS, bBuffer) == kSendCmdOutBuffer, "SENDCMDOUTPARAMS.bBuffer");

// A miniport request carries its data directly behind this header, so the size, 28 bytes, is also
// where that data begins.
static_assert(sizeof(SRB_IO_CONTROL) == kSrbIoControlSize, "SRB_IO_CONTROL size");
static_assert(offsetof(SRB_IO_CONTROL, HeaderLength) == kSrbHeaderLength, "HeaderLength");
static_assert(offsetof(SRB_IO_CONTROL, Signature) == kSrbSignature, "Signature");
static_assert(offsetof(SRB_IO_CONTROL, Timeout) == kSrbTimeout, "Timeout");
static_assert(offsetof(SRB_IO_CONTROL, ControlCode) == kSrbControlCode, "ControlCode");
static_assert(offsetof(SRB_IO_CONTROL, ReturnCode) == kSrbReturnCode, "ReturnCode");
static_assert(offsetof(SRB_IO_CONTROL, Length) == kSrbLength, "Length");

static_assert(sizeof(STORAGE_PROPERTY_QUERY) == kStoragePropertyQuerySize,
              "STORAGE_PROPERTY_QUERY size");
static_assert(offsetof(STORAGE_PROPERTY_QUERY, QueryType) == kStorageQueryType, "QueryType");
// With both values zero, a zero-filled query already asks for the standard device descriptor.
static_assert(StorageDeviceProperty == 0 && PropertyStandardQuery == 0, "standard device query");

// The size counts the one-byte raw data array at the end and its padding: 40 bytes, although the
// raw data starts at 36.
static_assert(sizeof(STORAGE_DEVICE_DESCRIPTOR) == kStorageDescriptorHeaderSize,
              "STORAGE_DEVICE_DESCRIPTOR size");
static_assert(offsetof(STORAGE_DEVICE_DESCRIPTOR, Size) == kStorageDescriptorSize, "Size");
static_assert(offsetof(STORAGE_DEVICE_DESCRIPTOR, DeviceType) == kStorageDescriptorDeviceType,
              "DeviceType");
static_assert(offsetof(STORAGE_DEVICE_DESCRIPTOR, RemovableMedia) == kStorageDescriptorRemovable,
              "RemovableMedia");
// This field and the three offset fields after it hold distances from the start of the descriptor,
// not pointers.
static_assert(offsetof(STORAGE_DEVICE_DESCRIPTOR, VendorIdOffset) ==
                  kStorageDescriptorVendorIdOffset,
              "VendorIdOffset");
static_assert(offsetof(STORAGE_DEVICE_DESCRIPTOR, ProductIdOffset) ==
                  kStorageDescriptorProductIdOffset,
              "ProductIdOffset");
static_assert(offsetof(STORAGE_DEVICE_DESCRIPTOR, ProductRevisionOffset) ==
                  kStorageDescriptorRevisionOffset,
              "ProductRevisionOffset");
static_assert(offsetof(STORAGE_DEVICE_DESCRIPTOR, SerialNumberOffset) ==
                  kStorageDescriptorSerialOffset,
              "SerialNumberOffset");
static_assert(offsetof(STORAGE_DEVICE_DESCRIPTOR, BusType) == kStorageDescriptorBusType, "BusType");
static_assert(offsetof(STORAGE_DEVICE_DESCRIPTOR, RawPropertiesLength) ==
                  kStorageDescriptorRawLength,
              "RawPropertiesLength");

namespace {

// Undoes the cast at the end of OpenDevice. Both casts need DeviceHandle to be an integer wide
// enough for a pointer.
HANDLE ToHandle(DeviceHandle device) { return reinterpret_cast<HANDLE>(device); }

}  // namespace

DeviceHandle Win32Devices::OpenDevice(const char* name, uint32_t access, uint32_t share,
                                      uint32_t disposition, uint32_t flags) {
    HANDLE h = CreateFileA(name, access, share, nullptr, disposition, flags, nullptr);
    // CreateFileA signals failure with INVALID_HANDLE_VALUE rather than null. Folding both into
    // kNoDevice leaves callers one value to test, the same one CloseDevice skips.
    if (h == INVALID_HANDLE_VALUE || h == nullptr)
        return kNoDevice;
    return reinterpret_cast<DeviceHandle>(h);
}

int Win32Devices::ControlDevice(DeviceHandle device, uint32_t code, const void* in, uint32_t inSize,
                                void* out, uint32_t outSize, uint32_t* pReturned) {
    // DeviceIoControl needs somewhere to store the count when it gets no OVERLAPPED, so a local
    // takes it even if the caller passed no pReturned.
    DWORD returned = 0;
    // Without an OVERLAPPED the call blocks until the request is finished, so the device must not
    // be opened with FILE_FLAG_OVERLAPPED. The const_cast is there because the API declares its
    // input pointer non-const.
    BOOL ok = DeviceIoControl(ToHandle(device), code, const_cast<void*>(in), inSize, out, outSize,
                              &returned, nullptr);
    // The count is forced to 0 on failure, even if the driver filled part of out. A request
    // returning 512 bytes gives 512 and result 1; one failing with ERROR_MORE_DATA gives 0 and 0.
    if (pReturned)
        *pReturned = ok ? returned : 0;
    return ok ? 1 : 0;
}

void Win32Devices::CloseDevice(DeviceHandle device) {
    // A failed open can be passed here without a check, since kNoDevice is ignored.
    if (device != kNoDevice)
        CloseHandle(ToHandle(device));
}

}  // namespace platform
}  // namespace velmora
