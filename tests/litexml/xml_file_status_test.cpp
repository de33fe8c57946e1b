// Why a file did or did not load, and why a save did not replace its file: real files of
// every kind, plain and encrypted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "crypto/des_cipher.h"
#include "document_test_util.h"
#include "litexml/xml_document.h"
#include "testkit/bytes.h"
#include "testkit/encrypted_form.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

using testing_doc::Bytes;
using testing_doc::OnlyEmptyRoot;
using testing_doc::ReadFileBytes;
using testing_doc::ScratchFolder;
using testing_doc::WriteFileBytes;

const char kPassword[] = "{3A9C27F1-6D42-4b8e-9E15-C07D2F68A4B3}";

// A document text whose encrypted image (under kPassword) deciphers, under kNoisePassword,
// to noise that starts with "D", and under kNulNoisePassword to noise that starts with a NUL
// byte. Both were found by trying "wrong-0", "wrong-1", ... in turn; about one password in
// 256 gives noise that starts with NUL.
const Bytes kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ProfileOfSystem>\r\n\t<Classification>\r\n"
    "\t\t<ITEM ClassificationName=\"A\" QsTag=\"A\"/>\r\n\t</Classification>\r\n"
    "</ProfileOfSystem>\r\n";
const char kNoisePassword[] = "wrong-0";
const char kNulNoisePassword[] = "wrong-189";

using testkit::LengthField;

// The encrypted file of text, as SaveFile writes it.
Bytes EncryptedImage(const Bytes& text, const char* password) {
    const Bytes image = testkit::EncryptedFileForm(text, password);
    EXPECT_FALSE(image.empty());
    return image;
}

// The first byte of the first unit of image deciphered under password.
unsigned char FirstDecipheredByte(const Bytes& image, const char* password) {
    Bytes unit = image.substr(4, 24);
    DesCipher cipher(password, 3);
    cipher.Decrypt(reinterpret_cast<unsigned char*>(&unit[0]), 24);
    return static_cast<unsigned char>(unit[0]);
}

enum class Kind {
    kFile,     // content as the file
    kNothing,  // nothing at the path
    kFolder,
    kFifo,  // a named pipe without a writer: an open that waits for one would hang
};

struct LoadCase {
    const char* label;
    Kind kind;
    Bytes content;
    const char* password;
    XmlLoadStatus status;
};

// Puts what a case names at path; false when the system can't (a FIFO).
bool Place(const LoadCase& c, const std::string& path) {
    std::error_code ec;
    switch (c.kind) {
    case Kind::kFile: WriteFileBytes(path, c.content); return true;
    case Kind::kNothing: return true;
    case Kind::kFolder: return fs::create_directory(path, ec);
    case Kind::kFifo:
#if !defined(_WIN32)
        return ::mkfifo(path.c_str(), 0600) == 0;
#else
        return false;
#endif
    }
    return false;
}

