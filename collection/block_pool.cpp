#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "collection/block_pool.h"
#include "support/verify.h"

namespace velmora {

namespace {

constexpr char kVerifySource[] = "collection/coll";

// The queue link of a given-back element. Elements need not be aligned for a pointer
// (28-byte elements on a 64-bit build), so the link is copied bytewise.
inline unsigned char* LinkOf(const unsigned char* element) {
    unsigned char* next;
    std::memcpy(&next, element, sizeof(next));
    return next;
}

inline void SetLink(unsigned char* element, unsigned char* next) {
    std::memcpy(element, &next, sizeof(next));
}

}  // namespace

BlockPool::BlockPool(unsigned initialBlocks, unsigned elementsPerBlock, unsigned elementSize,
                     int pooled)
    : m_nElementsPerBlock(elementsPerBlock ? elementsPerBlock : 1),
      m_nElementSize(elementSize ? elementSize : 1),
      m_bPooled(pooled),
      m_blocks(10),
      m_pFresh(nullptr),
      m_pFreshEnd(nullptr),
      m_posFreshBlocks(nullptr),
      m_pQueueHead(nullptr),
      m_pQueueTail(nullptr),
      m_smallQueue(static_cast<int>(elementsPerBlock ? elementsPerBlock : 1)),
      m_bRunFromBlock(false) {
    if (m_bPooled) {
        for (unsigned i = 0; i < initialBlocks; ++i) {
            if (!AddBlock())
                break;  // reported; the pool stays with the blocks it has
        }
    }
}

BlockPool::~BlockPool() {
    m_smallQueue.RemoveAll();
    while (!m_blocks.IsEmpty())
        std::free(m_blocks.RemoveHead());
    m_blocks.RemoveAll();
}

bool BlockPool::Reset() {
    if (!m_bPooled)
        return false;
    platform::LockGuard guard(m_lock);
    m_pFresh = m_pFreshEnd = nullptr;
    m_posFreshBlocks = m_blocks.GetHeadPosition();
    m_pQueueHead = m_pQueueTail = nullptr;
    m_smallQueue.RemoveAll();
    m_bRunFromBlock = false;
    return true;
}

// Adds one element block behind the others; its elements are used once those of the
// blocks before it are.
bool BlockPool::AddBlock() {
    // On a 32-bit build the product can exceed size_t: such a block cannot be had.
    void* pBlock = nullptr;
    if (m_nElementsPerBlock <= SIZE_MAX / m_nElementSize)
        pBlock = std::malloc(static_cast<size_t>(m_nElementsPerBlock) * m_nElementSize);
    // clang-format off
    if (!VELMORA_VERIFY(kVerifySource, pBlock!=NULL))
        // clang-format on
        return false;
    PtrList::Position pos = m_blocks.AddTail(pBlock);
    if (pos == nullptr) {
        std::free(pBlock);
        return false;
    }
    if (m_posFreshBlocks == nullptr && m_pFresh == m_pFreshEnd)
        m_posFreshBlocks = pos;
    return true;
}

void* BlockPool::TakeLocked() {
    if (m_pFresh == m_pFreshEnd) {
        if (m_posFreshBlocks == nullptr && m_pQueueHead == nullptr && m_smallQueue.IsEmpty() &&
            !AddBlock())
            return nullptr;
        if (m_posFreshBlocks != nullptr) {
            m_pFresh = static_cast<unsigned char*>(m_blocks.GetNext(m_posFreshBlocks));
            m_pFreshEnd = m_pFresh + static_cast<size_t>(m_nElementsPerBlock) * m_nElementSize;
        }
    }
    if (m_pFresh != m_pFreshEnd) {
        unsigned char* element = m_pFresh;
        m_pFresh += m_nElementSize;
        return element;
    }
    if (m_pQueueHead != nullptr) {
        unsigned char* element = m_pQueueHead;
        m_pQueueHead = LinkOf(element);
        if (m_pQueueHead == nullptr)
            m_pQueueTail = nullptr;
        return element;
    }
    return m_smallQueue.RemoveHead();
}

void BlockPool::GiveBackLocked(void* element) {
    unsigned char* e = static_cast<unsigned char*>(element);
    if (m_nElementSize < sizeof(unsigned char*)) {
        m_smallQueue.AddTail(e);
        return;
    }
    SetLink(e, nullptr);
    if (m_pQueueTail != nullptr)
        SetLink(m_pQueueTail, e);
    else
        m_pQueueHead = e;
    m_pQueueTail = e;
}

void* BlockPool::Alloc() {
    if (!m_bPooled)
        return ::operator new(m_nElementSize, std::nothrow);
    platform::LockGuard guard(m_lock);
    return TakeLocked();
}

void BlockPool::Free(void* element) {
    if (element == nullptr)
        return;
    if (!m_bPooled) {
        ::operator delete(element);
        return;
    }
    platform::LockGuard guard(m_lock);
    GiveBackLocked(element);
}

int BlockPool::AllocMany(void** elements, int count) {
    if (elements == nullptr || count <= 0)
        return 0;
    int n = 0;
    if (!m_bPooled) {
        for (; n < count; ++n) {
            elements[n] = ::operator new(m_nElementSize, std::nothrow);
            if (elements[n] == nullptr)
                break;
        }
        return n;
    }
    platform::LockGuard guard(m_lock);
    for (; n < count; ++n) {
        elements[n] = TakeLocked();
        if (elements[n] == nullptr)
            break;
    }
    return n;
}

void BlockPool::FreeMany(void* const* elements, int count) {
    if (elements == nullptr || count <= 0)
        return;
    if (!m_bPooled) {
        for (int i = 0; i < count; ++i)
            ::operator delete(elements[i]);
        return;
    }
    if (m_nElementSize < sizeof(unsigned char*)) {
        platform::LockGuard guard(m_lock);
        for (int i = 0; i < count; ++i) {
            if (elements[i] != nullptr)
                GiveBackLocked(elements[i]);
        }
        return;
    }
    // Link the elements into a chain first, then hang it behind the queue under the lock.
    unsigned char* first = nullptr;
    unsigned char* last = nullptr;
    for (int i = 0; i < count; ++i) {
        unsigned char* e = static_cast<unsigned char*>(elements[i]);
        if (e == nullptr)
            continue;
        if (last != nullptr)
            SetLink(last, e);
        else
            first = e;
        last = e;
    }
    if (first == nullptr)
        return;
    SetLink(last, nullptr);
    platform::LockGuard guard(m_lock);
    if (m_pQueueTail != nullptr)
        SetLink(m_pQueueTail, first);
    else
        m_pQueueHead = first;
    m_pQueueTail = last;
}

int BlockPool::TakeRun(void** elements, int count) {
    if (elements == nullptr || count <= 0)
        return 0;
    if (!m_bPooled) {
        elements[0] = ::operator new(m_nElementSize, std::nothrow);
        return elements[0] != nullptr ? 1 : 0;
    }
    platform::LockGuard guard(m_lock);
    // The given-back queue is used only once the blocks are used up; otherwise the run is
    // carved from a block (started or added by TakeLocked where Alloc would).
    const bool fromQueue = m_pFresh == m_pFreshEnd && m_posFreshBlocks == nullptr &&
                           (m_pQueueHead != nullptr || !m_smallQueue.IsEmpty());
    void* first = TakeLocked();
    if (first == nullptr)
        return 0;
    elements[0] = first;
    int n = 1;
    m_bRunFromBlock = !fromQueue;
    if (m_bRunFromBlock) {
        for (; n < count && m_pFresh != m_pFreshEnd; ++n, m_pFresh += m_nElementSize)
            elements[n] = m_pFresh;
    } else if (m_nElementSize >= sizeof(unsigned char*)) {
        for (; n < count && m_pQueueHead != nullptr; ++n) {
            elements[n] = m_pQueueHead;
            m_pQueueHead = LinkOf(m_pQueueHead);
        }
        if (m_pQueueHead == nullptr)
            m_pQueueTail = nullptr;
    }
    return n;
}

void BlockPool::PutBack(void* const* elements, int count) {
    if (elements == nullptr || count <= 0)
        return;
    if (!m_bPooled) {
        for (int i = 0; i < count; ++i)
            ::operator delete(elements[i]);
        return;
    }
    platform::LockGuard guard(m_lock);
    for (int i = count - 1; i >= 0; --i) {
        unsigned char* e = static_cast<unsigned char*>(elements[i]);
        if (e == nullptr)
            continue;
        if (m_bRunFromBlock) {
            // Carved from the block: step the carving point back over it.
            m_pFresh = e;
        } else if (m_nElementSize >= sizeof(unsigned char*)) {
            // From the front of the given-back queue: back to the front.
            SetLink(e, m_pQueueHead);
            m_pQueueHead = e;
            if (m_pQueueTail == nullptr)
                m_pQueueTail = e;
        } else {
            // A list without a front insertion: append, then turn the others behind it.
            const int others = m_smallQueue.GetCount();
            if (m_smallQueue.AddTail(e) == nullptr)
                continue;
            for (int k = 0; k < others; ++k)
                m_smallQueue.AddTail(m_smallQueue.RemoveHead());
        }
    }
}

}  // namespace velmora
