/*
 * Turns the JSON of a page request into a change of the open edit session. One class replaces a
 * whole record section, a host list being a section reached through its list name, and the other
 * assigns single login options. Read comes first and must succeed, since it fills the members that
 * the other methods work from. Losses then gives the values a save would alter, CellOf turns the
 * place of such a value into a row and column, and Apply writes the edit into the session.
 */
#include "tools/serve/serve_edits.h"

#include "tools/documents/host_lists.h"
#include "tools/input/login_options.h"
#include "tools/input/section_records.h"

namespace velmora {
namespace tool {

namespace {

// The name of the requests' places in messages.
constexpr char kRequestName[] = "request";

// A line of 0 matches nothing, not even another line of 0, so two places that were never set are
// not taken for the same cell.
bool SamePlace(const InputPlace& a, const InputPlace& b) {
    return a.line > 0 && a.line == b.line && a.column == b.column;
}

// The row of rows (each with its place, and given and fields by column) that place stands in,
// and the column (-1: the row itself); false when it is in none.
template <typename Row>
bool FindCell(const std::vector<Row>& rows, int columns, const InputPlace& place, size_t* row,
              int* column) {
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < columns; ++c) {
            // Cells are tried before the row's own place, so where both begin at the same position
            // the cell wins. The given test comes first, as a column the request left out has no
            // place to compare.
            if (rows[r].given[c] && SamePlace(rows[r].fields[c], place)) {
                *row = r;
                *column = c;
                return true;
            }
        }
        if (SamePlace(rows[r].place, place)) {
            *row = r;
            *column = -1;
            return true;
        }
    }
    return false;
}

// Null both for a missing member and for one of another kind, so a caller needs a single check.
// The text is not copied: the pointer leads into the parsed request.
const std::string* TextMember(const JsonInput& request, const char* name) {
    const JsonInput* member = request.Member(name);
    return member != nullptr && member->kind == JsonInput::kString ? &member->text : nullptr;
}

// One section replaced as "hosts set" or "records set" replaces it: the section named by the
// request's member "list" (a host list) or "section", its rows the request's array.
class SectionEdit : public ServedEdit {
public:
    explicit SectionEdit(bool hosts) : m_hosts(hosts) {}

    bool Read(const JsonInput& request, const std::string& body, std::string* error) override {
        const std::string* name = TextMember(request, m_hosts ? "list" : "section");
        if (name == nullptr) {
            *error = m_hosts ? "a host list edit needs list (a string) and hosts (an array)"
                             : "a records edit needs section (a string) and the section's array";
            return false;
        }
        // The site type of a host list serves as the index into kRecordSections, so the order of
        // that table must agree with the values of the enum. An unknown name leaves m_section null
        // in either branch, and one check below answers both.
        if (m_hosts) {
            const HostList* list = FindHostList(*name);
            m_section =
                list != nullptr ? &kRecordSections[static_cast<int>(list->siteType)] : nullptr;
        } else {
            m_section = FindRecordSection(*name);
        }
        if (m_section == nullptr) {
            *error = m_hosts
                         ? "list is site, vipSite or vipSite2, not \"" + *name + "\""
                         : "section is LoginMode, SecurityMode or Branch, not \"" + *name + "\"";
            return false;
        }
        // The parsed request only serves to choose the section and to check that its array is
        // there. The rows themselves are read from the body text below, once the section and so
        // its columns are known.
        const JsonInput* rows = request.Member(m_section->arrayKey);
        if (rows == nullptr || rows->kind != JsonInput::kArray) {
            *error =
                std::string("the ") + m_section->plural + " are the array " + m_section->arrayKey;
            return false;
        }
        if (!ReadSectionJson(body, kRequestName, *m_section, m_input, error)) {
            *error = std::string(kRequestName) + ":" + *error;
            return false;
        }
        return true;
    }

    // Compares with the block as it stands at the call, so it has to run before Apply: afterwards
    // the block already holds the new rows.
    std::vector<InputLoss> Losses(EditSession& session) const override {
        return FindSectionLosses(*m_section, m_input, ViewSectionRows(*m_section, session.Block()));
    }

