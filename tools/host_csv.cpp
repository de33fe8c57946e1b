#include "tools/host_csv.h"

#include <cstdint>

#include "support/text.h"
#include "tools/csv_reader.h"
#include "tools/terminal_text.h"

namespace velmora {
namespace tool {

namespace {

enum Column { kName, kAddress, kPort, kWeight, kHostType, kAreas, kYybids, kColumnCount };

constexpr const char* kColumnNames[kColumnCount] = {"Name",     "Address", "Port",  "Weight",
                                                    "HostType", "areas",   "yybids"};

std::string Trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.substr(begin, end - begin);
}

// A decimal number with an optional sign, within [minimum, maximum].
bool ParseNumber(const std::string& field, int64_t minimum, int64_t maximum, int64_t& value) {
    const std::string text = Trimmed(field);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return false;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > (int64_t{1} << 40))
            return false;
    }
    value = negative ? -magnitude : magnitude;
    return value >= minimum && value <= maximum;
}

std::string LinePrefix(int line) { return "line " + std::to_string(line) + ": "; }

// Which field of a record holds each column (-1: the column is not given), from the header.
using ColumnMap = int[kColumnCount];

bool MapColumns(const CsvRecord& header, ColumnMap& columnOf, std::string* error) {
    for (int& c : columnOf)
        c = -1;
    for (size_t f = 0; f < header.fields.size(); ++f) {
        const std::string name = Trimmed(header.fields[f]);
        int found = -1;
        for (int c = 0; c < kColumnCount; ++c) {
            if (EqualsIgnoreAsciiCase(name.c_str(), kColumnNames[c]))
                found = c;
        }
        if (found < 0) {
            if (error != nullptr)
                *error = LinePrefix(header.line) + "unknown column \"" + name +
                         "\" (known: Name, Address, Port, Weight, HostType, areas, yybids)";
            return false;
        }
        if (columnOf[found] >= 0) {
            if (error != nullptr)
                *error =
                    LinePrefix(header.line) + "column \"" + kColumnNames[found] + "\" given twice";
            return false;
        }
        columnOf[found] = static_cast<int>(f);
    }
    return true;
}

// Port, Weight or HostType: an empty field keeps the host's default.
bool ReadNumberField(int column, const std::string& field, int line, HostRow& row,
                     std::string* error) {
    if (Trimmed(field).empty())
        return true;
    int64_t value = 0;
    const bool signedColumn = (column == kHostType);
    const int64_t minimum = signedColumn ? INT32_MIN : 0;
    const int64_t maximum = signedColumn ? INT32_MAX : UINT32_MAX;
    if (!ParseNumber(field, minimum, maximum, value)) {
        if (error != nullptr)
            *error = LinePrefix(line) + kColumnNames[column] + " \"" + field + "\" is not a " +
                     (signedColumn ? "32-bit number" : "number from 0 up");
        return false;
    }
    if (column == kPort)
        row.port = static_cast<uint32_t>(value);
    else if (column == kWeight)
        row.weight = static_cast<uint32_t>(value);
    else
        row.hostType = static_cast<int32_t>(value);
    return true;
}

// Name, Address, areas or yybids, turned into GBK, with a warning for what the document will
// not hold as given.
void ReadTextField(int column, const std::string& field, int line, HostRow& row,
                   std::vector<std::string>& warnings) {
    bool lossless = true;
    const std::string gbk = Utf8ToGbk(field, &lossless);
    if (!lossless)
        warnings.push_back(LinePrefix(line) + kColumnNames[column] +
                           " has characters that GBK lacks; they were written as \"?\"");
    if (field.find('"') != std::string::npos)
        warnings.push_back(LinePrefix(line) + kColumnNames[column] +
                           " holds double quotes; the document stores them as single quotes");
    switch (column) {
    case kName: row.name = gbk; break;
    case kAddress: row.address = gbk; break;
    case kAreas: row.areas = gbk; break;
    default: row.yybids = gbk; break;
    }
}

// One host from a record that has as many fields as the header; columns not given keep the
// host's defaults.
bool ReadHostRecord(const CsvRecord& record, const ColumnMap& columnOf, HostRow& row,
                    std::vector<std::string>& warnings, std::string* error) {
    for (int c = 0; c < kColumnCount; ++c) {
        if (columnOf[c] < 0)
            continue;
        const std::string& field = record.fields[static_cast<size_t>(columnOf[c])];
        if (c == kPort || c == kWeight || c == kHostType) {
            if (!ReadNumberField(c, field, record.line, row, error))
                return false;
        } else {
            ReadTextField(c, field, record.line, row, warnings);
        }
    }
    return true;
}

}  // namespace

bool ReadHostCsv(const std::string& text, HostCsv& csv, std::string* error) {
    csv = HostCsv();
    std::vector<CsvRecord> records;
    if (!ParseCsv(text, records, error))
        return false;
    if (records.empty()) {
        if (error != nullptr)
            *error = "no header line (expected columns such as Name,Address,Port)";
        return false;
    }
    const CsvRecord& header = records[0];
    ColumnMap columnOf;
    if (!MapColumns(header, columnOf, error))
        return false;
    for (size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        if (record.fields.size() != header.fields.size()) {
            if (error != nullptr)
                *error = LinePrefix(record.line) + std::to_string(record.fields.size()) +
                         " fields where the header has " + std::to_string(header.fields.size());
            return false;
        }
        HostRow row;
        if (!ReadHostRecord(record, columnOf, row, csv.warnings, error))
            return false;
        csv.rows.push_back(row);
        csv.lines.push_back(record.line);
    }
    return true;
}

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
