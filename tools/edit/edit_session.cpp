#include "tools/edit/edit_session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "brokercfg/config_document.h"
#include "crypto/secure_clear.h"
#include "litexml/xml_document.h"
#include "litexml/xml_profile.h"
#include "platform/code_page.h"
#include "platform/file_probe.h"
#include "platform/services.h"
#include "support/text.h"
#include "tools/command_line/terminal_text.h"
#include "tools/command_line/tool_command.h"
#include "tools/documents/classification_list.h"
#include "tools/documents/document_args.h"
#include "tools/documents/document_file.h"
#include "tools/documents/document_open.h"
#include "tools/documents/document_text.h"
#include "tools/documents/input_text.h"
#include "tools/documents/standard_streams.h"
#include "tools/documents/text_file.h"

namespace velmora {
namespace tool {

namespace {

const char* DescribeReplaceStatus(platform::ReplaceStatus status) {
    using platform::ReplaceStatus;
    switch (status) {
    case ReplaceStatus::kOk: return "written";
    case ReplaceStatus::kDevice:
    case ReplaceStatus::kFifo:
    case ReplaceStatus::kSocket:
    case ReplaceStatus::kFolder: return "not a regular file (a folder, FIFO, device or socket)";
    case ReplaceStatus::kUnresolvedLink: return "a symbolic link that leads nowhere";
    case ReplaceStatus::kDenied:
    case ReplaceStatus::kReadOnly: return "permission denied, or the file is locked or read-only";
    case ReplaceStatus::kFolderMissing: return "the folder does not exist";
    case ReplaceStatus::kNameTooLong: return "the name is too long";
    case ReplaceStatus::kNoSpace: return "no space left on the disk";
    case ReplaceStatus::kInUse:
        return "held open by another program, which does not let it be replaced";
    case ReplaceStatus::kOutOfMemory: throw std::bad_alloc();
    default: return "the file could not be written";
    }
}

// The document's whole file, raw, through the files service.
bool ReadRawFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::unique_ptr<platform::FileReader> reader;
    if (platform::DefaultServices().files.OpenForReading(path.c_str(), &reader) !=
        platform::ReadOpenStatus::kOpened)
        return false;
    const int64_t size = reader->Size();
    if (size < 0 || size > kMaxDocumentFileBytes)
        return false;
    bytes.resize(static_cast<size_t>(size));
    return reader->Read(&bytes[0], bytes.size()) == size;
}

bool IsElement(XmlDocument& doc, XmlNode* node) {
    const int type = doc.GetNodeType(node);
    return type == kXmlElement || type == kXmlEmptyElement;
}

// The next node of a walk of the whole tree in document order; null at the end.
XmlNode* NextInWalk(XmlDocument& doc, XmlNode* node) {
    if (XmlNode* child = doc.GetFirstChild(node))
        return child;
    while (node != nullptr) {
        if (XmlNode* next = doc.GetNextSibling(node))
            return next;
        node = doc.GetParent(node);
    }
    return nullptr;
}

// Whether a name or value of the tree holds a "?", which a character without a GBK form
// becomes when the tree is loaded in GBK.
bool HoldsQuestionMark(XmlDocument& doc) {
    for (XmlNode* node = doc.GetFirstChild(nullptr); node != nullptr;
         node = NextInWalk(doc, node)) {
        const char* name = doc.GetNodeName(node);
        if (name != nullptr && std::strchr(name, '?') != nullptr)
            return true;
        for (XmlAttribute* a = doc.GetFirstAttribute(node); a != nullptr;
             a = doc.GetNextAttribute(a)) {
            const char* value = doc.GetAttributeValue(a);
            if (value != nullptr && std::strchr(value, '?') != nullptr)
                return true;
        }
    }
    return false;
}

// Where a node stands, in the tool's terms: "classification HYZQ, Site item 2" inside a
// classification, else the path of element names.
std::string DescribeNode(XmlDocument& doc, XmlNode* node) {
    std::vector<XmlNode*> chain;
    for (XmlNode* n = node; n != nullptr; n = doc.GetParent(n))
        chain.insert(chain.begin(), n);
    std::string where;
    for (size_t i = 0; i < chain.size(); ++i) {
        XmlNode* n = chain[i];
        if (!IsElement(doc, n))
            continue;
        const char* name = doc.GetNodeName(n);
        XmlNode* parent = doc.GetParent(n);
        const bool classification =
            NameEquals(name, "ITEM") &&
            (parent == nullptr || NameEquals(doc.GetNodeName(parent), "Classification"));
        if (classification) {
            const char* tag = doc.GetAttribute(n, kQsTagKey);
            where = "classification " + GbkToUtf8(tag != nullptr ? tag : "");
            continue;
        }
        if (NameEquals(name, "ITEM") && parent != nullptr) {
            int index = 0;
            for (XmlNode* s = doc.GetFirstChild(parent); s != nullptr; s = doc.GetNextSibling(s)) {
                if (IsElement(doc, s) && NameEquals(doc.GetNodeName(s), "ITEM"))
                    ++index;
                if (s == n)
                    break;
            }
            where += " item " + std::to_string(index);
            continue;
        }
        if (NameEquals(name, "Classification") || NameEquals(name, kConfigRootName))
            continue;
        where += (where.empty() ? "" : ", ") + GbkToUtf8(name);
    }
    return where.empty() ? "the document" : where;
}

// The characters of utf8 that GBK lacks, each once: ""€" (U+20AC)".
std::string CharactersWithoutGbk(const std::string& utf8, size_t* count) {
    std::string listed;
    std::vector<std::string> seen;
    *count = 0;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + length > utf8.size())
            length = utf8.size() - i;
        const std::string character = utf8.substr(i, length);
        i += length;
        bool lossless = true;
        Utf8ToGbk(character, &lossless);
        if (lossless)
            continue;
        ++*count;
        bool known = false;
        for (const std::string& s : seen)
            known = known || s == character;
        if (known)
            continue;
        seen.push_back(character);
        uint32_t code = lead < 0x80   ? lead
                        : lead < 0xE0 ? lead & 0x1Fu
                        : lead < 0xF0 ? lead & 0x0Fu
                                      : lead & 0x07u;
        for (size_t k = 1; k < character.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(character[k]) & 0x3Fu);
        char hex[16];
        std::snprintf(hex, sizeof(hex), "U+%04X", static_cast<unsigned>(code));
        if (!listed.empty())
            listed += ", ";
        listed += "\"" + character + "\" (" + hex + ")";
    }
    return listed;
}

