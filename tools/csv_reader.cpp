/*
 * Parses CSV text into records and quotes single fields for writing. ParseCsv walks the text once
 * with one index: each pass of its outer loop skips an empty line or reads one record, field by
 * field, up to its line end. The line counter moves with the index, so records and error messages
 * carry the line they belong to.
 */
#include "tools/csv_reader.h"

namespace velmora {
namespace tool {

// Stops at the first malformed field: the records completed before it stay in records, the one
// being read is dropped. error may be null.
bool ParseCsv(const std::string& text, std::vector<CsvRecord>& records, std::string* error) {
    records.clear();
    size_t i = 0;
    // compare shortens its count to the text's length, so a text of fewer than three bytes does
    // not match.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        i = 3;
    int line = 1;
    const size_t n = text.size();
    while (i < n) {
        // Skip empty lines.
        if (text[i] == '\n') {
            ++i;
            ++line;
            continue;
        }
        // A '\r' without '\n' behind it ends no line here or below; in an unquoted field it is
        // kept as content.
        if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') {
            i += 2;
            ++line;
            continue;
        }
        CsvRecord record;
        record.line = line;
        for (;;) {
            std::string field;
            // A quote opens a quoted field only as the field's first byte: a"b without outer
            // quotes is kept as it stands.
            if (i < n && text[i] == '"') {
                const int openLine = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    const char c = text[i++];
                    if (c == '"') {
                        // A doubled quote stands for one: "a""b" gives a"b.
                        if (i < n && text[i] == '"') {
                            field += '"';
                            ++i;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    // Line breaks inside quotes are content but still count, or later records
                    // would get too low a line. openLine keeps the line of the opening quote for
                    // the message.
                    if (c == '\n')
                        ++line;
                    field += c;
                }
                if (!closed) {
                    if (error != nullptr)
                        *error = "line " + std::to_string(openLine) + ": quoted field is never closed";
                    return false;
                }
                const bool atEnd = i >= n || text[i] == ',' || text[i] == '\n' ||
                                   (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n');
                if (!atEnd) {
                    if (error != nullptr)
                        *error = "line " + std::to_string(line) + ": text after a closing quote";
                    return false;
                }
            } else {
                while (i < n && text[i] != ',' && text[i] != '\n' &&
                       !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n'))
                    field += text[i++];
            }
            record.fields.push_back(field);
            // A comma promises another field, even at the end of the text: "a," gives "a" and an
            // empty field.
            if (i < n && text[i] == ',') {
                ++i;
                continue;
            }
            break;  // end of line or of text
        }
        // Both field branches stop at '\r' only when '\n' follows, so this takes the first half of
        // a line end, not content.
        if (i < n && text[i] == '\r')
            ++i;
        if (i < n && text[i] == '\n') {
            ++i;
            ++line;
        }
        records.push_back(record);
    }
    return true;
}

std::string CsvField(const std::string& text) {
    // Spaces or tabs at either end are quoted too, though ParseCsv would keep them without quotes.
    const bool needsQuotes =
        text.find_first_of(",\"\r\n") != std::string::npos ||
        (!text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' ||
                           text.back() == '\t'));
    if (!needsQuotes)
        return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace tool
}  // namespace velmora
