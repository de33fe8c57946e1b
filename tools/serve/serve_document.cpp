/*
 * Answers a page's requests about one configuration document with JSON: what the document holds,
 * and previews or saves of edits to it. Probe must succeed first, because it fills in the name,
 * path and encryption state that the other methods use. Each request reads the file anew, and
 * Describe sends a fingerprint of its bytes that the page returns with an edit. Edit runs previews
 * and saves along the same path and refuses when the file no longer has that fingerprint. A few
 * document images are kept by fingerprint, so that such a refusal can also show what changed.
 */
#include "tools/serve/serve_document.h"

#include <cstring>
#include <memory>
#include <new>

#include "brokercfg/classification_block.h"
#include "brokercfg/config_document.h"
#include "brokercfg/host_table.h"
#include "brokercfg/wt_def_info.h"
#include "crypto/md5.h"
#include "crypto/secure_clear.h"
#include "litexml/xml_document.h"
#include "platform/services.h"
#include "tools/check/document_check.h"
#include "tools/command_line/terminal_text.h"
#include "tools/command_line/tool_command.h"
#include "tools/documents/classification_list.h"
#include "tools/documents/document_args.h"
#include "tools/documents/document_file.h"
#include "tools/documents/host_lists.h"
#include "tools/edit/edit_session.h"
#include "tools/input/json_input.h"
#include "tools/input/section_records.h"
#include "tools/output/json_writer.h"
#include "tools/output/record_view.h"
#include "tools/serve/serve_edits.h"
#include "velmora/velmora.h"

