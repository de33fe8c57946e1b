// Host lists as the tool holds them before they become a JyHostTable: rows with texts of any
// length, and a report of everything that the table (and so the document) cannot hold.
#ifndef VELMORA_TOOLS_HOST_ROWS_H
#define VELMORA_TOOLS_HOST_ROWS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "velmora/velmora.h"

namespace velmora {
namespace tool {

// One host, texts in GBK of any length.
struct HostRow {
    std::string name;
    std::string address;
    uint32_t port = 7708;  // only the low 16 bits reach the table
    uint32_t weight = 0;   // only the low 16 bits reach the document
    int32_t hostType = 0;
    std::string yybids;
    std::string areas;
};

// A text or number that did not reach the document whole.
struct HostCut {
    int row;             // 0-based row of the input
    const char* column;  // "Name", "Address", "Port", "Weight", "yybids" or "areas"
    size_t given;        // bytes (or the value) given
    size_t kept;         // bytes (or the value) that reach the document
};

struct HostTableReport {
    int rowsGiven = 0;
    int rowsTaken = 0;    // at most 150
    int rowsDropped = 0;  // rows beyond the 150 a table holds
    std::vector<HostCut> cuts;
};

// Fills a zeroed table from rows by the limits a write applies (48 bytes per text, 99 for
// yybids, the low 16 bits of port and weight, at most 150 rows) and reports every cut.
void BuildHostTable(const std::vector<HostRow>& rows, JyHostTable& table, HostTableReport& report);

}  // namespace tool
}  // namespace velmora

#endif
