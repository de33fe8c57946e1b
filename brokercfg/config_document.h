// The broker configuration document: choosing the file (plain ".xml" or its encrypted ".xmb"
// twin), loading it, finding or adding a classification, exchanging a classification with a
// ClassificationBlock in either direction, and saving with the watermark. Every operation
// reports failure (out of memory too) in its result; none throws. Files are those of the
// files service that every caller hands in (the exports hand down the system's).
#ifndef VELMORA_BROKERCFG_CONFIG_DOCUMENT_H
#define VELMORA_BROKERCFG_CONFIG_DOCUMENT_H

#include "brokercfg/classification_block.h"
#include "brokercfg/owned_text.h"
#include "litexml/xml_status.h"
#include "platform/services.h"

namespace velmora {

class XmlDocument;
class XmlProfile;
struct XmlNode;

// The document every call builds: XmlDocument(kConfigRootName, kConfigMemoryCodePage,
// kConfigFileCodePage).
constexpr char kConfigRootName[] = "ProfileOfSystem";
constexpr int kConfigMemoryCodePage = 936;  // GBK
constexpr int kConfigFileCodePage = 65001;  // UTF-8 for a document not loaded from a file

// The password of encrypted documents, a build setting.
const char* ConfigDocumentPassword();

// Sets path to the file to use; 1 when that is the encrypted twin. A name ending in ".xml"
// (any case) becomes the same name ending in ".xmb" when bUseXmb is nonzero or that file
// can be opened; any other name is used unchanged as a plain file. A null name gives "".
// When memory runs out path holds no text (path.IsSet() is false) and the result is 0.
int ResolveConfigPath(const char* pszFileName, int bUseXmb, OwnedText& path,
                      platform::FileApi& files);

// 1 when the file can be opened for reading (other readers and writers allowed).
int ConfigFileExists(const char* path, platform::FileApi& files);

// Loads the file, encrypted under password (null: the document password) when encrypted,
// and gives the load's cause. On failure the document holds what LoadFile leaves, in which
// nothing is found.
XmlLoadStatus LoadConfigDocument(XmlDocument& doc, const char* path, int encrypted,
                                 const char* password, platform::FileApi& files);
// The same, with what the load found out about the text (its mark, declaration and file code
// page, where a parse stopped).
XmlLoadResult LoadConfigDocumentWithResult(XmlDocument& doc, const char* path, int encrypted,
                                           const char* password, platform::FileApi& files);

// What a save of doc and a later load make of text as an attribute value: the writer turns
// each double quote into a single quote, and a document stored in a Unicode form (UTF-8,
// UTF-7, UTF-16) takes the text through that encoding and back, which changes bytes that
// are not GBK. Found by saving and loading a document of doc's code pages that holds the
// text, so it is the same code. kKnown with stored set to it; otherwise stored holds no text:
// kOutOfMemory when memory ran out, kUnknown when that document does not save or load (the
// text has no stored form).
enum class StoredForm { kKnown, kOutOfMemory, kUnknown };
StoredForm StoredAttributeText(XmlDocument& doc, const char* text, OwnedText& stored);

// The first "ITEM" under "//Classification" (the top level when there is no such element)
// whose "QsTag" equals the tag ignoring ASCII case; failing that, the first whose "QsTag"
// equals the tag's stored form (StoredAttributeText), which is all that is left of a tag
// that a save changes. Null when none or the tag is null. Reading and writing calls use
// this one lookup, so a read finds what the same tag wrote. When memory ran out before the
// stored form was known, gives null and sets *pOutOfMemory (when given) to 1; else 0. A tag
// without a stored form is looked up by itself alone.
XmlNode* FindClassification(XmlDocument& doc, const char* pszQsTag, int* pOutOfMemory = nullptr);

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

// The write of a classification that was loaded through item (whose exchange is loading):
// stores block back through the same exchange, then sets it loading again. The storing pass
// writes the tag as the block holds it, cut to 63 bytes; a longer tag cut so would no longer
// find its classification, and every later write would add it again, so it is put back
// whole. 1 when stored; 0 when the tree refused a change (memory ran out): what it holds is
// not the whole block, and the document must not be saved.
int StoreClassification(XmlProfile& item, ClassificationBlock& block);

// One list with the "ITEM" children of a section. Loading replaces the records, one per
// child in document order; storing replaces the "ITEM" children with one per record (other
// children of the section stay) and leaves the list as it is. 0 when memory ran out.
int ExchangeRecordList(XmlProfile& section, RecordList<HostRecord>& list);
int ExchangeRecordList(XmlProfile& section, RecordList<AccountTypeRecord>& list);
int ExchangeRecordList(XmlProfile& section, RecordList<SecurityTypeRecord>& list);
int ExchangeRecordList(XmlProfile& section, RecordList<BranchRecord>& list);

enum class ClassificationRead {
    kRead,         // found and read whole
    kNotFound,     // no such classification: block left empty
    kOutOfMemory,  // the block is incomplete and must not be used
};

// Finds the classification tagged tag in a loaded document and reads it into block, an
// empty block as a ClassificationBlock is made.
ClassificationRead ReadClassification(XmlDocument& doc, const char* tag,
                                      ClassificationBlock& block);

// The reading road of both exports: resolves fileName, loads the document and reads the
// classification tagged tag into block. Gives why the document did not load, kOutOfMemory
// when memory ran out on the way (block is then incomplete and must not be used), else
// kLoaded; *found (when given) is 1 when the classification was read, else 0.
XmlLoadStatus ReadConfigClassification(const char* fileName, int bUseXmb, const char* password,
                                       const char* tag, ClassificationBlock& block, int* found,
                                       platform::FileApi& files);

// When encrypted, stores the watermark of the root element in the top-level instruction
// "watermark" (one instruction, found or created); then saves, encrypted under password
// (null: the document password) when encrypted. Gives the save's cause.
XmlSaveStatus SaveConfigDocument(XmlDocument& doc, const char* path, int encrypted,
                                 const char* password, platform::FileApi& files);

// The first step of SaveConfigDocument for an encrypted document: the watermark of the root
// element stored in the top-level instruction "watermark". 0 when memory ran out.
int StampConfigWatermark(XmlDocument& doc);

// The last step of SaveConfigDocument for a caller that has the document's stored text
// already (SaveToMemory after StampConfigWatermark when encrypted): writes length bytes of it
// as the file, encrypted under password (null: the document password) when encrypted.
XmlSaveStatus SaveConfigText(const char* path, const char* text, int length, int encrypted,
                             const char* password, platform::FileApi& files);

}  // namespace velmora

#endif