TEST(XmlFileStatusTest, LoadGivesItsCause) {
    const Bytes image = EncryptedImage(kDocument, kPassword);
    ASSERT_EQ('D', FirstDecipheredByte(image, kNoisePassword));
    ASSERT_EQ(0, FirstDecipheredByte(image, kNulNoisePassword));
    const Bytes zeros(4096, '\0');
    const LoadCase kCases[] = {
        {"the document", Kind::kFile, kDocument, nullptr, XmlLoadStatus::kLoaded},
        {"the encrypted document", Kind::kFile, image, kPassword, XmlLoadStatus::kLoaded},
        {"missing", Kind::kNothing, "", nullptr, XmlLoadStatus::kMissing},
        {"missing, encrypted", Kind::kNothing, "", kPassword, XmlLoadStatus::kMissing},
        {"a folder", Kind::kFolder, "", nullptr, XmlLoadStatus::kNotRegularFile},
        {"a folder, encrypted", Kind::kFolder, "", kPassword, XmlLoadStatus::kNotRegularFile},
        {"a FIFO", Kind::kFifo, "", nullptr, XmlLoadStatus::kNotRegularFile},
        {"a FIFO, encrypted", Kind::kFifo, "", kPassword, XmlLoadStatus::kNotRegularFile},
        // Files past the size limit: xml_file_size_test.cpp.
        {"length 25 in 28 bytes", Kind::kFile, LengthField(25) + Bytes(24, 'x'), kPassword,
         XmlLoadStatus::kWrongEncryptedLength},
        {"negative length", Kind::kFile, LengthField(-1), kPassword,
         XmlLoadStatus::kWrongEncryptedLength},
        {"the plain text read as encrypted", Kind::kFile, kDocument, kPassword,
         XmlLoadStatus::kWrongEncryptedLength},
        {"a wrong password: noise", Kind::kFile, image, kNoisePassword,
         XmlLoadStatus::kNotDocumentText},
        {"a wrong password: noise that starts with NUL", Kind::kFile, image, kNulNoisePassword,
         XmlLoadStatus::kNoRootElement},
        {"a text that starts with NUL", Kind::kFile, Bytes(1, '\0') + kDocument, nullptr,
         XmlLoadStatus::kNoRootElement},
        {"an encrypted text that starts with NUL", Kind::kFile,
         EncryptedImage(Bytes(1, '\0') + kDocument, kPassword), kPassword,
         XmlLoadStatus::kNoRootElement},
        {"zeros only", Kind::kFile, zeros, nullptr, XmlLoadStatus::kNoRootElement},
        {"a NUL behind the declaration", Kind::kFile,
         Bytes("<?xml version=\"1.0\"?>\r\n\0<R/>", 27), nullptr, XmlLoadStatus::kNoRootElement},
        {"a NUL inside, text behind it", Kind::kFile, Bytes("<R/>\0<X a=\"1\"/>", 15), nullptr,
         XmlLoadStatus::kLoaded},
        {"zero padding behind the document", Kind::kFile, kDocument + zeros, nullptr,
         XmlLoadStatus::kLoaded},
        {"not well-formed", Kind::kFile, "<ProfileOfSystem><Classification>", nullptr,
         XmlLoadStatus::kNotWellFormed},
        {"binary noise", Kind::kFile, "\x01\x7F\x05garbage<R/>", nullptr,
         XmlLoadStatus::kNotDocumentText},
        {"a UTF-8 mark without the declaration", Kind::kFile, "\xEF\xBB\xBF<R/>", nullptr,
         XmlLoadStatus::kNotWellFormed},
        // Texts without a root element that lose nothing when written back.
        {"empty", Kind::kFile, "", nullptr, XmlLoadStatus::kLoaded},
        {"white space only", Kind::kFile, " \r\n\t ", nullptr, XmlLoadStatus::kLoaded},
        {"instructions only", Kind::kFile, "<?xml version=\"1.0\"?>\r\n<?pi a=\"1\"?>\r\n", nullptr,
         XmlLoadStatus::kLoaded},
    };
    ScratchFolder folder("load_status");
    int index = 0;
    for (const LoadCase& c : kCases) {
        SCOPED_TRACE(c.label);
        const std::string path = folder.File(("case" + std::to_string(index++)).c_str());
        if (!Place(c, path)) {
            std::printf("not tried here: %s\n", c.label);
            continue;
        }
        XmlDocument doc("ProfileOfSystem", 936, 65001);
        doc.SetAttribute(doc.GetRootElement(), "kept", "1");
        const XmlLoadStatus status =
            doc.LoadFileWithStatus(path.c_str(), c.password, platform::DefaultServices().files);
        EXPECT_EQ(c.status, status) << DescribeLoadStatus(status);
        EXPECT_EQ(c.status == XmlLoadStatus::kLoaded ? 1 : 0,
                  doc.LoadFile(path.c_str(), c.password, platform::DefaultServices().files));
        if (c.status == XmlLoadStatus::kLoaded)
            continue;
        // Refused before the text: the tree as it was; afterwards: one empty root element.
        const bool beforeText = c.status != XmlLoadStatus::kNotDocumentText &&
                                c.status != XmlLoadStatus::kNoRootElement &&
                                c.status != XmlLoadStatus::kNotWellFormed;
        XmlDocument again("ProfileOfSystem", 936, 65001);
        again.SetAttribute(again.GetRootElement(), "kept", "1");
        again.LoadFileWithStatus(path.c_str(), c.password, platform::DefaultServices().files);
        if (beforeText) {
            EXPECT_STREQ("1", again.GetAttribute(again.GetRootElement(), "kept"));
        } else {
            EXPECT_TRUE(OnlyEmptyRoot(again));
        }
    }
}

