/*
 * Reads a host list from JSON into the same HostInput that the CSV reader fills. ReadHostJson
 * parses the text, finds the array of hosts either at the top or under the member "hosts", and
 * hands each item to ReadHost, which checks its members and appends one row. The first item that
 * does not fit ends the read with false and a message naming its line and column. Ports and
 * weights of any size are accepted here and left for FindHostLosses.
 */
#include "tools/host_json.h"

#include "support/text.h"
#include "tools/json_input.h"

namespace velmora {
namespace tool {

namespace {

// The members of a host as "hosts --json" names them, in HostColumn order.
constexpr const char* kMemberNames[kHostColumnCount] = {"name",     "address", "port",  "weight",
                                                        "hostType", "areas",   "yybids"};

std::string Place(const JsonInput& value) {
    return std::to_string(value.line) + ":" + std::to_string(value.column) + ": ";
}

// The index found is a HostColumn, which is why kMemberNames has to keep that enum's order; -1
// means that no host member has this name.
int FindColumn(const std::string& name) {
    for (int c = 0; c < kHostColumnCount; ++c) {
        if (EqualsIgnoreAsciiCase(name.c_str(), kMemberNames[c]))
            return c;
    }
    return -1;
}

bool ReadHost(const JsonInput& host, size_t index, const std::string& file, HostInput& input,
              std::string* error) {
    if (host.kind != JsonInput::kObject) {
        if (error != nullptr)
            *error = Place(host) + "host " + std::to_string(index + 1) + " is " +
                     DescribeJsonKind(host.kind) + ", not an object";
        return false;
    }
    HostInputRow row;
    row.place.file = file;
    row.place.line = host.line;
    row.place.column = host.column;
    for (const auto& member : host.members) {
        const int c = FindColumn(member.first);
        const JsonInput& value = member.second;
        if (c < 0) {
            if (error != nullptr)
                *error = Place(value) + "unknown member \"" + member.first +
                         "\" of a host (known: name, address, port, weight, hostType, areas, "
                         "yybids)";
            return false;
        }
        // Repeats are found by column and not by spelling, so "Name" next to "name" in one host is
        // refused as well.
        if (row.given[c]) {
            if (error != nullptr)
                *error = Place(value) + "member \"" + member.first + "\" given twice";
            return false;
        }
        const bool number = c == kHostPort || c == kHostWeight || c == kHostTypeColumn;
        const JsonInput::Kind wanted = number ? JsonInput::kNumber : JsonInput::kString;
        // No conversion takes place: a port written as "80" in quotes is a string and is refused,
        // and so is a name given as a number.
        if (value.kind != wanted) {
            if (error != nullptr)
                *error = Place(value) + kMemberNames[c] + " is " + DescribeJsonKind(value.kind) +
                         ", not " + DescribeJsonKind(wanted);
            return false;
        }
        // Refused here because FindHostLosses does not check HostType and BuildInputHostTable
        // would cut it to 32 bits without a word.
        if (c == kHostTypeColumn && (value.number < INT32_MIN || value.number > INT32_MAX)) {
            if (error != nullptr)
                *error = Place(value) + "hostType " + std::to_string(value.number) +
                         " is not a 32-bit number";
            return false;
        }
        row.given[c] = true;
        row.fields[c].file = file;
        row.fields[c].line = value.line;
        // A string's text starts behind its opening quote.
        row.fields[c].column = number ? value.column : value.column + 1;
        if (number)
            row.number[c] = value.number;
        else
            row.text[c] = value.text;
        // Adds up over all hosts: if only one of them has a weight, the weight column still counts
        // as given for the whole input.
        input.columns[c] = true;
    }
    input.rows.push_back(row);
    return true;
}

}  // namespace

bool ReadHostJson(const std::string& text, const std::string& file, HostInput& input,
                  std::string* error) {
    input = HostInput();
    input.file = file;
    JsonInput document;
    if (!ParseJsonInput(text, document, error))
        return false;
    // Points at the document itself or at a value inside it, so document has to outlive the loop
    // below.
    const JsonInput* hosts = &document;
    if (document.kind == JsonInput::kObject) {
        hosts = document.Member("hosts");
        if (hosts == nullptr) {
            if (error != nullptr)
                *error = Place(document) + "no member \"hosts\" (the form \"hosts --json\" writes)";
            return false;
        }
    }
    if (hosts->kind != JsonInput::kArray) {
        if (error != nullptr)
            *error =
                Place(*hosts) + "the hosts are " + DescribeJsonKind(hosts->kind) + ", not an array";
        return false;
    }
    // An empty array is a valid list: the result is true, with no rows and no columns given.
    for (size_t i = 0; i < hosts->items.size(); ++i) {
        if (!ReadHost(hosts->items[i], i, file, input, error))
            return false;
    }
    return true;
}

}  // namespace tool
}  // namespace velmora