// Line and column (in characters) of each character of a UTF-8 text that GBK lacks, in
// text order.
std::vector<InputPlace> PlacesWithoutGbk(const std::string& text, const std::string& file) {
    std::vector<InputPlace> places;
    int line = 1;
    int column = 1;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + length > text.size())
            length = text.size() - i;
        if (lead == '\n') {
            ++line;
            column = 1;
            ++i;
            continue;
        }
        if (lead >= 0x80) {
            bool lossless = true;
            Utf8ToGbk(text.substr(i, length), &lossless);
            if (!lossless) {
                InputPlace place;
                place.file = file;
                place.line = line;
                place.column = column;
                places.push_back(place);
            }
        }
        i += length;
        ++column;
    }
    return places;
}

// The stored text of a document (XmlDocument::SaveToBlock), released when it goes, on every
// way out; cleared first when it is to be enciphered.
class StoredText {
public:
    explicit StoredText(bool secret) : m_secret(secret) {}
    ~StoredText() {
        if (m_secret && m_block != nullptr)
            SecureClear(m_block, static_cast<size_t>(m_length));
        delete[] m_block;
    }
    StoredText(const StoredText&) = delete;
    StoredText& operator=(const StoredText&) = delete;

    XmlSaveStatus Make(XmlDocument& doc) { return doc.SaveToBlock(&m_block, &m_length, m_secret); }
    const char* Text() const { return reinterpret_cast<const char*>(m_block); }
    int Length() const { return m_length; }

private:
    bool m_secret;
    unsigned char* m_block = nullptr;
    int m_length = 0;
};

}  // namespace

