// The edits that the page of "velmora serve" makes, each in the terms of the writing command
// it stands for: a host list replaced as "hosts set" replaces it, the account types, security
// types or branches of a classification replaced as "records set" does, login options set as
// "options set" sets them. Each reads its list
// from the request's JSON, in the form the reading commands write, hands in what a save would
// not store as given, and names the cell of a place of the request.
#ifndef VELMORA_TOOLS_SERVE_SERVE_EDITS_H
#define VELMORA_TOOLS_SERVE_SERVE_EDITS_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "tools/edit/edit_session.h"
#include "tools/input/json_input.h"

namespace velmora {
namespace tool {

class ServedEdit {
public:
    virtual ~ServedEdit() = default;
    // Reads the request's list (body is its text, request the same parsed). false with
    // *error for a request that is no such edit.
    virtual bool Read(const JsonInput& request, const std::string& body, std::string* error) = 0;
    // Everything the save would not store as given, each with its place in the request,
    // against the section as the open session holds it (rows given back unchanged pass).
    virtual std::vector<InputLoss> Losses(EditSession& session) const = 0;
    // The row (from 0) and column (its JSON name; empty for the whole row) of a place of the
    // request; false when it is in no row.
    virtual bool CellOf(const InputPlace& place, size_t* row, std::string* column) const = 0;
    // Makes the edit in the session's copy of the document: *done is what the report says
    // was written ("4 rows to Site of MDZQ"). Gives the exit code, with the message printed.
    virtual int Apply(EditSession& session, const std::string& tag, std::string* done) = 0;
};

// Members "list" (site, vipSite, vipSite2) and "hosts", as "hosts --json" writes them.
std::unique_ptr<ServedEdit> MakeHostListEdit();
// Members "section" (LoginMode, SecurityMode, Branch, or account-types, security-types,
// branches) and the section's array ("accountTypes", ...), as "records --json" writes it.
std::unique_ptr<ServedEdit> MakeRecordsEdit();
// Member "options": an object of login options and their values (numbers, or the text of
// AuthPassInfo), named as the document or JSON names them, set as "options set" sets them.
std::unique_ptr<ServedEdit> MakeLoginOptionsEdit();

}  // namespace tool
}  // namespace velmora

#endif
