/*
 * Runs the processor's CPUID instruction for one leaf through whichever form the compiler offers.
 * ExecuteCpuid asks HasCpuid first, so the instruction is not issued where that check says no.
 */
#include "platform/cpuid.h"

#if defined(_MSC_VER)
#include <intrin.h>
#elif defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace velmora {
namespace platform {

bool CpuidInstruction::HasCpuid() {
#if defined(__x86_64__) || defined(_M_X64)
    return true;
#elif defined(__i386__) && defined(__GNUC__)
    // The ID bit (21) of EFLAGS can be toggled only on processors with CPUID.
    uint32_t before, after;
    // The first push keeps the original flags for the last popfl to restore; the second is the
    // copy that is flipped, loaded and read back.
    __asm__ volatile(
        "pushfl\n\t"
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl $0x200000, %0\n\t"
        "pushl %0\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %0\n\t"
        "popfl\n\t"
        : "=&r"(after), "=&r"(before)
        :
        : "cc");
    return ((after ^ before) & 0x200000u) != 0;
#elif defined(_M_IX86)
    return true;  // every processor an MSVC i686 build targets has CPUID
#else
    return false;
#endif
}

bool CpuidInstruction::ExecuteCpuid(uint32_t leaf, uint32_t regs[4]) {
    // Cleared before the check, so a false return leaves four zeros.
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
    if (!HasCpuid())
        return false;
#if defined(_MSC_VER)
    int r[4];
    // Fills r in the order EAX, EBX, ECX, EDX, the same order the other branch stores.
    __cpuid(r, static_cast<int>(leaf));
    for (int i = 0; i < 4; ++i)
        regs[i] = static_cast<uint32_t>(r[i]);
    return true;
#elif defined(__i386__) || defined(__x86_64__)
    unsigned a, b, c, d;
    __cpuid(leaf, a, b, c, d);
    regs[0] = a;
    regs[1] = b;
    regs[2] = c;
    regs[3] = d;
    return true;
#else
    (void)leaf;
    return false;
#endif
}

}  // namespace platform
}  // namespace velmora
