// One edit of a configuration document by a writing command, start to end:
//
//   1. Open: the name resolved and the document loaded as the exports do it, under an
//      advisory lock held for the whole edit (not for a dry run, which writes nothing). A
//      missing file, or a missing classification, is an error that lists the known tags
//      (classification "MDQZ" not found (known: MDZQ, HCZQ, CFZQ, HYZQ)); --create makes it.
//   2. The command edits the document in memory: through Block() and StoreBlock() (the
//      exports' exchange of the classification, loading then storing, as their writes do),
//      or on Document() directly. It says what it sets (Scope()), and hands in what its
//      input would lose (AddLoss: a text longer than its field, a port above 65535, ...).
//   3. Finish: losses refuse the edit (exit 1, nothing written, each named with file, line
//      and column) unless --allow-cut; so do characters of the document that have no GBK
//      form, which the save would turn into "?". Then the difference of the document as it
//      was and as its save will read back (classification_diff.h) is printed, and either
//      nothing is written (--dry-run) or the document is saved by the exports' save, the
//      previous file first kept as FILE.bak (--backup, or --backup=SUFFIX). An edit that
//      changes nothing writes nothing.
//
// Messages go to the standard error in the tool's form ("velmora: <path>: <cause>"), the
// difference and the report to the standard output. Every function that can fail prints
// its message and gives the exit code; kExitSuccess otherwise.
#ifndef VELMORA_TOOLS_EDIT_EDIT_SESSION_H
#define VELMORA_TOOLS_EDIT_EDIT_SESSION_H

#include <memory>
#include <string>
#include <vector>

#include "brokercfg/classification_block.h"
#include "platform/file_lock.h"
#include "tools/command_line/command_line.h"
#include "tools/edit/classification_diff.h"

namespace velmora {

class XmlDocument;
class ProfileExchange;
class XmlProfile;
struct XmlNode;

namespace tool {

// The options of every writing command, beside its own and kPasswordOption:
//   --dry-run          print what would change, write nothing
//   --backup[=SUFFIX]  keep the previous file as FILE + SUFFIX (".bak" by default)
//   --create           make a missing file or classification
//   --allow-cut        write input that the document cannot hold as given, cut
//   --wait SECONDS     how long to wait for another run's lock (10 by default; 0: no wait)
//   --twin             FILE as the client takes it: a ".xml" name means its ".xmb" twin when
//                      that exists
extern const std::vector<OptionDef> kEditOptions;

struct EditOptions {
    bool dryRun = false;
    bool backup = false;
    std::string backupSuffix = ".bak";
    bool create = false;
    bool allowCut = false;
    unsigned waitSeconds = 10;
    bool twin = false;  // --twin: FILE as the client takes it (kTwinOption)
};

// Reads kEditOptions from parsed. false with *error set (a usage error) for a bad value.
bool ReadEditOptions(const ParsedArguments& parsed, EditOptions& options, std::string* error);

// A place in an input or document file: "file:line:column", "file:line" or "file".
struct InputPlace {
    std::string file;
    int line = 0;    // 1-based; 0: not known
    int column = 0;  // 1-based, in characters; 0: not known
};
std::string DescribePlace(const InputPlace& place);

// Something a write would not store as the user gave it.
struct InputLoss {
    InputPlace place;
    std::string what;    // "Port 70000 is outside 0..65535"
    std::string stored;  // what a write with --allow-cut does: "stored as 4464"
};

// How many refused values a message lists one by one; the rest are counted.
constexpr size_t kMaxLossesShown = 20;

// How far ahead in a section a row kept unchanged is looked for: far enough to find the rows
// kept around rows added or removed, near enough that a list of changed rows costs linear
// time.
constexpr size_t kMatchWindow = 64;

// How Finish ended, for a front end that shows it otherwise than the tool's messages.
struct EditOutcome {
    enum Kind {
        kNotFinished,      // Finish was not called, or ended before it decided
        kNothingToChange,  // the edit changes nothing: nothing was written
        kDryRun,           // the difference was found and nothing was written
        kWritten,          // the document was saved
        kRefused,          // refused values (refusals): nothing was written
        kFailed,           // the document could not be written out or saved: cause says why
    };
    Kind kind = kNotFinished;
    std::string cause;                // UTF-8, for kRefused and kFailed: the message printed
    std::vector<InputLoss> refusals;  // kRefused: every value refused, with its place
};

class EditSession {
public:
    // command names the command in messages ("hosts set").
    EditSession(const std::string& command, const EditOptions& options);
    ~EditSession();
    EditSession(const EditSession&) = delete;
    EditSession& operator=(const EditSession&) = delete;

