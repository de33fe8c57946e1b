// Classifications as images of their sections and values, and the difference of two
// images (or of an image and a document), limited to what an edit touched (EditScope).
#include "tools/edit/classification_diff.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "brokercfg/classification_block.h"
#include "litexml/xml_document.h"
#include "support/text.h"

namespace velmora {
namespace tool {

namespace {

// The part numbers index this list, so its order must follow theirs. Entries below
// kPartSectionCount are also the element names looked up under a classification.
constexpr const char* kPartNames[kPartCount] = {"Site",      "VipSite",       "VipSite2",
                                                "LoginMode", "SecurityMode",  "Branch",
                                                "Option",    "classification"};

// Longest common subsequences are found for sections up to this many cells (rows before
// times rows after); larger ones are paired row by row.
constexpr size_t kMaxMatchCells = size_t{4} << 20;

// An element written without content has a type of its own, so both types must be accepted.
bool IsElement(XmlDocument& doc, XmlNode* node) {
    const int type = doc.GetNodeType(node);
    return type == kXmlElement || type == kXmlEmptyElement;
}

// Copies the attributes in document order, duplicates included. The first pass only counts them,
// so that the list is sized once; a null name or value becomes an empty string.
std::vector<AttributeImage> ImageOfAttributes(XmlDocument& doc, XmlNode* node) {
    std::vector<AttributeImage> attributes;
    size_t count = 0;
    for (XmlAttribute* a = doc.GetFirstAttribute(node); a != nullptr; a = doc.GetNextAttribute(a))
        ++count;
    attributes.resize(count);
    size_t i = 0;
    for (XmlAttribute* a = doc.GetFirstAttribute(node); a != nullptr;
         a = doc.GetNextAttribute(a), ++i) {
        const char* name = doc.GetAttributeName(a);
        const char* value = doc.GetAttributeValue(a);
        attributes[i].name = name != nullptr ? name : "";
        attributes[i].value = value != nullptr ? value : "";
    }
    return attributes;
}

// Keys are equal whatever their ASCII case, while values are compared byte for byte throughout.
bool SameKey(const std::string& a, const std::string& b) {
    return EqualsIgnoreAsciiCase(a.c_str(), b.c_str());
}

// The first of several attributes with the same key wins. The pointer leads into the list and
// holds only as long as the list is not changed.
const AttributeImage* FindAttribute(const std::vector<AttributeImage>& list,
                                    const std::string& name) {
    for (const AttributeImage& a : list) {
        if (SameKey(a.name, name))
            return &a;
    }
    return nullptr;
}

// The keys of both lists: after's in its order, then those only before has.
std::vector<std::string> UnionOfKeys(const std::vector<AttributeImage>& before,
                                     const std::vector<AttributeImage>& after) {
    // For example, before A, B and after C, a give C, a, B: A is left out because it equals a.
    std::vector<std::string> keys;
    for (const AttributeImage& a : after)
        keys.push_back(a.name);
    for (const AttributeImage& b : before) {
        if (FindAttribute(after, b.name) == nullptr)
            keys.push_back(b.name);
    }
    return keys;
}

// Whether two rows hold the same values for the keys the comparison looks at: those of b,
// then those only a has. The row pairing asks it for every pair of rows, so it builds no
// list of the keys.
bool RowsMatch(const ItemImage& a, const ItemImage& b, int part, const EditScope* scope) {
    // With a scope only the keys it sets count, so rows that differ elsewhere still match and the
    // difference is told later by CompareAttributes.
    for (const AttributeImage& attribute : b.attributes) {
        if (scope != nullptr && !scope->Sets(part, attribute.name))
            continue;
        const AttributeImage* x = a.Find(attribute.name);
        // The value is taken through Find on both sides, so a repeated name is judged by its first
        // attribute. The look-up in b cannot fail, as the name comes from b.
        if (x == nullptr || x->value != b.Find(attribute.name)->value)
            return false;
    }
    for (const AttributeImage& attribute : a.attributes) {
        if (scope != nullptr && !scope->Sets(part, attribute.name))
            continue;
        if (b.Find(attribute.name) == nullptr)
            return false;
    }
    // Children are compared by name and order, and only without a scope. With one, a lost child
    // must not break up the pair, since CompareChildren reports it on the paired row.
    if (scope == nullptr && a.children != b.children)
        return false;
    return true;
}

// A hash of what RowsMatch compares: each key it looks at (ASCII case folded) with the
// value Find gives for it, in any order, and without a scope the names of the children.
// Rows that match hash alike, so the pairing compares two rows in full only when their
// hashes agree, and a section of distinct rows costs one integer comparison per pair.
uint64_t RowHash(const ItemImage& row, int part, const EditScope* scope) {
    constexpr uint64_t kBasis = 14695981039346656037ull;
    constexpr uint64_t kPrime = 1099511628211ull;
    auto mix = [](uint64_t h) {  // spreads the bits so that a sum of hashes stays a good hash
        h ^= h >> 30;
        h *= 0xbf58476d1ce4e5b9ull;
        h ^= h >> 27;
        h *= 0x94d049bb133111ebull;
        return h ^ (h >> 31);
    };
    // The attribute hashes are added, so A then B gives the same sum as B then A, just as
    // RowsMatch ignores their order. Unsigned overflow wraps and does no harm.
    uint64_t sum = 0;
    for (const AttributeImage& attribute : row.attributes) {
        if (scope != nullptr && !scope->Sets(part, attribute.name))
            continue;
        // RowsMatch never sees such an attribute's value, so hashing it could give two matching
        // rows different hashes and lose the match.
        if (row.Find(attribute.name) != &attribute)
            continue;  // a later attribute of the same name is never compared
        uint64_t h = kBasis;
        // The name is folded and the value is not, in line with SameKey and the exact comparison
        // of values. Any change to how RowsMatch compares must be made here too.
        for (char c : attribute.name)
            h = (h ^ static_cast<unsigned char>(ToUpperAscii(c))) * kPrime;
        // Without an end mark, name "AB" with value "C" and name "A" with value "BC" would feed
        // the same bytes.
        h = (h ^ 0xffu) * kPrime;  // no name holds this byte: ends the name
        for (char c : attribute.value)
            h = (h ^ static_cast<unsigned char>(c)) * kPrime;
        sum += mix(h);
    }
    if (scope == nullptr) {
        // The children's names run through one hash instead of a sum, so their order counts, as it
        // does when RowsMatch compares the two lists.
        uint64_t h = kBasis;
        for (const std::string& child : row.children) {
            for (char c : child)
                h = (h ^ static_cast<unsigned char>(c)) * kPrime;
            h = (h ^ 0xffu) * kPrime;
        }
        sum += mix(h ^ 0x9e3779b97f4a7c15ull);
    }
    return sum;
}

// At least one side is a real row. These indexes count from 0, while the row numbers in the result
// count from 1.
struct RowPair {
    int before;  // 0-based; -1: none
    int after;
};

// The rows paired up: a longest common subsequence of matching rows, and in each gap between
// two matches the rows paired in order (the rest added or removed).
std::vector<RowPair> PairRows(const std::vector<ItemImage>& before,
                              const std::vector<ItemImage>& after, int part, const EditScope* scope,
                              bool byPosition) {
    const size_t n = before.size();
    const size_t m = after.size();
    std::vector<std::pair<size_t, size_t>> matches;
    // The limit bounds both time and memory: 2048 by 2048 rows is exactly 4194304 cells and is
    // still matched, with a table of about 16 MiB, but 2049 by 2048 is not. Without matches the
    // whole section is one gap, paired in order.
    if (!byPosition && n * m <= kMaxMatchCells && n > 0 && m > 0) {
        std::vector<uint64_t> beforeHash(n);
        std::vector<uint64_t> afterHash(m);
        for (size_t i = 0; i < n; ++i)
            beforeHash[i] = RowHash(before[i], part, scope);
        for (size_t j = 0; j < m; ++j)
            afterHash[j] = RowHash(after[j], part, scope);
        auto match = [&](size_t i, size_t j) {
            // Different hashes rule out a match at once. Equal ones may be a collision, so the
            // rows are still compared in full.
            return beforeHash[i] == afterHash[j] && RowsMatch(before[i], after[j], part, scope);
        };
        // Cell (i, j) holds the length of the longest common subsequence of before from row i on
        // and after from row j on. The extra last row and column stay 0, for when one side has run
        // out.
        std::vector<uint32_t> table((n + 1) * (m + 1), 0);
        auto at = [&](size_t i, size_t j) -> uint32_t& { return table[i * (m + 1) + j]; };
        // Filled from the end, because each cell needs its neighbours below, to the right and
        // diagonally. The test comes before the decrement, so the unsigned index stops after 0.
        for (size_t i = n; i-- > 0;) {
            for (size_t j = m; j-- > 0;) {
                if (match(i, j))
                    at(i, j) = at(i + 1, j + 1) + 1;
                else
                    at(i, j) = std::max(at(i + 1, j), at(i, j + 1));
            }
        }
        size_t i = 0;
        size_t j = 0;
        // Follows the table from the start, stepping over the row whose loss keeps the longer
        // remainder; on a tie the before row is passed first. Before A, B, C and after A, C, D
        // give the matches (0, 0) and (2, 1).
        while (i < n && j < m) {
            if (match(i, j) && at(i, j) == at(i + 1, j + 1) + 1) {
                matches.emplace_back(i, j);
                ++i;
                ++j;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    matches.emplace_back(n, m);  // the end closes the last gap
    std::vector<RowPair> pairs;
    size_t i = 0;
    size_t j = 0;
    // Each round settles the gap before a match, then the match itself. With A, B, C against A, C,
    // D, B is removed and D added. With A, B, C against A, X, C, the gap holds one row on each
    // side, so B and X are paired and told as a changed row.
    for (const auto& match : matches) {
        while (i < match.first && j < match.second)
            pairs.push_back({static_cast<int>(i++), static_cast<int>(j++)});
        while (i < match.first)
            pairs.push_back({static_cast<int>(i++), -1});
        while (j < match.second)
            pairs.push_back({-1, static_cast<int>(j++)});
        // The closing entry (n, m) stands for no row, so nothing is paired for it. For a real
        // match, i and j have reached its two rows by now.
        if (match.first < n) {
            pairs.push_back({static_cast<int>(i++), static_cast<int>(j++)});
        }
    }
    return pairs;
}

// Adds a side effect, merged into an equal one of the same part (its rows gathered).
void AddSideEffect(std::vector<SideEffect>& effects, SideEffect effect) {
    // If rows 2 and 5 lose the same value of the same key, one effect with rows 2 and 5 results.
    // Effects without rows concern the part itself and are not merged.
    for (SideEffect& e : effects) {
        if (e.kind == effect.kind && e.part == effect.part && SameKey(e.key, effect.key) &&
            e.before == effect.before && e.after == effect.after && e.text == effect.text &&
            !e.rows.empty() && !effect.rows.empty()) {
            e.rows.insert(e.rows.end(), effect.rows.begin(), effect.rows.end());
            return;
        }
    }
    effects.push_back(effect);
}

// The differences of two attribute lists: those the scope sets (all, without a scope) as
// changes, the others as side effects on row (0: the part itself).
void CompareAttributes(const std::vector<AttributeImage>& before,
                       const std::vector<AttributeImage>& after, int part, int row,
                       const EditScope* scope, std::vector<FieldChange>& changes,
                       std::vector<SideEffect>& effects) {
    // Nearly every row of an edit is as it was: the same names in the same order with the
    // same values, which needs no look-up by key.
    bool same = before.size() == after.size();
    // Equal sizes are a condition of the loop, so after[i] stays in range.
    for (size_t i = 0; same && i < before.size(); ++i)
        same = before[i].name == after[i].name && before[i].value == after[i].value;
    if (same)
        return;
    // Reached also when only the order of the attributes or the case of their names differs. The
    // look-up by key then finds equal values and reports nothing.
    for (const std::string& key : UnionOfKeys(before, after)) {
        const AttributeImage* b = FindAttribute(before, key);
        const AttributeImage* a = FindAttribute(after, key);
        if (b != nullptr && a != nullptr && b->value == a->value)
            continue;
        if (scope == nullptr || scope->Sets(part, key)) {
            // The two flags tell a missing attribute from one with an empty value, as both leave
            // an empty string here.
            FieldChange change;
            change.key = key;
            change.hadBefore = b != nullptr;
            change.before = b != nullptr ? b->value : std::string();
            change.hasAfter = a != nullptr;
            change.after = a != nullptr ? a->value : std::string();
            changes.push_back(change);
            continue;
        }
        SideEffect effect;
        effect.part = part;
        effect.key = key;
        if (row > 0)
            effect.rows.push_back(row);
        // The key comes from one of the two lists, so at most one of the pointers is null and the
        // other can be read.
        if (a == nullptr) {
            effect.kind = SideEffect::kDropped;
            effect.before = b->value;
        } else if (b == nullptr) {
            effect.kind = SideEffect::kAdded;
            effect.after = a->value;
        } else {
            effect.kind = SideEffect::kStoredAs;
            effect.before = b->value;
            effect.after = a->value;
        }
        AddSideEffect(effects, effect);
    }
}

void CompareChildren(const ItemImage& before, const ItemImage& after, int part, int row,
                     const EditScope* scope, std::vector<FieldChange>& changes,
                     std::vector<SideEffect>& effects) {
    // Children count here by presence of their name alone: neither their order, their number nor
    // what they hold makes a difference.
    for (const std::string& child : before.children) {
        if (std::find(after.children.begin(), after.children.end(), child) != after.children.end())
            continue;
        if (scope == nullptr) {
            FieldChange change;
            // The angle brackets mark the key as an element, apart from attribute keys in the same
            // list of changes.
            change.key = "<" + child + ">";
            change.hadBefore = true;
            changes.push_back(change);
            continue;
        }
        SideEffect effect;
        effect.kind = SideEffect::kElementDropped;
        effect.part = part;
        effect.key = child;
        effect.rows.push_back(row);
        AddSideEffect(effects, effect);
    }
    // Under a scope only lost children are told, as side effects. Added ones are listed as changes
    // when there is no scope.
    if (scope != nullptr)
        return;
    for (const std::string& child : after.children) {
        if (std::find(before.children.begin(), before.children.end(), child) ==
            before.children.end()) {
            FieldChange change;
            change.key = "<" + child + ">";
            change.hasAfter = true;
            changes.push_back(change);
        }
    }
}

void DiffSection(const SectionImage* before, const SectionImage* after, int part,
                 const EditScope* scope, ClassificationDiff& diff) {
    // Stands for a missing side, so the rows of the other side all come out as added or removed.
    static const SectionImage kNone;
    const SectionImage& b = before != nullptr ? *before : kNone;
    const SectionImage& a = after != nullptr ? *after : kNone;
    PartDiff partDiff;
    partDiff.part = part;
    // A store rewrites every row of a part it does not touch in place, so those pair by
    // position; otherwise rows pair by what the edit sets.
    const bool byPosition = scope != nullptr && !scope->Touches(part);
    for (const RowPair& pair : PairRows(b.items, a.items, part, scope, byPosition)) {
        RowChange change;
        // An added or removed row is stored whole and is not compared field by field, so it yields
        // no side effects.
        if (pair.before < 0) {
            change.kind = RowChange::kAdded;
            change.afterRow = pair.after + 1;
            change.row = a.items[static_cast<size_t>(pair.after)];
            partDiff.rows.push_back(std::move(change));
            continue;
        }
        if (pair.after < 0) {
            change.kind = RowChange::kRemoved;
            change.beforeRow = pair.before + 1;
            change.row = b.items[static_cast<size_t>(pair.before)];
            partDiff.rows.push_back(std::move(change));
            continue;
        }
        const ItemImage& x = b.items[static_cast<size_t>(pair.before)];
        const ItemImage& y = a.items[static_cast<size_t>(pair.after)];
        change.beforeRow = pair.before + 1;
        change.afterRow = pair.after + 1;
        // Side effects name the row by its place in the after image, since that is the document
        // the edit left behind.
        CompareAttributes(x.attributes, y.attributes, part, change.afterRow, scope, change.fields,
                          diff.sideEffects);
        CompareChildren(x, y, part, change.afterRow, scope, change.fields, diff.sideEffects);
        // A row whose only differences are side effects is not listed as changed. The copy shows
        // the row as it is after the edit.
        if (!change.fields.empty()) {
            change.row = y;
            partDiff.rows.push_back(std::move(change));
        }
    }
    // A null before means the whole classification is new, and then its section elements are not
    // told one by one.
    if (!b.present && a.present && before != nullptr) {
        if (scope != nullptr && !scope->Touches(part)) {
            SideEffect effect;
            effect.kind = SideEffect::kNote;
            effect.part = part;
            effect.text = std::string("element ") + kPartNames[part] + " added";
            AddSideEffect(diff.sideEffects, effect);
        } else {
            // The flag keeps the part in the result even if the new section has no rows.
            partDiff.createdElement = true;
        }
    }
    if (!partDiff.rows.empty() || partDiff.createdElement)
        diff.parts.push_back(std::move(partDiff));
}

void DiffAttributePart(const std::vector<AttributeImage>* before,
                       const std::vector<AttributeImage>* after, int part, const EditScope* scope,
                       ClassificationDiff& diff) {
    static const std::vector<AttributeImage> kNone;
    PartDiff partDiff;
    partDiff.part = part;
    // Row 0 marks the part itself, which has no rows, so its side effects carry no row number.
    CompareAttributes(before != nullptr ? *before : kNone, after != nullptr ? *after : kNone, part,
                      0, scope, partDiff.fields, diff.sideEffects);
    if (!partDiff.fields.empty())
        diff.parts.push_back(std::move(partDiff));
}

// Whether the attributes of node are those of image, name for name and value for value.
bool AttributesMatch(const std::vector<AttributeImage>& image, XmlDocument& doc, XmlNode* node) {
    // Stricter than CompareAttributes, as order and case of names count. A mismatch over these
    // costs only a full comparison, which then finds no difference.
    size_t i = 0;
    for (XmlAttribute* a = doc.GetFirstAttribute(node); a != nullptr;
         a = doc.GetNextAttribute(a), ++i) {
        const char* name = doc.GetAttributeName(a);
        const char* value = doc.GetAttributeValue(a);
        if (i >= image.size() || image[i].name != (name != nullptr ? name : "") ||
            image[i].value != (value != nullptr ? value : ""))
            return false;
    }
    // The image may hold more attributes than the node, which the loop alone would not notice.
    return i == image.size();
}

// Whether ImageOfClassification(doc, item) would give image, found without making it.
bool ImageMatches(const ClassificationImage& image, XmlDocument& doc, XmlNode* item) {
    // This must read the same nodes as ImageOfClassification. If something were added to the image
    // and not checked here, DiffDocumentAgainst would pass over a classification that changed only
    // there. The tag needs no check of its own, as it is taken from these attributes.
    if (!AttributesMatch(image.attributes, doc, item))
        return false;
    XmlNode* option = FindChildElement(doc, FindChildElement(doc, item, "Misc"), "Option");
    if ((option != nullptr) != image.hasOption ||
        (option != nullptr && !AttributesMatch(image.options, doc, option)))
        return false;
    for (int part = 0; part < kPartSectionCount; ++part) {
        XmlNode* section = FindChildElement(doc, item, kPartNames[part]);
        const SectionImage& s = image.sections[part];
        // An empty section and a missing one are different states, so presence is compared before
        // the rows.
        if ((section != nullptr) != s.present)
            return false;
        size_t row = 0;
        // The test of section inside the condition keeps a missing section from being walked,
        // whatever GetFirstChild gives for null.
        for (XmlNode* r = doc.GetFirstChild(section); section != nullptr && r != nullptr;
             r = doc.GetNextSibling(r)) {
            if (!IsElement(doc, r) || !NameEquals(doc.GetNodeName(r), "ITEM"))
                continue;
            if (row >= s.items.size() || !AttributesMatch(s.items[row].attributes, doc, r))
                return false;
            size_t child = 0;
            for (XmlNode* c = doc.GetFirstChild(r); c != nullptr; c = doc.GetNextSibling(c)) {
                if (!IsElement(doc, c))
                    continue;
                if (child >= s.items[row].children.size() ||
                    s.items[row].children[child] != doc.GetNodeName(c))
                    return false;
                ++child;
            }
            if (child != s.items[row].children.size())
                return false;
            ++row;
        }
        // The document may have fewer rows than the image; extra ones were caught in the loop.
        if (row != s.items.size())
            return false;
    }
    return true;
}

// The classification elements of a loaded document, as ImageOfDocument walks them.
std::vector<XmlNode*> ClassificationItems(XmlDocument& doc) {
    // The nodes are listed in document order, which lets DiffDocumentAgainst compare them with the
    // images index by index.
    std::vector<XmlNode*> items;
    XmlNode* parent = doc.FindPath("//Classification");
    for (XmlNode* child = doc.GetFirstChild(parent); child != nullptr;
         child = doc.GetNextSibling(child)) {
        if (IsElement(doc, child) && NameEquals(doc.GetNodeName(child), "ITEM"))
            items.push_back(child);
    }
    return items;
}

}  // namespace

// Searches direct children only and gives the first match. A null parent gives null, so look-ups
// can be nested, as for "Option" inside "Misc".
XmlNode* FindChildElement(XmlDocument& doc, XmlNode* parent, const char* name) {
    if (parent == nullptr)
        return nullptr;
    for (XmlNode* child = doc.GetFirstChild(parent); child != nullptr;
         child = doc.GetNextSibling(child)) {
        if (IsElement(doc, child) && NameEquals(doc.GetNodeName(child), name))
            return child;
    }
    return nullptr;
}

// A part number out of range gives an empty name instead of reading past the list.
const char* DiffPartName(int part) {
    return part >= 0 && part < kPartCount ? kPartNames[part] : "";
}

const char* DiffRowNoun(int part, bool plural) {
    switch (part) {
    case kPartSite:
    case kPartVipSite:
    case kPartVipSite2: return plural ? "hosts" : "host";
    case kPartLoginMode: return plural ? "account types" : "account type";
    case kPartSecurityMode: return plural ? "security types" : "security type";
    case kPartBranch: return plural ? "branches" : "branch";
    default: return plural ? "items" : "item";
    }
}

const AttributeImage* ItemImage::Find(const std::string& name) const {
    return FindAttribute(attributes, name);
}

// Copies names and values into strings, so the image keeps the state of this moment and can be
// compared after the document has been edited.
ClassificationImage ImageOfClassification(XmlDocument& doc, XmlNode* item) {
    ClassificationImage image;
    image.attributes = ImageOfAttributes(doc, item);
    if (const AttributeImage* tag = FindAttribute(image.attributes, kQsTagKey))
        image.tag = tag->value;
    XmlNode* option = FindChildElement(doc, FindChildElement(doc, item, "Misc"), "Option");
    if (option != nullptr) {
        image.hasOption = true;
        image.options = ImageOfAttributes(doc, option);
    }
    for (int part = 0; part < kPartSectionCount; ++part) {
        XmlNode* section = FindChildElement(doc, item, kPartNames[part]);
        SectionImage& s = image.sections[part];
        // Kept apart from the rows, so that DiffSection can tell a newly created element from an
        // empty one that was there before.
        s.present = section != nullptr;
        for (XmlNode* row = doc.GetFirstChild(section); section != nullptr && row != nullptr;
             row = doc.GetNextSibling(row)) {
            if (!IsElement(doc, row) || !NameEquals(doc.GetNodeName(row), "ITEM"))
                continue;
            ItemImage itemImage;
            itemImage.attributes = ImageOfAttributes(doc, row);
            for (XmlNode* child = doc.GetFirstChild(row); child != nullptr;
                 child = doc.GetNextSibling(child)) {
                // Only the names of a row's child elements are recorded; their attributes and
                // content are not part of the image.
                if (IsElement(doc, child))
                    itemImage.children.push_back(doc.GetNodeName(child));
            }
            s.items.push_back(std::move(itemImage));
        }
    }
    return image;
}

// Gives the difference without making images of unchanged classifications. The before image is
// used up when the counts agree, so a caller that needs it later must keep a copy.
DocumentDiff DiffDocumentAgainst(DocumentImage& before, XmlDocument& after, const EditScope* scope,
                                 const std::string& editedTag) {
    const std::vector<XmlNode*> items = ClassificationItems(after);
    // With a classification added or removed, equal indexes no longer mean the same
    // classification, so the full images are matched by tag.
    if (items.size() != before.classifications.size())
        return DiffDocuments(before, ImageOfDocument(after), scope, editedTag);
    // Same count: a classification as it was, in the same place, adds nothing to the
    // difference, on either side.
    DocumentImage changedBefore;
    DocumentImage changedAfter;
    for (size_t i = 0; i < items.size(); ++i) {
        // With 100 classifications and one edited, a single new image is made. Two that swapped
        // places both fail this test, enter both lists and are then matched by tag.
        if (ImageMatches(before.classifications[i], after, items[i]))
            continue;
        changedBefore.classifications.push_back(std::move(before.classifications[i]));
        changedAfter.classifications.push_back(ImageOfClassification(after, items[i]));
    }
    // Some images have been moved out, so the list is emptied and not left half filled.
    before.classifications.clear();
    return DiffDocuments(changedBefore, changedAfter, scope, editedTag);
}

DocumentImage ImageOfDocument(XmlDocument& doc) {
    DocumentImage image;
    XmlNode* parent = doc.FindPath("//Classification");
    for (XmlNode* child = doc.GetFirstChild(parent); child != nullptr;
         child = doc.GetNextSibling(child)) {
        if (!IsElement(doc, child) || !NameEquals(doc.GetNodeName(child), "ITEM"))
            continue;
        image.classifications.push_back(ImageOfClassification(doc, child));
    }
    return image;
}

// Repeated calls add their keys to those already set. An empty list still marks the part as
// touched, which makes DiffSection pair its rows by content. The part must be a valid index, as it
// is not checked.
void EditScope::SetKeys(int part, const std::vector<std::string>& keys) {
    PartKeys& p = m_parts[part];
    p.touched = true;
    p.keys.insert(p.keys.end(), keys.begin(), keys.end());
}

void EditScope::SetAllKeys(int part) {
    m_parts[part].touched = true;
    m_parts[part].all = true;
}

// Decides whether a difference is a change or a side effect: a key not listed here is one the edit
// did not mean to set.
bool EditScope::Sets(int part, const std::string& key) const {
    const PartKeys& p = m_parts[part];
    if (p.all)
        return true;
    for (const std::string& k : p.keys) {
        if (SameKey(k, key))
            return true;
    }
    return false;
}

bool EditScope::Touches(int part) const { return m_parts[part].touched; }

// An empty new tag means that there is no rename, which DiffDocuments checks before it looks up
// the old one.
void EditScope::SetRename(const std::string& from, const std::string& to) {
    m_renameFrom = from;
    m_renameTo = to;
}

ClassificationDiff DiffClassification(const ClassificationImage* before,
                                      const ClassificationImage* after, const EditScope* scope) {
    ClassificationDiff diff;
    // Two nulls give a difference without content, and past this point at least one side can be
    // read.
    if (before == nullptr && after == nullptr)
        return diff;
    diff.kind = before == nullptr  ? ClassificationDiff::kAdded
                : after == nullptr ? ClassificationDiff::kRemoved
                                   : ClassificationDiff::kChanged;
    diff.tag = after != nullptr ? after->tag : before->tag;
    // The tags are compared exactly, so a change of letter case alone is also told as a rename.
    if (before != nullptr && after != nullptr && before->tag != after->tag)
        diff.renamedFrom = before->tag;
    // A classification added or removed whole is told as rows, not as side effects.
    const EditScope* rowScope = diff.kind == ClassificationDiff::kChanged ? scope : nullptr;
    for (int part = 0; part < kPartSectionCount; ++part)
        DiffSection(before != nullptr ? &before->sections[part] : nullptr,
                    after != nullptr ? &after->sections[part] : nullptr, part, rowScope, diff);
    // The Option attributes count only if the element exists; a null list is then compared as an
    // empty one.
    const bool optionBefore = before != nullptr && before->hasOption;
    const bool optionAfter = after != nullptr && after->hasOption;
    DiffAttributePart(optionBefore ? &before->options : nullptr,
                      optionAfter ? &after->options : nullptr, kPartOption, rowScope, diff);
    DiffAttributePart(before != nullptr ? &before->attributes : nullptr,
                      after != nullptr ? &after->attributes : nullptr, kPartClassification,
                      rowScope, diff);
    return diff;
}

DocumentDiff DiffDocuments(const DocumentImage& before, const DocumentImage& after,
                           const EditScope* scope, const std::string& editedTag,
                           const std::string& onlyTag) {
    DocumentDiff diff;
    // Each before entry is matched at most once, so classifications with equal tags pair up in
    // document order.
    std::vector<bool> used(before.classifications.size(), false);
    // A scope that sets nothing: any attribute difference in a classification other than the
    // edited one becomes a side effect, and its rows pair by position.
    const EditScope untouched;
    auto wanted = [&](const std::string& tag) { return onlyTag.empty() || SameKey(tag, onlyTag); };
    for (const ClassificationImage& a : after.classifications) {
        std::string lookFor = a.tag;
        // After a rename from A to B, the after entry B is looked up as A. Without this it would
        // show as one classification added and one removed.
        if (scope != nullptr && !scope->RenameTo().empty() && SameKey(a.tag, scope->RenameTo()))
            lookFor = scope->RenameFrom();
        const ClassificationImage* b = nullptr;
        for (size_t i = 0; i < before.classifications.size(); ++i) {
            if (!used[i] && SameKey(before.classifications[i].tag, lookFor)) {
                used[i] = true;
                b = &before.classifications[i];
                break;
            }
        }
        // A renamed classification passes the filter under its old or its new tag. A skipped pair
        // stays marked as used, so the last loop does not take it for removed.
        if (!wanted(a.tag) && (b == nullptr || !wanted(b->tag)))
            continue;
        // The edited tag is compared with the after side, so for a rename it has to be the new
        // one.
        const bool edited = scope != nullptr && SameKey(a.tag, editedTag);
        const EditScope* s = scope == nullptr ? nullptr : edited ? scope : &untouched;
        ClassificationDiff c = DiffClassification(b, &a, s);
        if (!c.Empty())
            diff.classifications.push_back(std::move(c));
    }
    // What no after entry claimed was removed. It is compared without a scope, so its content is
    // told as rows and fields, not as side effects.
    for (size_t i = 0; i < before.classifications.size(); ++i) {
        if (used[i] || !wanted(before.classifications[i].tag))
            continue;
        diff.classifications.push_back(
            DiffClassification(&before.classifications[i], nullptr, nullptr));
    }
    return diff;
}

}  // namespace tool
}  // namespace velmora