// What each loaded case holds: the zero padding is no part of the document, and the texts
// without a root element keep what they hold.
TEST(XmlFileStatusTest, TextsThatLoadKeepWhatTheyHold) {
    struct Case {
        Bytes text;
        const char* rootName;  // null: no root element
        const char* first;     // name of the first top-level node, null when there is none
    };
    const Case kCases[] = {
        {kDocument + Bytes(100, '\0'), "ProfileOfSystem", "xml"},
        {"<R a=\"1\"/>" + Bytes(3, '\0'), "R", "R"},
        {" \r\n", nullptr, nullptr},
        {"<?xml version=\"1.0\"?><?pi?>", nullptr, "xml"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing_doc::Hex(c.text));
        XmlDocument doc("ProfileOfSystem", 936, 65001);
        ASSERT_EQ(XmlLoadStatus::kLoaded,
                  doc.LoadFromMemoryWithStatus(c.text.data(), static_cast<int>(c.text.size())));
        XmlNode* root = doc.GetRootElement();
        EXPECT_EQ(c.rootName != nullptr, root != nullptr);
        if (root != nullptr) {
            EXPECT_STREQ(c.rootName, doc.GetNodeName(root));
        }
        XmlNode* first = doc.GetFirstChild(nullptr);
        EXPECT_EQ(c.first != nullptr, first != nullptr);
        if (first != nullptr) {
            EXPECT_STREQ(c.first, doc.GetNodeName(first));
        }
        // Saved, the document reads back, as a tree without a root element too.
        const Bytes saved = testing_doc::Saved(doc);
        XmlDocument back("ProfileOfSystem", 936, 65001);
        EXPECT_EQ(XmlLoadStatus::kLoaded,
                  back.LoadFromMemoryWithStatus(saved.data(), static_cast<int>(saved.size())));
        EXPECT_EQ(saved, testing_doc::Saved(back));
    }
}

