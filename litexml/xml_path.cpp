// XmlTree paths: "/"-separated child names, "//" in front for the root element.
#include <cstring>
#include <memory>

#include "litexml/xml_tree.h"

namespace velmora {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Walks the segments of a path. Before each segment a run of "/", spaces and tabs is
// skipped; a segment runs to the next "/" or the end, without its trailing spaces and
// tabs. Each segment is handed out as a terminated copy, on the stack when it is short.
class PathSegments {
public:
    explicit PathSegments(const char* path) : m_cursor(path) {}
    PathSegments(const PathSegments&) = delete;
    PathSegments& operator=(const PathSegments&) = delete;

    // True when the path, after leading spaces and tabs, begins with two slashes.
    static bool StartsAtRoot(const char* path) {
        while (IsBlank(*path))
            ++path;
        return path[0] == '/' && path[1] == '/';
    }

    // True when a segment could not be copied: the walk ended early.
    bool Failed() const { return m_bFailed; }

    // The next segment, or null after the last (or when it could not be copied).
    const char* Next() {
        while (*m_cursor == '/' || IsBlank(*m_cursor))
            ++m_cursor;
        if (*m_cursor == '\0')
            return nullptr;
        const char* start = m_cursor;
        while (*m_cursor != '\0' && *m_cursor != '/')
            ++m_cursor;
        size_t length = static_cast<size_t>(m_cursor - start);
        while (length > 0 && IsBlank(start[length - 1]))
            --length;
        char* out = m_local;
        if (length >= sizeof(m_local)) {
            m_heap.reset(new (std::nothrow) char[length + 1]);
            if (!m_heap) {
                m_bFailed = true;
                return nullptr;
            }
            out = m_heap.get();
        }
        std::memcpy(out, start, length);
        out[length] = '\0';
        return out;
    }

private:
    const char* m_cursor;
    bool m_bFailed = false;
    char m_local[260];
    std::unique_ptr<char[]> m_heap;
};

}  // namespace

XmlNode* XmlTree::FindPath(const char* path) {
    if (path == nullptr)
        return nullptr;
    XmlNode* current =
        PathSegments::StartsAtRoot(path) ? FindChild(nullptr, m_szRootName) : nullptr;
    PathSegments segments(path);
    for (const char* segment = segments.Next(); segment != nullptr; segment = segments.Next()) {
        current = FindChild(current, segment);
        if (current == nullptr)
            return nullptr;
    }
    return segments.Failed() ? nullptr : current;
}

XmlNode* XmlTree::MakePath(const char* path, int type, int flags) {
    if (path == nullptr)
        return nullptr;
    XmlNode* current =
        PathSegments::StartsAtRoot(path) ? FindChild(nullptr, m_szRootName) : nullptr;
    bool created = false;
    PathSegments segments(path);
    for (const char* segment = segments.Next(); segment != nullptr; segment = segments.Next()) {
        XmlNode* found = FindChild(current, segment);
        if (found != nullptr) {
            current = found;
            continue;
        }
        if (created)
            StoreType(current, kXmlElement);
        if (current != nullptr && current->nType != kXmlElement)
            return nullptr;
        XmlNode* node;
        if (flags & kXmlAddFirst)
            node = NewFirstChild(current);
        else if (type == kXmlInstruction)
            node = NewChildAfterInstructions(current);
        else
            node = NewLastChild(current);
        if (node == nullptr)
            return nullptr;
        node->name = AdoptString(MakeString(segment, static_cast<int>(std::strlen(segment))));
        StoreType(node, type);
        current = node;
        created = true;
    }
    return segments.Failed() ? nullptr : current;
}

XmlNode* XmlTree::AddPath(XmlNode* parent, const char* path, int type, int flags) {
    if (path == nullptr)
        return nullptr;
    XmlNode* current = parent;
    PathSegments segments(path);
    for (const char* segment = segments.Next(); segment != nullptr; segment = segments.Next()) {
        current = AddChild(current, segment, type, flags);
        if (current == nullptr)
            return nullptr;
    }
    return segments.Failed() ? nullptr : current;
}

int XmlTree::SetPathAttribute(const char* path, const char* attrName, const char* value) {
    XmlNode* node = MakePath(path, kXmlElement, kXmlAddDefault);
    if (node == nullptr)
        return 0;
    return SetAttribute(node, attrName, value);
}

}  // namespace velmora
