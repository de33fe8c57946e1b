// The writing call of ProcessJYHostFromXML on a plain document made of the fuzzer's bytes.
// The first byte chooses the host list, the second the number of rows. A document that does
// not load must stay byte for byte as it was; one that loads must give the written rows back
// to a reading call, byte for byte, element texts beside the new records or not.
#include <cstdio>
#include <vector>

#include "export_fuzz_support.h"
#include "litexml/xml_document.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
        return bytes;
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), in)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(in);
    return bytes;
}

// Rows whose texts pass every limit and conversion unchanged, so a read gives them back.
JyHostTable Rows(int count, uint8_t seed) {
    JyHostTable table;
    std::memset(&table, 0, sizeof(table));
    table.nHostCount = static_cast<int16_t>(count);
    for (int i = 0; i < count; ++i) {
        std::snprintf(table.szHostName[i], 50, "host %d-%u", i, seed);
        std::snprintf(table.szHostAddress[i], 50, "10.%u.%d.%d", seed, i / 250, i % 250);
        table.wHostPort[i] = static_cast<uint16_t>(seed * 257 + i);
        table.dwHostWeight[i] = static_cast<uint32_t>((i * 131 + seed) & 0xFFFF);
        std::snprintf(table.szHostAreas[i], 50, "%d,%u", i, seed);
        table.nHostType[i] = i - 75;
        std::snprintf(table.szHostYybids[i], 100, "%u;%d", seed, i * 7);
    }
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const char site = static_cast<char>(data[0] % 3);
    const int rows = data[1] % (VELMORA_MAX_HOSTS + 1);
    const std::string name = velmora_fuzz::ScratchFolder() + "/write.xml";
    velmora_fuzz::WriteFile(name, data + 2, size - 2);

    bool loads;
    {
        velmora::XmlDocument probe("ProfileOfSystem", 936, 65001);
        // A text read only up to a NUL with bytes behind it is never saved (a save would drop
        // them): like a document that does not load, it must be left as it was.
        const int loaded =
            probe.LoadFile(name.c_str(), nullptr, velmora::platform::DefaultServices().files);
        loads = loaded != 0 && !probe.HasUnreadTail();
    }
    const std::vector<uint8_t> before = ReadFile(name);
    JyHostTable table = Rows(rows, data[0]);
    ProcessJYHostFromXML("QS0", name.c_str(), 0, site, &table, 0);
    if (!loads) {
        if (ReadFile(name) != before)
            __builtin_trap();  // a document that does not load is never replaced
        return 0;
    }
    // Every document that loads is saved and gives the rows back.
    JyHostTable back;
    std::memset(&back, 0x5A, sizeof(back));
    ProcessJYHostFromXML("QS0", name.c_str(), 1, site, &back, 0);
    if (std::memcmp(&back, &table, sizeof(table)) != 0)
        __builtin_trap();  // the saved document must load again and hold the rows
    return 0;
}
