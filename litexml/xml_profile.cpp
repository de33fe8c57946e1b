// Profile exchange: ProfileExchange, XmlProfile, XmlProfileList and the typed exchange
// functions.
#include "litexml/xml_profile.h"

#include <cstring>

#include "support/format.h"
#include "support/text.h"
#include "support/verify.h"

namespace velmora {
namespace {

constexpr char kVerifySource[] = "litexml/xmlprofile";
// WriteDefault stores this text and PresentValue recognizes it in any ASCII case, so "[DEFAULT]"
// in a document also counts as a default when defaults are marked.
constexpr char kDefaultMarker[] = "[default]";
// Numbers and booleans are read through this much text.
constexpr int kScratchSize = 260;

// The bytes of text before its terminator, looking at no more than limit of them.
size_t BoundedLength(const char* text, size_t limit) {
    size_t n = 0;
    // The limit is tested before the byte is looked at, so text[limit] is never read and a text
    // without a terminator inside the limit is no problem.
    while (n < limit && text[n] != '\0')
        ++n;
    return n;
}

// At most size bytes of text, the rest of the size bytes zero, the last byte always zero.
void CopyPadded(char* buffer, int size, const char* text) {
    if (buffer == nullptr || size <= 0)
        return;
    const size_t room = static_cast<size_t>(size);
    // With size 4, "abcdef" gives n = 4: four bytes are copied, nothing is left to clear, and the
    // last line turns the fourth into the terminator, leaving "abc". With "ab", n is 2 and the
    // other two bytes are zeroed.
    const size_t n = BoundedLength(text, room);
    std::memcpy(buffer, text, n);
    std::memset(buffer + n, 0, room - n);
    buffer[room - 1] = '\0';
}

}  // namespace

// ---- ProfileExchange ----

ProfileExchange::ProfileExchange(XmlTree* document, int32_t bLoading, uint32_t nFlags)
    : m_bLoading(bLoading), m_nFlags(nFlags), m_pDocument(document) {}

ProfileExchange::~ProfileExchange() = default;

// Later failures often follow from the first, so only the first is recorded. The reason is worked
// out from the type of the node, not from the call that failed.
void ProfileExchange::NoteChangeFailure(XmlNode* node) {
    if (m_failure != ExchangeFailure::kNone)
        return;
    // Without a node or a tree there is no type to ask for; kXmlElement stands in, which leads to
    // kOutOfMemory below.
    const int type =
        node != nullptr && m_pDocument != nullptr ? m_pDocument->GetNodeType(node) : kXmlElement;
    if (type == kXmlInstruction || type == kXmlText) {
        m_failure = ExchangeFailure::kRefused;
        m_pRefusingNode = node;
    } else {
        m_failure = ExchangeFailure::kOutOfMemory;
    }
}

// ---- XmlProfile ----

XmlProfile::XmlProfile(ProfileExchange* pPX, XmlNode* node) : m_pPX(pPX), m_pNode(node) {}

XmlProfile::~XmlProfile() = default;

bool XmlProfile::VerifyExchange() const {
    // clang-format off
    return VELMORA_VERIFY(kVerifySource, m_pPX!=NULL);
    // clang-format on
}

// Without an exchange both this and IsStoring give 0, so a 0 from one does not prove the other
// direction.
int32_t XmlProfile::IsLoading() const { return VerifyExchange() ? m_pPX->IsLoading() : 0; }

int32_t XmlProfile::IsStoring() const { return VerifyExchange() ? m_pPX->IsStoring() : 0; }

int32_t XmlProfile::MarksDefaults() const { return VerifyExchange() ? m_pPX->MarksDefaults() : 0; }

XmlTree* XmlProfile::GetDocument() const {
    return VerifyExchange() ? m_pPX->GetDocument() : nullptr;
}

XmlProfile XmlProfile::GetChild(const char* name, uint32_t nFlags) const {
    if (!VerifyExchange())
        return XmlProfile(m_pPX, nullptr);
    XmlTree* tree = m_pPX->GetDocument();
    if (m_pNode == nullptr || tree == nullptr || name == nullptr)
        return XmlProfile(m_pPX, nullptr);
    // Bit 0 lets even a loading pass go on to AddChild and so change the tree; without it, loading
    // only looks the child up.
    if (m_pPX->IsLoading() && (nFlags & 1u) == 0)
        return XmlProfile(m_pPX, tree->FindChild(m_pNode, name));
    XmlNode* child = tree->AddChild(m_pNode, name, kXmlElement, static_cast<int>(nFlags));
    // The failure is noted against the parent, since its type decides whether the child was
    // refused or memory ran out.
    if (child == nullptr)
        m_pPX->NoteChangeFailure(m_pNode);
    return XmlProfile(m_pPX, child);
}

XmlProfileList XmlProfile::GetList(const char* name, int nCount) const {
    // The null exchange makes the list's constructor return before it touches a tree, and later
    // walks of the list find nothing.
    if (!VerifyExchange())
        return XmlProfileList(nullptr, nullptr, name, -1);
    return XmlProfileList(m_pPX, m_pNode, name, nCount);
}

// The attribute's text when it counts as present: it exists and, with marked defaults,
// is not "[default]". Null otherwise. The exchange is known to be set.
static const char* PresentValue(const ProfileExchange& px, XmlNode* node, const char* key) {
    XmlTree* tree = px.GetDocument();
    if (node == nullptr || tree == nullptr || key == nullptr)
        return nullptr;
    const char* text = tree->GetAttribute(node, key);
    // Only a missing attribute is null here. An empty one passes as present, so the readers answer
    // 1 for it and do not use the default.
    if (text == nullptr)
        return nullptr;
    if (px.MarksDefaults() && EqualsIgnoreAsciiCase(text, kDefaultMarker))
        return nullptr;
    return text;
}

int32_t XmlProfile::ReadString(const char* key, char* buffer, int size, const char* def) const {
    // Settled before the exchange is checked, because the buffer is filled with the default on
    // that path too.
    const char* fallback = def != nullptr ? def : "";
    if (!VerifyExchange()) {
        CopyPadded(buffer, size, fallback);
        return 0;
    }
    const char* text = PresentValue(*m_pPX, m_pNode, key);
    CopyPadded(buffer, size, text != nullptr ? text : fallback);
    // The result tells whether the attribute was present, not whether its text fitted: a text that
    // was cut also gives 1.
    return text != nullptr ? 1 : 0;
}

// A number or boolean is parsed up to its terminator, so its copy needs no padding. The
// callers have checked the exchange.
int32_t XmlProfile::ReadScratch(const char* key, char* scratch, int size) const {
    const char* text = PresentValue(*m_pPX, m_pNode, key);
    // One byte is held back for the terminator: a scratch of 260 bytes takes at most 259 of text,
    // and scratch[n] stays inside it.
    const size_t n = text != nullptr ? BoundedLength(text, static_cast<size_t>(size) - 1) : 0;
    // An absent attribute leaves text null with n = 0, and memcpy must not be given a null pointer
    // even for no bytes.
    if (n > 0)
        std::memcpy(scratch, text, n);
    scratch[n] = '\0';
    return text != nullptr ? 1 : 0;
}

int32_t XmlProfile::ReadShort(const char* key, uint16_t* value, uint16_t def) const {
    char scratch[kScratchSize];
    // Without an exchange scratch stays uninitialized; found is then 0, which keeps it from being
    // parsed below. A parsed number keeps its low 16 bits, so 70000 becomes 4464.
    const int32_t found = VerifyExchange() ? ReadScratch(key, scratch, kScratchSize) : 0;
    if (value != nullptr)
        *value = found ? static_cast<uint16_t>(ParseInteger(scratch) & 0xFFFF) : def;
    return found;
}

int32_t XmlProfile::ReadLong(const char* key, int32_t* value, int32_t def) const {
    char scratch[kScratchSize];
    const int32_t found = VerifyExchange() ? ReadScratch(key, scratch, kScratchSize) : 0;
    if (value != nullptr)
        *value = found ? ParseDecimal(scratch) : def;
    return found;
}

int32_t XmlProfile::ReadBool(const char* key, int32_t* value, int32_t def) const {
    char scratch[kScratchSize];
    const int32_t found = VerifyExchange() ? ReadScratch(key, scratch, kScratchSize) : 0;
    if (value != nullptr)
        *value = found ? ParseBool(scratch) : def;
    return found;
}

int32_t XmlProfile::WriteString(const char* key, const char* value) const {
    if (!VerifyExchange())
        return 0;
    XmlTree* tree = m_pPX->GetDocument();
    if (tree == nullptr)
        return 0;
    // Attributes of a text would never be written out: refused, not stored.
    if (m_pNode != nullptr && key != nullptr && value != nullptr &&
        tree->GetNodeType(m_pNode) == kXmlText) {
        m_pPX->NoteChangeFailure(m_pNode);
        return 0;
    }
    // A null node or key still reaches the tree, but a 0 for it is not noted as a failure below:
    // with nothing to store into, the stored document is not incomplete.
    const int32_t done = tree->SetAttribute(m_pNode, key, value);
    if (done == 0 && m_pNode != nullptr && key != nullptr && value != nullptr)
        m_pPX->NoteChangeFailure(m_pNode);
    return done;
}

int32_t XmlProfile::WriteShort(const char* key, uint16_t value) const {
    if (!VerifyExchange())
        return 0;
    char scratch[kScratchSize];
    // The unsigned value is widened to int first, so 65535 is written as "65535" and not as a
    // negative number.
    BoundedFormat(scratch, kScratchSize, "%d", static_cast<int>(value));
    return WriteString(key, scratch);
}

int32_t XmlProfile::WriteLong(const char* key, int32_t value) const {
    if (!VerifyExchange())
        return 0;
    char scratch[kScratchSize];
    BoundedFormat(scratch, kScratchSize, "%d", static_cast<int>(value));
    return WriteString(key, scratch);
}

int32_t XmlProfile::WriteBool(const char* key, int32_t value) const {
    // WriteString checks the exchange again, but returning here means a missing one is reported
    // once and nothing is formatted.
    if (!VerifyExchange())
        return 0;
    char scratch[kScratchSize];
    FormatBool(value, scratch, kScratchSize);
    return WriteString(key, scratch);
}

int32_t XmlProfile::WriteDefault(const char* key) const {
    if (!VerifyExchange())
        return 0;
    const uint32_t flags = m_pPX->GetFlags();
    // The mark is tested first, so with both bits set (flags 3) the attribute is written as
    // "[default]" and not removed.
    if (flags & ProfileExchange::kMarkDefault)
        return WriteString(key, kDefaultMarker);
    if (flags & ProfileExchange::kRemoveDefault) {
        XmlTree* tree = m_pPX->GetDocument();
        return tree != nullptr ? tree->RemoveAttribute(m_pNode, key) : 0;
    }
    return 0;
}

// ---- XmlProfileList ----

XmlProfileList::XmlProfileList(ProfileExchange* pPX, XmlNode* parent, const char* name, int nCount)
    : m_pPX(pPX), m_pNode(parent), m_bLikeCompare(0) {
    BoundedCopy(m_szName, sizeof(m_szName), name);
    // The test runs on the list's own copy of the name, the same text that Matches compares with
    // later.
    m_bLikeCompare =
        (std::strchr(m_szName, '*') != nullptr || std::strchr(m_szName, '?') != nullptr) ? 1 : 0;
    if (m_pPX == nullptr || m_pPX->IsLoading())
        return;
    // A wildcard name while storing is reported, then stored as the plain name it is.
    // clang-format off
    static_cast<void>(VELMORA_VERIFY(kVerifySource, m_pPX->IsLoading()||!m_bLikeCompare));
    // clang-format on
    XmlTree* tree = m_pPX->GetDocument();
    // Without a parent element there is nothing to store into: a null parent must not
    // stand for the top level here.
    if (nCount < 0 || tree == nullptr || m_pNode == nullptr)
        return;
    // Removing comes first so that exactly nCount children of the name remain, and an nCount of 0
    // simply empties the list. Positions and profiles held on the old children are no longer valid
    // afterwards.
    tree->RemoveChildren(m_pNode, m_szName);
    for (int i = 0; i < nCount; ++i) {
        // kXmlAddAlways is needed because AddChild may otherwise answer with the existing child of
        // that name, and a count of 3 would end as one element.
        if (tree->AddChild(m_pNode, m_szName, kXmlElement, kXmlAddAlways | kXmlAddDefault) ==
            nullptr) {
            // Children already appended stay in the tree, so the noted failure is what tells the
            // caller that the list is short.
            m_pPX->NoteChangeFailure(m_pNode);
            break;  // the rest would fail the same way
        }
    }
}

XmlProfileList::~XmlProfileList() = default;

bool XmlProfileList::Matches(XmlTree* tree, XmlNode* node) const {
    const char* name = tree->GetNodeName(node);
    if (name == nullptr)
        return false;
    // The pattern applies only while loading. While storing, "Item*" matches just a child with
    // that literal name, in line with how the constructor stored it. The exchange is not null
    // here, as the callers got the tree from it.
    if (m_bLikeCompare && m_pPX->IsLoading())
        return WildcardMatch(name, m_szName) != 0;
    return NameEquals(name, m_szName);
}

// The starting node is tested too, so a caller that wants the next match must pass the sibling
// after the current one.
XmlNode* XmlProfileList::FindMatch(XmlTree* tree, XmlNode* from) const {
    for (XmlNode* node = from; node != nullptr; node = tree->GetNextSibling(node)) {
        if (Matches(tree, node))
            return node;
    }
    return nullptr;
}

XmlNode* XmlProfileList::GetHeadPosition() const {
    XmlTree* tree = m_pPX != nullptr ? m_pPX->GetDocument() : nullptr;
    // GetFirstChild takes a null parent as the top level, so without this test a list with no
    // element would walk the document's top-level nodes.
    if (m_pNode == nullptr || tree == nullptr)
        return nullptr;
    return FindMatch(tree, tree->GetFirstChild(m_pNode));
}

XmlProfile XmlProfileList::GetNext(XmlNode*& position) const {
    // The position moves on before the profile is handed out, so the caller may remove the
    // returned element without losing its place, but not the one position now names.
    XmlNode* taken = position;
    XmlTree* tree = m_pPX != nullptr ? m_pPX->GetDocument() : nullptr;
    if (position != nullptr)
        position = tree != nullptr ? FindMatch(tree, tree->GetNextSibling(position)) : nullptr;
    return XmlProfile(m_pPX, taken);
}

// ---- Exchange functions ----

namespace {

// The road every typed exchange takes. Loading reads the attribute (or gives the default);
// storing writes the value, or the default mark when defaults are marked and it equals def.
template <typename T>
int32_t ExchangeValue(XmlProfile* profile, const char* key, T* value, T def,
                      int32_t (XmlProfile::*read)(const char*, T*, T) const,
                      int32_t (XmlProfile::*write)(const char*, T) const) {
    if (profile == nullptr || value == nullptr || !profile->VerifyExchange())
        return 0;
    if (profile->IsLoading())
        return (profile->*read)(key, value, def);
    // With def 5 and *value 5, flags 0 writes "5", the mark bit writes "[default]" and the remove
    // bit deletes the attribute. The value itself is not changed.
    if (profile->MarksDefaults() && *value == def)
        return profile->WriteDefault(key);
    return (profile->*write)(key, *value);
}

}  // namespace

// The three numeric exchanges differ only in T and in the pair of member functions passed on; the
// choice of direction and the default handling are shared.
int32_t ExchangeShort(XmlProfile* profile, const char* key, uint16_t* value, uint16_t def) {
    return ExchangeValue(profile, key, value, def, &XmlProfile::ReadShort, &XmlProfile::WriteShort);
}

int32_t ExchangeLong(XmlProfile* profile, const char* key, int32_t* value, int32_t def) {
    return ExchangeValue(profile, key, value, def, &XmlProfile::ReadLong, &XmlProfile::WriteLong);
}

int32_t ExchangeBool(XmlProfile* profile, const char* key, int32_t* value, int32_t def) {
    return ExchangeValue(profile, key, value, def, &XmlProfile::ReadBool, &XmlProfile::WriteBool);
}

// Strings need their own road because a buffer comes with a size and is compared by content, but
// the order of decisions is that of ExchangeValue.
int32_t ExchangeString(XmlProfile* profile, const char* key, char* buffer, int size,
                       const char* def) {
    if (profile == nullptr || !profile->VerifyExchange())
        return 0;
    const char* fallback = def != nullptr ? def : "";
    if (profile->IsLoading())
        return profile->ReadString(key, buffer, size, fallback);
    // A null buffer is turned away only when storing; loading accepts it, copies nothing and still
    // tells whether the attribute is present.
    if (buffer == nullptr)
        return 0;
    // The buffer must be zero-terminated when storing, since strcmp gets no length. Case counts
    // here, so "Abc" against a default of "abc" is written out as a value.
    if (profile->MarksDefaults() && std::strcmp(buffer, fallback) == 0)
        return profile->WriteDefault(key);
    return profile->WriteString(key, buffer);
}

}  // namespace velmora
