// The text of an encrypted document in working memory: deciphered while it loads, and
// before it is enciphered while it saves. Every working buffer that held it is cleared before
// its memory goes back to the heap. This program replaces the global allocation functions
// (which C++ allows a program to do) so that it sees each block as it is released, while its
// contents are still the program's to read.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "document_test_util.h"
#include "litexml/xml_document.h"

namespace {

// What the replaced operator delete looks for, and what it saw. Only this test's own
// thread allocates while a watch is armed.
struct ReleaseWatch {
    bool armed;
    const char* marker;      // looked for as it stands (the memory code page text)...
    const char* marker16;    // ...and as UTF-16 little-endian
    size_t markerLength;     // bytes of marker; marker16 has twice as many
    size_t minSize;          // smaller blocks are counted but not looked into
    int released;            // blocks released while armed
    int releasedWithMarker;  // of those, the ones that still held the marker
};
ReleaseWatch g_watch = {false, nullptr, nullptr, 0, 0, 0, 0};

bool Holds(const unsigned char* block, size_t size, const char* pattern, size_t length) {
    if (length == 0 || size < length)
        return false;
    for (size_t i = 0; i + length <= size; ++i) {
        if (block[i] == static_cast<unsigned char>(pattern[0]) &&
            std::memcmp(block + i, pattern, length) == 0)
            return true;
    }
    return false;
}

// Each block carries its size in front of it.
const size_t kHeader = 16;

void* Allocate(size_t size) {
    unsigned char* raw = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (raw == nullptr)
        return nullptr;
    std::memcpy(raw, &size, sizeof(size));
    return raw + kHeader;
}

void Release(void* p) {
    if (p == nullptr)
        return;
    unsigned char* raw = static_cast<unsigned char*>(p) - kHeader;
    if (g_watch.armed) {
        size_t size;
        std::memcpy(&size, raw, sizeof(size));
        const auto* block = static_cast<const unsigned char*>(p);
        ++g_watch.released;
        if (size >= g_watch.minSize &&
            (Holds(block, size, g_watch.marker, g_watch.markerLength) ||
             Holds(block, size, g_watch.marker16, 2 * g_watch.markerLength)))
            ++g_watch.releasedWithMarker;
    }
    std::free(raw);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace velmora {
namespace {

const char kMarker[] = "Qz7-secret-host-10.9.8.7-Qz7";
const char kPassword[] = "{3A9C27F1-6D42-4b8e-9E15-C07D2F68A4B3}";

// Counts the blocks released while it lives, and those of at least minSize bytes that held
// the marker.
class Watching {
public:
    explicit Watching(size_t minSize = 0) {
        static std::string marker16;
        marker16.clear();
        for (const char* p = kMarker; *p; ++p) {
            marker16 += *p;
            marker16 += '\0';
        }
        g_watch = {true, kMarker, marker16.data(), sizeof(kMarker) - 1, minSize, 0, 0};
    }
    ~Watching() { g_watch.armed = false; }
    int Released() const { return g_watch.released; }
    int ReleasedWithMarker() const { return g_watch.releasedWithMarker; }
};

// A document whose text is long enough that every working buffer lies on the heap.
const size_t kFilledValueBytes = 4000;
void Fill(XmlDocument& doc) {
    XmlNode* item = doc.AddChild(doc.GetRootElement(), "ITEM", kXmlElement, kXmlAddDefault);
    std::string value;
    while (value.size() < kFilledValueBytes)
        value += kMarker;
    doc.SetAttribute(item, "Address", value.c_str());
    doc.SetNodeText(doc.AddChild(item, "Note", kXmlElement, kXmlAddDefault), kMarker);
}

TEST(XmlSecretsTest, EncryptedTextIsClearedBeforeItsMemoryIsReleased) {
    testing_doc::ScratchFolder folder("secrets");
    const int kFileCodePages[] = {65001, -1, 65000, 936};
    for (int fileCodePage : kFileCodePages) {
        SCOPED_TRACE(fileCodePage);
        const std::string path = folder.File("doc.xmb");
        {
            XmlDocument doc("ProfileOfSystem", 936, fileCodePage);
            Fill(doc);
            Watching watch;
            ASSERT_EQ(XmlSaveStatus::kSaved, doc.SaveFileWithStatus(path.c_str(), kPassword));
            EXPECT_LT(0, watch.Released());
            EXPECT_EQ(0, watch.ReleasedWithMarker()) << "saving";
        }
        XmlDocument back("ProfileOfSystem", 936, 65001);
        {
            Watching watch;
            ASSERT_EQ(XmlLoadStatus::kLoaded, back.LoadFileWithStatus(path.c_str(), kPassword));
            EXPECT_LT(0, watch.Released());
            EXPECT_EQ(0, watch.ReleasedWithMarker()) << "loading";
        }
        EXPECT_NE(nullptr,
                  std::strstr(back.GetAttribute(back.FindPath("//ITEM"), "Address"), kMarker));
    }
}

// The loaded tree keeps the deciphered text that it parsed: that text is cleared too, when
// the tree lets it go (its last node removed, or the tree destroyed). A destructor releases
// small blocks whose memory held the plain tree's texts before (they were no secret, and
// some heaps hand such memory out again without clearing it): only blocks that could hold
// the whole text are looked into there.
TEST(XmlSecretsTest, DecipheredTextTheTreeKeepsIsClearedWhenItGoes) {
    testing_doc::ScratchFolder folder("secrets_kept");
    const int kFileCodePages[] = {65001, 936};
    for (int fileCodePage : kFileCodePages) {
        SCOPED_TRACE(fileCodePage);
        const std::string path = folder.File("doc.xmb");
        {
            XmlDocument doc("ProfileOfSystem", 936, fileCodePage);
            Fill(doc);
            ASSERT_EQ(1, doc.SaveFile(path.c_str(), kPassword));
        }
        XmlDocument cleared("ProfileOfSystem", 936, 65001);
        ASSERT_EQ(XmlLoadStatus::kLoaded, cleared.LoadFileWithStatus(path.c_str(), kPassword));
        {
            Watching watch;
            cleared.Clear();
            EXPECT_LT(0, watch.Released());
            EXPECT_EQ(0, watch.ReleasedWithMarker()) << "cleared";
        }
        auto* destroyed = new XmlDocument("ProfileOfSystem", 936, 65001);
        ASSERT_EQ(XmlLoadStatus::kLoaded, destroyed->LoadFileWithStatus(path.c_str(), kPassword));
        {
            Watching watch(kFilledValueBytes);
            delete destroyed;
            EXPECT_LT(0, watch.Released());
            EXPECT_EQ(0, watch.ReleasedWithMarker()) << "destroyed";
        }
    }
}

// The watch does see the text in released blocks: a plain file is no secret, and its load
// releases its working buffers as they are.
TEST(XmlSecretsTest, TheWatchSeesTheTextOfAPlainLoad) {
    testing_doc::ScratchFolder folder("secrets_plain");
    const std::string path = folder.File("doc.xml");
    {
        XmlDocument doc("ProfileOfSystem", 936, 65001);
        Fill(doc);
        ASSERT_EQ(1, doc.SaveFile(path.c_str(), nullptr));
    }
    XmlDocument back("ProfileOfSystem", 936, 65001);
    Watching watch;
    ASSERT_EQ(XmlLoadStatus::kLoaded, back.LoadFileWithStatus(path.c_str(), nullptr));
    EXPECT_LT(0, watch.ReleasedWithMarker());
}

}  // namespace
}  // namespace velmora
