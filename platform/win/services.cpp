// The services of a Windows system: the Win32 device, registry, version and priority calls,
// the CPUID instruction, and the ANSI file functions.
#include "platform/services.h"

#include "platform/cpuid.h"
#include "platform/system_files.h"
#include "platform/win/device_io.h"
#include "platform/win/registry.h"
#include "platform/win/system.h"

namespace velmora {
namespace platform {

const Services& DefaultServices() {
    static Win32Devices devices;
    static Win32Registry registry;
    static Win32System system;
    static CpuidInstruction processor;
    static SystemFiles files;
    static const Services kServices{devices, registry, system, processor, files};
    return kServices;
}

}  // namespace platform
}  // namespace velmora
