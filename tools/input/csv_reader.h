// Comma-separated values as RFC 4180 writes them: fields in double quotes may hold commas,
// line breaks and doubled quotes; lines end in CRLF or LF; a UTF-8 byte-order mark at the
// start is skipped. Empty lines are skipped.
#ifndef VELMORA_TOOLS_INPUT_CSV_READER_H
#define VELMORA_TOOLS_INPUT_CSV_READER_H

#include <string>
#include <vector>

namespace velmora {
namespace tool {

struct CsvRecord {
    int line;  // 1-based line on which the record starts
    std::vector<std::string> fields;
    std::vector<int>
        columns;  // 1-based column (in UTF-8 characters) where each field's text starts
};

// Splits text into records. Gives false with *error set ("line 4: ...") for a quote that
// is never closed or a quoted field followed by anything but a comma or line end.
bool ParseCsv(const std::string& text, std::vector<CsvRecord>& records, std::string* error);

// A field as ParseCsv reads it back: quoted when it holds a comma, quote, line break or
// leading or trailing blank.
std::string CsvField(const std::string& text);

}  // namespace tool
}  // namespace velmora

#endif
