/*
 * Binds the system's three services into one table, built on first use and then shared.
 */
#include "platform/hardware_platform.h"

namespace velmora {
namespace platform {

const HardwarePlatform& SystemHardware() {
    static const HardwarePlatform kSystem{SystemDevices(), SystemRegistry(), SystemProcess()};
    return kSystem;
}

}  // namespace platform
}  // namespace velmora
