// Tables of the Linux code-page layer.
#ifndef VELMORA_PLATFORM_LINUX_CODEPAGE_TABLES_H
#define VELMORA_PLATFORM_LINUX_CODEPAGE_TABLES_H

namespace velmora {
namespace platform {

// Byte pairs firstPair .. firstPair + count - 1 map to units firstUnit .. firstUnit + count - 1.
// Pairs are lead * 256 + trail. The lists are short and only consulted where iconv fails.
struct PrivateUseRun {
    unsigned short firstPair;
    unsigned short firstUnit;
    int count;
};

struct PrivateUseTable {
    const PrivateUseRun* runs;
    int count;
};

// A character the page lacks and the bytes written for it: one byte when below 0x100,
// else a lead and a trail byte. Sorted by unit.
struct BestFit {
    unsigned short unit;
    unsigned short bytes;
};

struct BestFitTable {
    const BestFit* entries;
    int count;
};

extern const PrivateUseTable kCp936PrivateUseTable;
extern const PrivateUseTable kCp950PrivateUseTable;
extern const BestFitTable kCp936BestFitTable;
extern const BestFitTable kCp950BestFitTable;

}  // namespace platform
}  // namespace velmora

#endif
