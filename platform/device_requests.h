// Request codes and byte layouts of the drive identification requests. The structures are
// Windows' own (byte-packed, little-endian); code above the platform layer builds and reads
// them as byte buffers at these offsets, and the Windows layer checks every offset against
// the system headers.
#ifndef VELMORA_PLATFORM_DEVICE_REQUESTS_H
#define VELMORA_PLATFORM_DEVICE_REQUESTS_H

#include <cstdint>

#include "support/byte_order.h"

namespace velmora {
namespace platform {

// Request codes.
constexpr uint32_t kSmartGetVersion = 0x74080;
constexpr uint32_t kSmartRcvDriveData = 0x7C088;
constexpr uint32_t kIoctlScsiMiniport = 0x4D008;
constexpr uint32_t kIoctlScsiMiniportIdentify = 0x1B0501;  // control code inside SRB_IO_CONTROL
constexpr uint32_t kIoctlStorageQueryProperty = 0x2D1400;
constexpr uint32_t kIdeVxdGetIdentify = 1;  // the Windows 9x port driver

// CreateFileA arguments.
constexpr uint32_t kGenericRead = 0x80000000u;
constexpr uint32_t kGenericWrite = 0x40000000u;
constexpr uint32_t kShareRead = 0x1;
constexpr uint32_t kShareWrite = 0x2;
constexpr uint32_t kShareDelete = 0x4;
constexpr uint32_t kOpenExisting = 3;
constexpr uint32_t kFlagDeleteOnClose = 0x4000000u;

// ATA commands.
constexpr uint8_t kAtaIdentifyDevice = 0xEC;
constexpr uint8_t kAtaIdentifyPacketDevice = 0xA1;
constexpr int kIdentifyBytes = 512;

// GETVERSIONINPARAMS: 24 bytes.
constexpr int kGetVersionSize = 24;
constexpr int kGetVersionVersion = 0;
constexpr int kGetVersionRevision = 1;
constexpr int kGetVersionDeviceMap = 3;     // bIDEDeviceMap
constexpr int kGetVersionCapabilities = 4;  // fCapabilities, DWORD

// SENDCMDINPARAMS: 33 bytes (32 without its one-byte bBuffer).
constexpr int kSendCmdInSize = 33;
constexpr int kSendCmdInBufferSize = 0;    // cBufferSize, DWORD
constexpr int kSendCmdInFeatures = 4;      // irDriveRegs.bFeaturesReg
constexpr int kSendCmdInSectorCount = 5;   // irDriveRegs.bSectorCountReg
constexpr int kSendCmdInSectorNumber = 6;  // irDriveRegs.bSectorNumberReg
constexpr int kSendCmdInCylLow = 7;        // irDriveRegs.bCylLowReg
constexpr int kSendCmdInCylHigh = 8;       // irDriveRegs.bCylHighReg
constexpr int kSendCmdInDriveHead = 9;     // irDriveRegs.bDriveHeadReg
constexpr int kSendCmdInCommand = 10;      // irDriveRegs.bCommandReg
constexpr int kSendCmdInDriveNumber = 12;  // bDriveNumber
constexpr int kSendCmdInBuffer = 32;       // bBuffer

// SENDCMDOUTPARAMS: a DWORD buffer size, a 12-byte DRIVERSTATUS, then the data.
constexpr int kSendCmdOutBufferSize = 0;   // cBufferSize, DWORD
constexpr int kSendCmdOutDriverError = 4;  // DriverStatus.bDriverError
constexpr int kSendCmdOutIdeError = 5;     // DriverStatus.bIDEError
constexpr int kSendCmdOutBuffer = 16;      // bBuffer
constexpr int kSendCmdOutIdentifySize = kSendCmdOutBuffer + kIdentifyBytes;  // 528

// SRB_IO_CONTROL: 28 bytes.
constexpr int kSrbIoControlSize = 28;
constexpr int kSrbHeaderLength = 0;  // ULONG
constexpr int kSrbSignature = 4;     // 8 characters, no terminator
constexpr int kSrbTimeout = 12;
constexpr int kSrbControlCode = 16;
constexpr int kSrbReturnCode = 20;
constexpr int kSrbLength = 24;

// STORAGE_PROPERTY_QUERY: 12 bytes; all zero asks for the device descriptor (standard query).
constexpr int kStoragePropertyQuerySize = 12;
constexpr int kStoragePropertyId = 0;
constexpr int kStorageQueryType = 4;

// STORAGE_DEVICE_DESCRIPTOR: 40 bytes of header; the texts lie behind it at the offsets given.
constexpr int kStorageDescriptorHeaderSize = 40;
constexpr int kStorageDescriptorVersion = 0;
constexpr int kStorageDescriptorSize = 4;
constexpr int kStorageDescriptorDeviceType = 8;
constexpr int kStorageDescriptorRemovable = 10;
constexpr int kStorageDescriptorVendorIdOffset = 12;
constexpr int kStorageDescriptorProductIdOffset = 16;
constexpr int kStorageDescriptorRevisionOffset = 20;
constexpr int kStorageDescriptorSerialOffset = 24;
constexpr int kStorageDescriptorBusType = 28;
constexpr int kStorageDescriptorRawLength = 32;

// The DWORD fields are little-endian.
using velmora::LoadLe32;
using velmora::StoreLe32;

}  // namespace platform
}  // namespace velmora

#endif
