// The running processor's CPUID instruction (ProcessorApi of processor.h), the same on every
// system: always there on x86-64, the EFLAGS ID bit on i686, never on other processors.
#ifndef VELMORA_PLATFORM_CPUID_H
#define VELMORA_PLATFORM_CPUID_H

#include <cstdint>

#include "platform/processor.h"

namespace velmora {
namespace platform {

// Keeps no state.
class CpuidInstruction final : public ProcessorApi {
public:
    bool HasCpuid() override;
    bool ExecuteCpuid(uint32_t leaf, uint32_t regs[4]) override;
};

}  // namespace platform
}  // namespace velmora

#endif
