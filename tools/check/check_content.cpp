// velmora check, the content of a loaded document: its root, its classifications and their
// tags, the records and options as the client's reads take them (texts cut to the caller's
// fields, numbers read by each field's own rule, lists cut to the caller's rows, security
// types the client places), and the watermark of an encrypted document.
#include <cstdio>
#include <cstring>
#include <set>

#include "brokercfg/classification_block.h"
#include "brokercfg/config_document.h"
#include "brokercfg/value_rules.h"
#include "litexml/xml_document.h"
#include "support/text.h"
#include "tools/check/document_check.h"
#include "tools/check/source_places.h"
#include "tools/command_line/terminal_text.h"

namespace velmora {
namespace tool {

namespace {

// An empty element counts as an element here. Texts and instructions do not, so the loops that
// warn about unread elements pass over them without a word.
bool IsElementNode(XmlDocument& doc, XmlNode* node) {
    const int type = doc.GetNodeType(node);
    return type == kXmlElement || type == kXmlEmptyElement;
}

// The type is tested as well as the name because a text node gives its own characters as its name:
// a text reading "Misc" would otherwise pass for the element. Names match with ASCII case ignored.
bool NameIs(XmlDocument& doc, XmlNode* node, const char* name) {
    const int type = doc.GetNodeType(node);
    return (type == kXmlElement || type == kXmlEmptyElement) &&
           EqualsIgnoreAsciiCase(doc.GetNodeName(node), name);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// kNone means the text is no number and leaves the caller's value unset. The other three tell how
// the number was written, which CheckNumber needs to explain why the client's reading differs.
enum class Meaning { kNone, kWord, kDecimal, kHexadecimal };

// What a text means to the person who wrote it, as a number: decimal, "0x" hexadecimal or a
// yes/no word, with blanks around it.
Meaning MeantNumber(const char* text, long long* value) {
    std::string t(text);
    const size_t first = t.find_first_not_of(" \t");
    if (first == std::string::npos)
        return Meaning::kNone;
    // The length is last minus first plus one: for " 12 " the first kept index is 1 and the last
    // is 2, so two characters remain. The text is known to hold a non-blank here, so both searches
    // succeed.
    t = t.substr(first, t.find_last_not_of(" \t") - first + 1);
    if (EqualsIgnoreAsciiCase(t.c_str(), "YES") || EqualsIgnoreAsciiCase(t.c_str(), "TRUE")) {
        *value = 1;
        return Meaning::kWord;
    }
    if (EqualsIgnoreAsciiCase(t.c_str(), "NO") || EqualsIgnoreAsciiCase(t.c_str(), "FALSE")) {
        *value = 0;
        return Meaning::kWord;
    }
    size_t i = 0;
    int base = 10;
    bool negative = false;
    // A sign and the "0x" prefix exclude each other: "-0x10" is taken as decimal after its sign
    // and fails at the "x". A bare "0x" is too short for the prefix test and fails the same way.
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        i = 1;
    } else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        i = 2;
    }
    // Reached with nothing left when the text is a sign alone, which is not a number.
    if (i >= t.size())
        return Meaning::kNone;
    long long v = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return Meaning::kNone;
        // Once v reaches 2^40 further digits are still checked but no longer added. v therefore
        // stays below 2^44 and cannot overflow however long the text is, while a stray letter late
        // in it still gives kNone.
        if (v < (1LL << 40))
            v = v * base + digit;  // large enough to tell that it does not fit
    }
    *value = negative ? -v : v;
    return base == 16 ? Meaning::kHexadecimal : Meaning::kDecimal;
}

// The checks of one document, with what they share.
class ContentCheck {
public:
    // The object keeps references, so the document, its text, the places and the problem list must
    // all outlive it. Problems are appended to the caller's list as they are found.
    ContentCheck(XmlDocument& doc, const DocumentText& text, const NodePlaces& places,
                 ProblemList& problems)
        : m_doc(doc), m_text(text), m_places(places), m_problems(problems) {}

