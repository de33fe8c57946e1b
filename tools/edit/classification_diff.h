// What differs between two states of a configuration document, in the tool's terms: per
// classification, the rows added, removed and changed in each of its sections, its login
// options and its own attributes, and (for an edit) the side effects of the write, the
// changes the edit did not ask for ("TradVer YES -> NO on 3 hosts", "attribute Note dropped
// from LoginMode item 2", "Branch ID SH0001 stored as SH000 (item 1)").
//
// The comparison works on images: every value as the document holds it (GBK text), taken
// from a loaded tree. An edit compares the document as it was loaded with the document as
// its save will read back, so what the writer changes on the way is part of the difference.
// The one implementation behind the dry run, the report of a write and "velmora diff".
#ifndef VELMORA_TOOLS_EDIT_CLASSIFICATION_DIFF_H
#define VELMORA_TOOLS_EDIT_CLASSIFICATION_DIFF_H

#include <cstdio>
#include <string>
#include <vector>

#include "tools/output/json_writer.h"

namespace velmora {

class XmlDocument;
struct XmlNode;

namespace tool {

// The parts of a classification that a difference is told for.
enum DiffPart {
    kPartSite,
    kPartVipSite,
    kPartVipSite2,
    kPartLoginMode,
    kPartSecurityMode,
    kPartBranch,
    kPartSectionCount,                // the six sections come first
    kPartOption = kPartSectionCount,  // the attributes of "Misc"/"Option"
    kPartClassification,              // the attributes of the classification's "ITEM"
    kPartCount,
};

// "Site", ..., "Branch", "Option", "classification".
const char* DiffPartName(int part);
// What a row of the part is called: "host"/"hosts", "account type"/"account types", ...
const char* DiffRowNoun(int part, bool plural);

struct AttributeImage {
    std::string name;
    std::string value;  // GBK
};

// One "ITEM" of a section: its attributes in document order and the names of its child
// elements (which the records do not keep).
struct ItemImage {
    std::vector<AttributeImage> attributes;
    std::vector<std::string> children;

    const AttributeImage* Find(const std::string& name) const;  // ASCII case ignored
};

struct SectionImage {
    bool present = false;  // the section element exists
    std::vector<ItemImage> items;
};

struct ClassificationImage {
    std::string tag;                         // "QsTag", GBK
    std::vector<AttributeImage> attributes;  // of the classification's "ITEM"
    bool hasOption = false;                  // "Misc"/"Option" exists
    std::vector<AttributeImage> options;     // its attributes
    SectionImage sections[kPartSectionCount];
};

struct DocumentImage {
    std::vector<ClassificationImage> classifications;  // in document order
};

// The first child element of parent named name (ASCII case ignored), as the exchange finds
// it; null also for a null parent (never the top level).
XmlNode* FindChildElement(XmlDocument& doc, XmlNode* parent, const char* name);

// The classification at item (an "ITEM" of "//Classification", or the top-level one).
ClassificationImage ImageOfClassification(XmlDocument& doc, XmlNode* item);
// Every classification of a loaded document, as ListClassifications finds them.
DocumentImage ImageOfDocument(XmlDocument& doc);

// What an edit asks to change: for each part, the attribute keys it sets. A change of any
// other key, or in a part the edit does not touch, is a side effect of the write. Keys
// compare ignoring ASCII case.
class EditScope {
public:
    // The edit sets these keys of every row of the part.
    void SetKeys(int part, const std::vector<std::string>& keys);
    // The edit sets every key of the part (a row's whole content).
    void SetAllKeys(int part);
    bool Sets(int part, const std::string& key) const;
    bool Touches(int part) const;

