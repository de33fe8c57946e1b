#include "tools/host_input.h"

#include <cstdio>
#include <cstring>

#include "brokercfg/field_copy.h"
#include "brokercfg/field_limits.h"
#include "tools/terminal_text.h"

namespace velmora {
namespace tool {

namespace {

constexpr const char* kColumnNames[kHostColumnCount] = {"Name",     "Address", "Port",  "Weight",
                                                        "HostType", "areas",   "yybids"};

bool IsTextColumn(int column) {
    return column == kHostName || column == kHostAddress || column == kHostAreas ||
           column == kHostYybids;
}

bool RowIsEmpty(const HostInputRow& row) {
    for (int c = 0; c < kHostColumnCount; ++c) {
        if (row.given[c] && (!IsTextColumn(c) || !row.text[c].empty()))
            return false;
    }
    return true;
}

std::string CodePoint(uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof(text), "U+%04X", static_cast<unsigned>(code));
    return text;
}

// The place of the character at byte offset in a text that starts at place.
InputPlace PlaceInText(const InputPlace& place, const std::string& text, size_t offset) {
    InputPlace at = place;
    if (at.line == 0)
        return at;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++at.line;
            at.column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++at.column;
        }
    }
    return at;
}

void Add(std::vector<InputLoss>& losses, const InputPlace& place, const std::string& what,
         const std::string& stored) {
    InputLoss loss;
    loss.place = place;
    loss.what = what;
    loss.stored = stored;
    losses.push_back(loss);
}

// The first character of a text that the writer does not store as typed, or that GBK lacks.
void CheckText(const HostInputRow& row, int column, std::vector<InputLoss>& losses) {
    const std::string& text = row.text[column];
    const std::string name = kColumnNames[column];
    const bool markup = column == kHostName || column == kHostAddress;
    for (size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (i + length > text.size())
            length = text.size() - i;
        const InputPlace at = PlaceInText(row.fields[column], text, i);
        if (b < 0x20 || b == 0x7F) {
            Add(losses, at, name + " holds a control character (" + CodePoint(b) + ")",
                "written as it is");
            return;
        }
        if (b == '"') {
            Add(losses, at, name + " holds a double quote, which the document cannot store",
                "stored as '");
            return;
        }
        if (markup && (b == '&' || b == '<')) {
            Add(losses, at,
                name + " holds \"" + std::string(1, static_cast<char>(b)) +
                    "\", which the document's writer does not escape (no XML reader but the "
                    "client's reads it back)",
                "written unescaped");
            return;
        }
        if (b >= 0x80) {
            bool lossless = true;
            Utf8ToGbk(text.substr(i, length), &lossless);
            if (!lossless) {
                uint32_t code = b < 0xE0 ? b & 0x1Fu : b < 0xF0 ? b & 0x0Fu : b & 0x07u;
                for (size_t k = 1; k < length; ++k)
                    code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
                Add(losses, at,
                    name + " holds \"" + text.substr(i, length) + "\" (" + CodePoint(code) +
                        "), which GBK lacks",
                    "written as \"?\"");
                return;
            }
        }
        i += length;
    }
    const size_t limit = column == kHostYybids ? kHostYybidsBytes : kHostTextBytes;
    const std::string gbk = Utf8ToGbk(text);
    if (gbk.size() > limit) {
        const bool split = EndsInsideGbkCharacter(gbk.c_str(), limit);
        Add(losses, row.fields[column],
            name + " is " + std::to_string(gbk.size()) + " bytes in GBK; a host holds " +
                std::to_string(limit),
            "cut to " + std::to_string(limit) + " bytes" + (split ? " (a character split)" : ""));
    }
}

}  // namespace

const char* HostColumnName(int column) {
    return column >= 0 && column < kHostColumnCount ? kColumnNames[column] : "";
}

std::vector<InputLoss> FindHostLosses(const HostInput& input) {
    std::vector<InputLoss> losses;
    int taken = 0;
    int given = 0;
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
    std::memset(&table, 0, sizeof(table));
    int rows = 0;
    int empty = 0;
    for (const HostInputRow& in : input.rows) {
        if (RowIsEmpty(in)) {
            ++empty;
            continue;
        }
        if (rows == VELMORA_MAX_HOSTS)
            break;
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
