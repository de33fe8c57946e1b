// The processor's identification instruction, CPUID.
#ifndef VELMORA_PLATFORM_PROCESSOR_H
#define VELMORA_PLATFORM_PROCESSOR_H

#include <cstdint>

namespace velmora {
namespace platform {

class ProcessorApi {
public:
    virtual ~ProcessorApi() = default;

    // True when the processor executes CPUID.
    virtual bool HasCpuid() = 0;

    // Executes CPUID with the given leaf (sub-leaf 0): regs receives EAX, EBX, ECX, EDX.
    // False, with regs zeroed, when the processor has no CPUID.
    virtual bool ExecuteCpuid(uint32_t leaf, uint32_t regs[4]) = 0;
};

}  // namespace platform
}  // namespace velmora

#endif
