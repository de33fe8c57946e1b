#include "tools/commands/section_command.h"

#include <cstdio>
#include <memory>

#include "brokercfg/classification_block.h"
#include "brokercfg/config_document.h"
#include "litexml/xml_document.h"
#include "support/text.h"
#include "tools/command_line/terminal_text.h"
#include "tools/command_line/tool_command.h"
#include "tools/documents/document_args.h"
#include "tools/documents/document_open.h"
#include "tools/documents/input_text.h"
#include "tools/documents/text_file.h"
#include "tools/edit/edit_session.h"
#include "tools/output/json_writer.h"

namespace velmora {
namespace tool {

namespace {

bool IsHostSection(const RecordSection& section) { return section.part <= kPartVipSite2; }

bool IsJsonInput(const std::string& path, const std::string& text) {
    if (path.size() >= 5 && EqualsIgnoreAsciiCase(path.c_str() + path.size() - 5, ".json"))
        return true;
    if (path.size() >= 4 && EqualsIgnoreAsciiCase(path.c_str() + path.size() - 4, ".csv"))
        return false;
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && (text[first] == '{' || text[first] == '[');
}

// The rows of a CSV or JSON file (or the standard input), in UTF-8.
int ReadSectionInput(const ParsedArguments& parsed, const char* command, const std::string& from,
                     const RecordSection& section, SectionInput& input) {
    InputEncoding encoding = InputEncoding::kDetect;
    if (const std::string* name = parsed.Value(kEncodingOptionName)) {
        if (!ParseInputEncoding(*name, encoding))
            return UsageError(command,
                              "--encoding takes gbk, utf-8 or utf-16, not \"" + *name + "\"");
    }
    const std::string shown = InputName(from);
    std::string bytes;
    const TextFileStatus status = ReadWholeFile(from, bytes);
    if (status != TextFileStatus::kRead)
        return Fail(shown + ": " + DescribeTextFileStatus(status) + "; nothing was written");
    std::string text;
    std::string error;
    InputPlace place;
    place.file = shown;
    if (!DecodeInputText(bytes, encoding, text, &error, &place.line, &place.column))
        return Fail(DescribePlace(place) + ": " + error + "; nothing was written");
    const bool json = IsJsonInput(from, text);
    if (!(json ? ReadSectionJson(text, shown, section, input, &error)
               : ReadSectionCsv(text, shown, section, input, &error)))
        // The readers' messages start with "line:column: " where they have a place.
        return Fail(shown + (!error.empty() && error[0] >= '0' && error[0] <= '9' ? ":" : ": ") +
                    error + "; nothing was written");
    return kExitSuccess;
}

}  // namespace

int ListSection(const ParsedArguments& parsed, const char* command, const std::string& file,
                const std::string& tagArgument, const RecordSection& section) {
    // The options of an edit belong to the writing form of the command.
    for (const char* option : {"--from", kEncodingOptionName, "--dry-run", "--backup", "--create",
                               "--allow-cut", "--wait", "--force"}) {
        if (parsed.Has(option))
            return UsageError(command, std::string(option) + " belongs to '" + command + " set'");
    }
    if (parsed.Has("--json") && parsed.Has("--csv"))
        return UsageError(command, "give --json or --csv, not both");
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    DocumentName name;
    const int loaded = LoadDocumentArgument(parsed, file, doc, name);
    if (loaded != kExitSuccess)
        return loaded;
    std::unique_ptr<ClassificationBlock> block(new ClassificationBlock());
    const int read = ReadClassificationArgument(doc, name, tagArgument, *block);
    if (read != kExitSuccess)
        return read;
    const std::vector<SectionRow> rows = ViewSectionRows(section, *block);
    const std::string storedTag = GbkToUtf8(block->szQsTag);

    if (parsed.Has("--csv")) {
        std::fputs(WriteSectionCsv(section, rows).c_str(), stdout);
        return kExitSuccess;
    }
    if (parsed.Has("--json")) {
        JsonWriter w;
        w.BeginObject();
        WriteDocumentMembers(w, name.path, name.encrypted);
        w.StringMember("tag", storedTag);
        w.StringMember(IsHostSection(section) ? "list" : "section", section.key);
        const size_t client = static_cast<size_t>(ClientRows(section));
        if (client > 0 && rows.size() > client)
            w.IntegerMember("clientRows", static_cast<int64_t>(client));
        w.Key(section.arrayKey);
        WriteSectionJson(w, section, rows);
        w.EndObject();
        std::fputs(w.Text().c_str(), stdout);
        return kExitSuccess;
    }
    PrintDocumentLine(name.path, name.encrypted);
    std::printf("%s (%s) of %s: %s\n", section.plural, section.element,
                EscapeControls(storedTag).c_str(), DescribeRowCount(section, rows.size()).c_str());
    PrintSectionRows(stdout, section, rows, "  ");
    return kExitSuccess;
}

int SetSection(const ParsedArguments& parsed, const char* command, const std::string& file,
               const std::string& tagArgument, const RecordSection& section,
               const std::string& from) {
    EditOptions options;
    std::string error;
    if (!ReadEditOptions(parsed, options, &error))
        return UsageError(command, error);
    SectionInput input;
    const int read = ReadSectionInput(parsed, command, from, section, input);
    if (read != kExitSuccess)
        return read;
    // A listing of another list or classification given by mistake would replace this one.
    const bool otherSection = !input.namedSection.empty() &&
                              !EqualsIgnoreAsciiCase(input.namedSection.c_str(), section.key) &&
                              !EqualsIgnoreAsciiCase(input.namedSection.c_str(), section.option);
    const bool otherTag = !input.namedTag.empty() &&
                          !EqualsIgnoreAsciiCase(input.namedTag.c_str(), tagArgument.c_str());
    if ((otherSection || otherTag) && !parsed.Has("--force"))
        return Fail(input.file + ": this list is the " + section.plural + " of " +
                    (otherSection ? input.namedSection : std::string(section.key)) + " of " +
                    (otherTag ? input.namedTag : tagArgument) + ", not of " + section.key + " of " +
                    tagArgument + "; nothing was written (give --force to write it to " +
                    section.element + " of " + tagArgument + " anyway)");

    std::string password = ChoosePassword(parsed);
    const PasswordGuard forget(password);
    EditSession session(command, options);
    const int opened = session.Open(file, password, &tagArgument);
    ForgetPassword(password);
    if (opened != kExitSuccess)
        return opened;
    const std::vector<SectionRow> before = ViewSectionRows(section, session.Block());
    for (const InputLoss& loss : FindSectionLosses(section, input, before))
        session.AddLoss(loss);
    const int rows = StoreSectionRows(section, input, session.Block());
    // Records given back as the library read them (a listing given back) edit nothing:
    // whatever the write changes in the document then is its own doing, told as such.
    if (!SameSectionRows(section, before, ViewSectionRows(section, session.Block())))
        session.Scope().SetKeys(section.part, GivenSectionKeys(section, input));
    const int stored = session.StoreBlock();
    if (stored != kExitSuccess)
        return stored;
    return session.Finish(std::to_string(rows) + " " + (rows == 1 ? section.noun : section.plural) +
                          " to " + section.element + " of " + GbkToUtf8(session.Block().szQsTag));
}

}  // namespace tool
}  // namespace velmora
