/*
 * Fills the fixed-size host table from HostRow values and records in a HostTableReport what did
 * not fit. BuildHostTable clears both, limits the number of rows, then copies row by row;
 * PlaceText and the number checks add an entry to the report's cuts for each value that is too
 * large. Nothing here fails, so a caller learns of losses from the report alone.
 */
#include "tools/host_rows.h"

#include <cstring>

#include "brokercfg/field_copy.h"
#include "brokercfg/field_limits.h"

namespace velmora {
namespace tool {

namespace {

void NoteCut(HostTableReport& report, int row, const char* column, size_t given, size_t kept) {
    HostCut cut;
    cut.row = row;
    cut.column = column;
    cut.given = given;
    cut.kept = kept;
    report.cuts.push_back(cut);
}

void PlaceText(char* field, const std::string& text, int maxBytes, HostTableReport& report, int row,
               const char* column) {
    // Measured up to the first NUL, which is where a copy from c_str() ends too. A text of exactly
    // maxBytes is not reported as cut.
    const size_t length = std::strlen(text.c_str());
    CopyFieldText(field, text.c_str(), maxBytes);
    if (length > static_cast<size_t>(maxBytes))
        NoteCut(report, row, column, length, static_cast<size_t>(maxBytes));
}

}  // namespace

void BuildHostTable(const std::vector<HostRow>& rows, JyHostTable& table, HostTableReport& report) {
    std::memset(&table, 0, sizeof(table));
    report = HostTableReport();
    // Held to the largest int before the cast. With 152 rows and a limit of 150, rowsTaken is 150
    // and rowsDropped is 2.
    report.rowsGiven = rows.size() > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(rows.size());
    report.rowsTaken = report.rowsGiven < VELMORA_MAX_HOSTS ? report.rowsGiven : VELMORA_MAX_HOSTS;
    report.rowsDropped = report.rowsGiven - report.rowsTaken;
    for (int i = 0; i < report.rowsTaken; ++i) {
        const HostRow& row = rows[static_cast<size_t>(i)];
        PlaceText(table.szHostName[i], row.name, kHostTextBytes, report, i, "Name");
        PlaceText(table.szHostAddress[i], row.address, kHostTextBytes, report, i, "Address");
        // Port 65537 is stored as 1, and the cut is noted with 65537 given and 1 kept.
        table.wHostPort[i] = static_cast<uint16_t>(row.port & 0xFFFFu);
        if (row.port > 0xFFFFu)
            NoteCut(report, i, "Port", row.port, row.port & 0xFFFFu);
        table.dwHostWeight[i] = row.weight;
        if (row.weight > 0xFFFFu)
            NoteCut(report, i, "Weight", row.weight, row.weight & 0xFFFFu);
        table.nHostType[i] = row.hostType;
        PlaceText(table.szHostYybids[i], row.yybids, kHostYybidsBytes, report, i, "yybids");
        PlaceText(table.szHostAreas[i], row.areas, kHostTextBytes, report, i, "areas");
    }
    table.nHostCount = static_cast<int16_t>(report.rowsTaken);
}

}  // namespace tool
}  // namespace velmora
