// The in-memory XML tree: plain node, attribute and string records taken from the tree's
// own pools, and every operation that reads or changes the tree.
#ifndef VELMORA_LITEXML_XML_TREE_H
#define VELMORA_LITEXML_XML_TREE_H

#include <cstddef>
#include <cstdint>

#include "support/text.h"

namespace velmora {

class BlockPool;
struct XmlAttribute;

// A string owned by the tree. Texts of up to 15 bytes live in one 16-byte block of the
// string pool (bPooled 1); longer ones in a zeroed heap block of length + 1 bytes.
struct XmlString {
    char* pText;      // null when the string is absent
    int32_t bPooled;  // 1: string-pool block, 0: heap block
};

// Node types.
enum XmlNodeType : int32_t {
    kXmlInstruction = 0,   // processing instruction; the declaration is the one named "xml"
    kXmlEmptyElement = 1,  // element that holds no children
    kXmlElement = 2,       // element that may hold children
    kXmlText = 3,          // text; the name field holds the text
    kXmlOpenElement = 4,   // element whose start tag the parser is still reading
};

// The text of a record (a name, a value, the text of a text node): a terminated byte string
// that the tree holds, named by 32 bits so that records stay small on 64-bit builds. 0 when
// absent; with kXmlOwnedText set, the index of a slot of the tree's table of texts it made
// (string-pool and heap blocks); otherwise one more than the offset of a run of the text
// that the tree's last parse read, which the tree keeps while it holds any node. The bytes
// of a text never change while a record holds it. XmlTree::TextOf gives the bytes.
typedef uint32_t XmlTextRef;
const XmlTextRef kXmlOwnedText = 0x80000000u;

// A node record from the node pool, all fields zero when taken.
struct XmlNode {
    XmlNode* pParent;               // null for a top-level node
    XmlNode* pNext;                 // next sibling, null for the last
    XmlNode* pFirstChild;           // null when there is none
    XmlAttribute* pFirstAttribute;  // null when there is none
    // Last child, kept in step with every link and unlink so that appending a child does
    // not walk its siblings. Null exactly when pFirstChild is null.
    XmlNode* pLastChild;
    XmlTextRef name;  // element or instruction name; the text of a text node
    int32_t nType;    // an XmlNodeType value
};

// An attribute record from the attribute pool, all fields zero when taken.
struct XmlAttribute {
    XmlAttribute* pNext;  // null for the last
    XmlTextRef name;
    XmlTextRef value;
};

// Name equality of the tree, for node, attribute and instruction names and the values that
// lookups compare: equal ignoring the case of ASCII A..Z, every other byte exactly; an
// absent (null) name equals nothing. Inline, as every lookup runs through it; names mostly
// match byte for byte or differ at once, so the case fold is needed only where two bytes
// differ.
inline bool NameEquals(const char* a, const char* b) {
    if (a == nullptr || b == nullptr)
        return false;
    for (;; ++a, ++b) {
        if (*a == *b) {
            if (*a == '\0')
                return true;
        } else if (ToUpperAscii(*a) != ToUpperAscii(*b)) {
            return false;
        }
    }
}

// Flags of AddChild, AddPath and MakePath (MakePath looks only at kXmlAddFirst).
enum XmlAddFlags : int {
    kXmlAddDefault = 2,  // callers that want none of the others pass this
    kXmlAddFirst = 4,    // a new node goes in front of its siblings
    kXmlAddAlways = 8,   // AddChild always creates a new node
    kXmlAddClear = 16,   // AddChild clears the children and attributes of a reused node
};

// An XML document in memory. A null parent stands for the top level. Names compare
// equal when they are equal ignoring the case of ASCII A..Z. Nothing throws; pointer
// results are null and integer results 0 on failure.
class XmlTree {
public:
    // The handle that stands for the whole tree in RemoveNode.
    static XmlNode* const kWholeTree;

    // Creates the three pools and the root element, a kXmlElement named rootName ("ROOT" when
    // null, cut to 255 bytes). Never throws: without memory for a pool the tree stays without
    // nodes, and every operation that needs a record fails (a load gives kOutOfMemory).
    explicit XmlTree(const char* rootName);
    XmlTree(const XmlTree&) = delete;
    XmlTree& operator=(const XmlTree&) = delete;

    // Releases every node, attribute and string, then the pools.
    virtual ~XmlTree();

