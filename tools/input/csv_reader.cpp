#include "tools/input/csv_reader.h"

namespace velmora {
namespace tool {

namespace {

// Where the reader stands in the text, and on which line.
struct CsvCursor {
    const std::string& text;
    size_t i;
    int line;
    size_t lineStart;  // where the current line begins

    // The 1-based column of the cursor, in UTF-8 characters.
    int Column() const {
        int column = 1;
        for (size_t k = lineStart; k < i && k < text.size(); ++k)
            column += (static_cast<unsigned char>(text[k]) & 0xC0) != 0x80 ? 1 : 0;
        return column;
    }

    bool AtEnd() const { return i >= text.size(); }
    // At LF or CR LF; a CR alone is text.
    bool AtLineBreak() const {
        return i < text.size() &&
               (text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'));
    }
    bool AtFieldEnd() const { return AtEnd() || text[i] == ',' || AtLineBreak(); }
    // Steps over the line break the cursor is at.
    void SkipLineBreak() {
        i += text[i] == '\r' ? size_t{2} : size_t{1};
        ++line;
        lineStart = i;
    }
};

// The quoted field at the cursor (on its opening quote): a doubled quote is one quote, and
// line breaks are part of the field. The cursor ends past the closing quote.
bool ReadQuotedField(CsvCursor& at, std::string& field, std::string* error) {
    const int openLine = at.line;
    ++at.i;
    bool closed = false;
    while (!at.AtEnd()) {
        const char c = at.text[at.i++];
        if (c == '"') {
            if (!at.AtEnd() && at.text[at.i] == '"') {
                field += '"';
                ++at.i;
                continue;
            }
            closed = true;
            break;
        }
        if (c == '\n') {
            ++at.line;
            at.lineStart = at.i;
        }
        field += c;
    }
    if (!closed) {
        if (error != nullptr)
            *error = "line " + std::to_string(openLine) + ": quoted field is never closed";
        return false;
    }
    if (!at.AtFieldEnd()) {
        if (error != nullptr)
            *error = "line " + std::to_string(at.line) + ": text after a closing quote";
        return false;
    }
    return true;
}

// The record at the cursor, up to its line break (which the cursor ends past) or the end.
bool ReadRecord(CsvCursor& at, CsvRecord& record, std::string* error) {
    record.line = at.line;
    for (;;) {
        std::string field;
        // A field's column is where its text starts: behind the quote of a quoted one.
        const bool quoted = !at.AtEnd() && at.text[at.i] == '"';
        record.columns.push_back(at.Column() + (quoted ? 1 : 0));
        if (quoted) {
            if (!ReadQuotedField(at, field, error))
                return false;
        } else {
            while (!at.AtFieldEnd())
                field += at.text[at.i++];
        }
        record.fields.push_back(field);
        if (at.AtEnd() || at.text[at.i] != ',')
            break;
        ++at.i;
    }
    if (at.AtLineBreak())
        at.SkipLineBreak();
    return true;
}

}  // namespace

bool ParseCsv(const std::string& text, std::vector<CsvRecord>& records, std::string* error) {
    records.clear();
    const size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? size_t{3} : size_t{0};
    CsvCursor at = {text, start, 1, start};
    while (!at.AtEnd()) {
        if (at.AtLineBreak()) {  // an empty line
            at.SkipLineBreak();
            continue;
        }
        CsvRecord record;
        if (!ReadRecord(at, record, error))
            return false;
        records.push_back(record);
    }
    return true;
}

std::string CsvField(const std::string& text) {
    const bool needsQuotes = text.find_first_of(",\"\r\n") != std::string::npos ||
                             (!text.empty() && (text.front() == ' ' || text.back() == ' ' ||
                                                text.front() == '\t' || text.back() == '\t'));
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
