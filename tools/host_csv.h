// Host lists as CSV files: a header line naming the columns (Name, Address, Port, Weight,
// HostType, areas, yybids, in any order and case; missing columns take the defaults of a
// host), then one host per record. Texts are UTF-8 (input_text.h turns other encodings into
// it first).
#ifndef VELMORA_TOOLS_HOST_CSV_H
#define VELMORA_TOOLS_HOST_CSV_H

#include <string>
#include <vector>

#include "tools/host_input.h"
#include "tools/record_view.h"

namespace velmora {
namespace tool {

// Reads the CSV text (UTF-8) into input, its places named by file. false with *error
// ("2:7: Port \"x\" is not a number", line and column first) for text that is no host
// list; nothing is written then. Values the document would not hold as given are no error
// here: FindHostLosses tells them.
bool ReadHostCsv(const std::string& text, const std::string& file, HostInput& input,
                 std::string* error);

// The hosts in the form ReadHostCsv reads, header first, lines ending in LF.
std::string WriteHostCsv(const std::vector<HostView>& hosts);

}  // namespace tool
}  // namespace velmora

#endif
