// XmlTree attributes: records, lookup, setting and removal.
#include <cstring>

#include "litexml/xml_tree.h"

namespace velmora {

// Links a blank record behind after, or at the head of node's list when after is null. With a
// non-null after the node itself is not touched, so after must already be in that node's list.
// Returns null, with the list unchanged, when the pool gives no record.
XmlAttribute* XmlTree::NewAttributeRecord(XmlNode* node, XmlAttribute* after) {
    XmlAttribute* attr = static_cast<XmlAttribute*>(TakeFromPool(kAttributePool));
    if (attr == nullptr)
        return nullptr;
    // SetAttribute and FillAttribute hand the old text references to FreeText even on a new
    // record, so these must start as zero and not as leftovers of the record's last use.
    std::memset(attr, 0, sizeof(*attr));
    if (after != nullptr) {
        // Whatever followed after stays behind the new attribute.
        attr->pNext = after->pNext;
        after->pNext = attr;
    } else {
        // In front, so that attributes already there stay owned by the node.
        attr->pNext = node->pFirstAttribute;
        node->pFirstAttribute = attr;
    }
    return attr;
}

// Walks the whole list so that attributes keep the order in which they were added. A node without
// attributes leaves last null, which puts the new record at the head.
XmlAttribute* XmlTree::NewLastAttribute(XmlNode* node) {
    XmlAttribute* last = node->pFirstAttribute;
    while (last != nullptr && last->pNext != nullptr)
        last = last->pNext;
    return NewAttributeRecord(node, last);
}

// Does not unlink the record: the caller must take it out of the list and read its pNext
// beforehand.
void XmlTree::FreeAttributeRecord(XmlAttribute* attr) {
    if (attr == nullptr)
        return;
    FreeText(attr->name);
    FreeText(attr->value);
    ReleaseToPool(kAttributePool, attr);
}

const char* XmlTree::GetAttributeName(XmlAttribute* attr) { return TextOf(attr->name); }

const char* XmlTree::GetAttributeValue(XmlAttribute* attr) { return TextOf(attr->value); }

const char* XmlTree::GetAttribute(XmlNode* node, const char* attrName) {
    XmlAttribute* attr = FindAttribute(node, attrName);
    return attr != nullptr ? TextOf(attr->value) : nullptr;
}

XmlAttribute* XmlTree::GetFirstAttribute(XmlNode* node) {
    return node != nullptr ? node->pFirstAttribute : nullptr;
}

XmlAttribute* XmlTree::GetNextAttribute(XmlAttribute* attr) {
    return attr != nullptr ? attr->pNext : nullptr;
}

// Gives the first match in list order. InsertAttribute does not check names, so a list can hold
// duplicates, and later ones stay hidden from GetAttribute and SetAttribute.
XmlAttribute* XmlTree::FindAttribute(XmlNode* node, const char* attrName) {
    if (node == nullptr || attrName == nullptr)
        return nullptr;
    for (XmlAttribute* a = node->pFirstAttribute; a != nullptr; a = a->pNext) {
        if (NameEquals(TextOf(a->name), attrName))
            return a;
    }
    return nullptr;
}

// Looks at the direct children of parent only, in sibling order. A null attrName matches nothing,
// because FindAttribute then returns null.
XmlNode* XmlTree::FindChildWithAttribute(XmlNode* parent, const char* name, const char* attrName,
                                         const char* attrValue) {
    if (name == nullptr || attrValue == nullptr)
        return nullptr;
    for (XmlNode* n = GetFirstChild(parent); n != nullptr; n = GetNextSibling(n)) {
        if (!NameEquals(TextOf(n->name), name))
            continue;
        XmlAttribute* attr = FindAttribute(n, attrName);
        // Only the first attribute of that name is compared, by the same rule as names; a
        // duplicate behind it with the wanted value does not count.
        if (attr != nullptr && NameEquals(TextOf(attr->value), attrValue))
            return n;
    }
    return nullptr;
}

// The new attribute has neither name nor value until FillAttribute or a similar call stores them.
XmlAttribute* XmlTree::InsertAttribute(XmlNode* node, XmlAttribute* after) {
    if (node == nullptr)
        return nullptr;
    return NewAttributeRecord(node, after);
}

// An attribute that already has this name keeps its place in the list but loses its value, which
// becomes an empty string.
XmlAttribute* XmlTree::AddAttribute(XmlNode* node, const char* attrName) {
    if (node == nullptr || attrName == nullptr)
        return nullptr;
    XmlAttribute* attr = FindAttribute(node, attrName);
    if (attr == nullptr) {
        attr = NewLastAttribute(node);
        if (attr == nullptr)
            return nullptr;
        attr->name = TextFor(attrName);
    }
    const XmlTextRef empty = AdoptString(MakeString(nullptr, 0));
    FreeText(attr->value);
    attr->value = empty;
    return attr;
}

int XmlTree::SetAttribute(XmlNode* node, const char* attrName, const char* value) {
    if (node == nullptr || attrName == nullptr || value == nullptr)
        return 0;
    XmlAttribute* attr = FindAttribute(node, attrName);
    if (attr == nullptr) {
        attr = NewLastAttribute(node);
        if (attr == nullptr)
            return 0;
        attr->name = TextFor(attrName);
    }
    // Had before the old value goes: value may point into it.
    const XmlTextRef fresh = TextFor(value);
    FreeText(attr->value);
    attr->value = fresh;
    // A zero reference is reported as failure, but by now the attribute is in the list and its
    // former value has been released.
    return fresh != 0 ? 1 : 0;
}

// A null name or value leaves that part as it is, so either can be replaced alone.
int XmlTree::FillAttribute(XmlAttribute* attr, const char* name, const char* value) {
    if (attr == nullptr)
        return 0;
    if (name != nullptr) {
        // Taken before the old name is freed, since name may point into it; the value below
        // follows the same order.
        const XmlTextRef fresh = TextFor(name);
        FreeText(attr->name);
        attr->name = fresh;
    }
    if (value != nullptr) {
        const XmlTextRef fresh = TextFor(value);
        FreeText(attr->value);
        attr->value = fresh;
    }
    return 1;
}

// Removes every attribute of that name, not just the first, and returns 1 even when none matched.
int XmlTree::RemoveAttribute(XmlNode* node, const char* attrName) {
    if (node == nullptr || attrName == nullptr)
        return 0;
    XmlAttribute* prev = nullptr;
    XmlAttribute* attr = node->pFirstAttribute;
    while (attr != nullptr) {
        // Read first, because the record may go back to the pool before the loop moves on.
        XmlAttribute* next = attr->pNext;
        if (NameEquals(TextOf(attr->name), attrName)) {
            if (prev != nullptr)
                prev->pNext = next;
            else
                node->pFirstAttribute = next;
            FreeAttributeRecord(attr);
        } else {
            // Moves only past attributes that stay. Removing B from A, B, B, C keeps prev at A
            // through both removals, so A ends up linked to C.
            prev = attr;
        }
        attr = next;
    }
    return 1;
}

// Unlike RemoveAttribute, this needs a node that is not null.
int XmlTree::RemoveAllAttributes(XmlNode* node) {
    XmlAttribute* attr = node->pFirstAttribute;
    while (attr != nullptr) {
        XmlAttribute* next = attr->pNext;
        FreeAttributeRecord(attr);
        attr = next;
    }
    // Without this the node would still point at a record already given back to the pool.
    node->pFirstAttribute = nullptr;
    return 1;
}

}  // namespace velmora
