// The operating system services the drive probes and the fingerprint use, gathered so that
// tests can hand in their own.
#ifndef VELMORA_PLATFORM_HARDWARE_PLATFORM_H
#define VELMORA_PLATFORM_HARDWARE_PLATFORM_H

#include "platform/device_io.h"
#include "platform/registry.h"
#include "platform/system.h"

namespace velmora {
namespace platform {

struct HardwarePlatform {
    DeviceApi& devices;
    RegistryApi& registry;
    SystemApi& system;
};

// The real services of the running system.
const HardwarePlatform& SystemHardware();

}  // namespace platform
}  // namespace velmora

#endif
