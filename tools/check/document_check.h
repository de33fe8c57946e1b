// velmora check: the problems of a configuration document that the trading client would meet
// or hide, each with its kind, its severity and, where it has one, its place in the file.
//
// The rule of severity: an error is what the client meets as a failure (the document does not
// load, a classification is not found) or as data other than the text says (a text cut, a
// record dropped, a number read as another, a character read as "?"), and a watermark that no
// longer matches its content, and text that is no XML (a raw "&" or "<", a control
// character), which every other reader rejects. A warning is what the client reads as written but
// depends on a default, is ignored, or changes when the document is written again.
//
// What the client sees is decided by the library's own code: the load with its status, the
// classification lookup, the profile exchange's reads. The places come from the library too:
// where the load's parser stopped, what it told its place hook, where the tree's nodes were
// read; the file's text turns those offsets into lines and columns.
#ifndef VELMORA_TOOLS_CHECK_DOCUMENT_CHECK_H
#define VELMORA_TOOLS_CHECK_DOCUMENT_CHECK_H

#include <cstddef>
#include <string>
#include <vector>

#include "tools/check/source_places.h"
#include "tools/documents/document_text.h"

#include "litexml/xml_status.h"

namespace velmora {

class XmlDocument;
struct XmlNode;

namespace tool {

class JsonWriter;
class NodePlaces;

enum class Severity { kError, kWarning };

struct Problem {
    Severity severity;
    const char* kind;     // "not-well-formed", "text-too-long", ...
    TextPlace place;      // line 0: the problem has no place
    std::string message;  // UTF-8
};

// The problems found so far, each placed through the text's map.
class ProblemList {
public:
    explicit ProblemList(const DocumentText* text) : m_pText(text) {}

    void SetText(const DocumentText* text) { m_pText = text; }
    // A problem at offset of the parsed text (kNoPlace: without a place).
    void Add(Severity severity, const char* kind, size_t offset, const std::string& message);
    // A problem at the place of node (of its attribute when attribute is given), or without
    // a place when that is not known.
    void AddAt(const NodePlaces& places, const XmlNode* node, const char* attribute,
               Severity severity, const char* kind, const std::string& message);

    // Problems without a place first, then by place; in the order found otherwise.
    std::vector<Problem> Sorted() const;

    static constexpr size_t kNoPlace = static_cast<size_t>(-1);

private:
    const DocumentText* m_pText;
    std::vector<Problem> m_problems;
};

// Everything found in one document file.
struct CheckResult {
    std::vector<Problem> problems;
    int errors = 0;
    int warnings = 0;
};

// Checks the whole contents of a document file, in the encrypted form under password when
// encrypted. Throws std::bad_alloc when memory runs out, as the tool's commands do.
CheckResult CheckDocumentFile(const std::string& contents, int encrypted, const char* password);

// The problems as the JSON array "check --json" writes: severity, kind, line and column
// where known, message.
void WriteProblemsJson(JsonWriter& json, const std::vector<Problem>& problems);

// The text as the user wrote it, for messages: the parsed text's bytes in UTF-8.
std::string ShownText(const DocumentText& text, const char* bytes);

// ---- The steps of the check, each in its own file ----

// The declaration, the load (what the library's load of the file gave: its status and where
// its parser stopped, the elements open there) and, when it failed, why; the characters that do not
// arrive as written (check_form.cpp).
void CheckForm(const XmlLoadResult& load, const std::vector<PlacedTag>& open, int encrypted,
               const DocumentText& text, ProblemList& problems);

// A second top-level element among the top-level tags of a loaded text (check_form.cpp).
void CheckTopLevel(const DocumentText& text, const std::vector<PlacedTag>& topLevel,
                   ProblemList& problems);

// The characters of any name, value or text of a loaded document that other XML readers
// reject: a raw "&", a "<" in a value, control characters (check_characters.cpp).
void CheckCharacters(XmlDocument& doc, const DocumentText& text, const NodePlaces& places,
                     ProblemList& problems);

// Root, classifications, records and options of a loaded document, and the watermark of an
// encrypted one (check_content.cpp).
void CheckContent(XmlDocument& doc, int encrypted, const DocumentText& text,
                  const NodePlaces& places, ProblemList& problems);

}  // namespace tool
}  // namespace velmora

#endif