    void Run(int encrypted);

private:
    // A null attribute places the problem at the element itself; otherwise it is placed at the
    // named attribute of node.
    void Error(XmlNode* node, const char* attribute, const char* kind, const std::string& m) {
        m_problems.AddAt(m_places, node, attribute, Severity::kError, kind, m);
    }
    void Warning(XmlNode* node, const char* attribute, const char* kind, const std::string& m) {
        m_problems.AddAt(m_places, node, attribute, Severity::kWarning, kind, m);
    }
    // Names and values from the document go through here before they enter a message, so that a
    // control character in them is escaped.
    std::string Shown(const char* bytes) const { return EscapeControls(ShownText(m_text, bytes)); }

    void CheckClassifications(XmlNode* container);
    void CheckClassification(XmlNode* item, const std::string& label);
    void CheckPartNode(XmlNode* parent, const char* part, bool textOnly, const std::string& label);
    void CheckSection(XmlNode* section, const SectionRule& rule, const std::string& label);
    void CheckFields(XmlNode* node, const FieldRule* fields, size_t count, const std::string& label,
                     bool unknownDropped);
    void CheckText(XmlNode* node, const FieldRule& field, const char* value,
                   const std::string& label);
    void CheckNumber(XmlNode* node, const FieldRule& field, const char* value,
                     const std::string& label);
    void CheckWatermark();
    // The first child of node named name; a later one is reported as hidden.
    XmlNode* OnlyChild(XmlNode* node, const char* name, const std::string& label);

