/*
 * Turns one record list of a classification into rows of cells and back, with CSV and JSON as the
 * outside forms. kRecordSections describes the columns of each list, and the printers, readers and
 * loss check walk that description; ViewSectionRows and StoreSectionRows instead pair column
 * numbers with record fields by hand, so they must change together with the table. Row texts are
 * UTF-8, record fields GBK. A write runs reader, FindSectionLosses, StoreSectionRows in that
 * order: the reader refuses malformed input, the check reports values that will not survive, and
 * the store then cuts them without a word.
 */
#include "tools/section_records.h"

#include <cstring>
#include <new>

#include "brokercfg/classification_block.h"
#include "support/text.h"
#include "tools/classification_diff.h"
#include "tools/csv_reader.h"
#include "tools/input_text.h"
#include "tools/json_input.h"
#include "tools/record_view.h"
#include "tools/terminal_text.h"
#include "tools/value_check.h"

namespace velmora {
namespace tool {

// A column's position here is its index into a row's text, number, given and fields. The last
// value of a text column is the most GBK bytes it may store, 5 for ID; number columns have 0
// there. The count before the columns must equal the columns listed, as every loop runs to it.
// Security types have 0 as the client's row limit, which switches that check off in
// FindSectionLosses.
const RecordSection kRecordSections[3] = {
    {kPartLoginMode,
     "account-types",
     "LoginMode",
     "loginMode",
     "accountTypes",
     "account type",
     "account types",
     VELMORA_MAX_ACCOUNT_TYPES,
     3,
     {{"AccountType", "accountType", ColumnKind::kSigned32, 0},
      {"Prompt", "prompt", ColumnKind::kText, 63},
      {"HostType", "hostType", ColumnKind::kText, 63}}},
    {kPartSecurityMode,
     "security-types",
     "SecurityMode",
     "securityMode",
     "securityTypes",
     "security type",
     "security types",
     0,
     2,
     {{"SecurityType", "securityType", ColumnKind::kSigned32, 0},
      {"Prompt", "prompt", ColumnKind::kText, 63}}},
    {kPartBranch,
     "branches",
     "Branch",
     "branch",
     "branches",
     "branch",
     "branches",
     VELMORA_MAX_BRANCHES,
     6,
     {{"ID", "id", ColumnKind::kText, 5},
      {"AutoFill", "autoFill", ColumnKind::kText, 63},
      {"Name", "name", ColumnKind::kText, 63},
      {"NoPrefix", "noPrefix", ColumnKind::kUnsigned16, 0},
      {"HostType", "hostType", ColumnKind::kUnsigned16, 0},
      {"Prefix", "prefix", ColumnKind::kText, 29}}},
};

namespace {

// The array's size bounds the scan, so a field filled to its last byte without a terminator is
// read to its end and no further.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return GbkToUtf8(field, strnlen(field, N));
}

// A UTF-8 text into a zeroed field as GBK, at most bytes bytes (the terminator stays).
template <size_t N>
void SetField(char (&field)[N], const std::string& utf8, size_t bytes) {
    static_assert(N > 0, "field");
    std::memset(field, 0, N);
    // copy() adds no terminator; the zeros set before provide it. For a char[64], a limit of 63
    // copies at most 63 bytes, and a limit of 64 or more falls back to 63, so the last byte stays
    // zero.
    const std::string gbk = Utf8ToGbk(utf8);
    gbk.copy(field, bytes < N ? bytes : N - 1);
}

// Spells the names as the input form writes them: "SecurityType, Prompt" for CSV, "securityType,
// prompt" for JSON.
std::string KnownColumns(const RecordSection& section, bool json) {
    std::string known;
    for (int c = 0; c < section.columnCount; ++c)
        known += std::string(known.empty() ? "" : ", ") +
                 (json ? section.columns[c].jsonKey : section.columns[c].key);
    return known;
}

// Both spellings are accepted in either form and in any case of letters, so a CSV header may say
// "AccountType" or "accounttype". Returns -1 for an unknown name.
int FindColumn(const RecordSection& section, const std::string& name) {
    for (int c = 0; c < section.columnCount; ++c) {
        if (EqualsIgnoreAsciiCase(name.c_str(), section.columns[c].key) ||
            EqualsIgnoreAsciiCase(name.c_str(), section.columns[c].jsonKey))
            return c;
    }
    return -1;
}

// A given number counts as a value even when it is 0, a text only when it is not empty. For
// account types the CSV line ",," is therefore empty, while "0,," is a record of type 0. The loss
// check and the store both ask here, so a row reported as left out is the one that is skipped.
bool RowIsEmpty(const RecordSection& section, const SectionRow& row) {
    for (int c = 0; c < section.columnCount; ++c) {
        if (row.given[c] && (section.columns[c].kind != ColumnKind::kText || !row.text[c].empty()))
            return false;
    }
    return true;
}

void AddLoss(std::vector<InputLoss>& losses, const InputPlace& place, const std::string& what,
             const std::string& stored) {
    InputLoss loss;
    loss.place = place;
    loss.what = what;
    loss.stored = stored;
    losses.push_back(loss);
}

// Repeats the casts of StoreSectionRows, so that the message names the very number that gets
// stored. 4294967301 in a 32-bit column becomes 5; in a 16-bit column 70000 becomes 4464 and -1
// becomes 65535. A change to either place needs the same change in the other.
void CheckNumber(const SectionColumn& column, int64_t value, const InputPlace& place,
                 std::vector<InputLoss>& losses) {
    const std::string name = column.key;
    if (column.kind == ColumnKind::kSigned32 && (value < INT32_MIN || value > INT32_MAX))
        AddLoss(losses, place, name + " " + std::to_string(value) + " is not a 32-bit number",
                "stored as " + std::to_string(static_cast<int32_t>(static_cast<uint32_t>(value))) +
                    " (its low 32 bits)");
    if (column.kind == ColumnKind::kUnsigned16 && (value < 0 || value > 0xFFFF))
        AddLoss(losses, place, name + " " + std::to_string(value) + " is outside 0..65535",
                "stored as " + std::to_string(static_cast<uint16_t>(value)) + " (its low 16 bits)");
}

}  // namespace

// The option name must match exactly, the element name in any case of letters: "branches" and
// "BRANCH" both find the branches. The pointer leads into the constant table, so it stays valid
// for the whole run and nobody frees it.
const RecordSection* FindRecordSection(const std::string& name) {
    for (const RecordSection& section : kRecordSections) {
        if (name == section.option || EqualsIgnoreAsciiCase(name.c_str(), section.element))
            return &section;
    }
    return nullptr;
}

// One row object is reused and copied into the result. This works because each pass overwrites
// every cell that the section's columns use; a cell of the other kind keeps what SectionRow starts
// with, so it is alike in all rows.
std::vector<SectionRow> ViewSectionRows(const RecordSection& section, ClassificationBlock& block) {
    std::vector<SectionRow> rows;
    SectionRow row;
    for (int c = 0; c < section.columnCount; ++c)
        row.given[c] = true;
    if (section.part == kPartLoginMode) {
        // GetNext returns the current record and moves pos on, which is why the loop header has no
        // step.
        for (auto pos = block.listLoginMode.GetHeadPosition(); pos != nullptr;) {
            const AccountTypeRecord& r = block.listLoginMode.GetNext(pos);
            row.number[0] = r.lAccountType;
            row.text[1] = FieldText(r.szPrompt);
            row.text[2] = FieldText(r.szHostType);
            rows.push_back(row);
        }
    } else if (section.part == kPartSecurityMode) {
        for (auto pos = block.listSecurityMode.GetHeadPosition(); pos != nullptr;) {
            const SecurityTypeRecord& r = block.listSecurityMode.GetNext(pos);
            row.number[0] = r.lSecurityType;
            row.text[1] = FieldText(r.szPrompt);
            rows.push_back(row);
        }
    } else {
        // The numbers follow the Branch columns of the table, ID at 0 to Prefix at 5, with the two
        // numeric cells at 3 and 4. StoreSectionRows uses the same ones; a column moved in only
        // one place would show values under the wrong name.
        for (auto pos = block.listBranch.GetHeadPosition(); pos != nullptr;) {
            const BranchRecord& r = block.listBranch.GetNext(pos);
            row.text[0] = FieldText(r.szId);
            row.text[1] = FieldText(r.szAutoFill);
            row.text[2] = FieldText(r.szName);
            row.number[3] = r.wNoPrefix;
            row.number[4] = r.wHostType;
            row.text[5] = FieldText(r.szPrefix);
            rows.push_back(row);
        }
    }
    return rows;
}

void PrintSectionRows(std::FILE* out, const RecordSection& section,
                      const std::vector<SectionRow>& rows, const char* indent) {
    if (rows.empty()) {
        std::fprintf(out, "%s(none)\n", indent);
        return;
    }
    std::vector<std::vector<std::string>> table;
    // The "#" column counts from 1, as the "row N" of the loss messages does. It exists only in
    // this printed form; CSV and JSON leave it out, since the readers would refuse it as an
    // unknown column.
    table.push_back({"#"});
    for (int c = 0; c < section.columnCount; ++c)
        table[0].push_back(section.columns[c].key);
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<std::string> cells = {std::to_string(r + 1)};
        for (int c = 0; c < section.columnCount; ++c)
            cells.push_back(section.columns[c].kind == ColumnKind::kText
                                ? rows[r].text[c]
                                : std::to_string(rows[r].number[c]));
        table.push_back(cells);
    }
    PrintColumns(out, table, indent);
}