const std::vector<OptionDef> kEditOptions = {
    {"--dry-run", false},   {"--backup", false, true}, {"--create", false},
    {"--allow-cut", false}, {"--wait", true},          kTwinOption,
};

bool ReadEditOptions(const ParsedArguments& parsed, EditOptions& options, std::string* error) {
    options = EditOptions();
    options.dryRun = parsed.Has("--dry-run");
    options.create = parsed.Has("--create");
    options.allowCut = parsed.Has("--allow-cut");
    options.backup = parsed.Has("--backup");
    options.twin = parsed.Has("--twin");
    if (const std::string* suffix = parsed.Value("--backup")) {
        if (suffix->empty() || suffix->find_first_of("/\\") != std::string::npos) {
            if (error != nullptr)
                *error = "--backup=SUFFIX takes a suffix such as .bak or ~ (no folder)";
            return false;
        }
        // In the system's form, as the document's path it is added to.
        if (!ArgumentToPath(*suffix, &options.backupSuffix, error))
            return false;
    }
    if (const std::string* wait = parsed.Value("--wait")) {
        char* end = nullptr;
        const unsigned long seconds = std::strtoul(wait->c_str(), &end, 10);
        if (wait->empty() || end == nullptr || *end != '\0' || (*wait)[0] == '-' ||
            seconds > 3600) {
            if (error != nullptr)
                *error = "--wait takes a number of seconds from 0 to 3600, not \"" + *wait + "\"";
            return false;
        }
        options.waitSeconds = static_cast<unsigned>(seconds);
    }
    return true;
}

std::string DescribePlace(const InputPlace& place) {
    std::string text = place.file;
    if (place.line > 0) {
        text += ":" + std::to_string(place.line);
        if (place.column > 0)
            text += ":" + std::to_string(place.column);
    }
    return text;
}

EditSession::EditSession(const std::string& command, const EditOptions& options)
    : m_command(command), m_options(options) {}

EditSession::~EditSession() {
    // The block and the profile hold on to the document and the exchange: they go first.
    m_block.reset();
    m_item.reset();
    m_exchange.reset();
    m_doc.reset();
    ForgetPassword(m_password);
    // An encrypted file's bytes are no secret, but cleared all the same; a plain file's text
    // is no secret at all.
    if (m_encrypted && !m_previousBytes.empty())
        SecureClear(&m_previousBytes[0], m_previousBytes.size());
}

XmlDocument& EditSession::Document() { return *m_doc; }