    // The edit renames the classification from to to (tags, GBK): the two are compared as
    // one classification.
    void SetRename(const std::string& from, const std::string& to);
    const std::string& RenameFrom() const { return m_renameFrom; }
    const std::string& RenameTo() const { return m_renameTo; }

private:
    struct PartKeys {
        bool touched = false;
        bool all = false;
        std::vector<std::string> keys;
    };
    PartKeys m_parts[kPartCount];
    std::string m_renameFrom;
    std::string m_renameTo;
};

// One attribute that differs. A side absent: the attribute is not there.
struct FieldChange {
    std::string key;
    bool hadBefore = false;
    std::string before;  // GBK
    bool hasAfter = false;
    std::string after;  // GBK
};

struct RowChange {
    enum Kind { kAdded, kRemoved, kChanged };
    Kind kind = kChanged;
    int beforeRow = 0;  // 1-based; 0 for an added row
    int afterRow = 0;   // 1-based; 0 for a removed row
    ItemImage row;      // the added row, the removed row, or the changed row as it is after
    std::vector<FieldChange> fields;  // kChanged: what the edit asked to change
};

struct SideEffect {
    enum Kind {
        kStoredAs,        // key: before stored as after
        kAdded,           // key added as after (the row had none)
        kDropped,         // attribute key dropped
        kElementDropped,  // child element key dropped
        kNote,            // text: a side effect told by the edit itself
    };
    Kind kind = kStoredAs;
    int part = 0;
    std::string key;
    std::string before;     // GBK
    std::string after;      // GBK
    std::vector<int> rows;  // 1-based rows (after the write) it happens on; empty: the part
    std::string text;       // kNote: UTF-8
};

struct PartDiff {
    int part = 0;
    std::vector<RowChange> rows;      // the sections
    std::vector<FieldChange> fields;  // kPartOption and kPartClassification
    bool createdElement = false;      // the section or "Option" element is new
};

struct ClassificationDiff {
    enum Kind { kChanged, kAdded, kRemoved };
    Kind kind = kChanged;
    std::string tag;              // GBK; the tag after the edit (before, for a removed one)
    std::string renamedFrom;      // GBK; set when the tag changed
    std::vector<PartDiff> parts;  // only parts with changes, in DiffPart order
    std::vector<SideEffect> sideEffects;

    bool Empty() const { return kind == kChanged && parts.empty() && sideEffects.empty(); }
};

struct DocumentDiff {
    std::vector<ClassificationDiff> classifications;  // only those that differ
    bool Empty() const { return classifications.empty(); }
};

// The difference from before to after (either may be null: the classification is added or
// removed). With scope null every difference is a change (no side effects), as "velmora
// diff" compares two documents.
ClassificationDiff DiffClassification(const ClassificationImage* before,
                                      const ClassificationImage* after, const EditScope* scope);

// Classification by classification, matched by tag (ASCII case ignored; a renamed one by the
// scope's rename). scope applies to the classification editedTag (GBK); a change in any
// other is a side effect of the write. With scope null every difference is a change.
// onlyTag (GBK; empty: all) limits the comparison to one classification.
DocumentDiff DiffDocuments(const DocumentImage& before, const DocumentImage& after,
                           const EditScope* scope, const std::string& editedTag,
                           const std::string& onlyTag = std::string());

// DiffDocuments of before against the document after, loaded: when both hold as many
// classifications, those of after that are as before holds them in the same place are not
// imaged (an edit touches one, and imaging the others would cost as much as the rest of the
// edit). Consumes before.
DocumentDiff DiffDocumentAgainst(DocumentImage& before, XmlDocument& after, const EditScope* scope,
                                 const std::string& editedTag);

// The lines of the difference, texts in UTF-8, each line led by indent:
//   classification MDZQ:
//     Site: 1 added, 1 changed
//       + host 5: Name=新站 Address=10.0.0.5 Port=7708 ...
//       ~ host 3: Port 7709 -> 7710
//     side effects:
//       Site TradVer YES -> NO on 3 hosts
std::vector<std::string> DiffLines(const DocumentDiff& diff, const std::string& indent);
void PrintDiff(std::FILE* out, const DocumentDiff& diff, const std::string& indent);

// The difference as a JSON array of classifications (texts in UTF-8).
void WriteDiffJson(JsonWriter& json, const DocumentDiff& diff);

// "3 rows added, 1 removed, 2 changed, 1 side effect" over the whole difference; "no
// change" when it is empty.
std::string DiffSummary(const DocumentDiff& diff);

}  // namespace tool
}  // namespace velmora

#endif
