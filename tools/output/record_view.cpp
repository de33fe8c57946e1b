/*
 * Turns the fixed-size host and entrust records into lists of plain values with UTF-8 texts, then
 * prints them as aligned tables or writes them as JSON. ViewHosts and ViewEntrust do the copying,
 * bounding the stored counts and ending texts at their terminator or field size. The print and
 * JSON functions work from those views alone, so both outputs show the same values in the same
 * order. PrintColumns does the layout for the tables, and JsonWriter handles escaping and commas
 * for the JSON.
 */
#include "tools/output/record_view.h"

#include <cstring>
#include <utility>

#include "tools/command_line/terminal_text.h"

namespace velmora {
namespace tool {

namespace {

// A text field of a record: up to its terminator, never past the field.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
    // N is deduced from the array itself, so a field filled to its last byte, with no terminator,
    // is read whole and no further.
    size_t length = 0;
    while (length < N && field[length] != '\0')
        ++length;
    return GbkToUtf8(field, length);
}

OptionView NumberOption(const char* key, const char* jsonKey, uint32_t value) {
    OptionView option;
    option.key = key;
    option.jsonKey = jsonKey;
    option.isText = false;
    option.number = value;
    return option;
}

// "<title>: <count>", then the rows (a header row first) in columns, or "(none)" when only
// the header is there.
void PrintCountedTable(std::FILE* out, const char* title,
                       const std::vector<std::vector<std::string>>& rows) {
    // The count leaves out the header: a header and three rows print 3. The header must be there,
    // since with no rows at all the subtraction would wrap around.
    std::fprintf(out, "%s: %u\n", title, static_cast<unsigned>(rows.size() - 1));
    if (rows.size() <= 1) {
        std::fputs("  (none)\n", out);
        return;
    }
    PrintColumns(out, rows, "  ");
}

}  // namespace

std::vector<HostView> ViewHosts(const JyHostTable& table) {
    std::vector<HostView> hosts;
    // The count comes from the record, so it is brought into 0..VELMORA_MAX_HOSTS before it is
    // used as an index bound: -1 gives no hosts, and a count above the maximum gives the first
    // VELMORA_MAX_HOSTS.
    int count = table.nHostCount;
    if (count < 0)
        count = 0;
    if (count > VELMORA_MAX_HOSTS)
        count = VELMORA_MAX_HOSTS;
    for (int i = 0; i < count; ++i) {
        HostView host;
        host.name = FieldText(table.szHostName[i]);
        host.address = FieldText(table.szHostAddress[i]);
        host.port = table.wHostPort[i];
        host.weight = table.dwHostWeight[i];
        host.hostType = table.nHostType[i];
        host.areas = FieldText(table.szHostAreas[i]);
        host.yybids = FieldText(table.szHostYybids[i]);
        hosts.push_back(host);
    }
    return hosts;
}

EntrustView ViewEntrust(const WtDefInfo& info) {
    EntrustView view;
    // Bounded like the host count, so a negative count gives an empty list.
    int accounts = info.nAccountTypeCount;
    if (accounts < 0)
        accounts = 0;
    if (accounts > VELMORA_MAX_ACCOUNT_TYPES)
        accounts = VELMORA_MAX_ACCOUNT_TYPES;
    for (int i = 0; i < accounts; ++i) {
        AccountTypeView account;
        account.accountType = info.nAccountType[i];
        account.prompt = FieldText(info.szAccountPrompt[i]);
        account.hostType = info.cAccountHostType[i];
        view.accountTypes.push_back(account);
    }

    // Brings the separately named flag and prompt fields into one shape for a single loop. The
    // prompt is a pointer to a whole char[40], not to its first character, because FieldText needs
    // the array's size; a prompt field of another size would not fit here.
    struct SecuritySlot {
        int32_t type;
        uint8_t flag;
        const char (*prompt)[40];
    };
    // Types 0 to 6 share one prompt array, while 7, 100 and 104 have fields of their own. The
    // order of this table is the order of the listing. The pointers reach into info, so the slots
    // are used only within this call.
    const SecuritySlot slots[] = {
        {0, info.bHasSecurityType0, &info.szSecurityPrompt[0]},
        {1, info.bHasSecurityType1, &info.szSecurityPrompt[1]},
        {2, info.bHasSecurityType2, &info.szSecurityPrompt[2]},
        {3, info.bHasSecurityType3, &info.szSecurityPrompt[3]},
        {4, info.bHasSecurityType4, &info.szSecurityPrompt[4]},
        {5, info.bHasSecurityType5, &info.szSecurityPrompt[5]},
        {6, info.bHasSecurityType6, &info.szSecurityPrompt[6]},
        {7, info.bHasSecurityType7, &info.szSecurityPrompt7},
        {100, info.bHasSecurityType100, &info.szSecurityPrompt100},
        {104, info.bHasSecurityType104, &info.szSecurityPrompt104},
    };
    for (const SecuritySlot& slot : slots) {
        // The flag alone decides whether a type is listed; a set flag with an empty prompt still
        // gives an entry. With only the flags of 0 and 100 set, the list holds two entries,
        // numbered 0 and 100.
        if (slot.flag == 0)
            continue;
        SecurityTypeView security;
        security.securityType = slot.type;
        security.prompt = FieldText(*slot.prompt);
        view.securityTypes.push_back(security);
    }

    // The branch arrays run in parallel: index i picks the id, name, prefix and other values of
    // one branch, so a single bounded count serves them all.
    int branches = info.nBranchCount;
    if (branches < 0)
        branches = 0;
    if (branches > VELMORA_MAX_BRANCHES)
        branches = VELMORA_MAX_BRANCHES;
    for (int i = 0; i < branches; ++i) {
        BranchView branch;
        branch.id = FieldText(info.szBranchId[i]);
        branch.name = FieldText(info.szBranchName[i]);
        branch.noPrefix = info.cBranchNoPrefix[i];
        branch.prefix = FieldText(info.szBranchPrefix[i]);
        branch.hostType = info.dwBranchHostType[i];
        view.branches.push_back(branch);
    }

    // The order of these calls is the order in which the table and the JSON show the options. Each
    // has two names, the first for the table and the second for the JSON member.
    view.options.push_back(NumberOption("SwapCombo", "swapCombo", info.cSwapCombo));
    view.options.push_back(NumberOption("ColorYzm", "colorYzm", info.cColorYzm));
    view.options.push_back(NumberOption("ZJZHMaxLen", "zjzhMaxLen", info.dwZJZHMaxLen));
    view.options.push_back(NumberOption("MustDigitPwd", "mustDigitPwd", info.cMustDigitPwd));
    view.options.push_back(NumberOption("MustAccountLen", "mustAccountLen", info.dwMustAccountLen));
    view.options.push_back(NumberOption("MaxAccountLen", "maxAccountLen", info.dwMaxAccountLen));
    view.options.push_back(NumberOption("AqfsCombo", "aqfsCombo", info.cAqfsCombo));
    // The one text option, filled by hand because NumberOption makes number options only. Its
    // place between AqfsCombo and VipXMB is kept in both outputs.
    OptionView auth;
    auth.key = "AuthPassInfo";
    auth.jsonKey = "authPassInfo";
    auth.isText = true;
    auth.number = 0;
    auth.text = FieldText(info.szAuthPassInfo);
    view.options.push_back(auth);
    view.options.push_back(NumberOption("VipXMB", "vipXmb", info.cVipXMB));
    view.options.push_back(NumberOption("HasCXMode", "hasCxMode", info.cHasCXMode));
    view.options.push_back(NumberOption("MustTXMM", "mustTxmm", info.cMustTXMM));
    return view;
}

void PrintColumns(std::FILE* out, const std::vector<std::vector<std::string>>& rows,
                  const char* indent) {
    // Each cell as the terminal shows it, control characters escaped: a cell is one line.
    std::vector<std::vector<std::string>> cells;
    cells.reserve(rows.size());
    // Two passes are needed: the first finds the widest cell of each column, and only then can the
    // second pad the rows. The rows may differ in length, as widths grows to the longest one.
    std::vector<size_t> widths;
    for (const auto& row : rows) {
        if (widths.size() < row.size())
            widths.resize(row.size(), 0);
        std::vector<std::string> shown;
        shown.reserve(row.size());
        for (size_t c = 0; c < row.size(); ++c) {
            // The width is measured on the escaped text, because that is what gets padded and
            // printed; measuring the raw cell would put the columns out of line where an escape is
            // longer.
            shown.push_back(EscapeControls(row[c]));
            const size_t w = DisplayWidth(shown.back());
            if (w > widths[c])
                widths[c] = w;
        }
        cells.push_back(std::move(shown));
    }
    for (const auto& row : cells) {
        std::string line = indent;
        // Cells but the last are padded to their column and followed by two spaces. With "ab" and
        // "abcd" in the first column, the width is 4 and the second column starts six positions
        // after the indent in both rows. The last cell needs no padding, as nothing follows it.
        for (size_t c = 0; c < row.size(); ++c) {
            if (c + 1 < row.size())
                line += PadToWidth(row[c], widths[c]) + "  ";
            else
                line += row[c];
        }
        // An empty last cell would leave the padding of the one before it at the end of the line,
        // so trailing spaces are removed. A row of empty cells with a blank indent becomes an
        // empty line.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        line += '\n';
        std::fputs(line.c_str(), out);
    }
}

void PrintHosts(std::FILE* out, const std::vector<HostView>& hosts, const char* indent) {
    // Without this, an empty list would print a lone header row.
    if (hosts.empty()) {
        std::fprintf(out, "%s(none)\n", indent);
        return;
    }
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"#", "Name", "Address", "Port", "Weight", "HostType", "areas", "yybids"});
    for (size_t i = 0; i < hosts.size(); ++i) {
        const HostView& h = hosts[i];
        // Hosts are numbered from 1 in list order. The number is made for the table only; the JSON
        // leaves it out, since the place in the array already gives it.
        rows.push_back({std::to_string(i + 1), h.name, h.address, std::to_string(h.port),
                        std::to_string(h.weight), std::to_string(h.hostType), h.areas, h.yybids});
    }
    PrintColumns(out, rows, indent);
}