int EditSession::Open(const std::string& file, const std::string& password,
                      const std::string* tag) {
    m_password = password;
    if (tag != nullptr && tag->empty() && !m_options.allowCut)
        return Fail(
            "--tag is empty: a classification without a tag is found by no client; "
            "nothing was written (give --allow-cut to write it anyway)");
    if (IsStandardStream(file))
        return UsageError(m_command,
                          "FILE cannot be - for an edit: the document is written back where it "
                          "was read from");
    const DocumentName name = ResolveDocumentName(file, m_options.twin);
    if (!name.refused.empty())
        return Fail(name.refused);
    m_path = name.path;
    m_shownPath = PathToUtf8(m_path);
    m_encrypted = name.encrypted;

    // An input may be a pipe; a document that is edited is written back where it was read.
    if (platform::DefaultServices().files.ProbeForReading(m_path.c_str()) ==
        platform::ReadOpenStatus::kNotRegularFile)
        return Fail(m_shownPath + ": " + DescribeReplaceStatus(platform::ReplaceStatus::kFifo) +
                    "; the file was left unchanged");
    if (!m_options.dryRun) {
        const std::string lockPath = m_path + ".lock";
        const platform::FileLockStatus lock =
            m_lock.Acquire(lockPath.c_str(), m_options.waitSeconds * 1000u);
        if (lock == platform::FileLockStatus::kBusy)
            return Fail(m_shownPath + ": another velmora run is editing it (its lock " +
                        PathToUtf8(lockPath) + " was held for " +
                        std::to_string(m_options.waitSeconds) + " s); the file was left unchanged");
        // The lock file lies beside the document: a folder that takes no lock file takes
        // no saved document either, and is told in the same words as a failed save.
        if (lock == platform::FileLockStatus::kFolderMissing)
            return Fail(m_shownPath + ": the folder does not exist; the file was left unchanged");
        if (lock == platform::FileLockStatus::kDenied)
            return Fail(m_shownPath + ": " +
                        DescribeReplaceStatus(platform::ReplaceStatus::kDenied) +
                        "; the file was left unchanged");
        if (lock != platform::FileLockStatus::kLocked)
            return Fail(m_shownPath + ": its lock " + PathToUtf8(lockPath) + " cannot be taken (" +
                        platform::DescribeFileLockStatus(lock) + "); the file was left unchanged");
    }

    platform::FileApi& files = platform::DefaultServices().files;
    m_doc.reset(new XmlDocument(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage));
    if (files.QueryPresence(m_path.c_str()) == platform::PathPresence::kAbsent) {
        if (!m_options.create)
            return Fail(m_shownPath + ": file not found (give --create to make it)");
        m_createsFile = true;
    } else {
        const XmlLoadResult load = LoadConfigDocumentWithResult(*m_doc, m_path.c_str(), m_encrypted,
                                                                m_password.c_str(), files);
        if (load.status == XmlLoadStatus::kOutOfMemory)
            throw std::bad_alloc();
        if (load.status != XmlLoadStatus::kLoaded)
            return Fail(LoadFailureMessage(m_path, load.status) + "; the file was left unchanged");
        if (m_doc->HasUnreadTail())
            return Fail(UnreadTailMessage(m_path, *m_doc) + "; the file was left unchanged");
        if (m_options.backup && !ReadRawFile(m_path, m_previousBytes))
            return Fail(m_shownPath +
                        ": the file could not be read again for its backup; the file "
                        "was left unchanged");
        // A text kept byte for byte (GBK, Big5, no declaration) is saved as it was read:
        // only a converted one can hold characters that GBK lacks.
        if (load.Converted())
            CollectUnstorableCharacters();
    }
    m_before = ImageOfDocument(*m_doc);

    if (tag == nullptr)
        return kExitSuccess;
    m_tag = ArgumentToGbk(tag->c_str());
    int outOfMemory = 0;
    m_classification = FindClassification(*m_doc, m_tag.c_str(), &outOfMemory);
    if (outOfMemory != 0)
        throw std::bad_alloc();
    if (m_classification == nullptr) {
        if (!m_options.create)
            return Fail(ClassificationNotFoundMessage(*m_doc, m_path, *tag) +
                        "; give --create to add it");
        // A new file gets the form of the client's documents, ProfileOfSystem/Classification/
        // ITEM, rather than the lone classification the exports' first write makes.
        if (m_createsFile &&
            m_doc->MakePath("//Classification", kXmlElement, kXmlAddDefault) == nullptr)
            throw std::bad_alloc();
        m_classification = AddClassification(*m_doc, m_tag.c_str());
        if (m_classification == nullptr)
            throw std::bad_alloc();
        m_createsClassification = true;
    }
    m_exchange.reset(new ProfileExchange(m_doc.get(), 1, 0));
    m_item.reset(new XmlProfile(m_exchange.get(), m_classification));
    m_block.reset(new ClassificationBlock());
    m_loaded.reset(new ClassificationBlock());
    if (ExchangeClassification(*m_item, *m_block) == 0 ||
        ExchangeClassification(*m_item, *m_loaded) == 0)
        throw std::bad_alloc();
    m_loadedImage = ImageOfClassification(*m_doc, m_classification);
    m_hadMisc = FindChildElement(*m_doc, m_classification, "Misc") != nullptr;
    return kExitSuccess;
}

int EditSession::StoreBlock() {
    // What was stored is not the whole edit: nothing is saved.
    if (StoreClassification(*m_item, *m_block) == 0) {
        if (m_exchange->ChangeFailed())
            return StoreFailed(*m_exchange);
        throw std::bad_alloc();
    }
    KeepUnchangedItems();
    return kExitSuccess;
}

