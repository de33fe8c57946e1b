// Profile exchange: typed values moved between program variables and the attributes of
// elements, in either direction, by one sequence of calls. Loading, each exchange call reads
// an attribute into its variable (or gives the variable its default); storing, the same
// call writes the variable into the attribute.
#ifndef VELMORA_LITEXML_XML_PROFILE_H
#define VELMORA_LITEXML_XML_PROFILE_H

#include <cstdint>

#include "litexml/xml_tree.h"

namespace velmora {

class XmlProfileList;

// Why a change that a storing exchange made to the tree failed.
enum class ExchangeFailure {
    kNone,
    kOutOfMemory,  // an element, an attribute or a value could not get memory
    // The tree holds an instruction or a text where the exchange stores into an element: a
    // lookup by name takes children of any type, so an instruction "<?Site?>", or a text
    // "Misc" before the element "Misc", stands for the part, which cannot hold elements or
    // (a text) attributes. A reading exchange finds that part empty.
    kRefused,
};

// The context of one pass over a document: the tree, the direction and the default-marking
// flags. It does not own the tree.
class ProfileExchange {
public:
    // Bits of the flags.
    enum : uint32_t {
        kMarkDefault = 1,    // a value equal to its default is stored as "[default]"
        kRemoveDefault = 2,  // a value equal to its default is stored by removing it
    };

    ProfileExchange(XmlTree* document, int32_t bLoading, uint32_t nFlags);
    virtual ~ProfileExchange();

    void SetLoading(int32_t bLoading) { m_bLoading = bLoading; }
    int32_t IsLoading() const { return m_bLoading != 0; }
    int32_t IsStoring() const { return m_bLoading == 0; }
    // True when either default-marking bit is set; loading then reads "[default]" as absent.
    int32_t MarksDefaults() const { return (m_nFlags & (kMarkDefault | kRemoveDefault)) != 0; }
    uint32_t GetFlags() const { return m_nFlags; }
    XmlTree* GetDocument() const { return m_pDocument; }
    // True once a change that the exchange made to the tree failed: what was stored is not
    // the whole of it, and a tree stored this way must not be saved.
    bool ChangeFailed() const { return m_failure != ExchangeFailure::kNone; }
    // Why the first change that failed did, and for kRefused the node that refused it (the
    // instruction or text taken for the part); null otherwise.
    ExchangeFailure GetChangeFailure() const { return m_failure; }
    XmlNode* GetRefusingNode() const { return m_pRefusingNode; }
    // Notes that a change failed: kRefused when node (the node the change was made in) is an
    // instruction or a text, else kOutOfMemory. The first failure is kept.
    void NoteChangeFailure(XmlNode* node);

private:
    int32_t m_bLoading;
    uint32_t m_nFlags;
    XmlTree* m_pDocument;
    ExchangeFailure m_failure = ExchangeFailure::kNone;
    XmlNode* m_pRefusingNode = nullptr;
};

// A handle on one element whose attributes hold values. Owns nothing; valid while its
// exchange lives and its element stays in the tree. With a null element, reads give the
// defaults and writes write nothing. Every operation first checks that the exchange is
// set; when it is not, the check is reported and the operation answers as for a profile
// without element (the exchange functions then leave their variable alone).
class XmlProfile {
public:
    XmlProfile(ProfileExchange* pPX, XmlNode* node);
    virtual ~XmlProfile();
    XmlProfile(const XmlProfile&) = default;
    XmlProfile& operator=(const XmlProfile&) = default;

    int32_t IsLoading() const;
    int32_t IsStoring() const;
    int32_t MarksDefaults() const;
    XmlTree* GetDocument() const;
    XmlNode* GetNode() const { return m_pNode; }
    ProfileExchange* GetExchange() const { return m_pPX; }