    XmlDocument& m_doc;
    const DocumentText& m_text;
    const NodePlaces& m_places;
    ProblemList& m_problems;
};

// Finds the root, then the classifications, and last the watermark when encrypted is not zero. A
// document without a root ends the run early, so it gets that one error and no watermark check.
void ContentCheck::Run(int encrypted) {
    XmlNode* root = nullptr;
    for (XmlNode* node = m_doc.GetFirstChild(nullptr); node != nullptr;
         node = m_doc.GetNextSibling(node)) {
        // A declaration, a watermark instruction or a stray text may stand before the root, so the
        // first top-level node of another type is taken.
        if (m_doc.GetNodeType(node) != kXmlInstruction && m_doc.GetNodeType(node) != kXmlText) {
            root = node;
            break;
        }
    }
    if (root == nullptr) {
        m_problems.Add(Severity::kError, "no-root-element", ProblemList::kNoPlace,
                       "the document holds no element: the client finds no classification");
        return;
    }
    // A root without its tag took the name of a later top-level element, told as such.
    if (!NameIs(m_doc, root, kConfigRootName) && m_places.Placed(root)) {
        Warning(root, nullptr, "root-name",
                "the root element is " + Quoted(Shown(m_doc.GetNodeName(root))) + ", not " +
                    Quoted(kConfigRootName) +
                    (encrypted != 0 ? ": the watermark an encrypted save stores is empty"
                                    : ": an encrypted save of it stores an empty watermark"));
    }
    XmlNode* container = m_doc.FindPath("//Classification");
    if (container == nullptr) {
        // Without a container, a root "ITEM" that has the tag attribute is itself checked as the
        // one classification. An empty tag is enough to get here, since the test is for a missing
        // attribute only.
        if (NameIs(m_doc, root, "ITEM") && m_doc.GetAttribute(root, kQsTagKey) != nullptr) {
            Warning(root, nullptr, "no-classification-element",
                    "no element \"Classification\": the client finds only the root element "
                    "\"ITEM\" as a classification");
            CheckClassification(
                root, "classification " + Quoted(Shown(m_doc.GetAttribute(root, kQsTagKey))));
        } else {
            Error(root, nullptr, "no-classification-element",
                  "no element \"Classification\": the client finds no classification");
        }
    } else {
        CheckClassifications(container);
    }
    if (encrypted != 0)
        CheckWatermark();
}

// Works in two passes: the first walks the whole tree for a further container, the second goes
// through the "ITEM" children of the given one and checks their tags and content.
void ContentCheck::CheckClassifications(XmlNode* container) {
    // A second container anywhere is never looked at.
    std::vector<XmlNode*> stack(1, m_doc.GetRootElement());
    // Stays true until one extra container has been reported, so a document with several gets a
    // single error. The walk itself still visits the remaining nodes.
    bool first = true;
    while (!stack.empty()) {
        XmlNode* node = stack.back();
        stack.pop_back();
        // The null test covers the stack's first entry, should the document give no root element.
        // Texts and instructions are not descended into.
        if (node == nullptr || m_doc.GetNodeType(node) == kXmlText ||
            m_doc.GetNodeType(node) == kXmlInstruction)
            continue;
        if (NameIs(m_doc, node, "Classification") && node != container && first) {
            Error(node, nullptr, "hidden-classification-element",
                  "a second element \"Classification\": the client reads only the first");
            first = false;
        }
        std::vector<XmlNode*> children;
        for (XmlNode* c = m_doc.GetFirstChild(node); c != nullptr; c = m_doc.GetNextSibling(c))
            children.push_back(c);
        // Children go on in reverse so that the first is popped next: A, B, C are pushed as C, B,
        // A. This keeps document order, which makes the reported container the earliest extra one.
        // The explicit stack also keeps deep nesting off the call stack.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }

    std::vector<std::pair<std::string, XmlNode*>> tags;
    // Counts the "ITEM" children alone, with or without a tag, so "classification 3" in a message
    // is the third "ITEM" whatever else stands between them.
    int count = 0;
    for (XmlNode* item = m_doc.GetFirstChild(container); item != nullptr;
         item = m_doc.GetNextSibling(item)) {
        if (!NameIs(m_doc, item, "ITEM"))
            continue;
        ++count;
        const char* tag = m_doc.GetAttribute(item, kQsTagKey);
        std::string label = "classification " + std::to_string(count);
        const std::string numbered = label;
        // A missing tag can only be placed at the element, an empty one at its attribute. Neither
        // joins the list of tags, so two empty tags are not also reported as duplicates.
        if (tag == nullptr || tag[0] == '\0') {
            Error(item, tag == nullptr ? nullptr : kQsTagKey, "empty-tag",
                  label + (tag == nullptr ? " has no QsTag" : " has an empty QsTag") +
                      ": no caller can name it");
        } else {
            label = "classification " + Quoted(Shown(tag));
            // Stops at the first match, so an item gets at most one duplicate error even if its
            // tag was used several times before. The message uses the number because the tag alone
            // would name both classifications.
            for (const auto& earlier : tags) {
                if (EqualsIgnoreAsciiCase(earlier.first.c_str(), tag)) {
                    Error(item, kQsTagKey, "duplicate-tag",
                          numbered + ": QsTag " + Quoted(Shown(tag)) +
                              " is used again (ASCII case ignored): the client "
                              "always finds the earlier classification, never this one");
                    break;
                }
            }
            tags.emplace_back(tag, item);
        }
        // An item with a missing, empty or repeated tag is still checked in full, so its other
        // problems show up in the same run.
        CheckClassification(item, label);
    }
    if (count == 0)
        Error(container, nullptr, "no-classification",
              "element \"Classification\" holds no \"ITEM\": the client finds no classification");
}

// Returns the first element of that name, or null when there is none. At most one further element
// is reported, because the loop ends there. A text or instruction of the same name is skipped here
// and left to CheckPartNode.
XmlNode* ContentCheck::OnlyChild(XmlNode* node, const char* name, const std::string& label) {
    XmlNode* found = nullptr;
    for (XmlNode* c = m_doc.GetFirstChild(node); c != nullptr; c = m_doc.GetNextSibling(c)) {
        if (!NameIs(m_doc, c, name))
            continue;
        if (found == nullptr) {
            found = c;
        } else {
            Error(
                c, nullptr, "hidden-section",
                label + ": a second element " + Quoted(name) + ": the client reads only the first");
            break;
        }
    }
    return found;
}

// A part found as an instruction or a text of its name (the lookup takes children of any
// type): the client reads it as empty, and a write into it is refused. An instruction
// "Option" holds attributes, which the client reads and a write stores, so only a text is
// told for it.
void ContentCheck::CheckPartNode(XmlNode* parent, const char* part, bool textOnly,
                                 const std::string& label) {
    XmlNode* node = parent != nullptr ? m_doc.FindChild(parent, part) : nullptr;
    // A missing parent or child is given the type of an ordinary element, so the next test returns
    // and nothing is reported. An absent part is not a problem.
    const int type = node != nullptr ? m_doc.GetNodeType(node) : kXmlElement;
    // A text of the part's name is reported in either mode, an instruction only when textOnly is
    // false. Nodes of other types return here.
    if (type != kXmlText && (textOnly || type != kXmlInstruction))
        return;
    Error(node, nullptr, "part-not-element",
          label + ": " + (type == kXmlText ? "the text " : "the instruction ") + Quoted(part) +
              " stands where the client looks for its part " + Quoted(part) +
              " (children of any type are found by name): the client reads that part as "
              "empty, and a write into it is refused");
}

void ContentCheck::CheckClassification(XmlNode* item, const std::string& label) {
    // The count of 2 offers just the first two rules to the lookup. Other attributes of the item
    // are passed over in silence, because unknownDropped is false.
    CheckFields(item, kClassificationFieldRules, 2, label, false);
    CheckPartNode(item, "Misc", false, label);
    XmlNode* misc = OnlyChild(item, "Misc", label);
    CheckPartNode(misc, "Option", true, label);
    // The null test is needed: GetFirstChild with a null node gives the top-level nodes, as Run
    // uses it, so a missing "Misc" would send the search for "Option" to the top of the document.
    XmlNode* option = misc != nullptr ? OnlyChild(misc, "Option", label) : nullptr;
    if (option != nullptr)
        CheckFields(option, kOptionFieldRules,
                    sizeof(kOptionFieldRules) / sizeof(kOptionFieldRules[0]), label + " option",
                    false);
    for (const SectionRule& rule : kSectionRules) {
        CheckPartNode(item, rule.element, false, label);
        XmlNode* section = OnlyChild(item, rule.element, label);
        if (section != nullptr)
            CheckSection(section, rule, label);
    }
    // An element of another name ("Sites", "Branchs") is kept but never read.
    for (XmlNode* c = m_doc.GetFirstChild(item); c != nullptr; c = m_doc.GetNextSibling(c)) {
        // "Misc" is tested by name because it is handled above, apart from the section rules. A
        // second "Site" counts as known here, so it gets only the hidden-section error from
        // OnlyChild.
        if (!IsElementNode(m_doc, c) || NameIs(m_doc, c, "Misc"))
            continue;
        bool known = false;
        for (const SectionRule& rule : kSectionRules)
            known = known || NameIs(m_doc, c, rule.element);
        if (!known)
            Warning(c, nullptr, "unread-element",
                    label + ": element " + Quoted(Shown(m_doc.GetNodeName(c))) +
                        " is not one the client reads (Misc, Site, VipSite, VipSite2, LoginMode, "
                        "SecurityMode, Branch)");
    }
}

// Goes through the records of one section. The count covers "ITEM" elements only, and both the
// record limit and the labels rest on it.
void ContentCheck::CheckSection(XmlNode* section, const SectionRule& rule,
                                const std::string& label) {
    int count = 0;
    std::set<long> securityTypes;
    for (XmlNode* item = m_doc.GetFirstChild(section); item != nullptr;
         item = m_doc.GetNextSibling(item)) {
        if (!NameIs(m_doc, item, "ITEM")) {
            if (IsElementNode(m_doc, item))
                Warning(item, nullptr, "unread-element",
                        label + " " + rule.element + ": element " +
                            Quoted(Shown(m_doc.GetNodeName(item))) +
                            " is not read by the client: its records are \"ITEM\" elements");
            continue;
        }
        ++count;
        const std::string itemLabel = label + " " + rule.element + " item " + std::to_string(count);
        // One warning per record is enough: the loop ends at the first child element.
        for (XmlNode* c = m_doc.GetFirstChild(item); c != nullptr; c = m_doc.GetNextSibling(c)) {
            if (IsElementNode(m_doc, c)) {
                Warning(c, nullptr, "unread-element",
                        itemLabel + ": element " + Quoted(Shown(m_doc.GetNodeName(c))) +
                            " is not read by the client, and a write of the classification "
                            "drops it");
                break;
            }
        }
        // A rows value of zero sets no limit. The equality makes the error appear once: with 8
        // rows it is told at the ninth record and not again at the tenth. Records past the limit
        // still have their fields checked.
        if (rule.rows > 0 && count == rule.rows + 1)
            Error(item, nullptr, "too-many-records",
                  label + " " + rule.element + " holds more than " + std::to_string(rule.rows) +
                      " " + rule.what + ": the client receives the first " +
                      std::to_string(rule.rows) + ", never this one or any after it");
        CheckFields(item, rule.fields, rule.fieldCount, itemLabel, true);
        // The section is recognised by its field table, not by its element name, so a section rule
        // that shared this table would get the security type checks too.
        if (rule.fields == kSectionRules[kSecurityModeRules].fields) {
            const char* value = m_doc.GetAttribute(item, "SecurityType");
            // A missing attribute is parsed like an empty text. If the result is not a placed
            // type, the error goes to the element, as there is no attribute to point at.
            const long type = ParseDecimal(value != nullptr ? value : "");
            if (!IsPlacedSecurityType(type)) {
                Error(item, value != nullptr ? "SecurityType" : nullptr, "ignored-security-type",
                      itemLabel + ": security type " + std::to_string(type) +
                          " is not one the client knows (0 to 7, 100, 104): it is skipped");
            } else if (!securityTypes.insert(type).second) {
                Warning(item, "SecurityType", "repeated-security-type",
                        itemLabel + ": security type " + std::to_string(type) +
                            " is given again: the client shows this prompt, not the earlier one");
            }
        }
    }
}

// Goes through the attributes that are present and matches them with the rules, so a field that is
// left out gives no message. With unknownDropped, attributes without a rule are warned about;
// otherwise they are skipped.
void ContentCheck::CheckFields(XmlNode* node, const FieldRule* fields, size_t count,
                               const std::string& label, bool unknownDropped) {
    std::vector<std::string> seen;
    for (XmlAttribute* a = m_doc.GetFirstAttribute(node); a != nullptr;
         a = m_doc.GetNextAttribute(a)) {
        const char* name = m_doc.GetAttributeName(a);
        const char* value = m_doc.GetAttributeValue(a);
        bool again = false;
        for (const std::string& s : seen)
            again = again || EqualsIgnoreAsciiCase(s.c_str(), name);
        // The repeated attribute's value is not checked, since the client does not read it. The
        // names are compared with ASCII case ignored, so "Name" and "NAME" count as the same one.
        if (again) {
            // Placed at the element: the place of an attribute is that of its first name.
            Error(node, nullptr, "repeated-attribute",
                  label + ": attribute " + Shown(name) +
                      " is given twice: the client reads only the first");
            continue;
        }
        seen.emplace_back(name);
        const FieldRule* field = nullptr;
        for (size_t i = 0; i < count && field == nullptr; ++i) {
            if (EqualsIgnoreAsciiCase(fields[i].key, name))
                field = &fields[i];
        }
        if (field == nullptr) {
            if (unknownDropped)
                Warning(node, name, "unread-attribute",
                        label + ": attribute " + Shown(name) +
                            " is not read by the client, and a write of the classification drops "
                            "it");
            continue;
        }
        // An attribute without a value is treated as an empty one, so the checks below can rely on
        // a real string.
        if (value == nullptr)
            value = "";
        if (std::strchr(value, '"') != nullptr)
            Warning(node, name, "quote-rewritten",
                    label + ": " + field->key +
                        " holds a double quote, which a write of the document stores as a single "
                        "quote");
        if (field->rule == ReadRule::kText)
            CheckText(node, *field, value, label);
        else
            CheckNumber(node, *field, value, label);
    }
}

// Lengths are in bytes, not characters. For a text, limit is what the caller's field receives
// (zero for no such limit) and stored is what a write keeps. The limit is tested first, so a text
// over both gets the error and not the warning as well.
void ContentCheck::CheckText(XmlNode* node, const FieldRule& field, const char* value,
                             const std::string& label) {
    const size_t length = std::strlen(value);
    if (field.limit > 0 && length > static_cast<size_t>(field.limit)) {
        // A GBK character may take two bytes, so the cut can fall inside one: with a limit of 3,
        // two such characters (4 bytes) lose the second half of the last.
        const bool split = EndsInsideGbkCharacter(value, static_cast<size_t>(field.limit));
        Error(node, field.key, "text-too-long",
              label + ": " + field.key + " is " + std::to_string(length) +
                  " bytes: the client receives its first " + std::to_string(field.limit) +
                  (split ? ", which cuts a character in two" : "") + ": " +
                  Quoted(Shown(std::string(value, static_cast<size_t>(field.limit)).c_str())));
    } else if (length > static_cast<size_t>(field.stored)) {
        // A tag cut by a write no longer names its classification.
        const bool tag = std::strcmp(field.key, kQsTagKey) == 0;
        Warning(node, field.key, "text-too-long",
                label + ": " + field.key + " is " + std::to_string(length) +
                    " bytes: a write of the classification stores its first " +
                    std::to_string(field.stored) +
                    (tag ? ", after which this tag no longer finds it" : ""));
    }
}

// Compares three things: read is what the client gets, meant is what the writer intended, and
// written is what a write stores back. A difference between read and meant is an error; if they
// agree, a difference between written and the original text is a warning.
void ContentCheck::CheckNumber(XmlNode* node, const FieldRule& field, const char* value,
                               const std::string& label) {
    long long read = 0;
    std::string written;  // what a write stores back
    switch (field.rule) {
    case ReadRule::kWord:
        // The cast keeps 16 bits: a parsed 65537 becomes 1. The stored text is made before the
        // 8-bit mask, so with a limit of 255 a parsed 300 is written as "300" but read as 44.
        read = static_cast<uint16_t>(ParseInteger(value));
        written = std::to_string(read);
        if (field.limit == 255)
            read &= 0xFF;
        break;
    case ReadRule::kLong:
        // A limit of 65535 narrows the caller's value alone: a parsed 70000 is read as 4464 while
        // the stored text stays "70000".
        read = ParseDecimal(value);
        written = std::to_string(read);
        if (field.limit == 65535)
            read &= 0xFFFF;
        break;
    case ReadRule::kBool:
        read = ParseBool(value);
        written = read != 0 ? "YES" : "NO";
        break;
    case ReadRule::kDecimalText:
        // The caller gets one byte, so a parsed 300 is read as 44. The document keeps the text
        // itself, so this rule cannot lead to the rewrite warning below.
        read = static_cast<unsigned char>(ParseDecimal(value));
        written = value;
        break;
    // CheckFields sends texts to CheckText; the case is here to complete the switch.
    case ReadRule::kText: return;
    }
    const std::string shown = std::string(field.key) + "=" + Quoted(Shown(value));
    long long meant = 0;
    const bool empty = value[0] == '\0';
    // MeantNumber would call an empty text no number. It is classed as decimal instead, so that it
    // is compared with the field's default and reported only if the client reads something else.
    const Meaning meaning = empty ? Meaning::kDecimal : MeantNumber(value, &meant);
    bool known = meaning != Meaning::kNone;
    // For the number rules stored holds the field's default value, unlike for texts, where it is a
    // length in bytes. A decimal text has no such default here and is expected to read as 0.
    if (empty)
        meant = field.rule == ReadRule::kDecimalText ? 0 : field.stored;
    // A number other than 0 or 1 has no yes/no meaning, so "2" in such a field is reported even
    // though it is a valid number.
    if (known && field.rule == ReadRule::kBool && meant != 0 && meant != 1)
        known = false;
    if (known && field.rule == ReadRule::kDecimalText && meant < 0)
        meant &= 0xFF;  // "-1" is the byte 255, which is what the caller's field holds
    const std::string readText =
        field.rule == ReadRule::kBool ? (read != 0 ? "YES" : "NO") : std::to_string(read);
    if (!known || meant != read) {
        // The first cause that fits is told, so the order matters. The width of the field comes
        // last, after the empty, unreadable, word and wrong-base cases: "300" in a 16-bit field
        // with limit 255 passes all of those and is explained by the 8 bits.
        std::string why;
        if (empty)
            why = ", not the default " + (field.rule == ReadRule::kBool
                                              ? std::string(meant != 0 ? "YES" : "NO")
                                              : std::to_string(meant));
        else if (!known)
            why = field.rule == ReadRule::kBool ? ": only YES, TRUE and 1 read as YES"
                                                : ": it is not a number";
        else if (meaning == Meaning::kWord)
            why = ": the field is a number, not a yes/no word";
        else if (meaning == Meaning::kHexadecimal &&
                 (field.rule == ReadRule::kLong || field.rule == ReadRule::kDecimalText))
            why = ": this field is read as a decimal number only";
        else if (field.rule == ReadRule::kWord || field.rule == ReadRule::kDecimalText ||
                 field.limit != 0)
            why = field.limit == 255 || field.rule == ReadRule::kDecimalText
                      ? ": the caller's field holds 8 bits"
                      : ": the field holds 16 bits";
        else
            why = ": it does not fit in 32 bits";
        Error(node, field.key, "number-read-differently",
              label + ": " + shown + " is read by the client as " + readText + why);
        // The misread value is the more serious problem, so the rewrite warning is not added to
        // it.
        return;
    }
    // This compares text, not value: a yes/no field holding "1" is read as YES and stored as
    // "YES". An empty number that reads as its default also lands here, because the write puts the
    // digits in.
    if (written != value)
        Warning(node, field.key, "number-rewritten",
                label + ": " + shown + " is read as " + readText +
                    " and a write of the classification stores it as " + Quoted(written));
}

// Looks only among the top-level nodes and takes the first instruction of that name. Run calls
// this for encrypted documents only.
void ContentCheck::CheckWatermark() {
    XmlNode* instruction = nullptr;
    for (XmlNode* node = m_doc.GetFirstChild(nullptr); node != nullptr;
         node = m_doc.GetNextSibling(node)) {
        if (m_doc.GetNodeType(node) == kXmlInstruction &&
            EqualsIgnoreAsciiCase(m_doc.GetNodeName(node), "watermark")) {
            instruction = node;
            break;
        }
    }
    // A missing instruction and one without the "value" attribute both end as null and get the
    // same warning. An empty value is not null and goes on to the comparison.
    const char* stored =
        instruction != nullptr ? m_doc.GetAttribute(instruction, "value") : nullptr;
    if (stored == nullptr) {
        m_problems.Add(Severity::kWarning, "no-watermark", ProblemList::kNoPlace,
                       "the encrypted document stores no watermark");
        return;
    }
    // Cleared first, so the comparison below has a terminated, empty text if the computation
    // stores nothing.
    char computed[260];
    std::memset(computed, 0, sizeof(computed));
    m_doc.ComputeWatermark(kConfigRootName, computed, sizeof(computed), 1);
    // The match is exact, byte for byte and with case, unlike the comparisons of names in this
    // class.
    if (std::strcmp(stored, computed) != 0)
        Error(instruction, "value", "watermark-mismatch",
              "the stored watermark " + Quoted(Shown(stored)) +
                  " does not match the content (computed " + Quoted(computed) +
                  "): the document was changed after it was last written by the library");
}

}  // namespace

// The entry point for the content checks. The checker lives for this one call, which is why it can
// hold plain references to the arguments.
void CheckContent(XmlDocument& doc, int encrypted, const DocumentText& text,
                  const NodePlaces& places, ProblemList& problems) {
    ContentCheck check(doc, text, places, problems);
    check.Run(encrypted);
}

}  // namespace tool
}  // namespace velmora