namespace {

// The records of list that equal a record of loaded, matched in order: for each record of
// list the index of its twin in loaded, or -1. Records start zero-filled, so whole records
// compare. A twin is looked for among the next kMatchWindow records only.
template <typename Record>
std::vector<int> MatchRecords(RecordList<Record>& list, RecordList<Record>& loaded) {
    std::vector<const Record*> old;
    for (auto pos = loaded.GetHeadPosition(); pos != nullptr;)
        old.push_back(&loaded.GetNext(pos));
    std::vector<int> match;
    size_t next = 0;
    for (auto pos = list.GetHeadPosition(); pos != nullptr;) {
        const Record& r = list.GetNext(pos);
        int found = -1;
        for (size_t i = next; i < old.size() && i < next + kMatchWindow && found < 0; ++i) {
            if (std::memcmp(old[i], &r, sizeof(Record)) == 0)
                found = static_cast<int>(i);
        }
        if (found >= 0)
            next = static_cast<size_t>(found) + 1;
        match.push_back(found);
    }
    return match;
}

}  // namespace

void EditSession::KeepUnchangedItems() {
    // The storing pass makes every section and "Misc"/"Option"; in a classification that
    // lacked one and whose records there the edit left empty (or its options as they were),
    // the new element is taken out again: a write adds nothing the edit did not ask for.
    if (!m_createsClassification) {
        for (int part = 0; part < kPartSectionCount; ++part) {
            XmlNode* section = FindChildElement(*m_doc, m_classification, DiffPartName(part));
            if (!m_loadedImage.sections[part].present && section != nullptr &&
                m_doc->GetFirstChild(section) == nullptr)
                m_doc->RemoveNode(section);
        }
        XmlNode* misc = FindChildElement(*m_doc, m_classification, "Misc");
        if (!m_loadedImage.hasOption && misc != nullptr &&
            std::memcmp(&m_block->options, &m_loaded->options, sizeof(LoginOptions)) == 0)
            m_doc->RemoveNode(m_hadMisc ? FindChildElement(*m_doc, misc, "Option") : misc);
    }
    // A record left as it was loaded gets its element's attributes back as they were.
    std::vector<int> matches[kPartSectionCount] = {
        MatchRecords(m_block->listSite, m_loaded->listSite),
        MatchRecords(m_block->listVipSite, m_loaded->listVipSite),
        MatchRecords(m_block->listVipSite2, m_loaded->listVipSite2),
        MatchRecords(m_block->listLoginMode, m_loaded->listLoginMode),
        MatchRecords(m_block->listSecurityMode, m_loaded->listSecurityMode),
        MatchRecords(m_block->listBranch, m_loaded->listBranch),
    };
    for (int part = 0; part < kPartSectionCount; ++part) {
        const SectionImage& loaded = m_loadedImage.sections[part];
        XmlNode* section = FindChildElement(*m_doc, m_classification, DiffPartName(part));
        size_t row = 0;
        for (XmlNode* item = m_doc->GetFirstChild(section); section != nullptr && item != nullptr;
             item = m_doc->GetNextSibling(item)) {
            if (!IsElement(*m_doc, item) || !NameEquals(m_doc->GetNodeName(item), "ITEM"))
                continue;
            const int from = row < matches[part].size() ? matches[part][row] : -1;
            ++row;
            if (from < 0 || static_cast<size_t>(from) >= loaded.items.size())
                continue;
            m_doc->RemoveAllAttributes(item);
            XmlAttribute* last = nullptr;
            for (const AttributeImage& a : loaded.items[static_cast<size_t>(from)].attributes) {
                last = m_doc->InsertAttribute(item, last);
                if (last == nullptr)
                    throw std::bad_alloc();
                m_doc->FillAttribute(last, a.name.c_str(), a.value.c_str());
            }
        }
    }
}