// The header line is written even when there are no rows, so the listing of an empty section can
// be read back as a list of none, where a text without any line would be refused.
std::string WriteSectionCsv(const RecordSection& section, const std::vector<SectionRow>& rows) {
    std::string csv;
    for (int c = 0; c < section.columnCount; ++c)
        csv += std::string(c > 0 ? "," : "") + section.columns[c].key;
    csv += "\n";
    for (const SectionRow& row : rows) {
        for (int c = 0; c < section.columnCount; ++c) {
            if (c > 0)
                csv += ",";
            csv += section.columns[c].kind == ColumnKind::kText ? CsvField(row.text[c])
                                                                : std::to_string(row.number[c]);
        }
        csv += "\n";
    }
    return csv;
}

// Writes only the array; the caller has already written its key. The column's kind decides between
// string and number, which is just what ReadSectionJson demands of each member.
void WriteSectionJson(JsonWriter& json, const RecordSection& section,
                      const std::vector<SectionRow>& rows) {
    json.BeginArray();
    for (const SectionRow& row : rows) {
        json.BeginObject();
        for (int c = 0; c < section.columnCount; ++c) {
            if (section.columns[c].kind == ColumnKind::kText)
                json.StringMember(section.columns[c].jsonKey, row.text[c]);
            else
                json.IntegerMember(section.columns[c].jsonKey, row.number[c]);
        }
        json.EndObject();
    }
    json.EndArray();
}