namespace velmora {
namespace tool {

namespace {

// Rows a client reads of a host list; the page marks the rows after them.
constexpr int kClientHostRows = VELMORA_MAX_HOSTS;
// Fingerprints whose document is kept for the difference of a stale save.
constexpr size_t kRememberedImages = 8;
// How long a save waits for another run's lock.
constexpr unsigned kServeLockWaitSeconds = 2;

HttpResponseData JsonAnswer(int status, const std::string& body) {
    HttpResponseData res;
    res.status = status;
    res.body = body;
    return res;
}

// The error member is a short fixed code such as "stale" or "busy", and message is the sentence
// for a person. Answers that carry more members, like the stale and refused ones, build their own
// object with the same two first.
HttpResponseData ErrorAnswer(int status, const char* error, const std::string& message) {
    JsonWriter w;
    w.BeginObject();
    w.StringMember("error", error);
    w.StringMember("message", message);
    w.EndObject();
    return JsonAnswer(status, w.Text());
}

// The hash covers the file's bytes as they are stored, so a rewrite that changes any byte but no
// value still counts as a change. The buffer holds 32 hexadecimal digits and the terminator.
std::string Fingerprint(const std::string& bytes) {
    char hex[33];
    Md5Hex(reinterpret_cast<const unsigned char*>(bytes.data()),
           static_cast<unsigned>(bytes.size()), hex);
    return hex;
}

void WriteLines(JsonWriter& w, const std::string& key, const std::vector<std::string>& lines) {
    w.Key(key);
    w.BeginArray();
    for (const std::string& line : lines)
        w.String(line);
    w.EndArray();
}

// Writes one object from two readings of the same block: the client's record, through WtDefInfo,
// gives the entrust part and its counts, and the section rows give the host lists and "records". A
// classification that cannot be read ends after "found": false; one that can has no "found"
// member.
void WriteClassification(JsonWriter& w, XmlDocument& doc, const ClassificationInfo& info,
                         int encrypted) {
    std::unique_ptr<ClassificationBlock> block(new ClassificationBlock());
    const ClassificationRead read = ReadClassification(doc, info.tag.c_str(), *block);
    // Thrown and not written as a member, because the answer is half built at this point and lack
    // of memory says nothing about the classification.
    if (read == ClassificationRead::kOutOfMemory)
        throw std::bad_alloc();
    w.BeginObject();
    w.StringMember("name", GbkToUtf8(info.name.c_str()));
    w.StringMember("tag", GbkToUtf8(info.tag.c_str()));
    if (read != ClassificationRead::kRead) {
        w.BoolMember("found", false);
        w.EndObject();
        return;
    }
    std::unique_ptr<WtDefInfo> entrust(new WtDefInfo());
    FillWtDefInfo(*block, *entrust, encrypted);
    const EntrustView view = ViewEntrust(*entrust);
    w.Key("counts");
    w.BeginObject();
    // Every host of each list as the document holds it, in the form "hosts --json" writes
    // and an edit takes back unchanged.
    std::vector<std::vector<SectionRow>> lists;
    // The site type serves as an index into kRecordSections, so the host sections must stand in
    // that table at the positions of their site types.
    for (const HostList& list : kHostLists) {
        lists.push_back(ViewSectionRows(kRecordSections[static_cast<int>(list.siteType)], *block));
        w.IntegerMember(list.key, static_cast<int64_t>(lists.back().size()));
    }
    w.IntegerMember("accountTypes", static_cast<int64_t>(view.accountTypes.size()));
    w.IntegerMember("securityTypes", static_cast<int64_t>(view.securityTypes.size()));
    w.IntegerMember("branches", static_cast<int64_t>(view.branches.size()));
    w.EndObject();
    w.Key("hosts");
    w.BeginObject();
    // Entry i of lists belongs to entry i of kHostLists, since the loop above filled it in that
    // order. Both loops must keep walking the same table.
    for (size_t i = 0; i < lists.size(); ++i) {
        w.Key(kHostLists[i].key);
        WriteSectionJson(w, kRecordSections[static_cast<int>(kHostLists[i].siteType)], lists[i]);
    }
    w.EndObject();
    WriteEntrustJson(w, view);
    // The records as the library reads them, every one, in the form "records --json" writes
    // and an edit takes.
    w.Key("records");
    w.BeginObject();
    for (const RecordSection& section : kRecordSections) {
        if (section.part < kPartLoginMode)
            continue;  // the host lists, above
        w.Key(section.key);
        WriteSectionJson(w, section, ViewSectionRows(section, *block));
    }
    w.EndObject();
    w.EndObject();
}

// What the page edits: the columns of a host list and of each record section, and the rows
// a client reads of them (0: no limit).
void WriteEditSchema(JsonWriter& w) {
    w.Key("schema");
    w.BeginObject();
    w.Key("hosts");
    w.BeginObject();
    // The columns of the site section stand for every host list, so the host lists must go on
    // sharing one set of columns for the page's table to fit them.
    const RecordSection& hosts = kRecordSections[kPartSite];
    w.IntegerMember("clientRows", ClientRows(hosts));
    w.Key("columns");
    w.BeginArray();
    // The page edits texts and numbers; TradVer stays as each host holds it.
    for (int c = 0; c < hosts.columnCount; ++c) {
        // Every kind but text is announced as a number below, so a yes/no column that was not
        // skipped here would be offered as a number.
        if (hosts.columns[c].kind == ColumnKind::kYesNo)
            continue;
        w.BeginObject();
        w.StringMember("key", hosts.columns[c].jsonKey);
        w.StringMember("title", hosts.columns[c].key);
        w.BoolMember("number", hosts.columns[c].kind != ColumnKind::kText);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    w.Key("sections");
    w.BeginArray();
    for (const RecordSection& section : kRecordSections) {
        // The host sections come before kPartLoginMode and are already described by the "hosts"
        // member.
        if (section.part < kPartLoginMode)
            continue;
        w.BeginObject();
        w.StringMember("key", section.key);
        w.StringMember("element", section.element);
        w.StringMember("arrayKey", section.arrayKey);
        w.StringMember("title", section.plural);
        w.IntegerMember("clientRows", ClientRows(section));
        w.Key("columns");
        w.BeginArray();
        for (int c = 0; c < section.columnCount; ++c) {
            w.BeginObject();
            w.StringMember("key", section.columns[c].jsonKey);
            w.StringMember("title", section.columns[c].key);
            w.BoolMember("number", section.columns[c].kind != ColumnKind::kText);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

// The watermark state of the document from the check's findings.
const char* WatermarkState(int encrypted, const CheckResult& check) {
    if (!encrypted)
        return "not encrypted";
    // The first finding of either kind decides. "matches" is what remains when the list holds
    // neither, so both strings must stay spelled as the check spells them.
    for (const Problem& p : check.problems) {
        if (std::string(p.kind) == "no-watermark")
            return "missing";
        if (std::string(p.kind) == "watermark-mismatch")
            return "mismatch";
    }
    return "matches";
}

// A string member of a request, or null.
const std::string* TextMember(const JsonInput& request, const char* name) {
    // A member of another kind is treated like one left out: {"tag": 5} gives null, just as {}
    // does. The pointer leads into the request and is good only while the request lives.
    const JsonInput* member = request.Member(name);
    return member != nullptr && member->kind == JsonInput::kString ? &member->text : nullptr;
}

}  // namespace

ServedDocument::ServedDocument(const std::string& file, const std::string& password, bool backup)
    : m_file(file), m_password(password), m_backup(backup) {}

// The password is kept for the object's whole life, since each request loads the document again,
// and is forgotten here.
ServedDocument::~ServedDocument() { ForgetPassword(m_password); }

// Runs before serving and reports to the console with an exit code, not as an HTTP answer. A
// document that does not load ends the start here, whereas Describe reports the same state later
// as "loaded": false, so the page can show what broke.
int ServedDocument::Probe() {
    const DocumentName name = ResolveDocumentName(m_file);
    if (!name.refused.empty())
        return Fail(name.refused);
    m_name = name;
    m_path = name.path;
    m_shownPath = PathToUtf8(m_path);
    m_encrypted = name.encrypted;
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    const XmlLoadStatus load = LoadNamedDocument(doc, name, m_password);
    if (load == XmlLoadStatus::kOutOfMemory)
        throw std::bad_alloc();
    if (load != XmlLoadStatus::kLoaded)
        return Fail(LoadFailureMessage(m_path, load));
    return kExitSuccess;
}

// On false *fingerprint keeps its old value, and callers that must not go on using it have to
// clear it themselves.
bool ServedDocument::ReadFingerprint(std::string* fingerprint) {
    std::string bytes;
    if (ReadDocumentFile(m_path, bytes) != XmlLoadStatus::kLoaded)
        return false;
    *fingerprint = Fingerprint(bytes);
    // The bytes are the whole document, so they are wiped once hashed and not left in freed
    // memory.
    SecureClear(&bytes[0], bytes.size());
    return true;
}

// The list runs from the oldest to the newest. A fingerprint already present is taken out first
// and goes back in at the end: with a to h held, remembering c again leaves eight entries with c
// last, and remembering i then drops a.
void ServedDocument::Remember(const std::string& fingerprint, const DocumentImage& image) {
    for (size_t i = 0; i < m_images.size(); ++i) {
        if (m_images[i].first == fingerprint) {
            m_images.erase(m_images.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (m_images.size() >= kRememberedImages)
        m_images.erase(m_images.begin());
    m_images.emplace_back(fingerprint, image);
}

// The pointer leads into m_images, so the next call of Remember may leave it dangling.
const DocumentImage* ServedDocument::Remembered(const std::string& fingerprint) const {
    for (const auto& entry : m_images) {
        if (entry.first == fingerprint)
            return &entry.second;
    }
    return nullptr;
}

// An unreadable file is an error answer, but one that is read and does not load still gives status
// 200, with "loaded" false, the reason, no classifications and the check's findings.
HttpResponseData ServedDocument::Describe() {
    std::string bytes;
    const XmlLoadStatus read = ReadDocumentFile(m_path, bytes);
    if (read != XmlLoadStatus::kLoaded)
        return ErrorAnswer(500, "unreadable", LoadFailureMessage(m_path, read));
    const std::string fingerprint = Fingerprint(bytes);
    // The check works on the same bytes as the fingerprint, so it has to run before they are
    // wiped.
    const CheckResult check = CheckDocumentFile(bytes, m_encrypted, m_password.c_str());
    SecureClear(&bytes[0], bytes.size());

    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    const XmlLoadStatus load = LoadNamedDocument(doc, m_name, m_password);
    if (load == XmlLoadStatus::kOutOfMemory)
        throw std::bad_alloc();

    JsonWriter w;
    w.BeginObject();
    WriteDocumentMembers(w, m_path, m_encrypted);
    w.StringMember("form", DescribeDocumentForm(m_encrypted));
    w.StringMember("fingerprint", fingerprint);
    w.StringMember("watermark", WatermarkState(m_encrypted, check));
    w.IntegerMember("clientHostRows", kClientHostRows);
    w.BoolMember("backup", m_backup);
    WriteEditSchema(w);
    w.BoolMember("loaded", load == XmlLoadStatus::kLoaded);
    if (load != XmlLoadStatus::kLoaded)
        w.StringMember("loadError", LoadFailureMessage(m_path, load));
    w.Key("classifications");
    w.BeginArray();
    if (load == XmlLoadStatus::kLoaded) {
        for (const ClassificationInfo& info : ListClassifications(doc))
            WriteClassification(w, doc, info, m_encrypted);
    }
    w.EndArray();
    w.IntegerMember("errors", check.errors);
    w.IntegerMember("warnings", check.warnings);
    w.Key("findings");
    WriteProblemsJson(w, check.problems);
    w.EndObject();
    // The image is stored under the fingerprint just sent to the page. A later edit that brings it
    // back can then be compared with the document as the page saw it.
    if (load == XmlLoadStatus::kLoaded)
        Remember(fingerprint, ImageOfDocument(doc));
    return JsonAnswer(200, w.Text());
}

// The parameter now is the current document if the caller has it loaded, or null to have it loaded
// here. The "diff" member is left out when the page's version is no longer remembered or the
// current file does not load; the refusal itself does not depend on it.
HttpResponseData ServedDocument::StaleAnswer(const std::string& loaded, const std::string& current,
                                             XmlDocument* now) {
    JsonWriter w;
    w.BeginObject();
    w.StringMember("error", "stale");
    w.StringMember("message", m_shownPath +
                                  " has changed since the page loaded it; nothing was written. "
                                  "Reload the page to edit what it holds now.");
    w.StringMember("fingerprint", current);
    // Declared outside the condition because now may point to it until the difference is written.
    XmlDocument fresh(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    if (now == nullptr && LoadNamedDocument(fresh, m_name, m_password) == XmlLoadStatus::kLoaded)
        now = &fresh;
    const DocumentImage* before = Remembered(loaded);
    if (before != nullptr && now != nullptr)
        WriteLines(w, "diff",
                   DiffLines(DiffDocuments(*before, ImageOfDocument(*now), nullptr, ""), ""));
    w.EndObject();
    return JsonAnswer(409, w.Text());
}

// The request's shape is checked before the session opens anything. The edit object supplies what
// differs between kinds of edit, in this order: Read takes the request, Losses and CellOf explain
// refusals, Apply changes the session's document. Failures after the open answer 409 or 422.
HttpResponseData ServedDocument::Edit(const std::string& body, bool save, ServedEdit& edit) {
    JsonInput request;
    std::string error;
    if (!ParseJsonInput(body, request, &error))
        return ErrorAnswer(400, "malformed", "the request is not JSON: " + error);
    if (request.kind != JsonInput::kObject)
        return ErrorAnswer(400, "malformed", "the request is not a JSON object");
    const std::string* tag = TextMember(request, "tag");
    const std::string* loaded = TextMember(request, "fingerprint");
    if (tag == nullptr || loaded == nullptr)
        return ErrorAnswer(400, "malformed", "the request needs tag and fingerprint (strings)");
    if (!edit.Read(request, body, &error))
        return ErrorAnswer(400, "malformed", error);

    EditOptions options;
    // A preview is a dry run through the same checks and the same Apply and Finish, so it meets
    // the refusals a save would meet on the same document.
    options.dryRun = !save;
    options.backup = m_backup;
    // A request may override the server's backup setting for itself. Without the member that
    // setting holds, and a value of the wrong kind is refused so that a wish about backups is not
    // silently dropped.
    if (const JsonInput* backup = request.Member("backup")) {
        if (backup->kind != JsonInput::kBool)
            return ErrorAnswer(400, "malformed", "backup is true or false");
        options.backup = backup->boolean;
    }
    options.waitSeconds = kServeLockWaitSeconds;
    EditSession session(save ? "serve save" : "serve preview", options);
    std::string current;
    // Open gives no more than an exit code, so the cause is worked out afterwards, from the most
    // telling to the least: a changed file, then a lock that is present, then a general answer.
    if (session.Open(m_file, m_password, tag) != kExitSuccess) {
        // A document changed by another program (a classification removed, the file
        // broken) is told as such.
        if (ReadFingerprint(&current) && current != *loaded)
            return StaleAnswer(*loaded, current, nullptr);
        // The lock file stands while another run holds it.
        const std::string lock = m_path + ".lock";
        // The name must be the one the session uses for its lock file. The question is asked for a
        // save alone; a preview that cannot open gets the general answer.
        if (save && platform::DefaultServices().files.QueryPresence(lock.c_str()) ==
                        platform::PathPresence::kPresent)
            return ErrorAnswer(409, "busy",
                               "another velmora run is editing " + m_shownPath + " (its lock " +
                                   PathToUtf8(lock) +
                                   " is held); nothing was written. Save again "
                                   "when it is done.");
        return ErrorAnswer(409, "not-opened",
                           "the edit could not start: the document is being edited by another "
                           "velmora run, no longer loads, or lacks the classification (the "
                           "console of velmora serve tells why); nothing was written");
    }

    // The file as it is now, under the lock for a save, against the file the page loaded.
    if (!ReadFingerprint(&current))
        return ErrorAnswer(409, "not-opened", m_shownPath + " cannot be read; nothing was written");
    // Compared after Open and not before it: for a save the lock is then held, so no other velmora
    // run can change the file between this test and Finish. The session's document is passed along
    // to spare a second load.
    if (current != *loaded)
        return StaleAnswer(*loaded, current, &session.Document());

    // What the save would not store as given, each at its row and column.
    const std::vector<InputLoss> losses = edit.Losses(session);
    // Any loss stops the edit before Apply, in a preview too, and all of them are listed at once
    // so that the page can mark every cell in one go.
    if (!losses.empty()) {
        JsonWriter w;
        w.BeginObject();
        w.StringMember("error", "refused");
        w.StringMember("message", "nothing was written: " + std::to_string(losses.size()) +
                                      (losses.size() == 1 ? " value" : " values") +
                                      " would not be stored as given");
        w.Key("cells");
        w.BeginArray();
        for (const InputLoss& loss : losses) {
            w.BeginObject();
            size_t row = 0;
            std::string column;
            // A loss that belongs to a whole row has an empty column, so its cell has "row" and
            // "message" alone. One that fits no row keeps just the message.
            if (edit.CellOf(loss.place, &row, &column)) {
                w.IntegerMember("row", static_cast<int64_t>(row));
                if (!column.empty())
                    w.StringMember("column", column);
            }
            w.StringMember("message", loss.what);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
        return JsonAnswer(422, w.Text());
    }

    std::string done;
    // Finish runs only when Apply has succeeded, and the difference is read from the session after
    // both.
    if (edit.Apply(session, *tag, &done) != kExitSuccess || session.Finish(done) != kExitSuccess)
        return ErrorAnswer(409, "not-written",
                           "the edit was refused or the save failed (the console of velmora "
                           "serve tells why); the file was left as it was");

    JsonWriter w;
    w.BeginObject();
    // A save that changes nothing succeeds with status 200 but "saved" false, as a preview does.
    w.BoolMember("saved", save && !session.Diff().Empty());
    w.StringMember("summary", DiffSummary(session.Diff()));
    WriteLines(w, "diff", DiffLines(session.Diff(), ""));
    w.Key("changes");
    WriteDiffJson(w, session.Diff());
    // A preview leaves the file alone, so its fingerprint still holds. After a save the file is
    // hashed again, and if that fails the value is cleared, because the old one would describe
    // bytes that have been replaced.
    std::string fingerprint = current;
    if (save && !ReadFingerprint(&fingerprint))
        fingerprint.clear();
    w.StringMember("fingerprint", fingerprint);
    w.EndObject();
    if (save && !fingerprint.empty()) {
        // The document as saved, read back, for a later stale save's difference.
        XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
        // A failed load here does not alter the answer, since the save is already done. All that
        // is lost is the difference a later stale save could have shown.
        if (LoadNamedDocument(doc, m_name, m_password) == XmlLoadStatus::kLoaded)
            Remember(fingerprint, ImageOfDocument(doc));
    }
    return JsonAnswer(200, w.Text());
}

}  // namespace tool
}  // namespace velmora