int EditSession::StoreFailed(const ProfileExchange& exchange) {
    XmlNode* node = exchange.GetRefusingNode();
    if (exchange.GetChangeFailure() != ExchangeFailure::kRefused || node == nullptr)
        throw std::bad_alloc();
    m_storeRefused = true;  // Finish writes nothing, also for a caller that goes on to it
    const char* name = m_doc->GetNodeName(node);
    const bool text = m_doc->GetNodeType(node) == kXmlText;
    // Its place: where its name stands in the text the document was parsed from.
    InputPlace place;
    place.file = m_shownPath;
    size_t offset = 0;
    if (m_doc->KeptTextOffset(name, &offset)) {
        std::string contents;
        SecretText deciphered;
        if (ReadDocumentFile(m_path, contents) == XmlLoadStatus::kLoaded &&
            (m_encrypted == 0 || DecipherDocument(contents, m_password.c_str(), deciphered) ==
                                     XmlLoadStatus::kLoaded)) {
            const TextPlace at =
                DocumentText::Decode(m_encrypted != 0 ? deciphered.Get() : contents)
                    .PlaceOf(offset);
            place.line = at.line;
            place.column = at.column;
        }
        if (!contents.empty())
            SecureClear(&contents[0], contents.size());
    }
    const std::string shown = GbkToUtf8(name != nullptr ? name : "");
    return FinishFailed(
        DescribePlace(place) + ": " + DescribeNode(*m_doc, node) + ": " +
        (text ? "the text \"" + shown + "\"" : "the instruction <?" + shown + "?>") +
        " stands where the client looks for its part \"" + shown +
        "\" (children of any type are found by name), so the client reads that part as "
        "empty and nothing can be stored into it; nothing was written");
}

void EditSession::AddLoss(const InputLoss& loss) { m_losses.push_back(loss); }

void EditSession::AddNote(const std::string& note) { m_notes.push_back(note); }

void EditSession::CollectUnstorableCharacters() {
    // The document loaded again into UTF-8, which loses nothing, against the GBK copy that
    // is edited and saved: a value that differs holds characters GBK lacks, which that copy
    // already holds as "?". A copy without any "?" lost nothing, and needs no second load.
    if (!HoldsQuestionMark(*m_doc))
        return;
    XmlDocument whole(kConfigRootName, platform::kCodePageUtf8, kConfigFileCodePage);
    if (LoadConfigDocument(whole, m_path.c_str(), m_encrypted, m_password.c_str(),
                           platform::DefaultServices().files) != XmlLoadStatus::kLoaded)
        return;
    std::vector<InputLoss> found;
    std::vector<size_t> counts;  // characters of each loss
    size_t characters = 0;
    // what: the attribute's name (GBK), "text" or "name".
    auto compare = [&](XmlNode* node, const char* what, const char* gbk, const char* utf8) {
        // A character GBK lacks became "?" in the GBK copy: a value without one lost nothing,
        // which spares the conversion of nearly every value.
        if (gbk == nullptr || std::strchr(gbk, '?') == nullptr)
            return;
        const std::string wide = utf8 != nullptr ? utf8 : "";
        if (GbkToUtf8(gbk) == wide)
            return;
        size_t count = 0;
        const std::string listed = CharactersWithoutGbk(wide, &count);
        if (count == 0)
            return;
        characters += count;
        InputLoss loss;
        loss.place.file = m_shownPath;
        loss.what = DescribeNode(*m_doc, node) + (what[0] != '\0' ? ", " : "") + GbkToUtf8(what) +
                    ": " + listed + " ha" + (count == 1 ? "s" : "ve") + " no GBK form";
        loss.stored = "saved as \"?\"";
        found.push_back(loss);
        counts.push_back(count);
    };
    XmlNode* a = m_doc->GetFirstChild(nullptr);
    XmlNode* b = whole.GetFirstChild(nullptr);
    while (a != nullptr && b != nullptr) {
        const bool text = m_doc->GetNodeType(a) == kXmlText;
        compare(a, text ? "text" : "name", m_doc->GetNodeName(a), whole.GetNodeName(b));
        XmlAttribute* x = m_doc->GetFirstAttribute(a);
        XmlAttribute* y = whole.GetFirstAttribute(b);
        for (; x != nullptr && y != nullptr;
             x = m_doc->GetNextAttribute(x), y = whole.GetNextAttribute(y)) {
            compare(a, m_doc->GetAttributeName(x), m_doc->GetAttributeValue(x),
                    whole.GetAttributeValue(y));
        }
        a = NextInWalk(*m_doc, a);
        b = NextInWalk(whole, b);
    }
    // A plain UTF-8 file gives each character its line and column: they come in the same
    // order as in the walk when the counts agree.
    if (!found.empty() && !m_encrypted &&
        (!m_previousBytes.empty() || ReadRawFile(m_path, m_previousBytes)) &&
        IsValidUtf8(m_previousBytes)) {
        const std::vector<InputPlace> places = PlacesWithoutGbk(m_previousBytes, m_shownPath);
        if (places.size() == characters) {
            size_t next = 0;
            for (size_t i = 0; i < found.size(); ++i) {
                found[i].place = places[next];
                next += counts[i];
            }
        }
    }
    m_unstorable = found;
}

