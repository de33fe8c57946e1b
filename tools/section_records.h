// The account types ("LoginMode"), security types ("SecurityMode") and branches ("Branch")
// of a classification as the records command lists and takes them: each record with the
// values the library reads from the document (texts in UTF-8, numbers), in three forms that
// read back the same: a table, CSV (a header of the document's attribute names, then a
// record per line) and JSON (an object whose array holds one object per record, members in
// lowerCamelCase after the attribute names).
#ifndef VELMORA_TOOLS_SECTION_RECORDS_H
#define VELMORA_TOOLS_SECTION_RECORDS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/edit_session.h"
#include "tools/json_writer.h"

namespace velmora {

class ClassificationBlock;

namespace tool {

enum class ColumnKind {
    kText,        // a text of at most fieldBytes bytes of GBK
    kSigned32,    // ExchangeLong: a signed 32-bit decimal
    kUnsigned16,  // ExchangeShort: an unsigned 16-bit decimal
};

struct SectionColumn {
    const char* key;      // the document's attribute ("AccountType")
    const char* jsonKey;  // as JSON names it ("accountType")
    ColumnKind kind;
    size_t fieldBytes;  // kText: the record's field without its terminator
};

enum { kMaxSectionColumns = 6 };

struct RecordSection {
    int part;              // kPartLoginMode, kPartSecurityMode, kPartBranch
    const char* option;    // what --section takes ("account-types")
    const char* element;   // the section element ("LoginMode")
    const char* key;       // the section in JSON ("loginMode")
    const char* arrayKey;  // the array of records in JSON ("accountTypes")
    const char* noun;      // "account type"
    const char* plural;    // "account types"
    int clientRows;        // the rows GetWtDefInfoFromXML hands over; 0: no limit
    int columnCount;
    SectionColumn columns[kMaxSectionColumns];
};

extern const RecordSection kRecordSections[3];

// "account-types", "security-types", "branches", or the element's name ("LoginMode",
// "SecurityMode", "Branch", any case, so also the JSON names); null for any other name.
const RecordSection* FindRecordSection(const std::string& name);

// One record: its values by column, and for input where each stands.
struct SectionRow {
    InputPlace place;
    InputPlace fields[kMaxSectionColumns];
    bool given[kMaxSectionColumns] = {};
    std::string text[kMaxSectionColumns];     // kText, UTF-8
    int64_t number[kMaxSectionColumns] = {};  // the number columns
};

struct SectionInput {
    std::string file;  // as messages name it
    std::vector<SectionRow> rows;
    bool columns[kMaxSectionColumns] = {};  // the columns the input gives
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

// Everything a write of the rows would not store as given, each with its place: rows
// without any value, numbers outside their record type, texts longer than their field,
// with characters GBK lacks, quotes, '&', '<' or control characters; and rows beyond those
// the client reads.
std::vector<InputLoss> FindSectionLosses(const RecordSection& section, const SectionInput& input);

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
