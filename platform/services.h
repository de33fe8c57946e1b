// The library's one view of the operating system: its devices, registry, system, processor
// identification and files, gathered so that each call can be handed the real ones or a
// test's own. The exports hand DefaultServices() down to every layer below them.
//
// Code-page conversion (code_page.h), the lock (lock.h) and the verify message box
// (message_box.h) are free functions of this layer, not services: nothing needs to fake them.
#ifndef VELMORA_PLATFORM_SERVICES_H
#define VELMORA_PLATFORM_SERVICES_H

#include "platform/device_io.h"
#include "platform/files.h"
#include "platform/processor.h"
#include "platform/registry.h"
#include "platform/system.h"

namespace velmora {
namespace platform {

// References to the services; the struct owns none of them. Each service object keeps its
// own contract (see its header).
struct Services {
    DeviceApi& devices;       // devices opened by name and their control requests
    RegistryApi& registry;    // keys and values under HKEY_LOCAL_MACHINE
    SystemApi& system;        // the platform id and the process priority class
    ProcessorApi& processor;  // the CPUID instruction
    FileApi& files;           // reading, probing and replacing files
};

// The running system's services: objects that keep no state, made on first use, which any
// thread may call at any time. Defined once for Windows (win/services.cpp) and once for
// Linux (linux/services.cpp); the build picks the file.
const Services& DefaultServices();

}  // namespace platform
}  // namespace velmora

#endif