int EditSession::FinishFailed(const std::string& message) {
    m_outcome.kind = EditOutcome::kFailed;
    m_outcome.cause = message;
    return Fail(message);
}

int EditSession::Refuse() {
    std::vector<InputLoss> all = m_losses;
    all.insert(all.end(), m_unstorable.begin(), m_unstorable.end());
    m_outcome.kind = EditOutcome::kRefused;
    m_outcome.refusals = all;
    m_outcome.cause = "nothing was written: " + std::to_string(all.size()) + " value" +
                      (all.size() == 1 ? "" : "s") + " would not be stored as given";
    std::fflush(stdout);
    for (size_t i = 0; i < all.size() && i < kMaxLossesShown; ++i)
        std::fprintf(stderr, "velmora: %s: %s\n", DescribePlace(all[i].place).c_str(),
                     all[i].what.c_str());
    if (all.size() > kMaxLossesShown)
        std::fprintf(stderr, "velmora: ... and %u more\n",
                     static_cast<unsigned>(all.size() - kMaxLossesShown));
    std::fprintf(stderr,
                 "velmora: nothing was written: %u value%s would not be stored as given "
                 "(give --allow-cut to write %s anyway)\n",
                 static_cast<unsigned>(all.size()), all.size() == 1 ? "" : "s",
                 all.size() == 1 ? "it" : "them");
    return kExitFailure;
}

int EditSession::WriteBackup() {
    const std::string backup = m_path + m_options.backupSuffix;
    // A backup is a new file beside the document: a link in its place would send it, and the
    // replacement of what the link leads to, anywhere.
    if (platform::IsSymbolicLink(backup.c_str()) != 0)
        return FinishFailed(
            PathToUtf8(backup) +
            ": the backup could not be written (a symbolic link is in its place, and a "
            "backup is never written through one); " +
            m_shownPath + " was left unchanged");
    std::unique_ptr<platform::FileReplacer> replacer;
    platform::ReplaceStatus status =
        platform::DefaultServices().files.OpenReplacement(backup.c_str(), &replacer);
    if (status == platform::ReplaceStatus::kOk)
        status = replacer->Write(m_previousBytes.data(), m_previousBytes.size());
    if (status == platform::ReplaceStatus::kOk)
        status = replacer->Commit();
    else if (replacer)
        replacer->Discard();
    if (status != platform::ReplaceStatus::kOk)
        return FinishFailed(PathToUtf8(backup) + ": the backup could not be written (" +
                            DescribeReplaceStatus(status) + "); " + m_shownPath +
                            " was left unchanged");
    return kExitSuccess;
}

