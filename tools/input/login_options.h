// The login options of a classification (the attributes of its "Misc"/"Option" element) as
// "options set" takes them, for another front end of the same edit (the page of velmora
// serve): KEY=VALUE texts read and checked by the command's rules, then stored into an
// edit session's classification.
#ifndef VELMORA_TOOLS_INPUT_LOGIN_OPTIONS_H
#define VELMORA_TOOLS_INPUT_LOGIN_OPTIONS_H

#include <string>
#include <vector>

#include "tools/edit/edit_session.h"

namespace velmora {
namespace tool {

// Reads assignments ("ZJZHMaxLen=20"). false with *error for one without "=", an unknown
// key or a key given twice; what a value would not store as given goes into losses, its
// place's line the assignment's number (from 1).
bool ReadLoginOptions(const std::vector<std::string>& assignments, std::vector<InputLoss>& losses,
                      std::string* error);

// Stores assignments (read by ReadLoginOptions) into the session's classification, which
// has its "Option" element made when missing, and names them as what the edit sets. Gives
// the exit code, with the message printed.
int StoreLoginOptions(EditSession& session, const std::vector<std::string>& assignments);

}  // namespace tool
}  // namespace velmora

#endif
