// The services of a Linux system: our own answers to Windows' device names, registry keys
// and version query, the CPUID instruction, and POSIX files.
#include "platform/services.h"

#include "platform/cpuid.h"
#include "platform/linux/device_io.h"
#include "platform/linux/registry.h"
#include "platform/linux/system.h"
#include "platform/system_files.h"

namespace velmora {
namespace platform {

const Services& DefaultServices() {
    static LinuxDevices devices;
    static LinuxRegistry registry;
    static LinuxSystem system;
    static CpuidInstruction processor;
    static SystemFiles files;
    static const Services kServices{devices, registry, system, processor, files};
    return kServices;
}

}  // namespace platform
}  // namespace velmora
