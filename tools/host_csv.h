// Host lists as CSV files: a header line naming the columns (Name, Address, Port, Weight,
// HostType, areas, yybids, in any order and case; missing columns take the defaults of a
// host), then one host per record. Texts are UTF-8 in the file and GBK in the rows.
#ifndef VELMORA_TOOLS_HOST_CSV_H
#define VELMORA_TOOLS_HOST_CSV_H

#include <string>
#include <vector>

#include "tools/host_rows.h"
#include "tools/record_view.h"

namespace velmora {
namespace tool {

struct HostCsv {
    std::vector<HostRow> rows;          // texts in GBK
    std::vector<int> lines;             // the line each row starts on
    std::vector<std::string> warnings;  // texts the document will not hold as given
};

// Reads the CSV text into rows. false with *error ("line 2: Port \"x\" is not a number")
// for text that is no host list; nothing is written then.
bool ReadHostCsv(const std::string& text, HostCsv& csv, std::string* error);

// The hosts in the form ReadHostCsv reads, header first, lines ending in LF.
std::string WriteHostCsv(const std::vector<HostView>& hosts);

}  // namespace tool
}  // namespace velmora

#endif