    // Resolves file, the argument as given (an ".xmb" name: the encrypted twin, as the other
    // commands take it; a name the system's code page cannot hold is refused),
    // takes the lock, loads the document under password and, when tag (the command-line
    // argument) is not null, finds that classification: kExitFailure with the message for a
    // missing file or classification (without --create), an empty tag (without
    // --allow-cut), a busy lock or a document that does not load.
    int Open(const std::string& file, const std::string& password, const std::string* tag);

    // The working copy of the document: what Finish saves.
    XmlDocument& Document();
    // The classification opened by tag (added when --create made it); null without a tag.
    XmlNode* Classification() const { return m_classification; }
    // The classification read by the exports' exchange (loading), for edits of its records
    // and options; StoreBlock stores it back (exchange storing), as the exports' writes do,
    // except that a record left as it was loaded keeps its element's attributes as they were
    // (their order, spelling and attributes the record does not know), so that a list given
    // back unchanged changes nothing.
    ClassificationBlock& Block() { return *m_block; }
    int StoreBlock();

    // Ends an edit whose storing exchange the tree refused (ExchangeFailure::kRefused): names
    // node, the instruction or text taken for a part, with its line and column, and gives
    // kExitFailure; nothing is written, and Finish then writes nothing either. Any other
    // failure of the exchange is memory that ran out (std::bad_alloc).
    int StoreFailed(const ProfileExchange& exchange);

    const std::string& Path() const { return m_path; }  // the file used
    int Encrypted() const { return m_encrypted; }
    bool CreatesFile() const { return m_createsFile; }
    bool CreatesClassification() const { return m_createsClassification; }
    // The tag argument in GBK, as the document holds it.
    const std::string& Tag() const { return m_tag; }

    // What the edit sets; every other change of the write is a side effect.
    EditScope& Scope() { return m_scope; }
    // Something the input would lose: refused unless --allow-cut.
    void AddLoss(const InputLoss& loss);
    // A side effect the command knows of (UTF-8), printed with the difference.
    void AddNote(const std::string& note);

    // Refuses, diffs, and prints (--dry-run) or writes; see the top of this file. done
    // (UTF-8) is the report's first line after a write, such as "wrote 3 rows to Site of
    // MDZQ"; the path and form follow it.
    int Finish(const std::string& done);

    // The difference Finish found (empty before Finish).
    const DocumentDiff& Diff() const { return m_diff; }
    // How Finish ended: with its cause where it wrote nothing.
    const EditOutcome& Outcome() const { return m_outcome; }

private:
    int Refuse();
    int WriteBackup();
    // Prints message as Fail does and keeps it as the outcome's cause.
    int FinishFailed(const std::string& message);
    void KeepUnchangedItems();
    void CollectUnstorableCharacters();

    std::string m_command;
    EditOptions m_options;
    std::string m_password;
    std::string m_path;       // in the system's form
    std::string m_shownPath;  // m_path as UTF-8, for messages
    int m_encrypted = 0;
    bool m_createsFile = false;
    bool m_createsClassification = false;
    std::string m_tag;
    platform::FileLock m_lock;
    std::unique_ptr<XmlDocument> m_doc;
    std::unique_ptr<ProfileExchange> m_exchange;
    std::unique_ptr<XmlProfile> m_item;
    std::unique_ptr<ClassificationBlock> m_block;
    std::unique_ptr<ClassificationBlock> m_loaded;  // the block as loaded, never edited
    ClassificationImage m_loadedImage;              // the classification as loaded
    bool m_hadMisc = false;                         // it held a "Misc" element
    XmlNode* m_classification = nullptr;
    DocumentImage m_before;
    std::string m_previousBytes;  // the file as it was, for --backup
    EditScope m_scope;
    std::vector<InputLoss> m_losses;
    std::vector<InputLoss> m_unstorable;  // characters of the document without a GBK form
    std::vector<std::string> m_notes;
    DocumentDiff m_diff;
    EditOutcome m_outcome;
    bool m_storeRefused = false;  // StoreFailed told a store the tree refused
};

}  // namespace tool
}  // namespace velmora

#endif