void PrintEntrust(std::FILE* out, const EntrustView& view) {
    std::fputs("login options:\n", out);
    // The options go straight to PrintColumns, without a header or count, because their list is
    // fixed by ViewEntrust.
    std::vector<std::vector<std::string>> options;
    for (const OptionView& o : view.options)
        options.push_back({o.key, o.isText ? o.text : std::to_string(o.number)});
    PrintColumns(out, options, "  ");

    std::vector<std::vector<std::string>> accounts;
    // PrintCountedTable takes the first row as the header and leaves it out of the count, so it
    // goes in even when no records follow. The two tables below do the same.
    accounts.push_back({"AccountType", "Prompt", "HostType"});
    for (const AccountTypeView& a : view.accountTypes)
        accounts.push_back({std::to_string(a.accountType), a.prompt, std::to_string(a.hostType)});
    PrintCountedTable(out, "account types (LoginMode)", accounts);

    std::vector<std::vector<std::string>> securities;
    securities.push_back({"SecurityType", "Prompt"});
    for (const SecurityTypeView& s : view.securityTypes)
        securities.push_back({std::to_string(s.securityType), s.prompt});
    PrintCountedTable(out, "security types (SecurityMode)", securities);

    std::vector<std::vector<std::string>> branches;
    branches.push_back({"ID", "Name", "NoPrefix", "Prefix", "HostType"});
    for (const BranchView& b : view.branches)
        branches.push_back(
            {b.id, b.name, std::to_string(b.noPrefix), b.prefix, std::to_string(b.hostType)});
    PrintCountedTable(out, "branches (Branch)", branches);
}

