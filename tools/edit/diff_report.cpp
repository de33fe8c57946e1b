// The difference of two documents as the tool shows it: lines for the terminal, JSON, and
// the one-line summary of a write.
#include "tools/edit/classification_diff.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "brokercfg/value_rules.h"
#include "tools/command_line/terminal_text.h"
#include "tools/output/record_view.h"

namespace velmora {
namespace tool {

namespace {

// A value as a line shows it: UTF-8, in double quotes when it is empty or holds blanks,
// quotes, "=" or control characters, which are escaped.
std::string ShowValue(const std::string& gbk) {
    const std::string text = GbkToUtf8(gbk.c_str(), gbk.size());
    // An empty value has to show as "", or "Name=" followed by the next pair would be hard to
    // read.
    bool quote = text.empty();
    std::string out;
    for (const char byte : text) {
        // The unsigned byte matters where char is signed: the bytes of a Chinese character in
        // UTF-8 would be negative there, pass the c < 0x20 test below and come out as escapes
        // instead of text.
        const unsigned char c = static_cast<unsigned char>(byte);
        // The comma counts too, because ShowFieldChanges puts ", " between changes and a bare
        // comma in a value would look like the start of the next one.
        if (c == ' ' || c == '"' || c == '=' || c == ',') {
            quote = true;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
            quote = true;
        } else if (c == '\r') {
            out += "\\r";
            quote = true;
        } else if (c == '\t') {
            out += "\\t";
            quote = true;
        } else if (c < 0x20 || c == 0x7F) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\x";
            // Two hex digits, high half first: byte 0x1B becomes \x1b.
            out += kHex[c >> 4];
            out += kHex[c & 15];
            quote = true;
        } else {
            out += static_cast<char>(c);
        }
    }
    // The quotes go on last, since a byte anywhere in the text can call for them: a b becomes "a
    // b", while 7709 stays bare.
    return quote ? "\"" + out + "\"" : out;
}

// Keys are only converted to UTF-8, without the quoting and escaping that ShowValue gives to
// values.
std::string ShowKey(const std::string& gbk) { return GbkToUtf8(gbk.c_str(), gbk.size()); }

// Pairs keep document order and are parted by one blank; a value that holds a blank is quoted by
// ShowValue, so the pairs can still be told apart.
std::string ShowRow(const ItemImage& row) {
    std::string out;
    for (const AttributeImage& a : row.attributes) {
        if (!out.empty())
            out += ' ';
        out += ShowKey(a.name) + "=" + ShowValue(a.value);
    }
    return out.empty() ? "(no attributes)" : out;
}

// Tells the three cases by which side exists, not by whether its text is empty: a value changed to
// an empty one shows as Port 7709 -> "", a missing attribute as Port 7709 removed.
std::string ShowFieldChange(const FieldChange& f) {
    if (!f.hadBefore)
        return ShowKey(f.key) + " added as " + ShowValue(f.after);
    if (!f.hasAfter)
        return ShowKey(f.key) + " " + ShowValue(f.before) + " removed";
    return ShowKey(f.key) + " " + ShowValue(f.before) + " -> " + ShowValue(f.after);
}

std::string ShowFieldChanges(const std::vector<FieldChange>& fields) {
    std::string out;
    for (const FieldChange& f : fields) {
        if (!out.empty())
            out += ", ";
        out += ShowFieldChange(f);
    }
    return out;
}

std::string JoinRows(const std::vector<int>& rows) {
    std::string out;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += std::to_string(rows[i]);
    }
    return out;
}

// Zero takes the plural, as does every count but 1.
std::string Plural(size_t count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string ShowSideEffect(const SideEffect& e) {
    const std::string part = DiffPartName(e.part);
    // Sections have the lowest numbers in DiffPart, so this one comparison tells parts with rows
    // from Option and the classification, which have none. A part added to the enum must keep to
    // that order.
    const bool section = e.part < kPartSectionCount;
    const std::string key = ShowKey(e.key);
    const size_t count = e.rows.size();
    // Where it happens: "(host 3)", " on 3 hosts"; nothing for Option and the classification.
    std::string one;
    std::string many;
    // At most one of the two texts is filled. Both stay empty when the effect lists no rows, and
    // the sentence then names the part alone.
    if (section && count == 1)
        one = std::string(" (") + DiffRowNoun(e.part, false) + " " + JoinRows(e.rows) + ")";
    if (section && count > 1)
        many = " on " + Plural(count, DiffRowNoun(e.part, false), DiffRowNoun(e.part, true));
    switch (e.kind) {
    case SideEffect::kStoredAs:
        // The wording turns on the number of rows: three give "Site TradVer YES -> NO on 3 hosts",
        // while a single one, or none, gives the "stored as" form with its row in brackets.
        if (count > 1)
            return part + " " + key + " " + ShowValue(e.before) + " -> " + ShowValue(e.after) +
                   many;
        return part + " " + key + " " + ShowValue(e.before) + " stored as " + ShowValue(e.after) +
               one;
    case SideEffect::kAdded:
        return part + " " + key + " added as " + ShowValue(e.after) + (count > 1 ? many : one);
    case SideEffect::kDropped:
        if (!section)
            return "attribute " + key + " dropped from " + part;
        // Here the rows are called items whatever the part's own noun is, and are listed one by
        // one: rows 2 and 4 give "LoginMode items 2, 4".
        return "attribute " + key + " dropped from " + part + " item" + (count > 1 ? "s " : " ") +
               JoinRows(e.rows);
    case SideEffect::kElementDropped:
        return "element " + key + " dropped from " + part + " item" + (count > 1 ? "s " : " ") +
               JoinRows(e.rows);
    // A note is UTF-8 already and must not go through the GBK conversion the other texts get.
    case SideEffect::kNote: return e.text;
    }
    return e.text;
}

// Adds the rows added, removed and changed to the counts.
void CountRowChanges(const std::vector<RowChange>& rows, size_t& added, size_t& removed,
                     size_t& changed) {
    // The counters are added to, not reset: callers set them to zero first, and DiffSummary relies
    // on this to sum over many parts.
    for (const RowChange& r : rows) {
        if (r.kind == RowChange::kAdded)
            ++added;
        else if (r.kind == RowChange::kRemoved)
            ++removed;
        else
            ++changed;
    }
}

std::string PartHeading(const PartDiff& p) {
    if (p.part >= kPartSectionCount)
        return std::string(DiffPartName(p.part)) + ":";
    size_t added = 0;
    size_t removed = 0;
    size_t changed = 0;
    CountRowChanges(p.rows, added, removed, changed);
    std::string counts;
    // Counts of zero are left out, and the comma comes only between counts that are shown: 1, 0
    // and 2 give "1 added, 2 changed".
    auto add = [&](size_t n, const char* what) {
        if (n == 0)
            return;
        if (!counts.empty())
            counts += ", ";
        counts += std::to_string(n) + " " + what;
    };
    add(added, "added");
    add(removed, "removed");
    add(changed, "changed");
    std::string heading = std::string(DiffPartName(p.part)) + ":";
    if (!counts.empty())
        heading += " " + counts;
    // A new section with two new rows reads "Site: 2 added (element added)"; one without rows
    // reads "Site: element added".
    if (p.createdElement)
        heading += counts.empty() ? " element added" : " (element added)";
    return heading;
}

std::string ClassificationHeading(const ClassificationDiff& c) {
    std::string heading = "classification " + ShowValue(c.tag);
    if (!c.renamedFrom.empty())
        heading += " (was " + ShowValue(c.renamedFrom) + ")";
    if (c.kind == ClassificationDiff::kAdded)
        heading += " added";
    else if (c.kind == ClassificationDiff::kRemoved)
        heading += " removed";
    return heading + ":";
}

// A value as JSON: a number where the client reads the attribute as one and the text is a
// plain decimal number, as the library writes it; any other text as a string.
void ValueMember(JsonWriter& json, int part, const std::string& key, const std::string& name,
                 const std::string& gbk) {
    // The part number is used as an index into kSectionRules, so that table and the sections of
    // DiffPart must stay in the same order. Attributes of the classification itself have no rule
    // here and are written as strings.
    const FieldRule* rule =
        part < kPartSectionCount
            ? FindFieldRule(kSectionRules[part].fields, kSectionRules[part].fieldCount, key.c_str())
        : part == kPartOption ? FindFieldRule(kOptionFieldRules, 11, key.c_str())
                              : nullptr;
    const bool numeric =
        rule != nullptr && (rule->rule == ReadRule::kWord || rule->rule == ReadRule::kLong);
    // The index of the first digit: 1 after a minus sign, else 0.
    const size_t digits = !gbk.empty() && gbk[0] == '-' ? 1 : 0;
    // Up to 18 digits fit a 64-bit integer, so std::stoll below cannot throw for range. The length
    // test comes first and keeps gbk[digits] within the text: "" and "-" both fail it. "007" and
    // "-0" stay strings because a number would lose their spelling; "0" and "-12" pass.
    const bool plain = gbk.size() > digits && gbk.size() - digits <= 18 &&
                       gbk.find_first_not_of("0123456789", digits) == std::string::npos &&
                       (gbk[digits] != '0' || gbk.size() == digits + 1) && gbk != "-0";
    if (numeric && plain)
        json.IntegerMember(name, std::stoll(gbk));
    else
        json.StringMember(name, GbkToUtf8(gbk.c_str(), gbk.size()));
}

void WriteFieldJson(JsonWriter& json, int part, const FieldChange& f) {
    json.BeginObject();
    json.StringMember("key", ShowKey(f.key));
    // A side that does not exist is left out, which a reader of the JSON can tell from a side that
    // exists with an empty string.
    if (f.hadBefore)
        ValueMember(json, part, f.key, "before", f.before);
    if (f.hasAfter)
        ValueMember(json, part, f.key, "after", f.after);
    json.EndObject();
}

void WriteRowJson(JsonWriter& json, int part, const RowChange& r) {
    // Indexed by RowChange::Kind, so the order must follow that enum; ClassificationDiff::Kind has
    // a different one, and WriteDiffJson keeps its own table.
    static const char* const kKinds[] = {"added", "removed", "changed"};
    json.BeginObject();
    json.StringMember("change", kKinds[r.kind]);
    // Row numbers start at 1 and 0 means the row is not on that side, so an added row has no
    // "rowBefore" and a removed one no "rowAfter".
    if (r.beforeRow > 0)
        json.IntegerMember("rowBefore", r.beforeRow);
    if (r.afterRow > 0)
        json.IntegerMember("rowAfter", r.afterRow);
    if (r.kind == RowChange::kChanged) {
        json.Key("fields");
        json.BeginArray();
        for (const FieldChange& f : r.fields)
            WriteFieldJson(json, part, f);
        json.EndArray();
    } else {
        json.Key("values");
        json.BeginObject();
        // The field rule is looked up by the attribute's own name; only the member's name goes
        // through JsonMemberName.
        for (const AttributeImage& a : r.row.attributes)
            ValueMember(json, part, a.name, JsonMemberName(ShowKey(a.name)), a.value);
        json.EndObject();
    }
    json.EndObject();
}

}  // namespace

std::vector<std::string> DiffLines(const DocumentDiff& diff, const std::string& indent) {
    std::vector<std::string> lines;
    for (const ClassificationDiff& c : diff.classifications) {
        lines.push_back(indent + ClassificationHeading(c));
        // A removed classification gets its heading alone; an added one goes on to list its
        // content.
        if (c.kind == ClassificationDiff::kRemoved)
            continue;
        for (const PartDiff& p : c.parts) {
            lines.push_back(indent + "  " + PartHeading(p));
            for (const FieldChange& f : p.fields)
                lines.push_back(indent + "    " + ShowFieldChange(f));
            for (const RowChange& r : p.rows) {
                const std::string noun = DiffRowNoun(p.part, false);
                // Each kind is numbered on the side where the row exists: an added row by its
                // place after, a removed one by its place before.
                if (r.kind == RowChange::kAdded) {
                    lines.push_back(indent + "    + " + noun + " " + std::to_string(r.afterRow) +
                                    ": " + ShowRow(r.row));
                } else if (r.kind == RowChange::kRemoved) {
                    lines.push_back(indent + "    - " + noun + " " + std::to_string(r.beforeRow) +
                                    ": " + ShowRow(r.row));
                } else {
                    std::string where = noun + " " + std::to_string(r.afterRow);
                    // Rows added or removed above a changed one shift it, so its old number is
                    // told as well: "~ host 3 (was 2): Port 7709 -> 7710".
                    if (r.beforeRow != r.afterRow)
                        where += " (was " + std::to_string(r.beforeRow) + ")";
                    lines.push_back(indent + "    ~ " + where + ": " + ShowFieldChanges(r.fields));
                }
            }
        }
        if (!c.sideEffects.empty()) {
            lines.push_back(indent + "  side effects of the write:");
            for (const SideEffect& e : c.sideEffects)
                lines.push_back(indent + "    " + ShowSideEffect(e));
        }
    }
    return lines;
}

void PrintDiff(std::FILE* out, const DocumentDiff& diff, const std::string& indent) {
    // The line is passed as an argument and never as the format, since values from the document
    // may hold a "%".
    for (const std::string& line : DiffLines(diff, indent))
        std::fprintf(out, "%s\n", line.c_str());
}

void WriteDiffJson(JsonWriter& json, const DocumentDiff& diff) {
    // Must follow the order of ClassificationDiff::Kind, where changed comes first.
    static const char* const kKinds[] = {"changed", "added", "removed"};
    json.BeginArray();
    for (const ClassificationDiff& c : diff.classifications) {
        json.BeginObject();
        json.StringMember("tag", GbkToUtf8(c.tag.c_str(), c.tag.size()));
        json.StringMember("change", kKinds[c.kind]);
        if (!c.renamedFrom.empty())
            json.StringMember("renamedFrom",
                              GbkToUtf8(c.renamedFrom.c_str(), c.renamedFrom.size()));
        json.Key("parts");
        json.BeginArray();
        // Unlike DiffLines, this also writes the parts of a removed classification.
        for (const PartDiff& p : c.parts) {
            json.BeginObject();
            json.StringMember("part", JsonMemberName(DiffPartName(p.part)));
            if (p.createdElement)
                json.BoolMember("elementAdded", true);
            // A part carries either "fields" or "rows", never both, and the array is written even
            // when it is empty.
            if (p.part >= kPartSectionCount) {
                json.Key("fields");
                json.BeginArray();
                for (const FieldChange& f : p.fields)
                    WriteFieldJson(json, p.part, f);
                json.EndArray();
            } else {
                json.Key("rows");
                json.BeginArray();
                for (const RowChange& r : p.rows)
                    WriteRowJson(json, p.part, r);
                json.EndArray();
            }
            json.EndObject();
        }
        json.EndArray();
        json.Key("sideEffects");
        json.BeginArray();
        // Side effects are written as the same sentences the terminal shows, so both outputs
        // change when ShowSideEffect does.
        for (const SideEffect& e : c.sideEffects)
            json.String(ShowSideEffect(e));
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
}

std::string DiffSummary(const DocumentDiff& diff) {
    size_t added = 0;
    size_t removed = 0;
    size_t changed = 0;
    size_t effects = 0;
    size_t classifications = 0;
    for (const ClassificationDiff& c : diff.classifications) {
        // A classification that came or went counts once as a whole; its rows and side effects are
        // not added to the other counts.
        if (c.kind != ClassificationDiff::kChanged) {
            ++classifications;
            continue;
        }
        effects += c.sideEffects.size();
        for (const PartDiff& p : c.parts) {
            // Each attribute of Option or the classification counts as one change, but a changed
            // row counts once however many of its fields differ: two options and one host with
            // three new values give "3 changed".
            changed += p.fields.size();
            CountRowChanges(p.rows, added, removed, changed);
        }
    }
    std::vector<std::string> items;
    if (classifications > 0)
        items.push_back(Plural(classifications, "classification added or removed",
                               "classifications added or removed"));
    if (added > 0)
        items.push_back(std::to_string(added) + " added");
    if (removed > 0)
        items.push_back(std::to_string(removed) + " removed");
    if (changed > 0)
        items.push_back(std::to_string(changed) + " changed");
    if (effects > 0)
        items.push_back(Plural(effects, "side effect", "side effects"));
    if (items.empty())
        return "no change";
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += items[i];
    }
    return out;
}

}  // namespace tool
}  // namespace velmora
