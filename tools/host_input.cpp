/*
 * Checks and converts the host rows that the CSV and JSON readers produce. FindHostLosses lists
 * what a write would change and leaves the input alone; BuildInputHostTable builds the table with
 * those changes made. The two have to agree on the VELMORA_MAX_HOSTS limit, the text limits and
 * the low 16 bits of port and weight, so a change to such a rule in one needs the same change in
 * the other. Both ask RowIsEmpty which rows to leave out.
 */
#include "tools/host_input.h"

#include <cstdio>
#include <cstring>

#include "brokercfg/field_copy.h"
#include "brokercfg/field_limits.h"
#include "tools/terminal_text.h"
#include "tools/value_check.h"

namespace velmora {
namespace tool {

namespace {

// Indexed by HostColumn, so the order has to follow that enum. The same names serve the CSV
// header, the messages and, through GivenHostKeys, the document's attributes.
constexpr const char* kColumnNames[kHostColumnCount] = {"Name",     "Address", "Port",  "Weight",
                                                        "HostType", "areas",   "yybids"};

bool IsTextColumn(int column) {
    return column == kHostName || column == kHostAddress || column == kHostAreas ||
           column == kHostYybids;
}

// A given number makes the row count as filled even when it is 0, but a given text does so only if
// it has characters. A CSV record of nothing but commas is thus empty, while one whose only value
// is port 0 is not.
bool RowIsEmpty(const HostInputRow& row) {
    for (int c = 0; c < kHostColumnCount; ++c) {
        if (row.given[c] && (!IsTextColumn(c) || !row.text[c].empty()))
            return false;
    }
    return true;
}

void Add(std::vector<InputLoss>& losses, const InputPlace& place, const std::string& what,
         const std::string& stored) {
    InputLoss loss;
    loss.place = place;
    loss.what = what;
    loss.stored = stored;
    losses.push_back(loss);
}

// What a text would lose on its way into its column's field of a host record.
void CheckText(const HostInputRow& row, int column, std::vector<InputLoss>& losses) {
    // Only names and addresses are checked for markup characters; areas and yybids are checked
    // without that, and yybids has its own length limit.
    const bool markup = column == kHostName || column == kHostAddress;
    const size_t limit = column == kHostYybids ? kHostYybidsBytes : kHostTextBytes;
    CheckTextValue(row.text[column], kColumnNames[column], limit, markup, row.fields[column],
                   losses);
}

}  // namespace

const char* HostColumnName(int column) {
    return column >= 0 && column < kHostColumnCount ? kColumnNames[column] : "";
}

std::vector<InputLoss> FindHostLosses(const HostInput& input) {
    std::vector<InputLoss> losses;
    int taken = 0;
    int given = 0;
    // Counted ahead of the main loop because the message for the first row over the limit already
    // states the total.
    for (const HostInputRow& row : input.rows)
        given += RowIsEmpty(row) ? 0 : 1;
    for (size_t r = 0; r < input.rows.size(); ++r) {
        const HostInputRow& row = input.rows[r];
        const std::string which = "row " + std::to_string(r + 1);
        if (RowIsEmpty(row)) {
            Add(losses, row.place, which + " holds no value (it would be an empty host)",
                "left out");
            continue;
        }
        // Testing for equality reports the overflow once: with 152 filled rows, row 151 adds the
        // loss and row 152 is passed over by the next test. Empty rows do not advance taken, so
        // they neither use up a place nor go unreported after the limit.
        if (++taken == VELMORA_MAX_HOSTS + 1) {
            Add(losses, row.place,
                which + ": a host list holds at most " + std::to_string(VELMORA_MAX_HOSTS) +
                    " rows, this input has " + std::to_string(given),
                "this row and every later one left out");
        }
        if (taken > VELMORA_MAX_HOSTS)
            continue;
        for (int c = 0; c < kHostColumnCount; ++c) {
            if (!row.given[c])
                continue;
            if (IsTextColumn(c)) {
                CheckText(row, c, losses);
                continue;
            }
            const int64_t value = row.number[c];
            // Port 70000 would be stored as 4464 and -1 as 65535. HostType needs no test, since
            // both readers refuse a value beyond 32 bits.
            if ((c == kHostPort || c == kHostWeight) && (value < 0 || value > 0xFFFF)) {
                Add(losses, row.fields[c],
                    std::string(kColumnNames[c]) + " " + std::to_string(value) +
                        " is outside 0..65535",
                    "stored as " + std::to_string(value & 0xFFFF) + " (its low 16 bits)");
            }
        }
    }
    return losses;
}

void BuildInputHostTable(const HostInput& input, JyHostTable& table, int* skipped) {
    // Clears the whole table, so the rows from nHostCount on stay zero.
    std::memset(&table, 0, sizeof(table));
    int rows = 0;
    int empty = 0;
    for (const HostInputRow& in : input.rows) {
        if (RowIsEmpty(in)) {
            ++empty;
            continue;
        }
        // The index rows counts filled rows only, and stopping here keeps it inside the table's
        // arrays.
        if (rows == VELMORA_MAX_HOSTS)
            break;
        // A fresh HostRow carries the defaults, and only given values replace them. Texts become
        // GBK before CopyFieldText cuts them, because the column limits count GBK bytes.
        HostRow row;
        if (in.given[kHostName])
            row.name = Utf8ToGbk(in.text[kHostName]);
        if (in.given[kHostAddress])
            row.address = Utf8ToGbk(in.text[kHostAddress]);
        if (in.given[kHostAreas])
            row.areas = Utf8ToGbk(in.text[kHostAreas]);
        if (in.given[kHostYybids])
            row.yybids = Utf8ToGbk(in.text[kHostYybids]);
        if (in.given[kHostPort])
            row.port = static_cast<uint32_t>(in.number[kHostPort] & 0xFFFF);
        if (in.given[kHostWeight])
            row.weight = static_cast<uint32_t>(in.number[kHostWeight] & 0xFFFF);
        if (in.given[kHostTypeColumn])
            row.hostType = static_cast<int32_t>(in.number[kHostTypeColumn]);
        CopyFieldText(table.szHostName[rows], row.name.c_str(), kHostTextBytes);
        CopyFieldText(table.szHostAddress[rows], row.address.c_str(), kHostTextBytes);
        table.wHostPort[rows] = static_cast<uint16_t>(row.port);
        table.dwHostWeight[rows] = row.weight;
        table.nHostType[rows] = row.hostType;
        CopyFieldText(table.szHostYybids[rows], row.yybids.c_str(), kHostYybidsBytes);
        CopyFieldText(table.szHostAreas[rows], row.areas.c_str(), kHostTextBytes);
        ++rows;
    }
    table.nHostCount = static_cast<int16_t>(rows);
    if (skipped != nullptr)
        *skipped = empty;
}

std::vector<std::string> GivenHostKeys(const HostInput& input) {
    std::vector<std::string> keys;
    for (int c = 0; c < kHostColumnCount; ++c) {
        if (input.columns[c])
            keys.push_back(kColumnNames[c]);
    }
    return keys;
}

}  // namespace tool
}  // namespace velmora
