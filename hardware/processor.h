// Processor identification through CPUID: the vendor text and the signature (leaf 1 EAX).
#ifndef VELMORA_HARDWARE_PROCESSOR_H
#define VELMORA_HARDWARE_PROCESSOR_H

#include <cstdint>

#include "platform/services.h"

namespace velmora {

// True when the processor executes CPUID.
bool IsCpuidSupported(platform::ProcessorApi& processor);

class ProcessorInfo {
public:
    // Every field zero; Query asks the given processor.
    explicit ProcessorInfo(platform::ProcessorApi& processor);
    virtual ~ProcessorInfo();

    // Fills every field from CPUID leaves 0 and 1; false (object unchanged) without CPUID.
    virtual bool Query();
    virtual const char* GetVendor() const;
    virtual uint16_t GetType() const;
    virtual uint16_t GetFamily() const;
    virtual uint16_t GetModel() const;
    virtual uint16_t GetStepping() const;
    virtual uint16_t GetExtendedFamily() const;
    virtual uint16_t GetExtendedModel() const;
    virtual const char* GetSignatureText() const;

    // Sets every field from a vendor text (12 bytes) and a signature, as Query does with the
    // processor's answers.
    void Fill(const char vendor[12], uint32_t signature);

private:
    char m_szVendor[13];
    char m_szSignature[9];
    uint16_t m_wFamily;
    uint16_t m_wModel;
    uint16_t m_wStepping;
    uint16_t m_wType;
    uint16_t m_wExtendedFamily;
    uint16_t m_wExtendedModel;
    platform::ProcessorApi* m_pProcessor;  // what Query asks
};

}  // namespace velmora

#endif