// The header decides which field belongs to which column, so columns may come in any order and
// some may be absent. The first problem ends the reading, and input may then hold the rows before
// it; use it only when the result is true.
bool ReadSectionCsv(const std::string& text, const std::string& file, const RecordSection& section,
                    SectionInput& input, std::string* error) {
    input = SectionInput();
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
        *error = "no header line (expected the columns " + KnownColumns(section, false) + ")";
        return false;
    }
    const CsvRecord& header = records[0];
    // Leads from a section's column to the field's index in each record, -1 where the header lacks
    // the column. The header "Prompt,AccountType" gives 1, 0, -1 for AccountType, Prompt and
    // HostType.
    int columnOf[kMaxSectionColumns];
    for (int& c : columnOf)
        c = -1;
    for (size_t f = 0; f < header.fields.size(); ++f) {
        const std::string name = TrimmedField(header.fields[f]);
        const int c = FindColumn(section, name);
        if (c < 0) {
            *error = PlacePrefix(header.line, header.columns[f]) + "unknown column \"" + name +
                     "\" of " + section.plural + " (known: " + KnownColumns(section, false) + ")";
            return false;
        }
        // Catches two spellings of one column too, such as "HostType,hosttype", because both lead
        // to the same index.
        if (columnOf[c] >= 0) {
            *error = PlacePrefix(header.line, header.columns[f]) + "column \"" +
                     section.columns[c].key + "\" given twice";
            return false;
        }
        columnOf[c] = static_cast<int>(f);
        input.columns[c] = true;
    }
    for (size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        // The counts must be equal, because the header's indexes are used on record.fields below
        // without another check.
        if (record.fields.size() != header.fields.size()) {
            *error = PlacePrefix(record.line, 1) + std::to_string(record.fields.size()) +
                     " fields where the header has " + std::to_string(header.fields.size());
            return false;
        }
        SectionRow row;
        row.place = {file, record.line, 1};
        for (int c = 0; c < section.columnCount; ++c) {
            if (columnOf[c] < 0)
                continue;
            const size_t f = static_cast<size_t>(columnOf[c]);
            const std::string& field = record.fields[f];
            row.fields[c] = {file, record.line, record.columns[f]};
            // Text counts as given even when empty and is kept with its blanks. A blank number is
            // not given, so it is neither checked for range nor counted as a value by RowIsEmpty.
            if (section.columns[c].kind == ColumnKind::kText) {
                row.given[c] = true;
                row.text[c] = field;
                continue;
            }
            if (TrimmedField(field).empty())
                continue;  // the record's default
            // Only the form is judged here. A value outside the column's range, such as 70000 for
            // NoPrefix, is left to CheckNumber, which reports it as a loss.
            if (!ParseFieldNumber(field, row.number[c])) {
                *error = PlacePrefix(record.line, record.columns[f]) + section.columns[c].key +
                         " \"" + field + "\" is not a decimal number";
                return false;
            }
            row.given[c] = true;
        }
        input.rows.push_back(row);
    }
    return true;
}

