/*
 * Turns CSV text into a HostInput and writes host lists back out as CSV. ReadHostCsv splits the
 * text with ParseCsv, has MapColumns match the header's names to host columns, then passes each
 * later record with that map to ReadHostRecord. The first problem ends the read with false and a
 * message that starts with its place when one is known. Ports and weights that parse but do not
 * fit 16 bits pass through here and are left for FindHostLosses.
 */
#include "tools/host_csv.h"

#include <cstdint>

#include "support/text.h"
#include "tools/csv_reader.h"
#include "tools/input_text.h"

namespace velmora {
namespace tool {

namespace {

// Which field of a record holds each column (-1: the column is not given), from the header.
using ColumnMap = int[kHostColumnCount];

// Fills columnOf from the header: "Port,Name" gives 0 for kHostPort, 1 for kHostName and -1 for
// the rest. Names are trimmed and compared ignoring ASCII case. An unknown or repeated name fails,
// since a column can take its value from one field only.
bool MapColumns(const CsvRecord& header, ColumnMap& columnOf, std::string* error) {
    for (int& c : columnOf)
        c = -1;
    for (size_t f = 0; f < header.fields.size(); ++f) {
        const std::string name = TrimmedField(header.fields[f]);
        int found = -1;
        for (int c = 0; c < kHostColumnCount; ++c) {
            if (EqualsIgnoreAsciiCase(name.c_str(), HostColumnName(c)))
                found = c;
        }
        if (found < 0) {
            if (error != nullptr)
                *error = PlacePrefix(header.line, header.columns[f]) + "unknown column \"" + name +
                         "\" (known: Name, Address, Port, Weight, HostType, areas, yybids)";
            return false;
        }
        if (columnOf[found] >= 0) {
            if (error != nullptr)
                *error = PlacePrefix(header.line, header.columns[f]) + "column \"" +
                         HostColumnName(found) + "\" given twice";
            return false;
        }
        columnOf[found] = static_cast<int>(f);
    }
    return true;
}

// One host from a record that has as many fields as the header. An empty number keeps the
// host's default.
bool ReadHostRecord(const CsvRecord& record, const ColumnMap& columnOf, const std::string& file,
                    HostInputRow& row, std::string* error) {
    row.place.file = file;
    row.place.line = record.line;
    row.place.column = 1;
    for (int c = 0; c < kHostColumnCount; ++c) {
        if (columnOf[c] < 0)
            continue;
        // ReadHostCsv has already checked that the record has as many fields as the header, so
        // this index is within the record.
        const size_t f = static_cast<size_t>(columnOf[c]);
        const std::string& field = record.fields[f];
        row.fields[c].file = file;
        row.fields[c].line = record.line;
        row.fields[c].column = record.columns[f];
        // Texts are kept untrimmed and count as given even when empty, while an empty number stays
        // not given. RowIsEmpty therefore has to look at the text itself.
        if (c != kHostPort && c != kHostWeight && c != kHostTypeColumn) {
            row.given[c] = true;
            row.text[c] = field;
            continue;
        }
        if (TrimmedField(field).empty())
            continue;
        int64_t value = 0;
        const bool isType = c == kHostTypeColumn;
        // HostType has to fit 32 bits here, because BuildInputHostTable casts it to int32_t and
        // FindHostLosses does not look at it.
        if (!ParseFieldNumber(field, value) ||
            (isType && (value < INT32_MIN || value > INT32_MAX))) {
            if (error != nullptr)
                *error = PlacePrefix(record.line, record.columns[f]) + HostColumnName(c) + " \"" +
                         field + "\" is not a " + (isType ? "32-bit number" : "number");
            return false;
        }
        row.given[c] = true;
        row.number[c] = value;
    }
    return true;
}

}  // namespace

bool ReadHostCsv(const std::string& text, const std::string& file, HostInput& input,
                 std::string* error) {
    input = HostInput();
    input.file = file;
    std::vector<CsvRecord> records;
    if (!ParseCsv(text, records, error)) {
        // ParseCsv says "line 4: ..."; the place goes first as in every other message.
        if (error != nullptr && error->compare(0, 5, "line ") == 0) {
            const size_t colon = error->find(':');
            *error = error->substr(5, colon - 5) + error->substr(colon);
        }
        return false;
    }
    if (records.empty()) {
        if (error != nullptr)
            *error = "no header line (expected columns such as Name,Address,Port)";
        return false;
    }
    const CsvRecord& header = records[0];
    ColumnMap columnOf;
    if (!MapColumns(header, columnOf, error))
        return false;
    // A column counts as given once the header names it, even if every record leaves it empty;
    // GivenHostKeys reads this.
    for (int c = 0; c < kHostColumnCount; ++c)
        input.columns[c] = columnOf[c] >= 0;
    // Record 0 is the header. A file with nothing else is a valid list without rows.
    for (size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        if (record.fields.size() != header.fields.size()) {
            if (error != nullptr)
                *error = PlacePrefix(record.line, 1) + std::to_string(record.fields.size()) +
                         " fields where the header has " + std::to_string(header.fields.size());
            return false;
        }
        HostInputRow row;
        if (!ReadHostRecord(record, columnOf, file, row, error))
            return false;
        input.rows.push_back(row);
    }
    return true;
}

// The order of the values in the loop has to match the names in this header line.
std::string WriteHostCsv(const std::vector<HostView>& hosts) {
    std::string out = "Name,Address,Port,Weight,HostType,areas,yybids\n";
    for (const HostView& h : hosts) {
        out += CsvField(h.name) + "," + CsvField(h.address) + "," + std::to_string(h.port) + "," +
               std::to_string(h.weight) + "," + std::to_string(h.hostType) + "," +
               CsvField(h.areas) + "," + CsvField(h.yybids) + "\n";
    }
    return out;
}

}  // namespace tool
}  // namespace velmora