int EditSession::Finish(const std::string& done) {
    if (m_storeRefused)
        return kExitFailure;  // told by StoreFailed
    if ((!m_losses.empty() || !m_unstorable.empty()) && !m_options.allowCut)
        return Refuse();

    // The document as its save will read back: written to memory and loaded again. That text
    // is what the save writes, so it is made as the save makes it (with the watermark of an
    // encrypted document) and written as it is: the writer runs for both at once.
    if (m_encrypted && StampConfigWatermark(*m_doc) == 0)
        throw std::bad_alloc();
    StoredText text(m_encrypted != 0);
    const XmlSaveStatus stored = text.Make(*m_doc);
    if (stored == XmlSaveStatus::kOutOfMemory)
        throw std::bad_alloc();
    if (stored != XmlSaveStatus::kSaved)
        return FinishFailed(SaveFailureMessage(m_path, stored));
    XmlDocument saved(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    const XmlLoadStatus reload = saved.LoadFromMemoryWithStatus(text.Text(), text.Length());
    if (reload == XmlLoadStatus::kOutOfMemory)
        throw std::bad_alloc();
    // A renamed classification is found after the write by its new tag.
    const std::string editedTag = m_scope.RenameTo().empty() ? m_tag : m_scope.RenameTo();
    m_diff = DiffDocumentAgainst(m_before, saved, &m_scope, editedTag);

    // What the command knows and what was accepted cut, beside the write's own side effects.
    std::vector<std::string> notes = m_notes;
    for (const InputLoss& loss : m_losses)
        notes.push_back(DescribePlace(loss.place) + ": " + loss.what + "; " + loss.stored);
    for (const InputLoss& loss : m_unstorable)
        notes.push_back(DescribePlace(loss.place) + ": " + loss.what + "; " + loss.stored);
    if (!notes.empty()) {
        ClassificationDiff* edited = nullptr;
        for (ClassificationDiff& c : m_diff.classifications) {
            if (EqualsIgnoreAsciiCase(c.tag.c_str(), editedTag.c_str()))
                edited = &c;
        }
        if (edited == nullptr) {
            m_diff.classifications.push_back(ClassificationDiff());
            edited = &m_diff.classifications.back();
            edited->tag = editedTag;
        }
        for (const std::string& note : notes) {
            SideEffect effect;
            effect.kind = SideEffect::kNote;
            effect.text = note;
            edited->sideEffects.push_back(effect);
        }
    }

    const std::string form = DescribeDocumentForm(m_encrypted);
    if (m_diff.Empty() && !m_createsFile) {
        std::printf("nothing to change in %s (%s): the file was left as it was\n",
                    m_shownPath.c_str(), form.c_str());
        m_outcome.kind = EditOutcome::kNothingToChange;
        return kExitSuccess;
    }
    const std::string summary = DiffSummary(m_diff);
    if (m_options.dryRun) {
        PrintDiff(stdout, m_diff, "");
        std::printf("dry run: would write %s in %s (%s): %s; nothing was written\n", done.c_str(),
                    m_shownPath.c_str(), form.c_str(), summary.c_str());
        m_outcome.kind = EditOutcome::kDryRun;
        return kExitSuccess;
    }
    const bool backup = m_options.backup && !m_createsFile;
    if (backup) {
        const int code = WriteBackup();
        if (code != kExitSuccess)
            return code;
    }
    const XmlSaveStatus save =
        SaveConfigText(m_path.c_str(), text.Text(), text.Length(), m_encrypted, m_password.c_str(),
                       platform::DefaultServices().files);
    if (save == XmlSaveStatus::kOutOfMemory)
        throw std::bad_alloc();
    if (!IsSaved(save))
        return FinishFailed(SaveFailureMessage(m_path, save));
    ReportSavedInPlace(m_path, save);
    // What changed is told once it has: a failed save prints only its cause.
    PrintDiff(stdout, m_diff, "");
    std::printf("wrote %s in %s (%s): %s\n", done.c_str(), m_shownPath.c_str(), form.c_str(),
                summary.c_str());
    if (backup)
        std::printf("kept the previous file as %s\n",
                    PathToUtf8(m_path + m_options.backupSuffix).c_str());
    if (m_createsFile)
        std::printf("created the file %s\n", m_shownPath.c_str());
    if (m_createsClassification)
        std::printf("created the classification %s\n", GbkToUtf8(m_tag.c_str()).c_str());
    m_outcome.kind = EditOutcome::kWritten;
    return kExitSuccess;
}

}  // namespace tool
}  // namespace velmora
