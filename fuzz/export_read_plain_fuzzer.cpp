// Both reading exports on a plain configuration document made of the fuzzer's bytes.
#include "export_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name = velmora_fuzz::ScratchFolder() + "/plain.xml";
    velmora_fuzz::WriteFile(name, data, size);
    velmora_fuzz::ReadAndCheck(name, 0);
    return 0;
}
