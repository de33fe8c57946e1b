// The broker configuration document: choosing the file (plain ".xml" or its encrypted ".xmb"
// twin), loading it, finding or adding a classification, exchanging a classification with a
// ClassificationBlock in either direction, and saving with the watermark.
#ifndef VELMORA_BROKERCFG_CONFIG_DOCUMENT_H
#define VELMORA_BROKERCFG_CONFIG_DOCUMENT_H

#include <string>

#include "brokercfg/classification_block.h"
#include "litexml/xml_status.h"
#include "platform/services.h"

namespace velmora {

class XmlDocument;
class XmlProfile;
struct XmlNode;

// The document every call builds: XmlDocument(kConfigRootName, kConfigMemoryCodePage,
// kConfigFileCodePage).
constexpr char kConfigRootName[] = "ProfileOfSystem";
constexpr int kConfigMemoryCodePage = 936;   // GBK
constexpr int kConfigFileCodePage = 65001;   // UTF-8 for a document not loaded from a file

// The password of encrypted documents, a build setting.
const char* ConfigDocumentPassword();

// Sets path to the file to use; 1 when that is the encrypted twin. A name ending in ".xml"
// (any case) becomes the same name ending in ".xmb" when bUseXmb is nonzero or that file
// can be opened; any other name is used unchanged as a plain file. A null name gives "".
int ResolveConfigPath(const char* pszFileName, int bUseXmb, std::string& path,
                      platform::FileApi& files = platform::DefaultServices().files);

// 1 when the file can be opened for reading (other readers and writers allowed).
int ConfigFileExists(const char* path, platform::FileApi& files = platform::DefaultServices().files);

// Loads the file, encrypted under the document password when encrypted. Gives the load's
// result; on failure the document holds what LoadFile leaves, in which nothing is found.
int LoadConfigDocument(XmlDocument& doc, const char* path, int encrypted);
// The same under another password (null: the document password).
int LoadConfigDocument(XmlDocument& doc, const char* path, int encrypted, const char* password);
// The same, with the cause.
XmlLoadStatus LoadConfigDocumentWithStatus(XmlDocument& doc, const char* path, int encrypted,
                                           const char* password, platform::FileApi& files = platform::DefaultServices().files);

// What a save of doc and a later load make of text as an attribute value: the writer turns
// each double quote into a single quote, and a document stored in a Unicode form (UTF-8,
// UTF-7, UTF-16) takes the text through that encoding and back, which changes bytes that
// are not GBK. Found by saving and loading a document of doc's code pages that holds the
// text, so it is the same code; gives the text itself when that cannot be done.
std::string StoredAttributeText(XmlDocument& doc, const char* text);

// The first "ITEM" under "//Classification" (the top level when there is no such element)
// whose "QsTag" equals the tag ignoring ASCII case; failing that, the first whose "QsTag"
// equals the tag's stored form (StoredAttributeText), which is all that is left of a tag
// that a save changes. Null when none or the tag is null. Reading and writing calls use
// this one lookup, so a read finds what the same tag wrote.
XmlNode* FindClassification(XmlDocument& doc, const char* pszQsTag);

// Appends a new "ITEM" as the last child of "//Classification", with "ClassificationName"
// and "QsTag" set to the tag. Without "//Classification": when the root element is an
// "ITEM" that is not the tag's classification (the form a first write into a new file
// makes), that classification first moves whole under a new root "ProfileOfSystem" and its
// "Classification", and the new one is appended behind it; otherwise the new one goes to
// the top level, which renames the root element to "ITEM". Null when memory ran out, and
// the document must then not be saved.
XmlNode* AddClassification(XmlDocument& doc, const char* pszQsTag);

// The one exchange sequence of a classification: names, "Misc"/"Option", then the sections
// "Site", "VipSite", "VipSite2", "LoginMode", "SecurityMode", "Branch". Loads or stores by the
// direction of item's exchange; storing creates every element that is missing. Gives 0 when
// memory ran out while loading a list (the block is then incomplete and must not be stored).
int ExchangeClassification(XmlProfile& item, ClassificationBlock& block);

// One list with the "ITEM" children of a section. Loading replaces the records, one per
// child in document order; storing replaces the "ITEM" children with one per record (other
// children of the section stay) and leaves the list as it is. 0 when memory ran out.
int ExchangeRecordList(XmlProfile& section, RecordList<HostRecord>& list);
int ExchangeRecordList(XmlProfile& section, RecordList<AccountTypeRecord>& list);
int ExchangeRecordList(XmlProfile& section, RecordList<SecurityTypeRecord>& list);
int ExchangeRecordList(XmlProfile& section, RecordList<BranchRecord>& list);

// When encrypted, stores the watermark of the root element in the top-level instruction
// "watermark" (one instruction, found or created); then saves, encrypted under the document
// password when encrypted. Gives the save's result.
int SaveConfigDocument(XmlDocument& doc, const char* path, int encrypted);
// The same under another password (null: the document password).
int SaveConfigDocument(XmlDocument& doc, const char* path, int encrypted, const char* password);
// The same, with the cause.
XmlSaveStatus SaveConfigDocumentWithStatus(XmlDocument& doc, const char* path, int encrypted,
                                           const char* password, platform::FileApi& files = platform::DefaultServices().files);

}  // namespace velmora

#endif
