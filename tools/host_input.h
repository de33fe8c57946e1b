// A host list given to "hosts set", from a CSV or a JSON file: the rows as given (texts in
// UTF-8, numbers of any size), where each value stands in its file, and everything a write
// through the exports' host table would not store as given.
#ifndef VELMORA_TOOLS_HOST_INPUT_H
#define VELMORA_TOOLS_HOST_INPUT_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/edit_session.h"
#include "tools/host_rows.h"
#include "velmora/velmora.h"

namespace velmora {
namespace tool {

// The values of a host, as the CSV header and the document name them.
enum HostColumn {
    kHostName,
    kHostAddress,
    kHostPort,
    kHostWeight,
    kHostTypeColumn,
    kHostAreas,
    kHostYybids,
    kHostColumnCount,
};

// "Name", "Address", "Port", "Weight", "HostType", "areas", "yybids".
const char* HostColumnName(int column);

struct HostInputRow {
    InputPlace place;                       // where the row starts
    InputPlace fields[kHostColumnCount];    // where each given value starts
    bool given[kHostColumnCount] = {};      // a value was given (else the host's default)
    std::string text[kHostColumnCount];     // Name, Address, areas, yybids in UTF-8
    int64_t number[kHostColumnCount] = {};  // Port, Weight, HostType
};

struct HostInput {
    std::string file;  // as the messages name it ("-": the standard input)
    std::vector<HostInputRow> rows;
    bool columns[kHostColumnCount] = {};  // the values the input gives (the CSV's header)
};

// Everything a write of the rows would not store as given, each with its place: more than
// 150 rows, rows without any value, ports and weights outside 0..65535, texts longer than
// their column of the host table (48 bytes of GBK, 99 for yybids), characters GBK lacks,
// and names and addresses holding '&', '<', '"' or control characters, which the writer
// does not store as typed.
std::vector<InputLoss> FindHostLosses(const HostInput& input);

// The host table a write takes: the rows in order, without the rows that hold no value (a
// loss the user accepted), at most 150, texts in GBK cut to their column, the low 16 bits of
// port and weight. *skipped (when given) counts the empty rows left out.
void BuildInputHostTable(const HostInput& input, JyHostTable& table, int* skipped);

// The document's attribute names of the values the input gives, for EditScope.
std::vector<std::string> GivenHostKeys(const HostInput& input);

}  // namespace tool
}  // namespace velmora

#endif
