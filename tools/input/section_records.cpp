/*
 * Converts one section's list of a classification (hosts, account types, security types or
 * branches) between GBK records, rows of UTF-8 cells, CSV, JSON and a printed table. A table of
 * sections and columns drives the generic parts, while ViewSectionRows and StoreSectionRows move
 * each cell by its fixed column index. Input goes through ReadSectionCsv or ReadSectionJson into a
 * SectionInput, FindSectionLosses compares that with a view of the current records, and
 * StoreSectionRows replaces the list. Both match rows through MatchUnchangedRows, so the view
 * given to FindSectionLosses has to be taken before the store.
 */
#include "tools/input/section_records.h"

#include <cstring>
#include <new>

#include "brokercfg/classification_block.h"
#include "brokercfg/value_rules.h"
#include "support/text.h"
#include "tools/command_line/terminal_text.h"
#include "tools/documents/input_text.h"
#include "tools/edit/classification_diff.h"
#include "tools/input/csv_reader.h"
#include "tools/input/json_input.h"
#include "tools/input/value_check.h"
#include "tools/output/record_view.h"

namespace velmora {
namespace tool {

namespace {

// The position of a column is its index in SectionRow: ViewSectionRows and StoreSectionRows use
// the literal numbers 0 to 7 for these, so a reordering here has to be carried into both. The
// first name is also the key ColumnRule looks up, so it must be a field of the section's rules.
constexpr SectionColumn kHostColumns[] = {
    {"Name", "name", ColumnKind::kText},
    {"Address", "address", ColumnKind::kText},
    {"Port", "port", ColumnKind::kUnsigned16},
    {"Weight", "weight", ColumnKind::kUnsigned16},
    {"HostType", "hostType", ColumnKind::kSigned32},
    {"areas", "areas", ColumnKind::kText},
    {"yybids", "yybids", ColumnKind::kText},
    {"TradVer", "tradVer", ColumnKind::kYesNo},
};
// HostType is a text here, a signed 32-bit number for hosts and an unsigned 16-bit one for
// branches, so a column's kind has to be taken from its own section and never from its name.
constexpr SectionColumn kAccountTypeColumns[] = {
    {"AccountType", "accountType", ColumnKind::kSigned32},
    {"Prompt", "prompt", ColumnKind::kText},
    {"HostType", "hostType", ColumnKind::kText},
};
constexpr SectionColumn kSecurityTypeColumns[] = {
    {"SecurityType", "securityType", ColumnKind::kSigned32},
    {"Prompt", "prompt", ColumnKind::kText},
};
constexpr SectionColumn kBranchColumns[] = {
    {"ID", "id", ColumnKind::kText},
    {"AutoFill", "autoFill", ColumnKind::kText},
    {"Name", "name", ColumnKind::kText},
    {"NoPrefix", "noPrefix", ColumnKind::kUnsigned16},
    {"HostType", "hostType", ColumnKind::kUnsigned16},
    {"Prefix", "prefix", ColumnKind::kText},
};

}  // namespace

// The number before each column array is that array's length and bounds the column loops, so it
// has to change along with the array. Code below tests part with <= kPartVipSite2 for the three
// host lists, which depends on the order of the part constants.
const RecordSection kRecordSections[6] = {
    {kPartSite, "site", "Site", "site", "hosts", "host", "hosts", 8, kHostColumns},
    {kPartVipSite, "vip", "VipSite", "vipSite", "hosts", "host", "hosts", 8, kHostColumns},
    {kPartVipSite2, "vip2", "VipSite2", "vipSite2", "hosts", "host", "hosts", 8, kHostColumns},
    {kPartLoginMode, "account-types", "LoginMode", "loginMode", "accountTypes", "account type",
     "account types", 3, kAccountTypeColumns},
    {kPartSecurityMode, "security-types", "SecurityMode", "securityMode", "securityTypes",
     "security type", "security types", 2, kSecurityTypeColumns},
    {kPartBranch, "branches", "Branch", "branch", "branches", "branch", "branches", 6,
     kBranchColumns},
};

namespace {

template <size_t N>
std::string FieldText(const char (&field)[N]) {
    // strnlen stops at N, so a field filled to its last byte without a terminator is still read
    // within its bounds.
    return GbkToUtf8(field, strnlen(field, N));
}

// A UTF-8 text into a zeroed field as GBK, at most bytes bytes (the terminator stays); a
// negative bytes: as much as the field holds.
template <size_t N>
void SetField(char (&field)[N], const std::string& utf8, long bytes) {
    // An empty array would make N - 1 below wrap round to a huge size.
    static_assert(N > 0, "field");
    // string::copy writes no terminator, so the zeroing supplies it, and it also clears what the
    // field held behind a shorter new text.
    std::memset(field, 0, N);
    const std::string gbk = Utf8ToGbk(utf8);
    const size_t kept = bytes < 0 ? N - 1 : static_cast<size_t>(bytes);
    // The limit counts GBK bytes, not characters. With a field of 21 bytes, a limit of 10 keeps 10
    // bytes, while a limit of 30 or a negative one keeps 20.
    gbk.copy(field, kept < N ? kept : N - 1);
}

std::string KnownColumns(const RecordSection& section, bool json) {
    std::string known;
    for (int c = 0; c < section.columnCount; ++c)
        known += std::string(known.empty() ? "" : ", ") +
                 (json ? section.columns[c].jsonKey : section.columns[c].key);
    return known;
}

// Either spelling is taken in either format, so a CSV header may say "hostType" and a JSON member
// "HostType". Two spellings in one input lead to the same index, which lets the callers catch them
// as a column given twice. Gives -1 for an unknown name.
int FindColumn(const RecordSection& section, const std::string& name) {
    for (int c = 0; c < section.columnCount; ++c) {
        if (EqualsIgnoreAsciiCase(name.c_str(), section.columns[c].key) ||
            EqualsIgnoreAsciiCase(name.c_str(), section.columns[c].jsonKey))
            return c;
    }
    return -1;
}

// A yes/no column counts as a number column because its value is kept in number as 0 or 1.
bool IsNumberColumn(const SectionColumn& column) { return column.kind != ColumnKind::kText; }

// A number that was given makes the row count, even 0 or NO, while a text has to be non-empty. A
// CSV line of nothing but commas is therefore empty: its text cells are given but blank, and its
// number cells are not given at all.
bool RowIsEmpty(const RecordSection& section, const SectionRow& row) {
    for (int c = 0; c < section.columnCount; ++c) {
        if (row.given[c] && (IsNumberColumn(section.columns[c]) || !row.text[c].empty()))
            return false;
    }
    return true;
}

// Whether row holds the value of column c that listed shows. A column the input lacks
// altogether (a CSV without it, a page that does not edit it) holds whatever the row had.
bool SameValue(const RecordSection& section, int c, const SectionInput& input,
               const SectionRow& row, const SectionRow& listed) {
    // Both tests are needed: a value missing from this row only, in a column that other rows give,
    // does not match just anything but is compared as its default below.
    if (!row.given[c] && !input.columns[c])
        return true;
    const SectionColumn& column = section.columns[c];
    if (column.kind == ColumnKind::kText)
        return (row.given[c] ? row.text[c] : std::string()) == listed.text[c];
    // Compares the full 64-bit input value, before any narrowing. 4294967297 thus differs from a
    // listed 1, though it would be stored as 1, and the row goes on to the checks that report the
    // loss.
    return (row.given[c] ? row.number[c] : ColumnRule(section, c).stored) == listed.number[c];
}

// A value as the table and the CSV show it: YES or NO for a yes/no column.
std::string CellText(const SectionColumn& column, const SectionRow& row, int c) {
    if (column.kind == ColumnKind::kText)
        return row.text[c];
    if (column.kind == ColumnKind::kYesNo)
        return row.number[c] != 0 ? "YES" : "NO";
    return std::to_string(row.number[c]);
}

// YES, TRUE or 1 for 1, NO, FALSE or 0 for 0 (ASCII case ignored, blanks around).
bool ParseYesNo(const std::string& field, int64_t& value) {
    const std::string t = TrimmedField(field);
    if (EqualsIgnoreAsciiCase(t.c_str(), "YES") || EqualsIgnoreAsciiCase(t.c_str(), "TRUE") ||
        t == "1")
        value = 1;
    else if (EqualsIgnoreAsciiCase(t.c_str(), "NO") || EqualsIgnoreAsciiCase(t.c_str(), "FALSE") ||
             t == "0")
        value = 0;
    else
        return false;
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

// Reports what StoreSectionRows will make of a value, so the casts here have to stay the same as
// the ones there. The range tests return early, which gives a value out of range one message and
// spares it the later tests.
void CheckNumber(const RecordSection& section, int c, int64_t value, const InputPlace& place,
                 std::vector<InputLoss>& losses) {
    const SectionColumn& column = section.columns[c];
    const FieldRule& rule = ColumnRule(section, c);
    const std::string name = column.key;
    const std::string shown = name + " " + std::to_string(value);
    // The cast goes through uint32_t to keep the low 32 bits: 4294967297 is reported as stored as
    // 1, and 2147483648 as -2147483648.
    if (column.kind == ColumnKind::kSigned32 && (value < INT32_MIN || value > INT32_MAX)) {
        AddLoss(losses, place, shown + " is not a 32-bit number",
                "stored as " + std::to_string(static_cast<int32_t>(static_cast<uint32_t>(value))) +
                    " (its low 32 bits)");
        return;
    }
    // The low 16 bits remain: 65616 becomes 80 and -1 becomes 65535.
    if (column.kind == ColumnKind::kUnsigned16 && (value < 0 || value > 0xFFFF)) {
        AddLoss(losses, place, shown + " is outside 0..65535",
                "stored as " + std::to_string(static_cast<uint16_t>(value)) + " (its low 16 bits)");
        return;
    }
    if (column.kind == ColumnKind::kYesNo && value != 0 && value != 1) {
        AddLoss(losses, place, shown + " is neither 1 (YES) nor 0 (NO)", "stored as YES");
        return;
    }
    // Here the document keeps the whole number and the cut happens on the way to the client: 300
    // is stored as 300 and arrives as 44 (300 - 256).
    if (column.kind == ColumnKind::kUnsigned16 && rule.limit == 255 && value > 255)
        AddLoss(losses, place, shown + " is more than the client's field holds (0..255)",
                "stored as " + std::to_string(value) + "; the client receives " +
                    std::to_string(value & 0xFF) + " (its low 8 bits)");
    // SecurityType is the one number column of this section, so value is a security type here. The
    // 32-bit test above has already returned for larger values, so the cast to long loses nothing
    // even where long has 32 bits.
    if (section.part == kPartSecurityMode && !IsPlacedSecurityType(static_cast<long>(value)))
        AddLoss(losses, place,
                shown + " is not one the client knows (0 to 7, 100, 104): the client skips it",
                "written; the client skips this security type");
}

// A text kept as a text and handed over as its decimal value (an account type's HostType):
// a decimal number whose low 8 bits are what it says, as the client reads it.
void CheckDecimalText(const RecordSection& section, int c, const std::string& text,
                      const InputPlace& place, std::vector<InputLoss>& losses) {
    const FieldRule& rule = ColumnRule(section, c);
    if (rule.rule != ReadRule::kDecimalText || text.empty())
        return;
    // One leading sign is skipped. The tests that follow want one to nine digits after it, so a
    // lone "-" fails, and nine digits at most keep the value below 1000000000, within 32 bits.
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    const bool digits = i < text.size() && text.size() - i <= 9 &&
                        text.find_first_not_of("0123456789", i) == std::string::npos;
    // The value the client ends up with is the low 8 bits of the parsed number: "300" gives 44.
    // The text itself is written unchanged, so both messages name this value separately.
    const long read = static_cast<unsigned char>(ParseDecimal(text.c_str()));
    const std::string shown = std::string(section.columns[c].key) + " \"" + text + "\"";
    if (!digits)
        AddLoss(losses, place,
                shown + " is not a decimal number: the client reads it as " + std::to_string(read),
                "written as it is; the client receives " + std::to_string(read));
    else if (ParseDecimal(text.c_str()) > rule.limit)
        AddLoss(losses, place,
                shown + " is more than the client's field holds (8 bits): the client reads it as " +
                    std::to_string(read),
                "written as it is; the client receives " + std::to_string(read));
}

}  // namespace

// Finds the rule by the column's key among the fields of its section. The result is dereferenced
// without a test, so a column added to a table above needs a field of the same key in
// kSectionRules.
const FieldRule& ColumnRule(const RecordSection& section, int column) {
    const SectionRule& rules = kSectionRules[section.part];
    const FieldRule* rule =
        FindFieldRule(rules.fields, rules.fieldCount, section.columns[column].key);
    return *rule;  // every column is one of its section's fields
}

// How many rows of the section the client reads. The callers take 0 to mean that there is no such
// limit.
int ClientRows(const RecordSection& section) { return kSectionRules[section.part].rows; }

// With a client limit of 20, 25 rows give "20 of 25 (the client reads the first 20)" and 20 rows
// give just "20".
std::string DescribeRowCount(const RecordSection& section, size_t rows) {
    const size_t client = static_cast<size_t>(ClientRows(section));
    if (client == 0 || rows <= client)
        return std::to_string(rows);
    return std::to_string(client) + " of " + std::to_string(rows) +
           " (the client reads the first " + std::to_string(client) + ")";
}

const RecordSection* FindRecordSection(const std::string& name) {
    for (const RecordSection& section : kRecordSections) {
        if (section.part < kPartLoginMode)
            continue;  // the host lists are the hosts command's
        // The option name has to match exactly, the element name in any ASCII case:
        // "account-types" and "loginmode" find the same section, "Account-Types" finds none. The
        // pointer leads into the constant table, so the caller has nothing to free.
        if (name == section.option || EqualsIgnoreAsciiCase(name.c_str(), section.element))
            return &section;
    }
    return nullptr;
}

// The host list of a host section.
RecordList<HostRecord>& HostListOf(const RecordSection& section, ClassificationBlock& block) {
    // Any part other than the two VIP ones ends at listSite, so callers test for a host section
    // first.
    return section.part == kPartVipSite2  ? block.listVipSite2
           : section.part == kPartVipSite ? block.listVipSite
                                          : block.listSite;
}

// Rows come in list order, which is the order MatchUnchangedRows works with and the order that
// decides which rows lie beyond the client's limit.
std::vector<SectionRow> ViewSectionRows(const RecordSection& section, ClassificationBlock& block) {
    std::vector<SectionRow> rows;
    // One row is reused for the whole list and copied by each push_back. That works because each
    // branch sets its section's full set of columns for every record, so nothing of the previous
    // record is left over.
    SectionRow row;
    for (int c = 0; c < section.columnCount; ++c)
        row.given[c] = true;
    if (section.part <= kPartVipSite2) {
        RecordList<HostRecord>& list = HostListOf(section, block);
        // GetNext hands out the record at pos and moves pos on; it becomes null after the last
        // one, which ends the loop.
        for (auto pos = list.GetHeadPosition(); pos != nullptr;) {
            const HostRecord& r = list.GetNext(pos);
            row.text[0] = FieldText(r.szName);
            row.text[1] = FieldText(r.szAddress);
            row.number[2] = r.wPort;
            row.number[3] = r.wWeight;
            row.number[4] = r.lHostType;
            row.text[5] = FieldText(r.szAreas);
            row.text[6] = FieldText(r.szYybids);
            // Any nonzero flag becomes 1, the same value the readers produce for YES, so that
            // SameValue can compare the two directly.
            row.number[7] = r.bTradVer != 0 ? 1 : 0;
            rows.push_back(row);
        }
    } else if (section.part == kPartLoginMode) {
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
    table.push_back({"#"});
    for (int c = 0; c < section.columnCount; ++c)
        table[0].push_back(section.columns[c].key);
    // Rows are numbered from 1, as in the "row N" of the loss messages.
    for (size_t r = 0; r < rows.size(); ++r) {
        std::vector<std::string> cells = {std::to_string(r + 1)};
        for (int c = 0; c < section.columnCount; ++c)
            cells.push_back(CellText(section.columns[c], rows[r], c));
        table.push_back(cells);
    }
    PrintColumns(out, table, indent);
}

// The header uses the column keys, which FindColumn accepts, so ReadSectionCsv can take the result
// back. With no rows the header line still comes out.
std::string WriteSectionCsv(const RecordSection& section, const std::vector<SectionRow>& rows) {
    std::string csv;
    for (int c = 0; c < section.columnCount; ++c)
        csv += std::string(c > 0 ? "," : "") + section.columns[c].key;
    csv += "\n";
    for (const SectionRow& row : rows) {
        for (int c = 0; c < section.columnCount; ++c) {
            if (c > 0)
                csv += ",";
            const std::string cell = CellText(section.columns[c], row, c);
            // Only texts can hold commas, quotes or line breaks; numbers and YES or NO go out as
            // they are.
            csv += section.columns[c].kind == ColumnKind::kText ? CsvField(cell) : cell;
        }
        csv += "\n";
    }
    return csv;
}

// Writes the bare array; a name or an enclosing object is the caller's part. The value types are
// the ones ReadSectionJson insists on: a string for a text, a boolean for a yes/no column and a
// number for the rest.
void WriteSectionJson(JsonWriter& json, const RecordSection& section,
                      const std::vector<SectionRow>& rows) {
    json.BeginArray();
    for (const SectionRow& row : rows) {
        json.BeginObject();
        for (int c = 0; c < section.columnCount; ++c) {
            if (section.columns[c].kind == ColumnKind::kText)
                json.StringMember(section.columns[c].jsonKey, row.text[c]);
            else if (section.columns[c].kind == ColumnKind::kYesNo)
                json.BoolMember(section.columns[c].jsonKey, row.number[c] != 0);
            else
                json.IntegerMember(section.columns[c].jsonKey, row.number[c]);
        }
        json.EndObject();
    }
    json.EndArray();
}

// Checks form only: the header's names, the field counts and whether numbers can be read. A value
// too large for its field passes here and is left to FindSectionLosses. When it returns false,
// input may be partly filled and is not to be used.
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
    // Maps each column of the section to its place in the CSV, -1 for one the header lacks. The
    // header may thus list the columns in any order and leave some out.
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
        // The equal count is what lets columnOf index both fields and columns of the record below
        // without a further test.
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
            if (section.columns[c].kind == ColumnKind::kText) {
                // A blank text cell counts as given and stores an empty text, and blanks around a
                // text are kept. A blank number cell stays not given, which leads to the default.
                row.given[c] = true;
                row.text[c] = field;
                continue;
            }
            // The column itself is marked as present in the input, so StoreSectionRows uses the
            // default here and does not carry over the old value.
            if (TrimmedField(field).empty())
                continue;  // the record's default
            if (section.columns[c].kind == ColumnKind::kYesNo) {
                if (!ParseYesNo(field, row.number[c])) {
                    *error = PlacePrefix(record.line, record.columns[f]) + section.columns[c].key +
                             " \"" + field + "\" is neither YES nor NO";
                    return false;
                }
            } else if (!ParseFieldNumber(field, row.number[c])) {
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

// Takes either a bare array of rows or an object that holds the array under the section's key. As
// with the CSV, number ranges are left to FindSectionLosses, and input is not to be used after a
// false.
bool ReadSectionJson(const std::string& text, const std::string& file, const RecordSection& section,
                     SectionInput& input, std::string* error) {
    input = SectionInput();
    input.file = file;
    JsonInput document;
    if (!ParseJsonInput(text, document, error))
        return false;
    const JsonInput* list = &document;
    if (document.kind == JsonInput::kObject) {
        const JsonInput* tag = document.Member("tag");
        // The tag and the section named in the object are only passed on in input, not compared
        // with section here. One that is missing or is no string leaves its field as it was reset.
        const JsonInput* named =
            document.Member(section.part <= kPartVipSite2 ? "list" : "section");
        if (tag != nullptr && tag->kind == JsonInput::kString)
            input.namedTag = tag->text;
        if (named != nullptr && named->kind == JsonInput::kString)
            input.namedSection = named->text;
        // From here on null means that the array's key was not found; the bare-array case never
        // gets here and keeps pointing at the document.
        list = nullptr;
        for (const auto& member : document.members) {
            if (EqualsIgnoreAsciiCase(member.first.c_str(), section.arrayKey))
                list = &member.second;
        }
        if (list == nullptr) {
            *error = PlacePrefix(document.line, document.column) + "no member \"" +
                     section.arrayKey + "\" (the form \"velmora " +
                     (section.part <= kPartVipSite2 ? "hosts --list " : "records --section ") +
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
            // Catches a repeated member as well as two spellings of one column, such as "port" and
            // "Port".
            if (row.given[c]) {
                *error = PlacePrefix(value.line, value.column) + "member \"" + member.first +
                         "\" given twice";
                return false;
            }
            const bool isText = section.columns[c].kind == ColumnKind::kText;
            const bool yesNo = section.columns[c].kind == ColumnKind::kYesNo;
            const JsonInput::Kind wanted = isText  ? JsonInput::kString
                                           : yesNo ? JsonInput::kBool
                                                   : JsonInput::kNumber;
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
            else if (yesNo)
                row.number[c] = value.boolean ? 1 : 0;
            else
                row.number[c] = value.number;
            // One row that gives a member marks the column for the whole input. If row 1 has
            // "port" and row 2 does not, row 2 takes the default port; if no row has it, unchanged
            // rows keep the port they had.
            input.columns[c] = true;
        }
        input.rows.push_back(row);
    }
    return true;
}

// Gives one entry for each row that is not empty: the index of the equal row in before, or -1.
// Empty rows get no entry, so callers have to skip them too and count through the result
// separately.
std::vector<int> MatchUnchangedRows(const RecordSection& section, const SectionInput& input,
                                    const std::vector<SectionRow>& before) {
    std::vector<int> match;
    size_t next = 0;  // rows of before are matched in order
    for (const SectionRow& row : input.rows) {
        if (RowIsEmpty(section, row))
            continue;
        int found = -1;
        // Looks at no more than kMatchWindow rows from next on, which bounds the work for each
        // input row. The first equal row wins.
        for (size_t b = next; b < before.size() && b < next + kMatchWindow && found < 0; ++b) {
            bool same = true;
            for (int c = 0; c < section.columnCount && same; ++c)
                same = SameValue(section, c, input, row, before[b]);
            if (same)
                found = static_cast<int>(b);
        }
        // A matched row and those before it are used up, while a row without a match leaves next
        // alone. Against A, B, C (all within the window), the input A, C gives 0 and 2, but C, A
        // gives 2 and -1.
        if (found >= 0)
            next = static_cast<size_t>(found) + 1;
        match.push_back(found);
    }
    return match;
}

// Changes nothing: it foretells what StoreSectionRows would lose, with before being the section's
// rows as they stand. Rows that match an old one are spared the value checks, since storing them
// brings no new loss.
std::vector<InputLoss> FindSectionLosses(const RecordSection& section, const SectionInput& input,
                                         const std::vector<SectionRow>& before) {
    std::vector<InputLoss> losses;
    const std::vector<int> match = MatchUnchangedRows(section, input, before);
    const size_t clientRows = static_cast<size_t>(ClientRows(section));
    std::vector<bool> kept(before.size(), false);
    std::vector<int64_t> placedTypes;
    size_t taken = 0;
    bool beyond = false;
    for (size_t r = 0; r < input.rows.size(); ++r) {
        const SectionRow& row = input.rows[r];
        // Counts all rows of the input, empty ones included, whereas taken counts only those that
        // will be stored.
        const std::string which = "row " + std::to_string(r + 1);
        if (RowIsEmpty(section, row)) {
            AddLoss(losses, row.place,
                    which + " holds no value (it would be an empty " + section.noun + ")",
                    "left out");
            continue;
        }
        // taken is now the 1-based position the row will have in the stored list, which the test
        // below compares with the client's limit.
        const int from = match[taken++];
        // The first row the client would not read that the document does not hold already.
        if (clientRows > 0 && !beyond && taken > clientRows && taken > before.size()) {
            beyond = true;
            AddLoss(losses, row.place,
                    which + ": the client reads the first " + std::to_string(clientRows) + " " +
                        section.plural + ", this input holds more",
                    "written; the client never reads this row and the later ones");
        }
        if (section.part == kPartSecurityMode && row.given[0]) {
            bool again = false;
            for (int64_t t : placedTypes)
                again = again || t == row.number[0];
            // A repetition the document already holds is not reported, but its type is still
            // remembered below, so that a new row repeating it is.
            if (again && from < 0)
                AddLoss(losses, row.fields[0],
                        "SecurityType " + std::to_string(row.number[0]) +
                            " is given again: the client shows only the last one's prompt",
                        "written; the client shows the prompt of the last one");
            placedTypes.push_back(row.number[0]);
        }
        if (from >= 0) {
            kept[static_cast<size_t>(from)] = true;
            continue;  // given back as the document holds it
        }
        for (int c = 0; c < section.columnCount; ++c) {
            if (!row.given[c])
                continue;
            const FieldRule& rule = ColumnRule(section, c);
            if (section.columns[c].kind == ColumnKind::kText) {
                // The decimal check runs only if CheckTextValue added nothing, so that one text
                // does not get reported by both.
                const size_t found = losses.size();
                CheckTextValue(row.text[c], section.columns[c].key, static_cast<size_t>(rule.limit),
                               row.fields[c], losses, static_cast<size_t>(rule.stored));
                if (losses.size() == found)
                    CheckDecimalText(section, c, row.text[c], row.fields[c], losses);
            } else {
                CheckNumber(section, c, row.number[c], row.fields[c], losses);
            }
        }
    }
    // Rows the client never reads are rows a listing of what the client reads does not show:
    // a write that deletes them was most likely not meant to.
    size_t unseen = 0;
    // Counts old rows past the client's limit that no input row matched. With a limit of 20, 25
    // old rows and the first 20 given back, that is 5 of 5. A limit of 0 skips the loop.
    for (size_t b = clientRows; clientRows > 0 && b < before.size(); ++b)
        unseen += kept[b] ? 0u : 1u;
    if (unseen > 0) {
        InputPlace place;
        place.file = input.file;
        AddLoss(losses, place,
                "the document's " + std::string(section.element) + " holds " +
                    std::to_string(before.size()) + " " + section.plural +
                    ", of which the client reads the first " + std::to_string(clientRows) +
                    ": this input would delete " + std::to_string(unseen) + " of the " +
                    std::to_string(before.size() - clientRows) + " beyond them",
                "deleted");
    }
    return losses;
}

// Replaces the whole list with the input's non-empty rows, in input order, and gives their number.
// Values are narrowed without a message, so FindSectionLosses is where a caller learns about cuts.
int StoreSectionRows(const RecordSection& section, const SectionInput& input,
                     ClassificationBlock& block) {
    // A row given back as the section holds it keeps, in the columns the input lacks, the
    // values it had; any other row takes the record's defaults there.
    const std::vector<SectionRow> before = ViewSectionRows(section, block);
    const std::vector<int> match = MatchUnchangedRows(section, input, before);
    size_t taken = 0;
    int stored = 0;
    if (section.part <= kPartVipSite2)
        HostListOf(section, block).RemoveAll();
    else if (section.part == kPartLoginMode)
        block.listLoginMode.RemoveAll();
    else if (section.part == kPartSecurityMode)
        block.listSecurityMode.RemoveAll();
    else
        block.listBranch.RemoveAll();
    for (const SectionRow& given : input.rows) {
        if (RowIsEmpty(section, given))
            continue;
        SectionRow row = given;
        // Advances once for each non-empty row, in step with the entries MatchUnchangedRows made;
        // the skip above has to stay the same as the one there.
        const int from = match[taken++];
        for (int c = 0; c < section.columnCount && from >= 0; ++c) {
            // A cell left blank in a column the input does have fails the second test and so keeps
            // its default, even in a matched row.
            if (!row.given[c] && !input.columns[c]) {
                row.given[c] = true;
                row.text[c] = before[static_cast<size_t>(from)].text[c];
                row.number[c] = before[static_cast<size_t>(from)].number[c];
            }
        }
        // Columns not given take the record's defaults.
        int64_t number[kMaxSectionColumns];
        // Text columns get a 0 that is never used; their content comes from row.text, which
        // SetField cuts to the limit.
        for (int c = 0; c < section.columnCount; ++c)
            number[c] = row.given[c] ? row.number[c]
                        : section.columns[c].kind == ColumnKind::kText
                            ? 0
                            : ColumnRule(section, c).stored;
        // A text kept as a text but read as a number has no byte limit of its own.
        auto bytes = [&](int c) {
            const FieldRule& rule = ColumnRule(section, c);
            return rule.rule == ReadRule::kText ? rule.stored : -1L;
        };
        if (section.part <= kPartVipSite2) {
            HostRecord* r = HostListOf(section, block).AppendZeroed();
            if (r == nullptr)
                throw std::bad_alloc();
            SetField(r->szName, row.text[0], bytes(0));
            SetField(r->szAddress, row.text[1], bytes(1));
            r->wPort = static_cast<uint16_t>(number[2]);
            r->wWeight = static_cast<uint16_t>(number[3]);
            // The same low-32-bit cut that CheckNumber describes, which keeps the stored value
            // equal to the reported one.
            r->lHostType = static_cast<int32_t>(static_cast<uint32_t>(number[4]));
            SetField(r->szAreas, row.text[5], bytes(5));
            SetField(r->szYybids, row.text[6], bytes(6));
            r->bTradVer = number[7] == 0 ? 0 : 1;
        } else if (section.part == kPartLoginMode) {
            AccountTypeRecord* r = block.listLoginMode.AppendZeroed();
            if (r == nullptr)
                throw std::bad_alloc();
            r->lAccountType = static_cast<int32_t>(static_cast<uint32_t>(number[0]));
            SetField(r->szPrompt, row.text[1], bytes(1));
            SetField(r->szHostType, row.text[2], bytes(2));
        } else if (section.part == kPartSecurityMode) {
            SecurityTypeRecord* r = block.listSecurityMode.AppendZeroed();
            if (r == nullptr)
                throw std::bad_alloc();
            r->lSecurityType = static_cast<int32_t>(static_cast<uint32_t>(number[0]));
            SetField(r->szPrompt, row.text[1], bytes(1));
        } else {
            BranchRecord* r = block.listBranch.AppendZeroed();
            if (r == nullptr)
                throw std::bad_alloc();
            SetField(r->szId, row.text[0], bytes(0));
            SetField(r->szAutoFill, row.text[1], bytes(1));
            SetField(r->szName, row.text[2], bytes(2));
            r->wNoPrefix = static_cast<uint16_t>(number[3]);
            r->wHostType = static_cast<uint16_t>(number[4]);
            SetField(r->szPrefix, row.text[5], bytes(5));
        }
        ++stored;
    }
    return stored;
}

// Compares content and order alone: the given flags and the places in the input are ignored, so
// rows should come from ViewSectionRows, where all columns are filled. The same rows in another
// order count as different.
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

// Lists the columns the input held at all, in the order of the section's table and not that of the
// input. A CSV column counts by its header alone, even if all its cells are blank.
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