    // ---- Virtual operations, in slot order ----
    virtual int GetNodeType(XmlNode* node);
    virtual const char* GetNodeName(XmlNode* node);
    // The text of node's first child when that child is a text node; otherwise null.
    virtual const char* GetNodeText(XmlNode* node);
    virtual XmlNode* GetParent(XmlNode* node);
    // For a null node, the first top-level node.
    virtual XmlNode* GetFirstChild(XmlNode* node);
    virtual XmlNode* GetNextSibling(XmlNode* node);
    // The first child of parent (the top level when null) whose name equals name.
    virtual XmlNode* FindChild(XmlNode* parent, const char* name);
    // The parser's insertion: a top-level element renames and returns the root element;
    // anything else is linked behind after (in front when after is null).
    virtual XmlNode* InsertNode(XmlNode* parent, XmlNode* after, const char* name, int nameLength,
                                int type);
    // Finds or creates a child (see the kXmlAdd flags); null below an instruction or text.
    virtual XmlNode* AddChild(XmlNode* parent, const char* name, int type, int flags);
    // Finds or creates every node of a path; null when a node can't be created.
    virtual XmlNode* MakePath(const char* path, int type, int flags);
    // The node at a path; "//" in front starts at the root element.
    virtual XmlNode* FindPath(const char* path);
    virtual int RemoveChildrenWithAttribute(XmlNode* parent, const char* name, const char* attrName,
                                            const char* attrValue);
    // Removes the children named name (all when null). Returns 1.
    virtual int RemoveChildren(XmlNode* parent, const char* name);
    // Removes node and its subtree; kWholeTree empties the tree. 0 for null, else 1.
    virtual int RemoveNode(XmlNode* node);
    virtual int SetNodeText(XmlNode* node, const char* text);
    virtual int SetNodeType(XmlNode* node, int type);
    virtual const char* GetAttributeName(XmlAttribute* attr);
    virtual const char* GetAttribute(XmlNode* node, const char* attrName);
    virtual const char* GetAttributeValue(XmlAttribute* attr);
    virtual XmlAttribute* GetFirstAttribute(XmlNode* node);
    virtual XmlAttribute* GetNextAttribute(XmlAttribute* attr);
    virtual XmlAttribute* FindAttribute(XmlNode* node, const char* attrName);
    // A new attribute without name and value, linked behind after (the node's last
    // attribute, or null when it has none).
    virtual XmlAttribute* InsertAttribute(XmlNode* node, XmlAttribute* after);
    virtual XmlAttribute* AddAttribute(XmlNode* node, const char* attrName);
    virtual int SetAttribute(XmlNode* node, const char* attrName, const char* value);
    virtual int FillAttribute(XmlAttribute* attr, const char* name, const char* value);
    virtual int RemoveAttribute(XmlNode* node, const char* attrName);
    virtual int RemoveAllAttributes(XmlNode* node);

    // ---- Non-virtual operations ----
    // The first top-level node whose type is not 0; null when there is none. Constant time:
    // the tree keeps it in step with every link, unlink and change of type it makes.
    XmlNode* GetRootElement() { return m_pRoot; }
    XmlNode* AddPath(XmlNode* parent, const char* path, int type, int flags);
    XmlNode* FindChildWithAttribute(XmlNode* parent, const char* name, const char* attrName,
                                    const char* attrValue);
    int SetPathAttribute(const char* path, const char* attrName, const char* value);
    int RemoveAllChildren(XmlNode* parent);
    // Leaves one empty root element named by the root name.
    int Clear();
    const char* GetRootName() const { return m_szRootName; }

    // ---- Writer ----
    // Appends the text of node and everything below it to buffer at offset *count and adds
    // the text's full length to *count. A null buffer only counts. Top level is depth 0.
    void WriteNode(XmlNode* node, char* buffer, int capacity, int* count, int depth);
    // Copies what fits of length bytes between *count and capacity (nothing for a null
    // buffer), then adds length (when positive) to *count. Writes no terminator.
    static void AppendText(char* buffer, int capacity, int* count, const char* text, int length);
    // Copies text (null = empty) into out, cut to size - 1 bytes and terminated, with
    // every double quote turned into a single quote. Nothing when size <= 0. Returns out.
    static char* QuoteSafeCopy(char* out, int size, const char* text);