    // The profile of a child element. Loading without bit 0 of nFlags: the first child of
    // that name, or a null element; nothing is created. Otherwise AddChild(node, name,
    // kXmlElement, nFlags): the existing child or a new last one (the other bits are
    // AddChild's flags).
    XmlProfile GetChild(const char* name, uint32_t nFlags) const;
    // The list of child elements named name; see XmlProfileList.
    XmlProfileList GetList(const char* name, int nCount) const;

    // Read the attribute key into *value; without it (or with "[default]" when defaults
    // are marked) *value gets def. 1 when the value came from the document.
    int32_t ReadShort(const char* key, uint16_t* value, uint16_t def) const;
    int32_t ReadLong(const char* key, int32_t* value, int32_t def) const;
    int32_t ReadBool(const char* key, int32_t* value, int32_t def) const;
    // Copies into buffer: at most size bytes, the rest of them zero, the last always zero.
    // size <= 0 leaves buffer untouched (the result is unchanged). def null = empty.
    int32_t ReadString(const char* key, char* buffer, int size, const char* def) const;

    // Set the attribute key to the value's text form. 0 when there is no element, and 0 for
    // a text node, which the writer writes without attributes (a refused change).
    int32_t WriteShort(const char* key, uint16_t value) const;
    int32_t WriteLong(const char* key, int32_t value) const;
    int32_t WriteBool(const char* key, int32_t value) const;
    int32_t WriteString(const char* key, const char* value) const;
    // Bit 0 of the flags: writes "[default]"; else bit 1: removes every attribute key
    // (1 even when there was none); else 0, nothing changed.
    int32_t WriteDefault(const char* key) const;

    // Reports a missing exchange ("m_pPX!=NULL") and gives false when it is missing.
    bool VerifyExchange() const;

private:
    // The attribute key into scratch (size > 0 bytes), cut to size - 1 bytes and terminated;
    // 1 when it is present. The exchange must be set.
    int32_t ReadScratch(const char* key, char* scratch, int size) const;

    ProfileExchange* m_pPX;
    XmlNode* m_pNode;
};

// The children of one element that share a name (or, loading, match a wildcard pattern),
// walked by position. A position is the matching child itself; null means no more.
class XmlProfileList {
public:
    // Storing with nCount >= 0: the children named name are removed and nCount new, empty
    // ones appended in document order. A wildcard name ("*" or "?") while storing is
    // reported and used as a plain name. Nothing happens below a null parent.
    XmlProfileList(ProfileExchange* pPX, XmlNode* parent, const char* name, int nCount);
    virtual ~XmlProfileList();
    XmlProfileList(const XmlProfileList&) = default;
    XmlProfileList& operator=(const XmlProfileList&) = default;

    // The first matching child, or null.
    XmlNode* GetHeadPosition() const;
    // The profile of the element at position; position moves to the next matching sibling
    // or to null. A null position gives a profile with a null element.
    XmlProfile GetNext(XmlNode*& position) const;

    const char* GetName() const { return m_szName; }
    int32_t IsLikeCompare() const { return m_bLikeCompare; }

private:
    bool Matches(XmlTree* tree, XmlNode* node) const;
    XmlNode* FindMatch(XmlTree* tree, XmlNode* from) const;

    ProfileExchange* m_pPX;
    XmlNode* m_pNode;
    char m_szName[260];
    int32_t m_bLikeCompare;
};

// Typed exchange of one attribute of a profile's element: loading, the Read operation;
// storing, WriteDefault when defaults are marked and the value equals def, else the Write
// operation. Booleans compare as stored numbers (2 differs from 1).
int32_t ExchangeShort(XmlProfile* profile, const char* key, uint16_t* value, uint16_t def);
int32_t ExchangeLong(XmlProfile* profile, const char* key, int32_t* value, int32_t def);
int32_t ExchangeBool(XmlProfile* profile, const char* key, int32_t* value, int32_t def);
// Strings compare byte for byte; size plays no part when storing. def null = empty.
int32_t ExchangeString(XmlProfile* profile, const char* key, char* buffer, int size,
                       const char* def);

}  // namespace velmora

#endif