// Writes one array value and no name, so inside an object the caller must call Key first. An empty
// list gives [].
void WriteHostsJson(JsonWriter& json, const std::vector<HostView>& hosts) {
    json.BeginArray();
    for (const HostView& h : hosts) {
        json.BeginObject();
        // Members are written even when their text is empty or their number is 0, so the objects
        // all have the same shape.
        json.StringMember("name", h.name);
        json.StringMember("address", h.address);
        json.IntegerMember("port", h.port);
        json.IntegerMember("weight", h.weight);
        json.IntegerMember("hostType", h.hostType);
        json.StringMember("areas", h.areas);
        json.StringMember("yybids", h.yybids);
        json.EndObject();
    }
    json.EndArray();
}

// Writes four named members without braces of its own, so the caller must have an object open and
// close it afterwards. It can add members of its own before or after these.
void WriteEntrustJson(JsonWriter& json, const EntrustView& view) {
    json.Key("options");
    json.BeginObject();
    for (const OptionView& o : view.options) {
        // Each key must be followed by exactly one value, which the branch on isText provides: a
        // text is quoted and a number is written bare.
        json.Key(o.jsonKey);
        if (o.isText)
            json.String(o.text);
        else
            json.Integer(o.number);
    }
    json.EndObject();

    json.Key("accountTypes");
    json.BeginArray();
    for (const AccountTypeView& a : view.accountTypes) {
        json.BeginObject();
        json.IntegerMember("accountType", a.accountType);
        json.StringMember("prompt", a.prompt);
        json.IntegerMember("hostType", a.hostType);
        json.EndObject();
    }
    json.EndArray();

    // Security types that were not flagged are already missing from the view, so the array holds
    // only those present and may be empty.
    json.Key("securityTypes");
    json.BeginArray();
    for (const SecurityTypeView& s : view.securityTypes) {
        json.BeginObject();
        json.IntegerMember("securityType", s.securityType);
        json.StringMember("prompt", s.prompt);
        json.EndObject();
    }
    json.EndArray();

    json.Key("branches");
    json.BeginArray();
    for (const BranchView& b : view.branches) {
        json.BeginObject();
        json.StringMember("id", b.id);
        json.StringMember("name", b.name);
        json.IntegerMember("noPrefix", b.noPrefix);
        json.StringMember("prefix", b.prefix);
        json.IntegerMember("hostType", b.hostType);
        json.EndObject();
    }
    json.EndArray();
}

// Lowers the leading run of capitals and leaves the rest alone: "AccountType" gives "accountType",
// but "VipXMB" gives "vipXMB". The options above carry their own JSON names, such as "vipXmb", so
// this function cannot stand in for them.
std::string JsonMemberName(const std::string& documentName) {
    std::string name = documentName;
    size_t capitals = 0;
    while (capitals < name.size() && name[capitals] >= 'A' && name[capitals] <= 'Z')
        ++capitals;
    // When a small letter follows several capitals, the last capital begins the next word and is
    // kept. "ZJZHMaxLen" has five leading capitals, of which four are lowered, giving
    // "zjzhMaxLen"; "ID" has no word after it and becomes "id". A single capital is excluded, or
    // "Name" would stay as it is.
    const bool wordFollows =
        capitals > 1 && capitals < name.size() && name[capitals] >= 'a' && name[capitals] <= 'z';
    const size_t lowered = wordFollows ? capitals - 1 : capitals;
    for (size_t i = 0; i < lowered; ++i)
        name[i] = static_cast<char>(name[i] - 'A' + 'a');
    return name;
}

}  // namespace tool
}  // namespace velmora