    // ---- Watermark (xml_watermark.cpp) ----
    // Zero-fills out (outSize bytes), then writes into it the watermark of the subtree at
    // path: 1 when the node was found, else 0, and 0 too when memory for the text can't be
    // had. AppendWatermarkText appends the canonical text of node's subtree to the malloc
    // buffer *text of *capacity bytes, *length of them used, growing it by the text's rules.
    int ComputeWatermark(const char* path, char* out, int outSize, int withAttributes);
    void AppendWatermarkText(XmlNode* node, char** text, int* capacity, int* length,
                             int withAttributes);

    // ---- Internal operations ----
    // A copy of length bytes of text and a terminator; null text or length <= 0 gives the
    // empty string. The bytes are not searched for a terminator.
    XmlString MakeString(const char* text, int length);
    // Releases the string, if any, and leaves it absent.
    void FreeString(XmlString* str);
    // The text a record is given for the length bytes at text: a reference to text itself
    // when they are a terminated run of the kept text (the parser passes its names, values
    // and texts so), otherwise to a copy from MakeString. 0 when no memory could be had.
    XmlTextRef TextFor(const char* text, int length) {
        const uintptr_t offset = reinterpret_cast<uintptr_t>(text) - m_keptStart;
        if (offset < m_keptSize && length >= 0 &&
            static_cast<uintptr_t>(length) < m_keptSize - offset && text[length] == '\0')
            return static_cast<XmlTextRef>(offset + 1);
        return AdoptString(MakeString(text, length));
    }
    // The same for a terminated text.
    XmlTextRef TextFor(const char* text);
    // The bytes of a record's text; null for 0.
    const char* TextOf(XmlTextRef ref) const {
        if ((ref & kXmlOwnedText) != 0)
            return reinterpret_cast<const char*>(m_pOwned[ref & ~kXmlOwnedText] & ~kSlotPooled);
        return ref != 0 ? reinterpret_cast<const char*>(m_keptStart + ref - 1) : nullptr;
    }
    // Releases a record's text: nothing for one in the kept text (it goes with that text),
    // else its string-pool or heap block and its slot.
    void FreeText(XmlTextRef ref) {
        if ((ref & kXmlOwnedText) != 0)
            FreeOwnedText(ref & ~kXmlOwnedText);
    }
    // The parser's records. AppendParsedChild: what InsertNode makes below the top level, a
    // node behind the last child of parent (not null). AppendParsedAttribute: what
    // InsertAttribute and FillAttribute make of a name and a value of known lengths.
    // SetParsedType: SetNodeType. Inline, as the parse makes one for every piece of markup.
    XmlNode* AppendParsedChild(XmlNode* parent, const char* name, int nameLength, int type) {
        XmlNode* node = static_cast<XmlNode*>(TakeFromPool(kNodePool));
        if (node == nullptr)
            return nullptr;
        node->pParent = parent;
        node->pNext = nullptr;
        node->pFirstChild = nullptr;
        node->pFirstAttribute = nullptr;
        node->pLastChild = nullptr;
        node->name = ParsedText(name, nameLength);
        node->nType = type;
        if (parent->pLastChild != nullptr)
            parent->pLastChild->pNext = node;
        else
            parent->pFirstChild = node;
        parent->pLastChild = node;
        return node;
    }
    XmlAttribute* AppendParsedAttribute(XmlNode* node, XmlAttribute* after, const char* name,
                                        int nameLength, const char* value, int valueLength) {
        XmlAttribute* attr = static_cast<XmlAttribute*>(TakeFromPool(kAttributePool));
        if (attr == nullptr)
            return nullptr;
        XmlAttribute** link = after != nullptr ? &after->pNext : &node->pFirstAttribute;
        attr->pNext = *link;
        *link = attr;
        attr->name = ParsedText(name, nameLength);
        attr->value = ParsedText(value, valueLength);
        return attr;
    }
    // TextFor on a run that the parser has just terminated: one test when it lies in the
    // kept text, as every run does unless the text is too long for a reference to name.
    XmlTextRef ParsedText(const char* text, int length) {
        const uintptr_t offset = reinterpret_cast<uintptr_t>(text) - m_keptStart;
        if (offset + static_cast<uintptr_t>(length) < m_keptSize)
            return static_cast<XmlTextRef>(offset + 1);
        return TextFor(text, length);
    }
    void SetParsedType(XmlNode* node, int type) {
        if (node->pParent != nullptr)
            node->nType = type;
        else
            StoreType(node, type);
    }
    XmlNode* NewNodeRecord(XmlNode* parent, XmlNode* after);
    XmlNode* NewFirstChild(XmlNode* parent);
    XmlNode* NewLastChild(XmlNode* parent);
    XmlNode* NewChildAfterInstructions(XmlNode* parent);
    XmlAttribute* NewAttributeRecord(XmlNode* node, XmlAttribute* after);
    XmlAttribute* NewLastAttribute(XmlNode* node);
    // Releases the node's name and record, nothing below it.
    void FreeNodeRecord(XmlNode* node);
    void FreeAttributeRecord(XmlAttribute* attr);