    // A place that belongs to the third row as a whole gives row 2 and an empty column; one at a
    // cell of that row gives row 2 and the cell's JSON key.
    bool CellOf(const InputPlace& place, size_t* row, std::string* column) const override {
        int c = -1;
        if (!FindCell(m_input.rows, m_section->columnCount, place, row, &c))
            return false;
        *column = c < 0 ? std::string() : m_section->columns[c].jsonKey;
        return true;
    }

    // The old rows have to be viewed before StoreSectionRows writes the new ones into the block,
    // or the comparison below would find no change. *done is filled before StoreBlock runs, so it
    // holds text even when the exit code reports a failure.
    int Apply(EditSession& session, const std::string& tag, std::string* done) override {
        const std::vector<SectionRow> before = ViewSectionRows(*m_section, session.Block());
        const int rows = StoreSectionRows(*m_section, m_input, session.Block());
        // Rows given back as the library read them edit nothing: whatever the write changes
        // then is its own doing, told as a side effect.
        if (!SameSectionRows(*m_section, before, ViewSectionRows(*m_section, session.Block())))
            session.Scope().SetKeys(m_section->part, GivenSectionKeys(*m_section, m_input));
        *done = std::to_string(rows) + " " + (rows == 1 ? m_section->noun : m_section->plural) +
                " to " + m_section->element + " of " + tag;
        return session.StoreBlock();
    }

private:
    // Matters only in Read, for the member names, the lookup and the messages; from then on
    // m_section alone tells the sections apart.
    bool m_hosts;
    // Null until Read has found the section. Losses, CellOf and Apply use it without a check.
    const RecordSection* m_section = nullptr;
    SectionInput m_input;
};

// Works on "key=value" texts rather than rows, so a place here counts options and is not a
// position in the request's body.
class LoginOptionsEdit : public ServedEdit {
public:
    bool Read(const JsonInput& request, const std::string&, std::string* error) override {
        const JsonInput* options = request.Member("options");
        if (options == nullptr || options->kind != JsonInput::kObject) {
            *error = "a login options edit needs options (an object of keys and values)";
            return false;
        }
        // m_keys and m_assignments grow together, so the same index means the same option in both.
        // Nothing is cleared first: an object is meant for one Read.
        for (const auto& member : options->members) {
            const JsonInput& value = member.second;
            if (value.kind != JsonInput::kNumber && value.kind != JsonInput::kString) {
                *error = "the login option " + member.first + " is a number or a text, not " +
                         DescribeJsonKind(value.kind);
                return false;
            }
            m_keys.push_back(member.first);
            m_assignments.push_back(
                member.first + "=" +
                (value.kind == JsonInput::kNumber ? std::to_string(value.number) : value.text));
        }
        return ReadLoginOptions(m_assignments, m_losses, error);
    }

    // The losses were found in Read from the assignments alone, so the session is not consulted.
    std::vector<InputLoss> Losses(EditSession&) const override { return m_losses; }

    // A loss's line is the number of its option.
    bool CellOf(const InputPlace& place, size_t* row, std::string* column) const override {
        if (place.line < 1 || static_cast<size_t>(place.line) > m_keys.size())
            return false;
        *row = 0;
        *column = m_keys[static_cast<size_t>(place.line) - 1];
        return true;
    }

    int Apply(EditSession& session, const std::string& tag, std::string* done) override {
        *done = std::to_string(m_keys.size()) + " login option" + (m_keys.size() == 1 ? "" : "s") +
                " of " + tag;
        return StoreLoginOptions(session, m_assignments);
    }

private:
    std::vector<std::string> m_keys;  // as the request names them
    std::vector<std::string> m_assignments;
    std::vector<InputLoss> m_losses;
};

}  // namespace

std::unique_ptr<ServedEdit> MakeHostListEdit() {
    return std::unique_ptr<ServedEdit>(new SectionEdit(true));
}

std::unique_ptr<ServedEdit> MakeLoginOptionsEdit() {
    return std::unique_ptr<ServedEdit>(new LoginOptionsEdit());
}

std::unique_ptr<ServedEdit> MakeRecordsEdit() {
    return std::unique_ptr<ServedEdit>(new SectionEdit(false));
}

}  // namespace tool
}  // namespace velmora
