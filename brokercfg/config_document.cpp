#include "brokercfg/config_document.h"

#include <cstring>
#include <memory>
#include <new>

#include "brokercfg/node_copy.h"
#include "litexml/xml_document.h"
#include "litexml/xml_profile.h"
#include "support/call_phase.h"
#include "support/text.h"
#include "velmora/settings.h"

namespace velmora {

namespace {

constexpr char kClassificationPath[] = "//Classification";
constexpr char kContainerName[] = "Classification";
constexpr char kWatermarkPath[] = "watermark";
constexpr int kWatermarkBytes = 260;
constexpr size_t kEndingBytes = 4;  // ".xml", ".xmb"

bool EndsWithXml(const char* name, size_t length) {
    return length >= kEndingBytes && EqualsIgnoreAsciiCase(name + length - kEndingBytes, ".xml");
}

const char* PasswordOrDefault(const char* password) {
    return password != nullptr ? password : ConfigDocumentPassword();
}

template <typename Record>
int ExchangeRecords(XmlProfile& section, RecordList<Record>& list,
                    void (*exchange)(XmlProfile&, Record&)) {
    if (section.IsLoading()) {
        list.RemoveAll();
        XmlProfileList items = section.GetList(kItemElementName, 0);
        for (XmlNode* position = items.GetHeadPosition(); position != nullptr;) {
            Record* record = list.AppendZeroed();
            if (record == nullptr)
                return 0;
            XmlProfile item = items.GetNext(position);
            exchange(item, *record);
        }
        return 1;
    }
    XmlProfileList items = section.GetList(kItemElementName, list.GetCount());
    auto node = list.GetHeadPosition();
    XmlNode* position = items.GetHeadPosition();
    while (node != nullptr && position != nullptr) {
        XmlProfile item = items.GetNext(position);
        exchange(item, list.GetNext(node));
    }
    return 1;
}

// Turns a document whose classification is its root element "ITEM" into the ordinary form:
// the root element becomes "ProfileOfSystem" and holds a new "Classification", which holds
// a copy of that classification with all its attributes and children; the originals go.
// Top-level instructions stay where they are. Gives the "Classification" element; null when
// memory ran out, and the document is then incomplete and must not be saved.
XmlNode* MoveRootClassificationIntoContainer(XmlDocument& doc) {
    XmlNode* root = doc.GetRootElement();
    const char* rootName = doc.GetNodeName(root);
    // Kept apart: the root's name changes below.
    OwnedText itemName;
    if (!itemName.Assign(rootName != nullptr ? rootName : kItemElementName))
        return nullptr;
    const int itemType = doc.GetNodeType(root);
    // At the top level AddChild renames the root element and gives it back.
    if (doc.AddChild(nullptr, kConfigRootName, kXmlElement, kXmlAddDefault) != root)
        return nullptr;
    XmlNode* container =
        doc.AddChild(root, kContainerName, kXmlElement, kXmlAddAlways | kXmlAddDefault);
    if (container == nullptr)
        return nullptr;  // (a null parent would stand for the top level below)
    XmlNode* item =
        doc.AddChild(container, itemName.Get(), kXmlElement, kXmlAddAlways | kXmlAddDefault);
    if (item == nullptr || AppendAttributeCopies(doc, root, item) == 0)
        return nullptr;
    for (XmlNode* child = doc.GetFirstChild(root); child != container;
         child = doc.GetNextSibling(child)) {
        if (AppendSubtreeCopy(doc, child, item) == nullptr)
            return nullptr;
    }
    while (doc.GetFirstChild(root) != container)
        doc.RemoveNode(doc.GetFirstChild(root));
    doc.RemoveAllAttributes(root);
    doc.SetNodeType(item, itemType);
    return container;
}

}  // namespace

const char* ConfigDocumentPassword() { return VELMORA_DOCUMENT_PASSWORD; }

int ResolveConfigPath(const char* pszFileName, int bUseXmb, OwnedText& path,
                      platform::FileApi& files) {
    if (!path.Assign(pszFileName))
        return 0;
    const size_t length = path.GetLength();
    if (!EndsWithXml(path.Get(), length))
        return 0;
    // The twin is tried in the same buffer; the name's own ending comes back when it is not
    // taken.
    char* ending = path.GetBuffer() + length - kEndingBytes;
    char given[kEndingBytes];
    std::memcpy(given, ending, kEndingBytes);
    std::memcpy(ending, ".xmb", kEndingBytes);
    if (bUseXmb != 0 || ConfigFileExists(path.Get(), files) != 0)
        return 1;
    std::memcpy(ending, given, kEndingBytes);
    return 0;
}

int ConfigFileExists(const char* path, platform::FileApi& files) {
    return files.ProbeForReading(path) == platform::ReadOpenStatus::kOpened ? 1 : 0;
}

XmlLoadStatus LoadConfigDocument(XmlDocument& doc, const char* path, int encrypted,
                                 const char* password, platform::FileApi& files) {
    return LoadConfigDocumentWithResult(doc, path, encrypted, password, files).status;
}

XmlLoadResult LoadConfigDocumentWithResult(XmlDocument& doc, const char* path, int encrypted,
                                           const char* password, platform::FileApi& files) {
    return doc.LoadFileWithResult(path, encrypted ? PasswordOrDefault(password) : nullptr, files);
}

StoredForm StoredAttributeText(XmlDocument& doc, const char* text, OwnedText& stored) {
    stored.Clear();
    const char* given = text != nullptr ? text : "";
    // A document of the same code pages holding the text as its one value, saved and
    // loaded again: the same writer and conversions as the document's own save and load.
    XmlDocument saved(kConfigRootName, doc.GetMemoryCodePage(), doc.GetFileCodePage());
    if (saved.SetAttribute(saved.GetRootElement(), kQsTagKey, given) == 0)
        return StoredForm::kOutOfMemory;
    int size = 0;
    XmlSaveStatus save = saved.SaveToMemoryWithStatus(nullptr, 0, &size);
    if (save == XmlSaveStatus::kOutOfMemory)
        return StoredForm::kOutOfMemory;
    if (save != XmlSaveStatus::kSaved || size <= 0)
        return StoredForm::kUnknown;
    std::unique_ptr<char[]> form(new (std::nothrow) char[static_cast<size_t>(size)]);
    if (form == nullptr)
        return StoredForm::kOutOfMemory;
    int length = 0;
    save = saved.SaveToMemoryWithStatus(form.get(), size, &length);
    if (save == XmlSaveStatus::kOutOfMemory)
        return StoredForm::kOutOfMemory;
    if (save != XmlSaveStatus::kSaved || length < 0 || length > size)
        return StoredForm::kUnknown;
    XmlDocument loaded(kConfigRootName, doc.GetMemoryCodePage(), doc.GetFileCodePage());
    const XmlLoadStatus load = loaded.LoadFromMemoryWithStatus(form.get(), length);
    if (load == XmlLoadStatus::kOutOfMemory)
        return StoredForm::kOutOfMemory;
    if (load != XmlLoadStatus::kLoaded)
        return StoredForm::kUnknown;
    const char* value = loaded.GetAttribute(loaded.GetRootElement(), kQsTagKey);
    return stored.Assign(value != nullptr ? value : given) ? StoredForm::kKnown
                                                           : StoredForm::kOutOfMemory;
}

XmlNode* FindClassification(XmlDocument& doc, const char* pszQsTag, int* pOutOfMemory) {
    if (pOutOfMemory != nullptr)
        *pOutOfMemory = 0;
    if (pszQsTag == nullptr)
        return nullptr;
    XmlNode* parent = doc.FindPath(kClassificationPath);
    if (XmlNode* node = doc.FindChildWithAttribute(parent, kItemElementName, kQsTagKey, pszQsTag))
        return node;
    // A tag that a save changes was stored changed: after the first save only that form
    // can match, and a writing call would otherwise add the classification again each time.
    OwnedText stored;
    const StoredForm form = StoredAttributeText(doc, pszQsTag, stored);
    if (form != StoredForm::kKnown) {
        if (form == StoredForm::kOutOfMemory && pOutOfMemory != nullptr)
            *pOutOfMemory = 1;
        return nullptr;
    }
    if (stored.Equals(pszQsTag))
        return nullptr;
    return doc.FindChildWithAttribute(parent, kItemElementName, kQsTagKey, stored.Get());
}

XmlNode* AddClassification(XmlDocument& doc, const char* pszQsTag) {
    if (pszQsTag == nullptr)
        return nullptr;
    XmlNode* container = doc.FindPath(kClassificationPath);
    XmlNode* root = doc.GetRootElement();
    // A root element "ITEM" that is another broker's classification (the form a first write
    // into a new file makes) moves under a container first, so that both stay.
    if (container == nullptr && root != nullptr &&
        NameEquals(doc.GetNodeName(root), kItemElementName)) {
        int outOfMemory = 0;
        XmlNode* own = FindClassification(doc, pszQsTag, &outOfMemory);
        if (outOfMemory != 0)
            return nullptr;
        if (own != root) {
            container = MoveRootClassificationIntoContainer(doc);
            if (container == nullptr)
                return nullptr;
        }
    }
    XmlNode* node =
        doc.AddPath(container, kItemElementName, kXmlElement, kXmlAddAlways | kXmlAddDefault);
    if (node == nullptr)
        return nullptr;
    doc.SetAttribute(node, kClassificationNameKey, pszQsTag);
    doc.SetAttribute(node, kQsTagKey, pszQsTag);
    return node;
}

int ExchangeClassification(XmlProfile& item, ClassificationBlock& block) {
    ExchangeString(&item, kClassificationNameKey, block.szClassificationName,
                   static_cast<int>(sizeof(block.szClassificationName)), "");
    ExchangeString(&item, kQsTagKey, block.szQsTag, static_cast<int>(sizeof(block.szQsTag)), "");

    XmlProfile misc = item.GetChild("Misc", kXmlAddDefault);
    XmlProfile option = misc.GetChild("Option", kXmlAddDefault);
    ExchangeLoginOptions(option, block.options);

    int complete = 1;
    XmlProfile site = item.GetChild("Site", kXmlAddDefault);
    complete &= ExchangeRecordList(site, block.listSite);
    XmlProfile vipSite = item.GetChild("VipSite", kXmlAddDefault);
    complete &= ExchangeRecordList(vipSite, block.listVipSite);
    XmlProfile vipSite2 = item.GetChild("VipSite2", kXmlAddDefault);
    complete &= ExchangeRecordList(vipSite2, block.listVipSite2);
    XmlProfile loginMode = item.GetChild("LoginMode", kXmlAddDefault);
    complete &= ExchangeRecordList(loginMode, block.listLoginMode);
    XmlProfile securityMode = item.GetChild("SecurityMode", kXmlAddDefault);
    complete &= ExchangeRecordList(securityMode, block.listSecurityMode);
    XmlProfile branch = item.GetChild("Branch", kXmlAddDefault);
    complete &= ExchangeRecordList(branch, block.listBranch);
    return complete;
}

int StoreClassification(XmlProfile& item, ClassificationBlock& block) {
    ProfileExchange* exchange = item.GetExchange();
    XmlTree* doc = item.GetDocument();
    XmlNode* node = item.GetNode();
    if (exchange == nullptr || doc == nullptr || node == nullptr)
        return 0;
    OwnedText tagBefore;
    if (!tagBefore.Assign(doc->GetAttribute(node, kQsTagKey)))
        return 0;
    exchange->SetLoading(0);
    ExchangeClassification(item, block);
    exchange->SetLoading(1);
    const size_t kept = sizeof(block.szQsTag) - 1;
    if (tagBefore.GetLength() > kept) {
        const char* after = doc->GetAttribute(node, kQsTagKey);
        if (after != nullptr && std::strlen(after) == kept &&
            std::memcmp(after, tagBefore.Get(), kept) == 0 &&
            doc->SetAttribute(node, kQsTagKey, tagBefore.Get()) == 0)
            return 0;
    }
    return exchange->ChangeFailed() ? 0 : 1;
}

int ExchangeRecordList(XmlProfile& section, RecordList<HostRecord>& list) {
    return ExchangeRecords(section, list, &ExchangeHostRecord);
}
int ExchangeRecordList(XmlProfile& section, RecordList<AccountTypeRecord>& list) {
    return ExchangeRecords(section, list, &ExchangeAccountTypeRecord);
}
int ExchangeRecordList(XmlProfile& section, RecordList<SecurityTypeRecord>& list) {
    return ExchangeRecords(section, list, &ExchangeSecurityTypeRecord);
}
int ExchangeRecordList(XmlProfile& section, RecordList<BranchRecord>& list) {
    return ExchangeRecords(section, list, &ExchangeBranchRecord);
}

ClassificationRead ReadClassification(XmlDocument& doc, const char* tag,
                                      ClassificationBlock& block) {
    int outOfMemory = 0;
    XmlNode* node = FindClassification(doc, tag, &outOfMemory);
    if (outOfMemory != 0)
        return ClassificationRead::kOutOfMemory;
    if (node == nullptr)
        return ClassificationRead::kNotFound;
    ProfileExchange exchange(&doc, 1, 0);
    XmlProfile item(&exchange, node);
    return ExchangeClassification(item, block) != 0 ? ClassificationRead::kRead
                                                    : ClassificationRead::kOutOfMemory;
}

XmlLoadStatus ReadConfigClassification(const char* fileName, int bUseXmb, const char* password,
                                       const char* tag, ClassificationBlock& block, int* found,
                                       platform::FileApi& files) {
    if (found != nullptr)
        *found = 0;
    if (fileName == nullptr)
        return XmlLoadStatus::kMissing;
    OwnedText path;
    const int encrypted = ResolveConfigPath(fileName, bUseXmb, path, files);
    if (!path.IsSet())
        return XmlLoadStatus::kOutOfMemory;
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    const XmlLoadStatus load = LoadConfigDocument(doc, path.Get(), encrypted, password, files);
    if (load != XmlLoadStatus::kLoaded)
        return load;  // nothing to find in it
    const ClassificationRead read = ReadClassification(doc, tag, block);
    if (read == ClassificationRead::kOutOfMemory)
        return XmlLoadStatus::kOutOfMemory;
    if (found != nullptr)
        *found = read == ClassificationRead::kRead ? 1 : 0;
    return XmlLoadStatus::kLoaded;
}

XmlSaveStatus SaveConfigDocument(XmlDocument& doc, const char* path, int encrypted,
                                 const char* password, platform::FileApi& files) {
    if (path == nullptr)
        return XmlSaveStatus::kWriteFailed;
    // A watermark that could not be stored (memory ran out) would leave the old one.
    if (encrypted) {
        if (StampConfigWatermark(doc) == 0)
            return XmlSaveStatus::kOutOfMemory;
        EndCallPhase(CallPhase::kWatermark);
    }
    return doc.SaveFileWithStatus(path, encrypted ? PasswordOrDefault(password) : nullptr, files);
}

int StampConfigWatermark(XmlDocument& doc) {
    // Computed before the instruction is touched: the value never covers itself.
    char watermark[kWatermarkBytes];
    std::memset(watermark, 0, sizeof(watermark));
    doc.ComputeWatermark(kConfigRootName, watermark, kWatermarkBytes, 1);
    return doc.MakePath(kWatermarkPath, kXmlInstruction, kXmlAddDefault) != nullptr &&
                   doc.SetPathAttribute(kWatermarkPath, "value", watermark) != 0
               ? 1
               : 0;
}

XmlSaveStatus SaveConfigText(const char* path, const char* text, int length, int encrypted,
                             const char* password, platform::FileApi& files) {
    if (path == nullptr)
        return XmlSaveStatus::kWriteFailed;
    return XmlDocument::SaveTextFile(path, text, length,
                                     encrypted ? PasswordOrDefault(password) : nullptr, files);
}

}  // namespace velmora
