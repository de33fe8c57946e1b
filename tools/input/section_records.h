// The six sections of a classification as the hosts and records commands list and take them:
// the three host lists ("Site", "VipSite", "VipSite2"), the account types ("LoginMode"),
// security types ("SecurityMode") and branches ("Branch"). Each record with the values the
// library reads from the document (texts in UTF-8, numbers), in three forms that read back
// the same: a table, CSV (a header of the document's attribute names, then a record per
// line) and JSON (an object whose array holds one object per record, members in
// lowerCamelCase after the attribute names). The values' rules are the library's
// (brokercfg/value_rules.h).
#ifndef VELMORA_TOOLS_INPUT_SECTION_RECORDS_H
#define VELMORA_TOOLS_INPUT_SECTION_RECORDS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/edit/edit_session.h"
#include "tools/output/json_writer.h"

namespace velmora {

class ClassificationBlock;
struct FieldRule;

namespace tool {

enum class ColumnKind {
    kText,        // a text of GBK, as long as its rule's record field keeps
    kSigned32,    // ExchangeLong: a signed 32-bit decimal
    kUnsigned16,  // ExchangeShort: an unsigned 16-bit decimal
    kYesNo,       // ExchangeBool: YES or NO (JSON true or false), 1 or 0 as a number
};

struct SectionColumn {
    const char* key;      // the document's attribute ("AccountType")
    const char* jsonKey;  // as JSON names it ("accountType")
    ColumnKind kind;
};

enum { kMaxSectionColumns = 8 };

struct RecordSection {
    int part;              // its DiffPart, which is its place in kRecordSections
    const char* option;    // what --list or --section takes ("vip", "account-types")
    const char* element;   // the section element ("LoginMode")
    const char* key;       // the section in JSON ("loginMode")
    const char* arrayKey;  // the array of records in JSON ("accountTypes")
    const char* noun;      // "account type"
    const char* plural;    // "account types"
    int columnCount;
    const SectionColumn* columns;  // in the order of the listing's columns
};

// Site, VipSite, VipSite2, LoginMode, SecurityMode, Branch: in DiffPart order.
extern const RecordSection kRecordSections[6];

// The sections of the records command: "account-types", "security-types", "branches", or the
// element's name ("LoginMode", "SecurityMode", "Branch", any case, so also the JSON names);
// null for any other name.
const RecordSection* FindRecordSection(const std::string& name);

// The rows of the section the client receives (the library's rule); 0: every row.
int ClientRows(const RecordSection& section);
// The library's rule of a column: what the client receives, what the record keeps, the default.
const FieldRule& ColumnRule(const RecordSection& section, int column);

// The count of a listing: "3", or "150 of 200 (the client reads the first 150)".
std::string DescribeRowCount(const RecordSection& section, size_t rows);

// One record: its values by column, and for input where each stands.
struct SectionRow {
    InputPlace place;
    InputPlace fields[kMaxSectionColumns];
    bool given[kMaxSectionColumns] = {};
    std::string text[kMaxSectionColumns];     // kText, UTF-8
    int64_t number[kMaxSectionColumns] = {};  // the number and yes/no columns
};

struct SectionInput {
    std::string file;  // as messages name it
    std::vector<SectionRow> rows;
    bool columns[kMaxSectionColumns] = {};  // the columns the input gives
    // What a JSON listing says it is: its members "tag" and "list" (or "section"), UTF-8;
    // empty when it has none.
    std::string namedTag;
    std::string namedSection;
};

// The records of the section in the block, as the library read them.
std::vector<SectionRow> ViewSectionRows(const RecordSection& section, ClassificationBlock& block);

void PrintSectionRows(std::FILE* out, const RecordSection& section,
                      const std::vector<SectionRow>& rows, const char* indent);
std::string WriteSectionCsv(const RecordSection& section, const std::vector<SectionRow>& rows);
// The array of records (the value of section.arrayKey).
void WriteSectionJson(JsonWriter& json, const RecordSection& section,
                      const std::vector<SectionRow>& rows);

// Reads CSV or JSON text (UTF-8) in the forms above into input; columns or members left out
// take the record's defaults (0 and the empty text). false with *error ("3:7: ...", line and
// column first) for text that is no such list: an unknown or repeated column, a number
// column holding no number, a JSON value of the wrong kind.
bool ReadSectionCsv(const std::string& text, const std::string& file, const RecordSection& section,
                    SectionInput& input, std::string* error);
bool ReadSectionJson(const std::string& text, const std::string& file, const RecordSection& section,
                     SectionInput& input, std::string* error);

// Which record of before each row of input that holds a value stands for unchanged: the
// rows given back as they were, matched in order (-1 for a new or changed row). A row's twin
// is looked for among the next kMatchWindow rows of before only.
std::vector<int> MatchUnchangedRows(const RecordSection& section, const SectionInput& input,
                                    const std::vector<SectionRow>& before);

// Everything a write of the rows would not store as given or the client would not read as
// given, each with its place: rows without any value, numbers outside their record type or
// the client's field, texts longer than the client's field, with characters GBK lacks,
// quotes, '&', '<' or control characters, security types the client skips or places twice;
// rows beyond those the client reads that the document did not hold, and rows the client
// never reads that the write would delete. Rows given back unchanged from before (the
// section as the document holds it) are taken as they are.
std::vector<InputLoss> FindSectionLosses(const RecordSection& section, const SectionInput& input,
                                         const std::vector<SectionRow>& before);

// Replaces the section's list in the block with the rows that hold a value, texts in GBK cut
// to their fields, numbers as their record types keep them. Gives the rows stored.
int StoreSectionRows(const RecordSection& section, const SectionInput& input,
                     ClassificationBlock& block);

// Whether two lists hold the same values, record by record.
bool SameSectionRows(const RecordSection& section, const std::vector<SectionRow>& a,
                     const std::vector<SectionRow>& b);

// The attribute names of the columns the input gives, for EditScope.
std::vector<std::string> GivenSectionKeys(const RecordSection& section, const SectionInput& input);

}  // namespace tool
}  // namespace velmora

#endif