    // The last child of parent (the last top-level node when null), null when none.
    XmlNode* LastChildOf(XmlNode* parent);

    // While a PoolBatch lives the tree takes records from its pools and gives them back a
    // run at a time, so a pool's lock is taken once per run rather than once per record.
    // The pools hand out and take back the same elements in the same order as they would
    // record by record; what is left over goes back to the front when the batch ends. Only
    // the first batch of a tree is in effect; one made while it lives does nothing.
    class PoolBatch {
    public:
        explicit PoolBatch(XmlTree* tree);
        ~PoolBatch();
        PoolBatch(const PoolBatch&) = delete;
        PoolBatch& operator=(const PoolBatch&) = delete;

    private:
        friend class XmlTree;
        static const int kRun = 32;
        struct Slot {
            BlockPool* pool;
            void* taken[kRun];  // taken[next..count) are waiting to be handed out
            int next;
            int count;
            void* freed[kRun];  // given back, not yet passed to the pool
            int freedCount;
        };
        void* Take(int pool) {
            Slot& slot = m_slots[pool];
            return slot.next != slot.count ? slot.taken[slot.next++] : Refill(slot);
        }
        void Release(int pool, void* element) {
            Slot& slot = m_slots[pool];
            slot.freed[slot.freedCount++] = element;
            if (slot.freedCount == kRun)
                PassFreed(slot);
        }
        void* Refill(Slot& slot);
        void PassFreed(Slot& slot);
        // Drops the records it holds, which the pools have just made free again.
        void Forget();

        XmlTree* m_pTree;  // null when another batch is in effect
        Slot m_slots[3];   // node, attribute and string pool
    };

    // ---- Kept text ----
    // The text that the parser reads in place: textLength bytes at text and a zero byte
    // behind them, inside a block of blockSize bytes from new unsigned char[]. The tree
    // takes the block over, and the records' texts may then point into the text. It is
    // released (its blockSize bytes cleared first when secret) as soon as the tree holds no
    // node, and by the destructor; a text kept before it is released first. A null block
    // keeps nothing.
    void KeepText(unsigned char* block, size_t blockSize, char* text, size_t textLength,
                  bool secret);
    // The length of the kept text and its terminator; 0 when there is none.
    size_t GetKeptTextSize() const { return static_cast<size_t>(m_keptSize); }
    // Whether text points into the kept text.
    bool InKeptText(const char* text) const {
        const uintptr_t at = reinterpret_cast<uintptr_t>(text);
        return at - m_keptStart < m_keptSize;
    }
    // The offset in the kept text at which text stands (a name, value or text that the last
    // parse read and the tree still holds there), so that a caller holding that text can
    // name its place; false when text does not lie in the kept text.
    bool KeptTextOffset(const char* text, size_t* offset) const {
        if (text == nullptr || !InKeptText(text))
            return false;
        *offset = static_cast<size_t>(reinterpret_cast<uintptr_t>(text) - m_keptStart);
        return true;
    }
    // The offset in the kept text of node's markup: the "<" of an element's or instruction's
    // tag, the first byte of a text. False when the node's name is not the one the parse read
    // there (a renamed node's: the root element's once a later top-level element renamed it).
    bool GetNodeSourceOffset(const XmlNode* node, size_t* offset) const;
    // Whether a record's text is one that the tree made (rather than a run of the kept text).
    static bool IsOwnedText(XmlTextRef ref) { return (ref & kXmlOwnedText) != 0; }

