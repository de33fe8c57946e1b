#include "tools/serve_edits.h"

#include "tools/host_lists.h"
#include "tools/section_records.h"

namespace velmora {
namespace tool {

namespace {

// The name of the requests' places in messages.
constexpr char kRequestName[] = "request";

bool SamePlace(const InputPlace& a, const InputPlace& b) {
    return a.line > 0 && a.line == b.line && a.column == b.column;
}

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

    std::vector<InputLoss> Losses(EditSession& session) const override {
        return FindSectionLosses(*m_section, m_input, ViewSectionRows(*m_section, session.Block()));
    }

    bool CellOf(const InputPlace& place, size_t* row, std::string* column) const override {
        for (size_t r = 0; r < m_input.rows.size(); ++r) {
            const SectionRow& given = m_input.rows[r];
            for (int c = 0; c < m_section->columnCount; ++c) {
                if (given.given[c] && SamePlace(given.fields[c], place)) {
                    *row = r;
                    *column = m_section->columns[c].jsonKey;
                    return true;
                }
            }
            if (SamePlace(given.place, place)) {
                *row = r;
                column->clear();
                return true;
            }
        }
        return false;
    }

    std::string Apply(EditSession& session, const std::string& tag) override {
        const std::vector<SectionRow> before = ViewSectionRows(*m_section, session.Block());
        const int rows = StoreSectionRows(*m_section, m_input, session.Block());
        // Rows given back as the library read them edit nothing: whatever the write changes
        // then is its own doing, told as a side effect.
        if (!SameSectionRows(*m_section, before, ViewSectionRows(*m_section, session.Block())))
            session.Scope().SetKeys(m_section->part, GivenSectionKeys(*m_section, m_input));
        session.StoreBlock();
        return std::to_string(rows) + " " + (rows == 1 ? m_section->noun : m_section->plural) +
               " to " + m_section->element + " of " + tag;
    }

private:
    bool m_hosts;
    const RecordSection* m_section = nullptr;
    SectionInput m_input;
};

}  // namespace

std::unique_ptr<ServedEdit> MakeHostListEdit() {
    return std::unique_ptr<ServedEdit>(new SectionEdit(true));
}

std::unique_ptr<ServedEdit> MakeRecordsEdit() {
    return std::unique_ptr<ServedEdit>(new SectionEdit(false));
}

}  // namespace tool
}  // namespace velmora
