#include "brokercfg/config_document.h"

#include <cstring>

#include "brokercfg/node_copy.h"
#include "litexml/xml_document.h"
#include "litexml/xml_profile.h"
#include "support/text.h"
#include "velmora/settings.h"

namespace velmora {

namespace {

constexpr char kClassificationPath[] = "//Classification";
constexpr char kContainerName[] = "Classification";
constexpr char kItemName[] = "ITEM";
constexpr char kTagKey[] = "QsTag";
constexpr char kNameKey[] = "ClassificationName";
constexpr char kWatermarkPath[] = "watermark";
constexpr int kWatermarkBytes = 260;

bool EndsWithXml(const char* name, size_t length) {
    return length >= 4 && EqualsIgnoreAsciiCase(name + length - 4, ".xml");
}

const char* PasswordOrDefault(const char* password) {
    return password != nullptr ? password : ConfigDocumentPassword();
}

template <typename Record>
int ExchangeRecords(XmlProfile& section, RecordList<Record>& list,
                    void (*exchange)(XmlProfile&, Record&)) {
    if (section.IsLoading()) {
        list.RemoveAll();
        XmlProfileList items = section.GetList(kItemName, 0);
        for (XmlNode* position = items.GetHeadPosition(); position != nullptr;) {
            Record* record = list.AppendZeroed();
            if (record == nullptr)
                return 0;
            XmlProfile item = items.GetNext(position);
            exchange(item, *record);
        }
        return 1;
    }
    XmlProfileList items = section.GetList(kItemName, list.GetCount());
    auto node = list.GetHeadPosition();
    XmlNode* position = items.GetHeadPosition();
    while (node != nullptr && position != nullptr) {
        XmlProfile item = items.GetNext(position);
        exchange(item, list.GetNext(node));
    }
    return 1;
}

// True when the root element is an "ITEM" that is not the classification of tag: the form
// a first write into a new file makes, holding another broker's classification.
bool RootIsAnotherClassification(XmlDocument& doc, const char* tag) {
    XmlNode* root = doc.GetRootElement();
    return root != nullptr && EqualsIgnoreAsciiCase(doc.GetNodeName(root), kItemName) &&
           FindClassification(doc, tag) != root;
}

// Turns a document whose classification is its root element "ITEM" into the ordinary form:
// the root element becomes "ProfileOfSystem" and holds a new "Classification", which holds
// a copy of that classification with all its attributes and children; the originals go.
// Top-level instructions stay where they are. Gives the "Classification" element; null when
// memory ran out, and the document is then incomplete and must not be saved.
XmlNode* MoveRootClassificationIntoContainer(XmlDocument& doc) {
    XmlNode* root = doc.GetRootElement();
    const char* rootName = doc.GetNodeName(root);
    const std::string itemName = rootName != nullptr ? rootName : kItemName;
    const int itemType = doc.GetNodeType(root);
    // At the top level AddChild renames the root element and gives it back.
    if (doc.AddChild(nullptr, kConfigRootName, kXmlElement, kXmlAddDefault) != root)
        return nullptr;
    XmlNode* container = doc.AddChild(root, kContainerName, kXmlElement, kXmlAddAlways | kXmlAddDefault);
    if (container == nullptr)
        return nullptr;  // (a null parent would stand for the top level below)
    XmlNode* item = doc.AddChild(container, itemName.c_str(), kXmlElement, kXmlAddAlways | kXmlAddDefault);
    if (item == nullptr || AppendAttributeCopies(doc, root, item) == 0)
        return nullptr;
    for (XmlNode* child = doc.GetFirstChild(root); child != container; child = doc.GetNextSibling(child)) {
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

int ResolveConfigPath(const char* pszFileName, int bUseXmb, std::string& path,
                      platform::FileApi& files) {
    path.assign(pszFileName != nullptr ? pszFileName : "");
    if (!EndsWithXml(path.c_str(), path.size()))
        return 0;
    std::string twin = path.substr(0, path.size() - 4) + ".xmb";
    if (bUseXmb == 0 && ConfigFileExists(twin.c_str(), files) == 0)
        return 0;
    path.swap(twin);
    return 1;
}

int ConfigFileExists(const char* path, platform::FileApi& files) {
    return files.ProbeForReading(path) == platform::ReadOpenStatus::kOpened ? 1 : 0;
}

std::string StoredAttributeText(XmlDocument& doc, const char* text) {
    const std::string given = text != nullptr ? text : "";
    // A document of the same code pages holding the text as its one value, saved and
    // loaded again: the same writer and conversions as the document's own save and load.
    XmlDocument saved(kConfigRootName, doc.GetMemoryCodePage(), doc.GetFileCodePage());
    if (saved.SetAttribute(saved.GetRootElement(), kTagKey, given.c_str()) == 0)
        return given;
    int size = 0;
    if (saved.SaveToMemory(nullptr, 0, &size) == 0 || size <= 0)
        return given;
    std::string form(static_cast<size_t>(size), '\0');
    int length = 0;
    if (saved.SaveToMemory(&form[0], size, &length) == 0 || length < 0 || length > size)
        return given;
    XmlDocument loaded(kConfigRootName, doc.GetMemoryCodePage(), doc.GetFileCodePage());
    if (loaded.LoadFromMemory(form.data(), length) == 0)
        return given;
    const char* value = loaded.GetAttribute(loaded.GetRootElement(), kTagKey);
    return value != nullptr ? value : given;
}

int LoadConfigDocument(XmlDocument& doc, const char* path, int encrypted) {
    return LoadConfigDocument(doc, path, encrypted, nullptr);
}

int LoadConfigDocument(XmlDocument& doc, const char* path, int encrypted, const char* password) {
    return LoadConfigDocumentWithStatus(doc, path, encrypted, password) == XmlLoadStatus::kLoaded ? 1 : 0;
}

XmlLoadStatus LoadConfigDocumentWithStatus(XmlDocument& doc, const char* path, int encrypted,
                                           const char* password, platform::FileApi& files) {
    return doc.LoadFileWithStatus(path, encrypted ? PasswordOrDefault(password) : nullptr, files);
}

XmlNode* FindClassification(XmlDocument& doc, const char* pszQsTag) {
    if (pszQsTag == nullptr)
        return nullptr;
    XmlNode* parent = doc.FindPath(kClassificationPath);
    if (XmlNode* node = doc.FindChildWithAttribute(parent, kItemName, kTagKey, pszQsTag))
        return node;
    // A tag that a save changes was stored changed: after the first save only that form
    // can match, and a writing call would otherwise add the classification again each time.
    const std::string stored = StoredAttributeText(doc, pszQsTag);
    if (stored == pszQsTag)
        return nullptr;
    return doc.FindChildWithAttribute(parent, kItemName, kTagKey, stored.c_str());
}

XmlNode* AddClassification(XmlDocument& doc, const char* pszQsTag) {
    if (pszQsTag == nullptr)
        return nullptr;
    XmlNode* container = doc.FindPath(kClassificationPath);
    if (container == nullptr && RootIsAnotherClassification(doc, pszQsTag)) {
        container = MoveRootClassificationIntoContainer(doc);
        if (container == nullptr)
            return nullptr;
    }
    XmlNode* node = doc.AddPath(container, kItemName, kXmlElement, kXmlAddAlways | kXmlAddDefault);
    if (node == nullptr)
        return nullptr;
    doc.SetAttribute(node, kNameKey, pszQsTag);
    doc.SetAttribute(node, kTagKey, pszQsTag);
    return node;
}

int ExchangeClassification(XmlProfile& item, ClassificationBlock& block) {
    ExchangeString(&item, kNameKey, block.szClassificationName,
                   static_cast<int>(sizeof(block.szClassificationName)), "");
    ExchangeString(&item, kTagKey, block.szQsTag, static_cast<int>(sizeof(block.szQsTag)), "");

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

int SaveConfigDocument(XmlDocument& doc, const char* path, int encrypted) {
    return SaveConfigDocument(doc, path, encrypted, nullptr);
}

int SaveConfigDocument(XmlDocument& doc, const char* path, int encrypted, const char* password) {
    return SaveConfigDocumentWithStatus(doc, path, encrypted, password) == XmlSaveStatus::kSaved ? 1 : 0;
}

XmlSaveStatus SaveConfigDocumentWithStatus(XmlDocument& doc, const char* path, int encrypted,
                                           const char* password, platform::FileApi& files) {
    if (path == nullptr)
        return XmlSaveStatus::kWriteFailed;
    if (encrypted) {
        // Computed before the instruction is touched: the value never covers itself.
        char watermark[kWatermarkBytes];
        std::memset(watermark, 0, sizeof(watermark));
        doc.ComputeWatermark(kConfigRootName, watermark, kWatermarkBytes, 1);
        doc.MakePath(kWatermarkPath, kXmlInstruction, kXmlAddDefault);
        doc.SetPathAttribute(kWatermarkPath, "value", watermark);
    }
    return doc.SaveFileWithStatus(path, encrypted ? PasswordOrDefault(password) : nullptr, files);
}

}  // namespace velmora