// Takes either a bare array or an object holding the array under the section's arrayKey, the form
// a listing writes. As with CSV, input is complete only when the result is true.
bool ReadSectionJson(const std::string& text, const std::string& file, const RecordSection& section,
                     SectionInput& input, std::string* error) {
    input = SectionInput();
    input.file = file;
    JsonInput document;
    if (!ParseJsonInput(text, document, error))
        return false;
    // Points into document and never owns anything, so document has to live until the last item is
    // read.
    const JsonInput* list = &document;
    if (document.kind == JsonInput::kObject) {
        list = nullptr;
        // Other members, such as "tag" and "section", are neither checked nor compared with the
        // command line, so a listing of one classification can be given to another.
        for (const auto& member : document.members) {
            if (EqualsIgnoreAsciiCase(member.first.c_str(), section.arrayKey))
                list = &member.second;
        }
        if (list == nullptr) {
            *error = PlacePrefix(document.line, document.column) + "no member \"" +
                     section.arrayKey + "\" (the form \"velmora records --section " +
                     section.option + " --json\" writes)";
            return false;
        }
    }
    if (list->kind != JsonInput::kArray) {
        *error = PlacePrefix(list->line, list->column) + "the " + section.plural + " are " +
                 DescribeJsonKind(list->kind) + ", not an array";
        return false;
    }
    for (size_t i = 0; i < list->items.size(); ++i) {
        const JsonInput& item = list->items[i];
        if (item.kind != JsonInput::kObject) {
            *error = PlacePrefix(item.line, item.column) + section.noun + " " +
                     std::to_string(i + 1) + " is " + DescribeJsonKind(item.kind) +
                     ", not an object";
            return false;
        }
        SectionRow row;
        row.place = {file, item.line, item.column};
        for (const auto& member : item.members) {
            const int c = FindColumn(section, member.first);
            const JsonInput& value = member.second;
            if (c < 0) {
                *error = PlacePrefix(value.line, value.column) + "unknown member \"" +
                         member.first + "\" of a " + section.noun +
                         " (known: " + KnownColumns(section, true) + ")";
                return false;
            }
            // given doubles as the check for repeats: "HostType" and "hostType" in one object
            // reach the same column, and the second is refused.
            if (row.given[c]) {
                *error = PlacePrefix(value.line, value.column) + "member \"" + member.first +
                         "\" given twice";
                return false;
            }
            const bool isText = section.columns[c].kind == ColumnKind::kText;
            // Nothing is converted: "1" in quotes is refused for a number column. To leave a
            // number at its default, an object leaves the member out, as a CSV row leaves the
            // field blank.
            const JsonInput::Kind wanted = isText ? JsonInput::kString : JsonInput::kNumber;
            if (value.kind != wanted) {
                *error = PlacePrefix(value.line, value.column) + section.columns[c].jsonKey +
                         " is " + DescribeJsonKind(value.kind) + ", not " +
                         DescribeJsonKind(wanted);
                return false;
            }
            row.given[c] = true;
            // A string's text starts behind its opening quote.
            row.fields[c] = {file, value.line, isText ? value.column + 1 : value.column};
            if (isText)
                row.text[c] = value.text;
            else
                row.number[c] = value.number;
            // Objects may hold different members, so this gathers every column that at least one
            // of them names. An empty array names none, whereas a CSV header names its columns
            // even without rows.
            input.columns[c] = true;
        }
        input.rows.push_back(row);
    }
    return true;
}

