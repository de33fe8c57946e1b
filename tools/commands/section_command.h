// The listing and the write of one section of a classification, shared by the hosts command
// (the three host lists) and the records command (account types, security types, branches):
// one input reader for CSV and JSON, one form of listing, one set of messages.
#ifndef VELMORA_TOOLS_COMMANDS_SECTION_COMMAND_H
#define VELMORA_TOOLS_COMMANDS_SECTION_COMMAND_H

#include <string>

#include "tools/command_line/command_line.h"
#include "tools/input/section_records.h"

namespace velmora {
namespace tool {

// Lists the section of the classification tag in file as a table, or with --csv or --json.
// command names the command in messages ("hosts"); an option of the edit ("--from",
// "--dry-run" ...) is a usage error that names "COMMAND set".
int ListSection(const ParsedArguments& parsed, const char* command, const std::string& file,
                const std::string& tag, const RecordSection& section);

// Replaces the section from the CSV or JSON list in from (a path in the system's form, "-"
// for the standard input) through an edit session. command: "hosts set".
int SetSection(const ParsedArguments& parsed, const char* command, const std::string& file,
               const std::string& tag, const RecordSection& section, const std::string& from);

}  // namespace tool
}  // namespace velmora

#endif
