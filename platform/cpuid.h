// The processor's CPUID instruction.
#ifndef VELMORA_PLATFORM_CPUID_H
#define VELMORA_PLATFORM_CPUID_H

#include <cstdint>

namespace velmora {
namespace platform {

// True when the processor has the CPUID instruction: always on x86-64, the EFLAGS ID bit
// on i686, never on other processors.
bool HasCpuid();

// Executes CPUID with the given leaf: regs receives EAX, EBX, ECX, EDX. False (regs zeroed)
// when the processor has no CPUID.
bool ExecuteCpuid(uint32_t leaf, uint32_t regs[4]);

}  // namespace platform
}  // namespace velmora

#endif
