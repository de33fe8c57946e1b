// velmora records FILE --tag TAG --section S [--json|--csv]: the account types, security
// types or branches of a classification as the library reads them; velmora records set
// FILE --tag TAG --section S --from FILE: replaces them from a CSV or JSON list in the form
// the listing writes, through an edit session (dry run, backup, lock, refusals).
#include <cstdio>
#include <memory>

#include "brokercfg/classification_block.h"
#include "brokercfg/config_document.h"
#include "litexml/xml_document.h"
#include "support/text.h"
#include "tools/document_args.h"
#include "tools/document_open.h"
#include "tools/edit_session.h"
#include "tools/help_text.h"
#include "tools/input_text.h"
#include "tools/json_writer.h"
#include "tools/section_records.h"
#include "tools/standard_streams.h"
#include "tools/terminal_text.h"
#include "tools/text_file.h"
#include "tools/tool_command.h"

namespace velmora {
namespace tool {

namespace {

// Lists without an edit session. The three output forms are built from the same rows of one read,
// so they differ in shape but not in records. Any read result other than out of memory and not
// found counts as a filled block.
int List(const ParsedArguments& parsed, const std::string& file, const std::string& tagArgument,
         const RecordSection& section) {
    if (parsed.Has("--json") && parsed.Has("--csv"))
        return UsageError("records", "give --json or --csv, not both");
    // The password is needed for the load alone, so it is forgotten straight after it, ahead of
    // the returns that report a failed load. The guard covers the ways out before that point.
    std::string password = ChoosePassword(parsed);
    const PasswordGuard forget(password);
    const DocumentName name = ResolveDocumentName(file);
    if (!name.refused.empty())
        return Fail(name.refused);
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    const XmlLoadStatus load = LoadNamedDocument(doc, name, password);
    ForgetPassword(password);
    if (load != XmlLoadStatus::kLoaded)
        return Fail(LoadFailureMessage(name.path, load));
    std::unique_ptr<ClassificationBlock> block(new ClassificationBlock());
    const std::string tag = ArgumentToGbk(tagArgument.c_str());
    const ClassificationRead read = ReadClassification(doc, tag.c_str(), *block);
    if (read == ClassificationRead::kOutOfMemory)
        return Fail(LoadFailureMessage(name.path, XmlLoadStatus::kOutOfMemory));
    if (read == ClassificationRead::kNotFound)
        return Fail(ClassificationNotFoundMessage(doc, name.path, tagArgument));
    // The rows and the tag come from the block, so the listing shows the tag as the document
    // stores it and not as it was typed on the command line.
    const std::vector<SectionRow> rows = ViewSectionRows(section, *block);
    const std::string storedTag = GbkToUtf8(block->szQsTag);

    // CSV prints the rows with no line about the document, because extra text would stop the
    // output from being a list that "records set" can read back.
    if (parsed.Has("--csv")) {
        std::fputs(WriteSectionCsv(section, rows).c_str(), stdout);
        return kExitSuccess;
    }
    if (parsed.Has("--json")) {
        JsonWriter w;
        w.BeginObject();
        WriteDocumentMembers(w, name.path, name.encrypted);
        w.StringMember("tag", storedTag);
        w.StringMember("section", section.key);
        w.Key(section.arrayKey);
        WriteSectionJson(w, section, rows);
        w.EndObject();
        std::fputs(w.Text().c_str(), stdout);
        return kExitSuccess;
    }
    PrintDocumentLine(name.path, name.encrypted);
    // The tag comes from the document and may hold control characters; they are escaped here
    // because this form goes to a terminal. The CSV and JSON branches hand their texts to their
    // own writers instead.
    std::printf("%s (%s) of %s: %u\n", section.plural, section.element,
                EscapeControls(storedTag).c_str(), static_cast<unsigned>(rows.size()));
    PrintSectionRows(stdout, section, rows, "  ");
    return kExitSuccess;
}

// The name decides before the content: "list.JSON" is JSON and "list.csv" is CSV whatever they
// hold. The size tests keep the pointer from starting before the path; "-" has one character,
// fails both and is judged by its text.
bool IsJsonInput(const std::string& path, const std::string& text) {
    if (path.size() >= 5 && EqualsIgnoreAsciiCase(path.c_str() + path.size() - 5, ".json"))
        return true;
    if (path.size() >= 4 && EqualsIgnoreAsciiCase(path.c_str() + path.size() - 4, ".csv"))
        return false;
    // Leading blanks and line breaks are skipped, so "\n  [{" is JSON. Text that is empty or all
    // blank finds no position and is read as CSV.
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && (text[first] == '{' || text[first] == '[');
}

// The records of a CSV or JSON file (or the standard input), in UTF-8.
int ReadInput(const ParsedArguments& parsed, const std::string& from, const RecordSection& section,
              SectionInput& input) {
    // Detection stands unless the option names an encoding. A name that is not known is a usage
    // error, reported before the file is read.
    InputEncoding encoding = InputEncoding::kDetect;
    if (const std::string* name = parsed.Value(kEncodingOptionName)) {
        if (!ParseInputEncoding(*name, encoding))
            return UsageError("records set",
                              "--encoding takes gbk, utf-8 or utf-16, not \"" + *name + "\"");
    }
    const std::string shown = InputName(from);
    std::string bytes;
    const TextFileStatus status = ReadWholeFile(from, bytes);
    if (status != TextFileStatus::kRead)
        return Fail(shown + ": " + DescribeTextFileStatus(status));
    std::string text;
    std::string error;
    InputPlace place;
    place.file = shown;
    if (!DecodeInputText(bytes, encoding, text, &error, &place.line, &place.column))
        return Fail(DescribePlace(place) + ": " + error + "; nothing was written");
    // The form is judged on the decoded text and not on the bytes, so a UTF-16 list without a
    // telling name still shows its first bracket.
    const bool json = IsJsonInput(from, text);
    // With "rows.csv", an error "3:7: text" becomes "rows.csv:3:7: text", while an error with no
    // place becomes "rows.csv: text". The first character being a digit is the whole test, so a
    // reader's message without a place must not begin with one.
    if (!(json ? ReadSectionJson(text, shown, section, input, &error)
               : ReadSectionCsv(text, shown, section, input, &error)))
        // The readers' messages start with "line:column: " where they have a place.
        return Fail(shown + (!error.empty() && error[0] >= '0' && error[0] <= '9' ? ":" : ": ") +
                    error + "; nothing was written");
    return kExitSuccess;
}

// Options and input are read in full before the session opens the document, so a malformed list
// ends the command without touching it. The steps after Open work on the session's block and must
// keep their order: losses, storing, scope, StoreBlock, Finish.
int Set(const ParsedArguments& parsed, const std::string& file, const std::string& tagArgument,
        const RecordSection& section, const std::string& from) {
    EditOptions options;
    std::string error;
    if (!ReadEditOptions(parsed, options, &error))
        return UsageError("records set", error);
    SectionInput input;
    const int read = ReadInput(parsed, from, section, input);
    if (read != kExitSuccess)
        return read;

    std::string password = ChoosePassword(parsed);
    const PasswordGuard forget(password);
    EditSession session("records set", options);
    const int opened = session.Open(file, password, &tagArgument);
    ForgetPassword(password);
    if (opened != kExitSuccess)
        return opened;
    // Losses are taken from the input as given. They could not be found in the block later, since
    // storing cuts texts to their fields and keeps numbers as their record types do.
    for (const InputLoss& loss : FindSectionLosses(section, input))
        session.AddLoss(loss);
    // This copy has to be taken before StoreSectionRows, which replaces the list in the same
    // block; afterwards nothing would be left to compare with.
    const std::vector<SectionRow> before = ViewSectionRows(section, session.Block());
    const int rows = StoreSectionRows(section, input, session.Block());
    // Records given back as the library read them (a listing given back) edit nothing:
    // whatever the write changes in the document then is its own doing, told as such.
    if (!SameSectionRows(section, before, ViewSectionRows(section, session.Block())))
        session.Scope().SetKeys(section.part, GivenSectionKeys(section, input));
    const int stored = session.StoreBlock();
    if (stored != kExitSuccess)
        return stored;
    // The count is what StoreSectionRows kept, so input rows without any value are not in it. One
    // row gives "1 account type to LoginMode of ...", three give "3 account types to LoginMode of
    // ...".
    return session.Finish(std::to_string(rows) + " " + (rows == 1 ? section.noun : section.plural) +
                          " to " + section.element + " of " + GbkToUtf8(session.Block().szQsTag));
}

}  // namespace

// Listing and setting share one table of options, so the parser accepts the options of both. The
// checks further down refuse those that belong to the other form.
int RunRecords(const std::vector<std::string>& args) {
    ParsedArguments parsed;
    std::string error;
    std::vector<OptionDef> known = {
        {"--tag", true},  {"--section", true},         {"--json", false}, {"--csv", false},
        {"--from", true}, {kEncodingOptionName, true}, kPasswordOption};
    known.insert(known.end(), kEditOptions.begin(), kEditOptions.end());
    if (!ParseArguments(args, known, parsed, &error))
        return UsageError("records", error);
    // Only the first positional is compared, so a document named "set" must be given another way,
    // such as "./set".
    const bool writing = !parsed.positionals.empty() && parsed.positionals[0] == "set";
    const char* command = writing ? "records set" : "records";
    if (parsed.help) {
        std::fputs(writing ? RecordsSetHelp() : RecordsHelp(), stdout);
        return kExitSuccess;
    }
    // For "records set a.xml" the index is 1 and there are two positionals, which passes both
    // tests. "records set" alone has one positional, not more than the index, and is reported as
    // missing FILE.
    const size_t fileIndex = writing ? 1 : 0;
    if (parsed.positionals.size() <= fileIndex)
        return UsageError(command, "missing FILE");
    if (parsed.positionals.size() > fileIndex + 1)
        return UsageError(command, "expects one FILE");
    const std::string* tag = parsed.Value("--tag");
    if (tag == nullptr)
        return UsageError(command, "missing --tag TAG");
    const std::string* sectionName = parsed.Value("--section");
    if (sectionName == nullptr)
        return UsageError(command, "missing --section account-types|security-types|branches");
    const RecordSection* section = FindRecordSection(*sectionName);
    if (section == nullptr)
        return UsageError(command,
                          "--section takes account-types, security-types or branches, "
                          "not \"" +
                              *sectionName + "\"");
    const std::string& file = parsed.positionals[fileIndex];
    // An option of the writing form is refused here and not ignored, so that a forgotten "set"
    // does not pass for a finished edit.
    if (!writing) {
        for (const char* option : {"--from", kEncodingOptionName, "--dry-run", "--backup",
                                   "--create", "--allow-cut", "--wait"}) {
            if (parsed.Has(option))
                return UsageError(command, std::string(option) + " belongs to 'records set'");
        }
        return List(parsed, file, *tag, *section);
    }
    // The form of the input is found by IsJsonInput, so these two options would have no effect on
    // a write.
    if (parsed.Has("--json") || parsed.Has("--csv"))
        return UsageError(command, "--json and --csv belong to listing records");
    const std::string* from = parsed.Value("--from");
    if (from == nullptr)
        return UsageError(command, "missing --from FILE (a CSV or JSON list, - for stdin)");
    // The input's path is converted here. FILE is passed on as typed, because List resolves it
    // through ResolveDocumentName and Set leaves it to the session's Open.
    std::string fromPath;
    if (!ArgumentToPath(*from, &fromPath, &error))
        return Fail(error);
    return Set(parsed, file, *tag, *section, fromPath);
}

}  // namespace tool
}  // namespace velmora