// The load result tells what the load found out about the text: its mark, its declared
// encoding, the file code page the load set, and where a parse stopped. ReadTextForm tells the
// same of the encoding without a load, and whether the text reaches the parser.
TEST(XmlFileStatusTest, LoadResultTellsTheTextsEncodingAndWhereTheParseStopped) {
    const Bytes utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R/>";
    Bytes unicode = "\xFF\xFE";  // UTF-16 little-endian, the mark first
    for (char c : Bytes("<?xml encoding=\"UNICODE\"?><R/>")) {
        unicode += c;
        unicode += '\0';
    }
    struct Case {
        const char* label;
        Bytes text;
        XmlLoadStatus status;
        XmlByteOrderMark mark;
        int declared;
        int fileCodePage;
        int stopOffset;  // -1: the parser did not stop
        bool converted;
    };
    const Case kCases[] = {
        {"UTF-8", utf8, XmlLoadStatus::kLoaded, XmlByteOrderMark::kNone, 65001, 65001, -1, true},
        {"UTF-8 marked", "\xEF\xBB\xBF" + utf8, XmlLoadStatus::kLoaded, XmlByteOrderMark::kUtf8,
         65001, 65001, -1, true},
        {"UTF-16 marked", unicode, XmlLoadStatus::kLoaded, XmlByteOrderMark::kUtf16Le, -1, -1, -1,
         true},
        {"GB18030", "<?xml version=\"1.0\" encoding=\"GB18030\"?><R a=\"\xD6\xD0\"/>",
         XmlLoadStatus::kLoaded, XmlByteOrderMark::kNone, 936, 936, -1, false},
        {"no declaration", "<R/>", XmlLoadStatus::kLoaded, XmlByteOrderMark::kNone, 0, 0, -1,
         false},
        {"UTF-8 mark without its encoding", "\xEF\xBB\xBF<?xml version=\"1.0\"?><R/>",
         XmlLoadStatus::kNotWellFormed, XmlByteOrderMark::kUtf8, 0, XmlLoadResult::kNotRead, -1,
         false},
        // "</S>" closes nothing: the parser stops at the name of that end tag.
        {"end tag of another element", "<R>\n<T></S></R>", XmlLoadStatus::kNotWellFormed,
         XmlByteOrderMark::kNone, 0, 0, 9, false},
        // The offset is in the text the parser read: behind the mark.
        {"element left open, marked", "\xEF\xBB\xBF" + utf8.substr(0, utf8.size() - 2) + ">",
         XmlLoadStatus::kNotWellFormed, XmlByteOrderMark::kUtf8, 65001, 65001,
         static_cast<int>(utf8.size() - 1), true},
        // UTF-7 without a declaration the bytes show: found by its decoded one.
        {"UTF-7", "+ADw-?xml version+AD0AIg-1.0+ACI- encoding+AD0AIg-UTF-7+ACI-?+AD4APA-R/+AD4-",
         XmlLoadStatus::kLoaded, XmlByteOrderMark::kNone, 65000, 65000, -1, true},
        {"UNICODE without its mark", "<?xml version=\"1.0\" encoding=\"UNICODE\"?><R/>",
         XmlLoadStatus::kNotWellFormed, XmlByteOrderMark::kNone, -1, XmlLoadResult::kNotRead, -1,
         false},
        {"nothing behind the mark", "\xEF\xBB\xBF", XmlLoadStatus::kNotWellFormed,
         XmlByteOrderMark::kUtf8, XmlLoadResult::kNotRead, XmlLoadResult::kNotRead, -1, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        XmlDocument doc("ProfileOfSystem", 936, 65001);
        const XmlLoadResult result =
            doc.LoadFromMemoryWithResult(c.text.data(), static_cast<int>(c.text.size()));
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ(c.mark, result.mark);
        EXPECT_EQ(c.declared, result.declaredCodePage);
        EXPECT_EQ(c.fileCodePage, result.fileCodePage);
        EXPECT_EQ(c.stopOffset, result.stopOffset);
        EXPECT_EQ(c.converted, result.Converted());
        const XmlLoadResult form =
            XmlDocument::ReadTextForm(c.text.data(), static_cast<int>(c.text.size()), 936);
        EXPECT_EQ(c.mark, form.mark);
        EXPECT_EQ(c.declared, form.declaredCodePage);
        EXPECT_EQ(c.fileCodePage, form.fileCodePage);
        EXPECT_EQ(c.fileCodePage != XmlLoadResult::kNotRead ? XmlLoadStatus::kLoaded : c.status,
                  form.status);
    }
}

// Records what a load tells its place hook, as "offset:name" items.
class RecordingHook : public XmlPlaceHook {
public:
    void TopLevelElement(size_t offset, const char* name) override {
        topLevel += std::to_string(offset) + ":" + name + " ";
    }
    void OpenAtStop(size_t offset, const char* name) override {
        open += std::to_string(offset) + ":" + name + " ";
    }
    std::string topLevel;
    std::string open;  // innermost first
};

TEST(XmlFileStatusTest, PlaceHookTellsTopLevelTagsAndTheElementsOpenAtAStop) {
    struct Case {
        const char* text;
        const char* topLevel;
        const char* open;
    };
    const Case kCases[] = {
        {"<?xml version=\"1.0\"?><R a=\"1\"><E/></R>", "21:R ", ""},
        // Later top-level elements are merged into the root element under their own names.
        {"<R/>\n< S>x</S><T/>", "0:R 5:S 14:T ", ""},
        {"<R>\n <A>\n  <B x=\"1\">t", "0:R ", "11:B 5:A 0:R "},
        {"<R><A></C></R>", "0:R ", "3:A 0:R "},
        // A tag that fails before it is closed opens nothing.
        {"<R><A b></A></R>", "0:R ", "0:R "},
        {"<R/>", "0:R ", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        XmlDocument doc("ProfileOfSystem", 936, 65001);
        RecordingHook hook;
        doc.LoadFromMemoryWithResult(c.text, static_cast<int>(std::strlen(c.text)), &hook);
        EXPECT_EQ(c.topLevel, hook.topLevel);
        EXPECT_EQ(c.open, hook.open);
    }
}

// Every node is placed at its "<", also where a text's terminator has taken that byte, or at
// its text; the root element only while it has the name it was read with (a later top-level
// element renames it).
TEST(XmlFileStatusTest, NodeSourceOffsetsPointAtTheirMarkup) {
    const std::string text =
        "<?xml version=\"1.0\"?>\n<R>\n<? pi a=\"1\"?><A>t<B/>u < C/>\t<  D></D></A></R>";
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    ASSERT_EQ(XmlLoadStatus::kLoaded,
              doc.LoadFromMemoryWithStatus(text.data(), static_cast<int>(text.size())));
    std::string seen;
    size_t offset = 0;
    for (XmlNode* node = doc.GetFirstChild(nullptr); node != nullptr;) {
        const bool placed = doc.GetNodeSourceOffset(node, &offset);
        seen += placed ? text.substr(offset, doc.GetNodeType(node) == kXmlText ? 1 : 3) : "-";
        seen += "|";
        XmlNode* next = doc.GetFirstChild(node);
        while (next == nullptr && node != nullptr) {
            next = doc.GetNextSibling(node);
            if (next == nullptr)
                node = doc.GetParent(node);
        }
        node = next;
    }
    EXPECT_EQ("<?x|<R>|<? |<A>|t|<B/|u|< C|<  |", seen);

    const std::string merged = "<R><A/></R><S/>";
    ASSERT_EQ(XmlLoadStatus::kLoaded,
              doc.LoadFromMemoryWithStatus(merged.data(), static_cast<int>(merged.size())));
    EXPECT_FALSE(doc.GetNodeSourceOffset(doc.GetRootElement(), &offset));
    ASSERT_TRUE(doc.GetNodeSourceOffset(doc.GetFirstChild(doc.GetRootElement()), &offset));
    EXPECT_EQ(3u, offset);
}

// UTF-16 little-endian with its mark, from ASCII.
Bytes Utf16Le(const Bytes& ascii) {
    Bytes out("\xFF\xFE", 2);
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

platform::FileApi& Files() { return platform::DefaultServices().files; }

// A text read up to a NUL byte with other bytes behind it: the tree holds what stands before
// the NUL, the load notes the NUL's offset in the text as loaded, and no save writes the
// document, which would lose the rest. Zero padding is no tail.
TEST(XmlFileStatusTest, TextBehindANulIsReadUpToItAndNeverSaved) {
    const Bytes utf8Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R a=\"1\"/>";
    const Bytes utf16Head = "<?xml version=\"1.0\" encoding=\"UNICODE\"?><R a=\"1\"/>";
    struct Case {
        const char* label;
        Bytes text;
        const char* password;
        int64_t offset;  // -1: no tail
    };
    const Case kCases[] = {
        {"smallest", Bytes("<R a=\"1\"/>\0x", 12), nullptr, 10},
        {"markup behind the NUL", Bytes("<R a=\"1\"/>\0<X/>", 15), nullptr, 10},
        {"zeros, then a byte", Bytes("<R a=\"1\"/>\0\0\0\x01", 14), nullptr, 10},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8Head + Bytes("\0x", 2), nullptr,
         static_cast<int64_t>(3 + utf8Head.size())},
        {"UTF-16 with its mark", Utf16Le(utf16Head + Bytes("\0x", 2)), nullptr,
         static_cast<int64_t>(2 + 2 * utf16Head.size())},
        {"encrypted", EncryptedImage(Bytes("<R a=\"1\"/>\0x", 12), kPassword), kPassword, 10},
        {"zero padding", Bytes("<R a=\"1\"/>\0\0\0", 13), nullptr, -1},
        {"no NUL", "<R a=\"1\"/>", nullptr, -1},
    };
    ScratchFolder folder("unread_tail");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        const std::string path = folder.File("doc.xml");
        WriteFileBytes(path, c.text);
        XmlDocument doc("ProfileOfSystem", 936, 65001);
        ASSERT_EQ(XmlLoadStatus::kLoaded,
                  doc.LoadFileWithStatus(path.c_str(), c.password, Files()));
        EXPECT_STREQ("1", doc.GetAttribute(doc.GetRootElement(), "a"));
        EXPECT_EQ(c.offset, doc.GetUnreadTailOffset());
        EXPECT_EQ(c.offset >= 0, doc.HasUnreadTail());
        const XmlSaveStatus saved = doc.SaveFileWithStatus(path.c_str(), c.password, Files());
        if (c.offset < 0) {
            EXPECT_EQ(XmlSaveStatus::kSaved, saved);
            continue;
        }
        EXPECT_EQ(XmlSaveStatus::kUnreadTail, saved) << DescribeSaveStatus(saved);
        EXPECT_EQ(XmlSaveStatus::kUnreadTail,
                  doc.SaveFileWithStatus(folder.File("other.xml").c_str(), nullptr, Files()));
        EXPECT_EQ(c.text, ReadFileBytes(path)) << "left byte for byte";
        EXPECT_FALSE(fs::exists(folder.Path() / "other.xml"));
        // The next load that reads its whole text may be saved again.
        const Bytes whole = "<R a=\"2\"/>";
        ASSERT_EQ(XmlLoadStatus::kLoaded,
                  doc.LoadFromMemoryWithStatus(whole.data(), static_cast<int>(whole.size())));
        EXPECT_FALSE(doc.HasUnreadTail());
        EXPECT_EQ(XmlSaveStatus::kSaved, doc.SaveFileWithStatus(path.c_str(), nullptr, Files()));
    }
}

struct SaveCase {
    const char* label;
    const char* name;  // in the scratch folder
    XmlSaveStatus status;
};

// A save never replaces what is not a regular file, and says why it did not save.
TEST(XmlFileStatusTest, SaveGivesItsCause) {
    ScratchFolder folder("save_status");
    fs::create_directory(folder.Path() / "folder.xml");
    WriteFileBytes(folder.File("folder.xml/inside.txt"), "kept");
    std::vector<SaveCase> cases = {
        {"a folder", "folder.xml", XmlSaveStatus::kNotRegularFile},
        {"a missing folder", "missing/doc.xml", XmlSaveStatus::kFolderMissing},
    };
#if !defined(_WIN32)
    ASSERT_EQ(0, ::mkfifo(folder.File("fifo.xml").c_str(), 0600));
    fs::create_symlink("nowhere/at/all.xml", folder.Path() / "dangling.xml");
    const std::string longName(300, 'n');
    cases.push_back({"a FIFO", "fifo.xml", XmlSaveStatus::kNotRegularFile});
    cases.push_back({"a link that leads nowhere", "dangling.xml", XmlSaveStatus::kUnresolvedLink});
    cases.push_back({"a name of 300 bytes", longName.c_str(), XmlSaveStatus::kNameTooLong});
#endif
    std::vector<std::string> before = folder.Names();
    std::sort(before.begin(), before.end());
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    for (const SaveCase& c : cases) {
        for (const char* password : {static_cast<const char*>(nullptr), kPassword}) {
            SCOPED_TRACE(std::string(c.label) + (password ? ", encrypted" : ", plain"));
            const XmlSaveStatus status = doc.SaveFileWithStatus(
                folder.File(c.name).c_str(), password, platform::DefaultServices().files);
            EXPECT_EQ(c.status, status) << DescribeSaveStatus(status);
            EXPECT_EQ(0, doc.SaveFile(folder.File(c.name).c_str(), password,
                                      platform::DefaultServices().files));
        }
    }
    std::vector<std::string> after = folder.Names();
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after) << "nothing was made or replaced";
    EXPECT_EQ("kept", ReadFileBytes(folder.File("folder.xml/inside.txt")));
#if !defined(_WIN32)
    struct stat info;
    ASSERT_EQ(0, ::lstat(folder.File("fifo.xml").c_str(), &info));
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(0, ::lstat(folder.File("dangling.xml").c_str(), &info));
    EXPECT_TRUE(S_ISLNK(info.st_mode));
#endif
    EXPECT_EQ(XmlSaveStatus::kWriteFailed,
              doc.SaveFileWithStatus(nullptr, nullptr, platform::DefaultServices().files));
    EXPECT_EQ(XmlSaveStatus::kSaved, doc.SaveFileWithStatus(folder.File("doc.xml").c_str(), nullptr,
                                                            platform::DefaultServices().files));
}

}  // namespace
}  // namespace velmora
