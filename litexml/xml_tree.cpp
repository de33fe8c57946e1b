// XmlTree: construction, strings, node records and their linking, navigation, node
// creation and removal. Paths live in xml_path.cpp, attributes in xml_attribute.cpp.
#include "litexml/xml_tree.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "collection/block_pool.h"
#include "crypto/secure_clear.h"
#include "support/format.h"
#include "support/text.h"
#include "support/verify.h"

namespace velmora {

namespace {

// Builds, walks and takes apart a tree of singly linked sibling lists whose node records and short
// strings come from fixed-size pools. Insertions end in NewNodeRecord, which links a zeroed
// record, after which the caller gives it a name and passes its type to StoreType. Removals go
// through UnlinkChild first and DeleteSubtree second, because the latter does not touch the list
// that held the node. Both paths keep three shared pointers in step: the first top-level node, the
// last one, and the root element, which is the first top-level node that is not an instruction.
// The root name buffer outlives the nodes, so an emptied tree can get its root back.
constexpr char kVerifySource[] = "litexml/xml";
// The line under which the consistency report of NewNodeRecord is known: it is reported
// with this line, not the line of the check.
constexpr int kParentReportLine = 630;
const unsigned kPoolElements = 128;
const unsigned kStringBlockSize = 16;

// Copies n bytes. Names and values are mostly a few bytes long: those are copied with two
// overlapping fixed-size moves, which stay inside both ranges, instead of a library call.
inline void CopyBytes(char* out, const char* text, size_t n) {
    if (n >= 16) {
        std::memcpy(out, text, n);
    } else if (n >= 8) {
        std::memcpy(out, text, 8);
        // For n = 11 the first move covers bytes 0 to 7 and this one bytes 3 to 10; bytes 3 to 7
        // are written twice with the same values. It needs n >= 8, or the start would lie before
        // the text.
        std::memcpy(out + n - 8, text + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(out, text, 4);
        std::memcpy(out + n - 4, text + n - 4, 4);
    } else {
        for (size_t i = 0; i < n; ++i)
            out[i] = text[i];
    }
}

}  // namespace

// An address with all bits set, which is compared but never followed. RemoveNode tests for it
// before it reads any field of its argument.
XmlNode* const XmlTree::kWholeTree = reinterpret_cast<XmlNode*>(~static_cast<uintptr_t>(0));

XmlTree::XmlTree(const char* rootName)
    : m_pNodePool(new (std::nothrow) BlockPool(1, kPoolElements, sizeof(XmlNode), 1)),
      m_pAttributePool(new (std::nothrow) BlockPool(1, kPoolElements, sizeof(XmlAttribute), 1)),
      m_pStringPool(new (std::nothrow) BlockPool(1, kPoolElements, kStringBlockSize, 1)),
      m_pTop(nullptr),
      m_pTopLast(nullptr),
      m_pRoot(nullptr),
      m_pBatch(nullptr),
      m_keptStart(0),
      m_keptSize(0),
      m_pKept(nullptr),
      m_nKeptBlockSize(0),
      m_bKeptSecret(false),
      m_bSecret(false),
      m_pOwned(nullptr),
      m_nOwnedCapacity(0),
      m_nOwnedFree(0) {
    BoundedCopy(m_szRootName, sizeof(m_szRootName), rootName != nullptr ? rootName : "ROOT");
    AddChild(nullptr, m_szRootName, kXmlElement, kXmlAddDefault);
}

// The records go with the pools that hold them, and the texts in the string pool with them:
// only the heap texts in the table of owned texts need a release of their own, so the tree
// is not walked at all.
// A secret tree clears every text it made first, the pooled ones in place.
XmlTree::~XmlTree() {
    ReleaseOwnedTable();
    m_pTop = m_pTopLast = m_pRoot = nullptr;
    delete m_pNodePool;
    delete m_pAttributePool;
    delete m_pStringPool;
    ReleaseKeptText();
}

void XmlTree::ReleaseOwnedTable() {
    for (uint32_t i = 0; i < m_nOwnedCapacity; ++i) {
        const uintptr_t slot = m_pOwned[i];
        if ((slot & kSlotFree) != 0)
            continue;
        char* text = reinterpret_cast<char*>(slot & ~kSlotPooled);
        if (m_bSecret)
            ClearText(text, (slot & kSlotPooled) != 0);
        if ((slot & kSlotPooled) == 0)
            std::free(text);
    }
    std::free(m_pOwned);
    m_pOwned = nullptr;
    m_nOwnedCapacity = 0;
    m_nOwnedFree = 0;
}

// Every record and string-pool text belongs to the tree, so emptied whole it releases them
// as the destructor does: the heap texts of the table one by one, the pools all at once.
// Records still waiting in a batch are free again with the rest.
bool XmlTree::ResetPools() {
    if (!HasPools())
        return false;
    ReleaseOwnedTable();
    if (m_pBatch != nullptr)
        m_pBatch->Forget();
    // The tree's pools are pooled ones, whose Reset never refuses.
    m_pNodePool->Reset();
    m_pAttributePool->Reset();
    m_pStringPool->Reset();
    m_pTop = m_pTopLast = m_pRoot = nullptr;
    return true;
}

// ---- Pool batches ----

XmlTree::PoolBatch::PoolBatch(XmlTree* tree) : m_pTree(nullptr) {
    if (tree == nullptr || tree->m_pBatch != nullptr)
        return;
    // The order must match kNodePool, kAttributePool and kStringPool (0, 1, 2), which Take and
    // Release use as indexes into m_slots.
    BlockPool* const pools[3] = {tree->m_pNodePool, tree->m_pAttributePool, tree->m_pStringPool};
    for (BlockPool* pool : pools) {
        if (pool == nullptr)
            return;  // a tree without memory for its pools: record by record, which fails
    }
    for (int i = 0; i < 3; ++i) {
        m_slots[i].pool = pools[i];
        m_slots[i].next = m_slots[i].count = m_slots[i].freedCount = 0;
    }
    // Set last, once the slots are ready. An early return above leaves m_pTree null, which tells
    // the destructor that this batch has nothing to hand back and must not clear another batch's
    // registration.
    m_pTree = tree;
    tree->m_pBatch = this;
}

XmlTree::PoolBatch::~PoolBatch() {
    if (m_pTree == nullptr)
        return;
    for (Slot& slot : m_slots) {
        PassFreed(slot);
        // Returns the elements that were taken but not handed out: with 32 taken and 10 used, the
        // 22 from taken[10] on. This follows PassFreed so that these leftovers are the last to go
        // back.
        slot.pool->PutBack(slot.taken + slot.next, slot.count - slot.next);
    }
    m_pTree->m_pBatch = nullptr;
}

void XmlTree::PoolBatch::Forget() {
    for (Slot& slot : m_slots)
        slot.next = slot.count = slot.freedCount = 0;
}

void XmlTree::PoolBatch::PassFreed(Slot& slot) {
    if (slot.freedCount > 0)
        slot.pool->FreeMany(slot.freed, slot.freedCount);
    slot.freedCount = 0;
}

// The pool sees what was given back before it is asked for more, as without the batch.
void* XmlTree::PoolBatch::Refill(Slot& slot) {
    PassFreed(slot);
    slot.next = 0;
    // The run may be shorter than kRun, so count holds what really came. When nothing came, next
    // and count are both 0 and the next Take tries the pool again.
    slot.count = slot.pool->TakeRun(slot.taken, kRun);
    if (slot.count == 0)
        return nullptr;
    return slot.taken[slot.next++];
}

BlockPool* XmlTree::PoolOf(int pool) const {
    return pool == kNodePool        ? m_pNodePool
           : pool == kAttributePool ? m_pAttributePool
                                    : m_pStringPool;
}

// A pool that could not be made gives nothing, so nothing is ever given back to it.
void* XmlTree::AllocFromPool(int pool) {
    BlockPool* blocks = PoolOf(pool);
    return blocks != nullptr ? blocks->Alloc() : nullptr;
}

void XmlTree::FreeToPool(int pool, void* element) {
    if (BlockPool* blocks = PoolOf(pool))
        blocks->Free(element);
}

// ---- Strings ----

XmlString XmlTree::MakeString(const char* text, int length) {
    XmlString str = {nullptr, 0};
    // Null text and a length of zero or less both give n = 0. The result is then a pooled block
    // holding just the terminator, which differs from an absent string with its null pText.
    const size_t n = (text != nullptr && length > 0) ? static_cast<size_t>(length) : 0;
    // The terminator counts towards the block: 15 bytes of text fill a 16-byte block exactly,
    // while 16 bytes need 17 and go to the heap.
    if (n + 1 <= kStringBlockSize) {
        str.pText = static_cast<char*>(TakeFromPool(kStringPool));
        str.bPooled = 1;
    } else {
        str.pText = static_cast<char*>(std::malloc(n + 1));
    }
    if (str.pText == nullptr) {
        // Clears the mark set before the allocation was checked, so that an absent string is
        // always a null pointer with bPooled 0.
        str.bPooled = 0;
        return str;
    }
    CopyBytes(str.pText, text, n);
    str.pText[n] = '\0';
    return str;
}

void XmlTree::ClearText(char* text, bool pooled) {
    SecureClear(text, pooled ? kStringBlockSize : std::strlen(text) + 1);
}

void XmlTree::FreeString(XmlString* str) {
    if (str == nullptr || str->pText == nullptr)
        return;
    if (m_bSecret)
        ClearText(str->pText, str->bPooled != 0);
    if (str->bPooled) {
        ReleaseToPool(kStringPool, str->pText);
    } else {
        std::free(str->pText);
    }
    str->pText = nullptr;
    str->bPooled = 0;
}

XmlTextRef XmlTree::TextFor(const char* text) {
    if (InKeptText(text)) {
        // The kept text ends with a zero byte, so every run of it is terminated.
        return static_cast<XmlTextRef>(reinterpret_cast<uintptr_t>(text) - m_keptStart + 1);
    }
    return AdoptString(MakeString(text, text != nullptr ? static_cast<int>(std::strlen(text)) : 0));
}

// The table grows by doubling, on the C heap like the texts and pool blocks it goes with; its
// free slots form a list through the slots themselves.
XmlTextRef XmlTree::AdoptString(XmlString str) {
    if (str.pText == nullptr)
        return 0;
    if (m_nOwnedFree == m_nOwnedCapacity) {
        const uint32_t kFirstCapacity = 16;
        // At most 2^31 bytes of slots: an index below kXmlOwnedText, and a size that fits
        // size_t on 32-bit builds.
        const uint32_t kMaxCapacity = kXmlOwnedText / sizeof(uintptr_t);
        const uint32_t capacity = m_nOwnedCapacity == 0 ? kFirstCapacity : 2 * m_nOwnedCapacity;
        uintptr_t* grown = nullptr;
        if (capacity <= kMaxCapacity && capacity > m_nOwnedCapacity)
            grown = static_cast<uintptr_t*>(
                std::realloc(m_pOwned, static_cast<size_t>(capacity) * sizeof(uintptr_t)));
        if (grown == nullptr) {
            FreeString(&str);
            return 0;
        }
        for (uint32_t i = m_nOwnedCapacity; i < capacity; ++i)
            grown[i] = (static_cast<uintptr_t>(i) + 1) << 2 | kSlotFree;
        m_pOwned = grown;
        m_nOwnedFree = m_nOwnedCapacity;
        m_nOwnedCapacity = capacity;
    }
    const uint32_t slot = m_nOwnedFree;
    m_nOwnedFree = static_cast<uint32_t>(m_pOwned[slot] >> 2);
    m_pOwned[slot] = reinterpret_cast<uintptr_t>(str.pText) | (str.bPooled ? kSlotPooled : 0);
    return slot | kXmlOwnedText;
}

void XmlTree::FreeOwnedText(uint32_t slot) {
    XmlString str;
    str.pText = reinterpret_cast<char*>(m_pOwned[slot] & ~kSlotPooled);
    str.bPooled = (m_pOwned[slot] & kSlotPooled) != 0 ? 1 : 0;
    FreeString(&str);
    m_pOwned[slot] = static_cast<uintptr_t>(m_nOwnedFree) << 2 | kSlotFree;
    m_nOwnedFree = slot;
}

// ---- Kept text ----

void XmlTree::KeepText(unsigned char* block, size_t blockSize, char* text, size_t textLength,
                       bool secret) {
    ReleaseKeptText();
    if (block == nullptr)
        return;
    m_pKept = block;
    m_nKeptBlockSize = blockSize;
    m_bKeptSecret = secret;
    m_bSecret = m_bSecret || secret;
    m_keptStart = reinterpret_cast<uintptr_t>(text);
    // Runs beyond what a reference can name are copied instead.
    m_keptSize = textLength < kXmlOwnedText - 2 ? textLength + 1 : kXmlOwnedText - 1;
}

void XmlTree::ReleaseKeptText() {
    if (m_pKept == nullptr)
        return;
    if (m_bKeptSecret)
        SecureClear(m_pKept, m_nKeptBlockSize);
    delete[] m_pKept;
    m_pKept = nullptr;
    m_nKeptBlockSize = 0;
    m_bKeptSecret = false;
    m_keptStart = 0;
    m_keptSize = 0;
}

// The new text is had before the old one goes: text may point into it.
void XmlTree::ReplaceName(XmlNode* node, const char* text, int length) {
    const XmlTextRef fresh = TextFor(text, length);
    FreeText(node->name);
    node->name = fresh;
}

// Copies up to the first NUL byte, length bytes or 255 bytes, whichever comes first. A null name
// makes the root name empty.
void XmlTree::SetRootName(const char* name, int length) {
    // The constructor and RecreateRootIfEmpty pass the buffer itself through AddChild; there is
    // nothing to change then, and memcpy must not be given overlapping ranges.
    if (name == m_szRootName)
        return;
    int n = 0;
    const int limit = static_cast<int>(sizeof(m_szRootName)) - 1;
    if (name != nullptr) {
        while (n < length && n < limit && name[n] != '\0')
            ++n;
        std::memcpy(m_szRootName, name, static_cast<size_t>(n));
    }
    m_szRootName[n] = '\0';
}

// ---- Node records ----

XmlNode* XmlTree::LastChildOf(XmlNode* parent) {
    return parent != nullptr ? parent->pLastChild : m_pTopLast;
}

// Links a zeroed record behind after, or in front when after is null. The caller must pass an
// after that is a child of parent, as this is not checked. The zero type reads as an instruction,
// so linking alone never changes the root element; the StoreType call that follows does.
XmlNode* XmlTree::NewNodeRecord(XmlNode* parent, XmlNode* after) {
    XmlNode* node = static_cast<XmlNode*>(TakeFromPool(kNodePool));
    if (node == nullptr)
        return nullptr;
    std::memset(node, 0, sizeof(*node));
    if (m_pTop == nullptr) {
        // An empty tree has no node that could be a parent or a predecessor: the new node
        // becomes the only top-level node and is linked nowhere else.
        if (parent != nullptr)
            ReportVerifyFailure(kVerifySource, kParentReportLine, "pParentNode==NULL");
        m_pTop = node;
        m_pTopLast = node;
        return node;
    }
    node->pParent = parent;
    XmlNode** pFirst = parent != nullptr ? &parent->pFirstChild : &m_pTop;
    XmlNode** pLast = parent != nullptr ? &parent->pLastChild : &m_pTopLast;
    if (after != nullptr) {
        node->pNext = after->pNext;
        after->pNext = node;
        // Without a successor the new node is the last one. Inserting B behind A in the list A, C
        // leaves the last pointer at C; inserting it behind C moves the pointer to B.
        if (node->pNext == nullptr)
            *pLast = node;
    } else {
        node->pNext = *pFirst;
        *pFirst = node;
        if (node->pNext == nullptr)
            *pLast = node;
    }
    return node;
}

XmlNode* XmlTree::NewFirstChild(XmlNode* parent) { return NewNodeRecord(parent, nullptr); }

XmlNode* XmlTree::NewLastChild(XmlNode* parent) {
    return NewNodeRecord(parent, LastChildOf(parent));
}

// With two instructions followed by an element, the new node lands between the second instruction
// and the element. If the first child is not an instruction, after stays null and the node goes in
// front.
XmlNode* XmlTree::NewChildAfterInstructions(XmlNode* parent) {
    XmlNode* first = parent != nullptr ? parent->pFirstChild : m_pTop;
    XmlNode* after = nullptr;
    for (XmlNode* n = first; n != nullptr && n->nType == kXmlInstruction; n = n->pNext)
        after = n;
    return NewNodeRecord(parent, after);
}

void XmlTree::FreeNodeRecord(XmlNode* node) {
    if (node == nullptr)
        return;
    FreeText(node->name);
    ReleaseToPool(kNodePool, node);
}

// The lists are singly linked, so the caller supplies the predecessor it found while walking. A
// wrong prev would cut other nodes out of the list.
void XmlTree::UnlinkChild(XmlNode* parent, XmlNode* prev, XmlNode* child) {
    XmlNode** pFirst = parent != nullptr ? &parent->pFirstChild : &m_pTop;
    XmlNode** pLast = parent != nullptr ? &parent->pLastChild : &m_pTopLast;
    if (prev != nullptr)
        prev->pNext = child->pNext;
    else
        *pFirst = child->pNext;
    if (*pLast == child)
        *pLast = prev;
    // Nodes in front of the root are all instructions, so the next candidate can only stand behind
    // it. This has to read child->pNext before it is cleared below.
    if (child == m_pRoot)
        m_pRoot = FirstNonInstruction(child->pNext);
    child->pParent = nullptr;
    child->pNext = nullptr;
}

// Frees the subtree bottom-up: always the first child of the deepest node that still has
// one, so no stack is needed however deep the tree is.
void XmlTree::DeleteSubtree(XmlNode* node) {
    PoolBatch batch(this);
    XmlNode* cur = node;
    for (;;) {
        while (cur->pFirstChild != nullptr)
            cur = cur->pFirstChild;
        if (cur == node)
            break;
        // Both links are read before the record is given back, because its contents cannot be
        // relied on after that.
        XmlNode* parent = cur->pParent;
        XmlNode* next = cur->pNext;
        // The parent always points at the first child still alive. For a node with children A and
        // B, A is freed, B becomes first and is freed, then the walk returns to the parent, now
        // childless, and frees it in turn.
        parent->pFirstChild = next;
        if (next == nullptr)
            parent->pLastChild = nullptr;
        RemoveAllAttributes(cur);
        FreeNodeRecord(cur);
        cur = next != nullptr ? next : parent;
    }
    RemoveAllAttributes(node);
    FreeNodeRecord(node);
}

void XmlTree::RecreateRootIfEmpty() {
    if (m_pTop != nullptr)
        return;
    ReleaseKeptText();
    AddChild(nullptr, m_szRootName, kXmlElement, kXmlAddDefault);
}

// ---- Navigation ----

int XmlTree::GetNodeType(XmlNode* node) { return node->nType; }

// A tag's name follows its "<" (and the "?" of an instruction) after white space at most; the
// "<" itself may have become the terminator of a text just before it.
bool XmlTree::GetNodeSourceOffset(const XmlNode* node, size_t* offset) const {
    size_t at = 0;
    if (node == nullptr || !KeptTextOffset(TextOf(node->name), &at))
        return false;
    if (node->nType == kXmlText) {
        *offset = at;
        return true;
    }
    const char* kept = reinterpret_cast<const char*>(m_keptStart);
    while (at > 0 && (kept[at - 1] == ' ' || kept[at - 1] == '\t' || kept[at - 1] == '\r' ||
                      kept[at - 1] == '\n'))
        --at;
    if (node->nType == kXmlInstruction && at > 0 && kept[at - 1] == '?')
        --at;
    if (at == 0 || (kept[at - 1] != '<' && kept[at - 1] != '\0'))
        return false;
    *offset = at - 1;
    return true;
}

const char* XmlTree::GetNodeName(XmlNode* node) { return TextOf(node->name); }

const char* XmlTree::GetNodeText(XmlNode* node) {
    if (node == nullptr || node->pFirstChild == nullptr || node->pFirstChild->nType != kXmlText)
        return nullptr;
    return TextOf(node->pFirstChild->name);
}

XmlNode* XmlTree::GetParent(XmlNode* node) { return node != nullptr ? node->pParent : nullptr; }

// Null means the top level here, so a null result of a previous step passed back in restarts at
// the first top-level node, whereas GetNextSibling gives null for null.
XmlNode* XmlTree::GetFirstChild(XmlNode* node) {
    return node != nullptr ? node->pFirstChild : m_pTop;
}

XmlNode* XmlTree::GetNextSibling(XmlNode* node) { return node != nullptr ? node->pNext : nullptr; }

XmlNode* XmlTree::FindChild(XmlNode* parent, const char* name) {
    if (name == nullptr)
        return nullptr;
    for (XmlNode* n = parent != nullptr ? parent->pFirstChild : m_pTop; n != nullptr;
         n = n->pNext) {
        if (NameEquals(TextOf(n->name), name))
            return n;
    }
    return nullptr;
}

XmlNode* XmlTree::FirstNonInstruction(XmlNode* node) {
    while (node != nullptr && node->nType == kXmlInstruction)
        node = node->pNext;
    return node;
}

void XmlTree::StoreType(XmlNode* node, int type) {
    node->nType = type;
    // Only a top-level node can be the root element, so for deeper nodes storing the type is
    // enough.
    if (node->pParent != nullptr)
        return;
    if (type == kXmlInstruction) {
        if (node == m_pRoot)
            m_pRoot = FirstNonInstruction(node->pNext);
        return;
    }
    if (node == m_pRoot)
        return;
    // The node becomes the root when it stands in front of the current root (or there is
    // none): only instructions stand there, so the walk is as short as that run.
    for (XmlNode* n = m_pTop; n != m_pRoot; n = n->pNext) {
        if (n == node) {
            m_pRoot = node;
            return;
        }
    }
}

// ---- Creation ----

XmlNode* XmlTree::InsertNode(XmlNode* parent, XmlNode* after, const char* name, int nameLength,
                             int type) {
    if (parent == nullptr && type != kXmlInstruction) {
        SetRootName(name, nameLength);
        XmlNode* root = GetRootElement();
        if (root != nullptr) {
            if (!NameEquals(TextOf(root->name), m_szRootName))
                ReplaceName(root, m_szRootName, static_cast<int>(std::strlen(m_szRootName)));
            return root;
        }
    }
    XmlNode* node = NewNodeRecord(parent, after);
    if (node == nullptr)
        return nullptr;
    node->name = TextFor(name, nameLength);
    StoreType(node, type);
    return node;
}

XmlNode* XmlTree::AddChild(XmlNode* parent, const char* name, int type, int flags) {
    if (name == nullptr)
        return nullptr;
    if (parent != nullptr && (parent->nType == kXmlInstruction || parent->nType == kXmlText))
        return nullptr;
    const char* lookup = name;
    if (parent == nullptr && type != kXmlInstruction) {
        flags &= ~kXmlAddAlways;
        SetRootName(name, static_cast<int>(std::strlen(name)));
        XmlNode* root = GetRootElement();
        if (root != nullptr && !NameEquals(TextOf(root->name), m_szRootName))
            ReplaceName(root, m_szRootName, static_cast<int>(std::strlen(m_szRootName)));
        // The root element carries the (possibly cut) root name: look it up by that.
        lookup = m_szRootName;
    }
    if (!(flags & kXmlAddAlways)) {
        XmlNode* child = FindChild(parent, lookup);
        if (child != nullptr) {
            if (flags & kXmlAddClear) {
                RemoveChildren(child, nullptr);
                RemoveAllAttributes(child);
            }
            return child;
        }
    }
    XmlNode* node = (flags & kXmlAddFirst) ? NewFirstChild(parent) : NewLastChild(parent);
    if (node == nullptr)
        return nullptr;
    // A new top-level element is named by the root name, which is name cut to 255 bytes.
    node->name = TextFor(lookup);
    StoreType(node, type);
    if (parent != nullptr && parent->nType == kXmlEmptyElement)
        StoreType(parent, kXmlElement);
    return node;
}

int XmlTree::SetNodeText(XmlNode* node, const char* text) {
    if (node == nullptr || text == nullptr)
        return 0;
    XmlNode* child = node->pFirstChild;
    if (child == nullptr) {
        child = NewLastChild(node);
        if (child == nullptr)
            return 0;
        StoreType(child, kXmlText);
    } else if (child->nType != kXmlText) {
        return 0;
    }
    const XmlTextRef fresh = TextFor(text);
    FreeText(child->name);
    child->name = fresh;
    return fresh != 0 ? 1 : 0;
}

int XmlTree::SetNodeType(XmlNode* node, int type) {
    StoreType(node, type);
    return 1;
}

// ---- Removal ----

int XmlTree::RemoveChildren(XmlNode* parent, const char* name) {
    XmlNode* prev = nullptr;
    XmlNode* child = parent != nullptr ? parent->pFirstChild : m_pTop;
    while (child != nullptr) {
        XmlNode* next = child->pNext;
        if (name == nullptr || NameEquals(TextOf(child->name), name)) {
            UnlinkChild(parent, prev, child);
            DeleteSubtree(child);
        } else {
            prev = child;
        }
        child = next;
    }
    RecreateRootIfEmpty();
    return 1;
}

int XmlTree::RemoveChildrenWithAttribute(XmlNode* parent, const char* name, const char* attrName,
                                         const char* attrValue) {
    XmlNode* prev = nullptr;
    XmlNode* child = parent != nullptr ? parent->pFirstChild : m_pTop;
    while (child != nullptr) {
        XmlNode* next = child->pNext;
        bool match = name == nullptr || NameEquals(TextOf(child->name), name);
        if (match) {
            const char* value = GetAttribute(child, attrName);
            match = value != nullptr && (attrValue == nullptr || NameEquals(value, attrValue));
        }
        if (match) {
            UnlinkChild(parent, prev, child);
            DeleteSubtree(child);
        } else {
            prev = child;
        }
        child = next;
    }
    RecreateRootIfEmpty();
    return 1;
}

int XmlTree::RemoveNode(XmlNode* node) {
    if (node == nullptr)
        return 0;
    if (node == kWholeTree) {
        if (!ResetPools()) {
            while (m_pTop != nullptr) {
                XmlNode* top = m_pTop;
                UnlinkChild(nullptr, nullptr, top);
                DeleteSubtree(top);
            }
        }
        ReleaseKeptText();
        return 1;
    }
    // A node of another tree is left alone: its records belong to that tree's pools.
    XmlNode* top = node;
    while (top->pParent != nullptr)
        top = top->pParent;
    XmlNode* t = m_pTop;
    while (t != nullptr && t != top)
        t = t->pNext;
    if (t == nullptr) {
        RecreateRootIfEmpty();
        return 1;
    }
    XmlNode* parent = node->pParent;
    XmlNode* prev = nullptr;
    for (XmlNode* n = parent != nullptr ? parent->pFirstChild : m_pTop; n != nullptr;
         n = n->pNext) {
        if (n == node) {
            UnlinkChild(parent, prev, node);
            DeleteSubtree(node);
            break;
        }
        prev = n;
    }
    RecreateRootIfEmpty();
    return 1;
}

int XmlTree::RemoveAllChildren(XmlNode* parent) { return RemoveChildren(parent, nullptr); }

// Removes instructions at the top level too; the root element present afterwards is the one
// RemoveChildren has RecreateRootIfEmpty make.
int XmlTree::Clear() { return RemoveAllChildren(nullptr); }

}  // namespace velmora
