/*
 * Identifies the processor by running CPUID leaves 0 and 1 through the given ProcessorApi and
 * splitting the answers into fields. Query collects both answers first and then hands them to
 * Fill, which does all the decoding and storing; the getters only read what it stored. Until then
 * the texts are empty and the numbers zero. The object keeps a pointer to the ProcessorApi without
 * owning it, so that must still exist whenever Query runs.
 */
#include "hardware/processor.h"

#include <cstring>

#include "support/format.h"

namespace velmora {

bool IsCpuidSupported(platform::ProcessorApi& processor) { return processor.HasCpuid(); }

ProcessorInfo::ProcessorInfo(platform::ProcessorApi& processor)
    : m_szVendor(),
      m_szSignature(),
      m_wFamily(0),
      m_wModel(0),
      m_wStepping(0),
      m_wType(0),
      m_wExtendedFamily(0),
      m_wExtendedModel(0),
      m_pProcessor(&processor) {}

ProcessorInfo::~ProcessorInfo() = default;

bool ProcessorInfo::Query() {
    if (!IsCpuidSupported(*m_pProcessor))
        return false;
    uint32_t regs[4];
    if (!m_pProcessor->ExecuteCpuid(0, regs))
        return false;
    // The vendor text is EBX, EDX, ECX, each from its lowest byte.
    char vendor[12];
    // A first register of 0x756E6547 gives the bytes 47 65 6E 75, which read "Genu".
    const uint32_t order[3] = {regs[1], regs[3], regs[2]};
    for (int r = 0; r < 3; ++r)
        for (int b = 0; b < 4; ++b)
            vendor[r * 4 + b] = static_cast<char>((order[r] >> (8 * b)) & 0xFF);
    // This overwrites regs, so the vendor bytes are taken out beforehand. A failure here still
    // leaves the stored fields as they were.
    if (!m_pProcessor->ExecuteCpuid(1, regs))
        return false;
    Fill(vendor, regs[0]);
    return true;
}

void ProcessorInfo::Fill(const char vendor[12], uint32_t signature) {
    std::memcpy(m_szVendor, vendor, 12);
    m_szVendor[12] = '\0';
    // A signature of 0x00000F29 splits into type 0, family 15, model 2 and stepping 9.
    m_wType = static_cast<uint16_t>((signature >> 12) & 0x3);
    m_wFamily = static_cast<uint16_t>((signature >> 8) & 0xF);
    m_wModel = static_cast<uint16_t>((signature >> 4) & 0xF);
    m_wStepping = static_cast<uint16_t>(signature & 0xF);
    // The published layout: extended model in bits 16-19, extended family in bits 20-27.
    m_wExtendedFamily = m_wFamily == 15 ? static_cast<uint16_t>((signature >> 20) & 0xFF) : 0;
    m_wExtendedModel = m_wModel == 15 ? static_cast<uint16_t>((signature >> 16) & 0xF) : 0;
    // Eight padded digits and the terminator fill the nine bytes exactly.
    BoundedFormat(m_szSignature, sizeof m_szSignature, "%08x", static_cast<unsigned>(signature));
}

// The text getters return pointers into the object, so the text changes with the next successful
// Query or Fill and ends with the object.
const char* ProcessorInfo::GetVendor() const { return m_szVendor; }
uint16_t ProcessorInfo::GetType() const { return m_wType; }
uint16_t ProcessorInfo::GetFamily() const { return m_wFamily; }
uint16_t ProcessorInfo::GetModel() const { return m_wModel; }
uint16_t ProcessorInfo::GetStepping() const { return m_wStepping; }
uint16_t ProcessorInfo::GetExtendedFamily() const { return m_wExtendedFamily; }
uint16_t ProcessorInfo::GetExtendedModel() const { return m_wExtendedModel; }
const char* ProcessorInfo::GetSignatureText() const { return m_szSignature; }

}  // namespace velmora