    // A secret tree holds texts deciphered from, or to be enciphered into, an encrypted
    // file: every text it made is cleared before its memory is released or goes back to its
    // pool, and when the tree is destroyed. A tree becomes secret when it keeps a secret text
    // (an encrypted load) or is marked so (an encrypted save), and stays secret.
    void MarkSecret() { m_bSecret = true; }
    bool IsSecret() const { return m_bSecret; }

    // Whether the constructor could make all three pools.
    bool HasPools() const {
        return m_pNodePool != nullptr && m_pAttributePool != nullptr && m_pStringPool != nullptr;
    }
    // Pools, for tests and diagnostics; null for a pool that could not be made.
    BlockPool* GetNodePool() const { return m_pNodePool; }
    BlockPool* GetAttributePool() const { return m_pAttributePool; }
    BlockPool* GetStringPool() const { return m_pStringPool; }

private:
    // Unlinks child from the list of parent (top level when null); prev is its predecessor
    // or null when it is first.
    void UnlinkChild(XmlNode* parent, XmlNode* prev, XmlNode* child);
    // Releases node and its whole subtree without using the machine stack for depth.
    void DeleteSubtree(XmlNode* node);
    // Re-creates the root element when the top level is empty (releasing the kept text
    // first, which nothing points into any more).
    void RecreateRootIfEmpty();
    // Sets the type of a node and keeps m_pRoot right when the node is a top-level one.
    void StoreType(XmlNode* node, int type);
    // The first node from node on (along the top level) whose type is not 0, or null.
    static XmlNode* FirstNonInstruction(XmlNode* node);
    void SetRootName(const char* name, int length);
    void ReplaceName(XmlNode* node, const char* text, int length);
    // Texts made by MakeString have a slot each in m_pOwned: the block's address, with
    // kSlotPooled set for a string-pool block. A free slot holds the index of the next free
    // one (m_nOwnedCapacity at the end) shifted left by two, with kSlotFree set.
    static const uintptr_t kSlotPooled = 1;
    static const uintptr_t kSlotFree = 2;
    // Takes str into a slot of its own and gives the reference to it; the slot goes with
    // the text. 0 (and str released) when str is absent or no slot could be had.
    XmlTextRef AdoptString(XmlString str);
    void FreeOwnedText(uint32_t slot);
    // Releases every heap text of the table and the table itself.
    void ReleaseOwnedTable();
    // Empties the tree by making its pools free whole; false when it has no pools.
    bool ResetPools();
    // Clears a text the tree made: a whole string-pool block, or a heap text and its zero.
    static void ClearText(char* text, bool pooled);
    void ReleaseKeptText();
    // One record of pool kNodePool, kAttributePool or kStringPool: through the batch in
    // effect, else straight from or to the pool.
    enum { kNodePool = 0, kAttributePool = 1, kStringPool = 2 };
    void* TakeFromPool(int pool) {
        return m_pBatch != nullptr ? m_pBatch->Take(pool) : AllocFromPool(pool);
    }
    void ReleaseToPool(int pool, void* element) {
        if (m_pBatch != nullptr)
            m_pBatch->Release(pool, element);
        else
            FreeToPool(pool, element);
    }
    BlockPool* PoolOf(int pool) const;
    void* AllocFromPool(int pool);
    void FreeToPool(int pool, void* element);

    BlockPool* m_pNodePool;
    BlockPool* m_pAttributePool;
    BlockPool* m_pStringPool;
    XmlNode* m_pTop;
    char m_szRootName[256];
    XmlNode* m_pTopLast;  // last top-level node, kept like XmlNode::pLastChild
    XmlNode* m_pRoot;     // first top-level node whose type is not 0, null when none
    PoolBatch* m_pBatch;  // the batch in effect, null when none
    // The kept text: [m_keptStart, m_keptStart + m_keptSize) as addresses, the block that
    // holds it, and whether it is cleared before it is released. Size 0 when there is none.
    uintptr_t m_keptStart;
    uintptr_t m_keptSize;
    unsigned char* m_pKept;
    size_t m_nKeptBlockSize;
    bool m_bKeptSecret;
    bool m_bSecret;             // see MarkSecret
    uintptr_t* m_pOwned;        // the slots of the texts made by MakeString (std::malloc)
    uint32_t m_nOwnedCapacity;  // slots in m_pOwned
    uint32_t m_nOwnedFree;      // first free slot; m_nOwnedCapacity when none is free
};

}  // namespace velmora

#endif