// Only reports; neither the input nor a block is changed. Row numbers count every input row, empty
// ones included, while taken counts just the rows that will be stored.
std::vector<InputLoss> FindSectionLosses(const RecordSection& section, const SectionInput& input) {
    std::vector<InputLoss> losses;
    int taken = 0;
    for (size_t r = 0; r < input.rows.size(); ++r) {
        const SectionRow& row = input.rows[r];
        const std::string which = "row " + std::to_string(r + 1);
        if (RowIsEmpty(section, row)) {
            AddLoss(losses, row.place,
                    which + " holds no value (it would be an empty " + section.noun + ")",
                    "left out");
            continue;
        }
        // Comparing with == gives one message, at the first row past the limit: with a limit of 10
        // and twelve filled rows, at row 11 alone. The increment stands first so that it runs for
        // every filled row. Where the limit is 0 the first row would match, and the second test
        // keeps it quiet.
        if (++taken == section.clientRows + 1 && section.clientRows > 0)
            AddLoss(losses, row.place,
                    which + ": the client reads the first " + std::to_string(section.clientRows) +
                        " " + section.plural + ", this input holds more",
                    "written; the client never reads this row and the later ones");
        for (int c = 0; c < section.columnCount; ++c) {
            if (!row.given[c])
                continue;
            const SectionColumn& column = section.columns[c];
            // The byte limit passed here is the one SetField later cuts at, and the place is the
            // cell's own, not the row's.
            if (column.kind == ColumnKind::kText)
                CheckTextValue(row.text[c], column.key, column.fieldBytes, true, row.fields[c],
                               losses);
            else
                CheckNumber(column, row.number[c], row.fields[c], losses);
        }
    }
    return losses;
}

// Replaces the whole list; nothing is merged with the old records. A column the input does not
// name gets the row's initial value, not what the old record held. Returns the number of records
// stored, without the empty rows.
int StoreSectionRows(const RecordSection& section, const SectionInput& input,
                     ClassificationBlock& block) {
    int stored = 0;
    // The old records are gone from here on, and a failed append below throws with the list partly
    // filled, so a block must not be written to the document after an exception.
    if (section.part == kPartLoginMode)
        block.listLoginMode.RemoveAll();
    else if (section.part == kPartSecurityMode)
        block.listSecurityMode.RemoveAll();
    else
        block.listBranch.RemoveAll();
    for (const SectionRow& row : input.rows) {
        if (RowIsEmpty(section, row))
            continue;
        if (section.part == kPartLoginMode) {
            AccountTypeRecord* r = block.listLoginMode.AppendZeroed();
            if (r == nullptr)
                throw std::bad_alloc();
            // Going through uint32_t first keeps the low 32 bits by the language's own rule for
            // unsigned types, the number that CheckNumber announces.
            r->lAccountType = static_cast<int32_t>(static_cast<uint32_t>(row.number[0]));
            SetField(r->szPrompt, row.text[1], section.columns[1].fieldBytes);
            SetField(r->szHostType, row.text[2], section.columns[2].fieldBytes);
        } else if (section.part == kPartSecurityMode) {
            SecurityTypeRecord* r = block.listSecurityMode.AppendZeroed();
            if (r == nullptr)
                throw std::bad_alloc();
            r->lSecurityType = static_cast<int32_t>(static_cast<uint32_t>(row.number[0]));
            SetField(r->szPrompt, row.text[1], section.columns[1].fieldBytes);
        } else {
            BranchRecord* r = block.listBranch.AppendZeroed();
            if (r == nullptr)
                throw std::bad_alloc();
            SetField(r->szId, row.text[0], section.columns[0].fieldBytes);
            SetField(r->szAutoFill, row.text[1], section.columns[1].fieldBytes);
            SetField(r->szName, row.text[2], section.columns[2].fieldBytes);
            // Keeps the low 16 bits, so -1 is stored as 65535; CheckNumber has already reported
            // such a value.
            r->wNoPrefix = static_cast<uint16_t>(row.number[3]);
            r->wHostType = static_cast<uint16_t>(row.number[4]);
            SetField(r->szPrefix, row.text[5], section.columns[5].fieldBytes);
        }
        ++stored;
    }
    return stored;
}

// Compares cells in order and leaves out given and place, so it suits rows that both come from
// ViewSectionRows. That is how Set uses it: the input read back out of the block, cuts included,
// against the rows from before. The same records in another order count as different.
bool SameSectionRows(const RecordSection& section, const std::vector<SectionRow>& a,
                     const std::vector<SectionRow>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t r = 0; r < a.size(); ++r) {
        for (int c = 0; c < section.columnCount; ++c) {
            if (a[r].text[c] != b[r].text[c] || a[r].number[c] != b[r].number[c])
                return false;
        }
    }
    return true;
}

// Follows the order of the table, not that of the input, and lists a column as soon as the input
// names it, whether or not its values differ from the old ones.
std::vector<std::string> GivenSectionKeys(const RecordSection& section, const SectionInput& input) {
    std::vector<std::string> keys;
    for (int c = 0; c < section.columnCount; ++c) {
        if (input.columns[c])
            keys.push_back(section.columns[c].key);
    }
    return keys;
}

}  // namespace tool
}  // namespace velmora
