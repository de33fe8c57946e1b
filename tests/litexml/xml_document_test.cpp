// Document load and save: encodings, marks and declarations, the encrypted file form and
// the replacement of files on save.
#include "litexml/xml_document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "crypto/des_cipher.h"
#include "document_test_util.h"
#include "platform/code_page.h"
#include "testkit/bytes.h"
#include "testkit/test_random.h"
#include "testkit/xml_text.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

using testing_doc::Bytes;
using testing_doc::Hex;
using testing_doc::OnlyEmptyRoot;
using testing_doc::ReadFileBytes;
using testing_doc::Saved;
using testing_doc::ScratchFolder;
using testing_doc::WriteFileBytes;

// The same two characters in both double-byte pages: D6 D0 and CE C4 in page 936, A4 A4 and A4 E5
// in page 950. Written as escapes, the bytes do not depend on the encoding of this source.
const char kZhongWenGbk[] = "\xD6\xD0\xCE\xC4";
const char kZhongWenBig5[] = "\xA4\xA4\xA4\xE5";

// VELMORA_TEST_DATA has to be a string that the build defines; the path is joined with forward
// slashes.
std::string DataPath(const char* name) {
    return std::string(VELMORA_TEST_DATA) + "/document/" + name;
}

// One row of the table below. When loads is 0 the test reads none of the later fields, which is
// why such rows hold zeros and nulls.
struct EncodingCase {
    const char* file;
    int loads;
    // The page the loader reports after reading: -1 for UTF-16 in either byte order, 0 when the
    // declaration is absent or names an unknown encoding.
    int fileCodePage;
    float version;
    const char* name;   // the root's "Name" in memory, null when the load fails
    const char* saved;  // the file that saving gives, null to skip
};

// Each small file loads into code page 936 or fails as it should, and saves back to the
// expected bytes.
TEST(XmlDocumentTest, EncodingsOfSmallFiles) {
    // Marks and declarations must agree: a UTF-8 mark needs a declaration that does not contradict
    // it, and UTF-16 text needs its mark. The Big5 row shows that one double-byte page is not
    // converted to another: the document's memory page is 936, yet the name keeps its page 950
    // bytes.
    const EncodingCase kCases[] = {
        {"utf8_bom.xml", 1, 65001, 1.0f, kZhongWenGbk, "utf8_bom.saved"},
        {"utf8_bom_no_encoding.xml", 0, 0, 0, nullptr, nullptr},
        {"utf8_bom_declares_gbk.xml", 0, 0, 0, nullptr, nullptr},
        {"utf8.xml", 1, 65001, 1.0f, kZhongWenGbk, "utf8.saved"},
        {"utf8_declares_unicode.xml", 0, 0, 0, nullptr, nullptr},
        {"utf16le_bom.xml", 1, -1, 1.0f, kZhongWenGbk, "utf16le_bom.saved"},
        {"utf16le_bom_declares_utf8.xml", 0, 0, 0, nullptr, nullptr},
        {"utf16le_no_bom.xml", 0, 0, 0, nullptr, nullptr},
        {"utf16be_bom.xml", 1, -1, 1.0f, kZhongWenGbk, "utf16be_bom.saved"},
        {"utf7.xml", 1, 65000, 1.0f, kZhongWenGbk, "utf7.saved"},
        {"utf7.saved", 1, 65000, 1.0f, kZhongWenGbk, "utf7.saved"},
        {"gb18030.xml", 1, 936, 1.0f, kZhongWenGbk, "gb18030.saved"},
        {"gbk.xml", 1, 936, 1.0f, kZhongWenGbk, "gbk.saved"},
        {"gb2312.xml", 1, 936, 1.0f, kZhongWenGbk, "gb2312.saved"},
        {"big5.xml", 1, 950, 1.0f, kZhongWenBig5, "big5.saved"},
        {"no_declaration.xml", 1, 0, 1.0f, kZhongWenGbk, "no_declaration.saved"},
        {"unknown_encoding.xml", 1, 0, 1.0f, kZhongWenGbk, "unknown_encoding.saved"},
        {"version_1_5.xml", 1, 936, 1.5f, kZhongWenGbk, "version_1_5.saved"},
        {"version_text.xml", 1, 936, 0.0f, kZhongWenGbk, "version_text.saved"},
    };
    for (const EncodingCase& c : kCases) {
        SCOPED_TRACE(c.file);
        // The third argument is the file code page of a new document. A successful load replaces
        // it, so the 65001 given here must not show up in rows that expect 936, 950, -1 or 0.
        XmlDocument doc("ProfileOfSystem", 936, 65001);
        ASSERT_EQ(c.loads, doc.LoadFile(DataPath(c.file).c_str(), nullptr,
                                        platform::DefaultServices().files));
        // A failed load leaves a tree with just an empty root. The continue is needed as well: the
        // null saved name of such rows must not reach DataPath, which appends it to a string.
        if (!c.loads) {
            EXPECT_TRUE(OnlyEmptyRoot(doc));
            continue;
        }
        EXPECT_EQ(c.fileCodePage, doc.GetFileCodePage());
        EXPECT_FLOAT_EQ(c.version, doc.GetVersion());
        XmlNode* root = doc.GetRootElement();
        ASSERT_NE(nullptr, root);
        EXPECT_STREQ("ProfileOfSystem", doc.GetNodeName(root));
        EXPECT_STREQ(c.name, doc.GetAttribute(root, "Name"));
        EXPECT_STREQ(c.name, doc.GetAttribute(doc.FindPath("//Item"), "Value"));
        const Bytes expected = ReadFileBytes(DataPath(c.saved));
        // Saving is tested on the tree that was just loaded, so an expected file shows both what
        // the loader kept and what the writer changes.
        const Bytes saved = Saved(doc);
        EXPECT_EQ(Hex(expected, 4096), Hex(saved, 4096));
    }
}

// An empty file is a success with no nodes at all, unlike a failed load, which leaves an empty
// root element. The file code page becomes 0 although the document was made with 65001.
TEST(XmlDocumentTest, EmptyFileLoadsAsEmptyTree) {
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    ASSERT_EQ(
        1, doc.LoadFile(DataPath("empty.xml").c_str(), nullptr, platform::DefaultServices().files));
    EXPECT_EQ(nullptr, doc.GetFirstChild(nullptr));
    EXPECT_EQ(0, doc.GetFileCodePage());
    EXPECT_EQ(ReadFileBytes(DataPath("empty.saved")), Saved(doc));
}

// ASCII text as UTF-16 little-endian bytes.
Bytes Utf16Le(const char* ascii) {
    Bytes out;
    for (const char* p = ascii; *p; ++p) {
        // The low byte goes first and the high byte is zero, so "<" becomes 3C 00. This holds for
        // ASCII only, and no mark is put in front; callers add it themselves.
        out += *p;
        out += '\0';
    }
    return out;
}

// The text is held as Bytes and not as a C string because UTF-16 rows contain zero bytes.
struct MemoryCase {
    const char* label;
    Bytes text;
    int loads;
};

TEST(XmlDocumentTest, LoadFromMemoryFailureRules) {
    // Rows with zero bytes or bare marks give their length explicitly, since a plain literal would
    // end at the first zero. A mark with nothing behind it fails, while white space alone loads.
    // In the odd-byte row the mark takes 2 bytes and the 30 characters take 60, so the "!" is byte
    // 63 and has no partner to form a unit.
    const MemoryCase kCases[] = {
        {"utf-16 mark and one odd byte", Bytes("\xFF\xFE<", 3), 0},
        {"utf-16 mark alone", Bytes("\xFF\xFE", 2), 0},
        {"utf-8 mark alone", Bytes("\xEF\xBB\xBF", 3), 0},
        {"utf-16 odd last byte ignored",
         "\xFF\xFE" + Utf16Le("<?xml encoding=\"UNICODE\"?><R/>") + "!", 1},
        {"parse error", "<R><a></R>", 0},
        {"text at top level", "abc", 0},
        {"white space only", " \r\n\t", 1},
        {"mark of two bytes, no declaration", Bytes("\xFE\xFF\0<\0R\0/\0>", 10), 0},
    };
    for (const MemoryCase& c : kCases) {
        SCOPED_TRACE(c.label);
        XmlDocument doc("ProfileOfSystem", 936, 65001);
        EXPECT_EQ(c.loads, doc.LoadFromMemory(c.text.data(), static_cast<int>(c.text.size())));
        if (!c.loads) {
            EXPECT_TRUE(OnlyEmptyRoot(doc));
        }
    }
    XmlDocument doc("R", 936, 65001);
    // A null text fails even with length 0, and a negative length fails even with a good text.
    EXPECT_EQ(0, doc.LoadFromMemory(nullptr, 0));
    EXPECT_EQ(0, doc.LoadFromMemory("<R/>", -1));
    // The length passed below leaves out the terminating zero, so the loader has to go by the
    // count. Comparing the array afterwards shows that parsing did not write into it.
    const char caller[] = "<?xml version=\"1.0\"?><R a=\"1\"/>";
    EXPECT_EQ(1, doc.LoadFromMemory(caller, static_cast<int>(sizeof(caller) - 1)));
    EXPECT_STREQ("<?xml version=\"1.0\"?><R a=\"1\"/>", caller) << "the caller's bytes stay";
}

// The expected results of reading a declaration alone, without building a tree. Code page 0 and
// version 1.0 are the answers when nothing usable is found.
struct DeclarationCase {
    const char* text;
    int codePage;
    float version;
};

TEST(XmlDocumentTest, ReadDeclarationCases) {
    // A later value replaces an earlier one, and names and encodings match in any letter case. A
    // version is read as far as it looks like a number: "-3e1z" gives -30 and "x1" gives 0. The
    // closing "?>" may be missing, but a value without its closing quote is dropped, so the
    // version stays 1.0.
    const DeclarationCase kCases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 65001, 1.0f},
        {" \r\n<?XML Version = \"2.5\"  ENCODING=\"unicode\"?>", -1, 2.5f},
        {"<?xml encoding=\"gb18030\" encoding=\"big5\"?>", 950, 1.0f},
        {"<?xml encoding=\"utf-7\" encoding=\"latin1\"?>", 65000, 1.0f},  // unknown keeps
        {"<?xml version='1.5' encoding=\"GBK\"?>", 0, 1.0f},  // single quotes end the reading
        {"<?xml version=\"x1\"?>", 0, 0.0f},
        {"<?xml version=\"-3e1z\"?>", 0, -30.0f},
        {"<?xmlversion=\"2\"?>", 0, 1.0f},
        {"<?xml version=\"2\"", 0, 2.0f},
        {"<?xml version=\"2", 0, 1.0f},
        {"<R/>", 0, 1.0f},
        {"", 0, 1.0f},
    };
    for (const DeclarationCase& c : kCases) {
        SCOPED_TRACE(c.text);
        // No row expects -7, so a call that left the version unwritten would be noticed.
        float version = -7.0f;
        EXPECT_EQ(c.codePage, XmlDocument::ReadDeclaration(c.text, &version));
        EXPECT_FLOAT_EQ(c.version, version);
    }
    // A name or value of 260 bytes or more is ignored.
    const std::string longValue =
        "<?xml encoding=\"GBK\" version=\"" + std::string(259, '7') + "\"?>";
    // 259 digits is the longest value that is still read. The number is far beyond the range of a
    // float, about 3.4e38, so the check asks only for something above 1e30 and not for an exact
    // result.
    float version = 0;
    EXPECT_EQ(936, XmlDocument::ReadDeclaration(longValue.c_str(), &version));
    EXPECT_GT(version, 1e30f);
    // One digit more and the value is skipped. The version then has to return to 1.0 and not keep
    // the huge number that the previous call left in the variable.
    const std::string tooLong = "<?xml version=\"" + std::string(260, '7') + "\"?>";
    EXPECT_EQ(0, XmlDocument::ReadDeclaration(tooLong.c_str(), &version));
    EXPECT_FLOAT_EQ(1.0f, version);
}

// The size a caller is told to provide, computed from count, the bytes of the text in the memory
// code page. For a count of 100 that is 101 in a double-byte page, 204 in UTF-16, 302 in UTF-8 and
// 502 in UTF-7.
struct NeededCase {
    int fileCodePage;
    int64_t factor, extra;  // needed = factor * count + extra
    const char* encoding;
};

TEST(XmlDocumentTest, SaveToMemoryNeededSizesAndDeclaration) {
    // The UTF-8 and UTF-7 factors are upper bounds for one memory byte, since the measured size
    // has to hold for any text. Pages 0 and 1252 have no name to write: their declaration still
    // carries an encoding attribute, with an empty value.
    const NeededCase kCases[] = {
        {936, 1, 1, "GB2312"},  {950, 1, 1, "BIG5"},   {0, 1, 1, ""},          {1252, 1, 1, ""},
        {65001, 3, 2, "UTF-8"}, {-1, 2, 4, "unicode"}, {65000, 5, 2, "UTF-7"},
    };
    for (const NeededCase& c : kCases) {
        SCOPED_TRACE(c.encoding);
        XmlDocument doc("ProfileOfSystem", 936, c.fileCodePage);
        doc.SetAttribute(doc.GetRootElement(), "Name", kZhongWenGbk);
        int needed = 0;
        // A null buffer of size 0 asks for the size only. The call succeeds, but it also changes
        // the tree, as the checks below show.
        ASSERT_EQ(1, doc.SaveToMemory(nullptr, 0, &needed));
        // Measuring put the declaration in front of the root element.
        XmlNode* first = doc.GetFirstChild(nullptr);
        ASSERT_EQ(kXmlInstruction, doc.GetNodeType(first));
        EXPECT_STREQ("xml", doc.GetNodeName(first));
        EXPECT_STREQ("1.0", doc.GetAttribute(first, "version"));
        EXPECT_STREQ(c.encoding, doc.GetAttribute(first, "encoding"));
        // WriteNode without a buffer adds each node's length to count. This has to come after the
        // measuring call: before it, the declaration would not be in the tree and count would be
        // too small.
        int count = 0;
        for (XmlNode* n = first; n; n = doc.GetNextSibling(n))
            doc.WriteNode(n, nullptr, 0, &count, 0);
        EXPECT_EQ(c.factor * count + c.extra, needed);
        // A buffer of exactly the measured size must be enough, with no margin added by the
        // caller.
        std::vector<char> buffer(static_cast<size_t>(needed));
        int n = 0;
        EXPECT_EQ(1, doc.SaveToMemory(buffer.data(), needed, &n));
        EXPECT_EQ(1, doc.SaveToMemory(buffer.data(), needed, nullptr)) << "length may be null";
    }
    // The first line of a new UTF-8 document.
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ProfileOfSystem/>\r\n", Saved(doc));
}

// The reader takes the last "encoding" of a declaration: saving gives every one of them the
// encoding written, so the saved text reads back in its own encoding.
TEST(XmlDocumentTest, SaveUpdatesRepeatedDeclarationValues) {
    // Both encoding and version appear twice with different values, and an unrelated attribute
    // stands between them. The last ones count, so the document loads as page 936, version 2.0,
    // even though UTF-8 is named first.
    const char text[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" x=\"1\" encoding=\"GBK\" "
        "version=\"2.0\"?><R/>";
    XmlDocument doc("R", 936, 65001);
    ASSERT_EQ(1, doc.LoadFromMemory(text, static_cast<int>(sizeof(text) - 1)));
    EXPECT_EQ(936, doc.GetFileCodePage());
    EXPECT_FLOAT_EQ(2.0f, doc.GetVersion());
    const int kFileCodePages[] = {65001, -1, 65000, 936};
    for (int fileCodePage : kFileCodePages) {
        SCOPED_TRACE(fileCodePage);
        doc.SetFileCodePage(fileCodePage);
        const Bytes saved = Saved(doc);
        // This document starts with file page 65001, so any other page it reports must have come
        // from the saved text. If saving had changed only the first encoding, the second would
        // still say GBK and the text would be read in the wrong page.
        XmlDocument back("R", 936, 65001);
        ASSERT_EQ(1, back.LoadFromMemory(saved.data(), static_cast<int>(saved.size())));
        EXPECT_EQ(fileCodePage, back.GetFileCodePage());
        EXPECT_EQ(Saved(doc), Saved(back));
    }
    doc.SetFileCodePage(936);
    // The first version changes from 1.0 to 2.0 as well, the value in force. Page 936 is written
    // as GB2312 although the text said GBK, and x keeps its place and value.
    EXPECT_EQ(
        "<?xml version=\"2.0\" encoding=\"GB2312\" x=\"1\" encoding=\"GB2312\" "
        "version=\"2.0\"?>\r\n<R/>\r\n",
        Saved(doc));
}

TEST(XmlDocumentTest, SaveToMemoryTooSmallBuffers) {
    // Memory and file page are the same here, so the text is stored byte for byte and a cut buffer
    // can be compared with the start of the full text.
    XmlDocument gbk("R", 936, 936);
    const Bytes full = Saved(gbk);
    // The filler and the 8 spare bytes make a write past the stated size visible.
    std::vector<char> buffer(full.size() + 8, '#');
    int n = 0;
    // The full text is 47 bytes, so 46 are offered. The call fails, reports the full 47 in n and
    // still fills the 46 bytes with the start of the text.
    const int small = static_cast<int>(full.size()) - 1;
    EXPECT_EQ(0, gbk.SaveToMemory(buffer.data(), small, &n)) << "a cut text is no success";
    EXPECT_EQ(static_cast<int>(full.size()), n);
    EXPECT_EQ(full.substr(0, static_cast<size_t>(small)),
              Bytes(buffer.data(), static_cast<size_t>(small)));
    // The first byte behind the stated size must still be the filler.
    EXPECT_EQ('#', buffer[static_cast<size_t>(small)]);
    EXPECT_EQ(0, gbk.SaveToMemory(buffer.data(), -1, &n));

    XmlDocument utf16("R", 936, -1);
    // The text has 48 characters, which with the mark makes 98 bytes. Saving wants 2 bytes beyond
    // that, so 99 fails and 100 passes; 100 is also the measured size, 2 * 48 + 4.
    const int utf16Length = static_cast<int>(Saved(utf16).size());
    std::vector<char> wide(static_cast<size_t>(utf16Length) + 2);
    EXPECT_EQ(0, utf16.SaveToMemory(wide.data(), 2, &n));
    EXPECT_EQ(0, utf16.SaveToMemory(wide.data(), utf16Length + 1, &n)) << "needs 2 bytes more";
    EXPECT_EQ(1, utf16.SaveToMemory(wide.data(), utf16Length + 2, &n));

    XmlDocument utf8("R", 936, 65001);
    // The text is 46 bytes, all ASCII. A buffer of 48 is accepted although measuring would ask for
    // 3 * 46 + 2 = 140: the measured size is enough for any text, while the save itself checks the
    // real length plus two.
    const int utf8Length = static_cast<int>(Saved(utf8).size());
    std::vector<char> big(static_cast<size_t>(utf8Length) + 2);
    EXPECT_EQ(0, utf8.SaveToMemory(big.data(), utf8Length + 1, &n)) << "must be two shorter";
    EXPECT_EQ(1, utf8.SaveToMemory(big.data(), utf8Length + 2, &n));
    // The reported length is that of the text, without the two extra bytes.
    EXPECT_EQ(utf8Length, n);
}

// Classification texts are cut by bytes: a double-byte character cut in two still saves
// into the Unicode forms, and the markup behind it survives.
TEST(XmlDocumentTest, CutDoubleByteCharactersSaveAndLoadBack) {
    const int kFileCodePages[] = {65001, -1, 65000};
    for (int fileCodePage : kFileCodePages) {
        SCOPED_TRACE(fileCodePage);
        XmlDocument doc("ProfileOfSystem", 936, fileCodePage);
        XmlNode* item = doc.AddChild(doc.GetRootElement(), "ITEM", kXmlElement, kXmlAddDefault);
        // In the written text the lone CE stands directly before the closing quote. If it were
        // taken together with the quote as one character, the attribute would never end and the
        // rest of the markup would be lost.
        doc.SetAttribute(item, "HostName", "\xD6\xD0\xCE");  // 中 and half of 文
        doc.SetAttribute(item, "Area", "\xCE");
        // The same case for node text: the lone D6 is followed by the "<" of the closing tag.
        doc.SetNodeText(doc.AddChild(item, "Note", kXmlElement, kXmlAddDefault), "a\xD6");
        const Bytes saved = Saved(doc);
        ASSERT_FALSE(saved.empty());
        XmlDocument back("ProfileOfSystem", 936, 65001);
        ASSERT_EQ(1, back.LoadFromMemory(saved.data(), static_cast<int>(saved.size())));
        XmlNode* loaded = back.FindPath("//ITEM");
        // Only the cut byte turns into "?". The whole character before it comes back as D6 D0,
        // since the second document also keeps its text in page 936.
        EXPECT_STREQ("\xD6\xD0?", back.GetAttribute(loaded, "HostName"));
        EXPECT_STREQ("?", back.GetAttribute(loaded, "Area"));
        EXPECT_STREQ("a?", back.GetNodeText(back.FindChild(loaded, "Note")));
    }
}

// Chinese text and every byte of the double-byte range survive each stored form.
TEST(XmlDocumentTest, RoundTripsThroughEveryForm) {
    // Steps of 7 and 5 give 11 lead bytes and 19 trail bytes, so 209 characters in 418 bytes,
    // spread over the range.
    std::string text;
    for (int lead = 0xB0; lead <= 0xF7; lead += 7)
        for (int trail = 0xA1; trail <= 0xFE; trail += 5) {
            text += static_cast<char>(lead);
            text += static_cast<char>(trail);
        }
    // Page 0 is part of the list: its text is stored with an empty encoding, and the loader must
    // report 0 again and take the bytes as they are.
    const int kFileCodePages[] = {65001, 65000, -1, 936, 0};
    for (int fileCodePage : kFileCodePages) {
        SCOPED_TRACE(fileCodePage);
        XmlDocument doc("ProfileOfSystem", 936, fileCodePage);
        XmlNode* item = doc.AddChild(doc.GetRootElement(), "ITEM", kXmlElement, kXmlAddDefault);
        doc.SetAttribute(item, "Name", text.c_str());
        // "+" opens an encoded run in UTF-7 and "-" closes one, so both must survive as plain
        // characters. The entity is expected back as "&amp;", which shows that node text is kept
        // as written and not decoded.
        doc.SetNodeText(doc.AddChild(item, "T", kXmlElement, kXmlAddDefault), "x+y=z &amp; >-");
        const Bytes saved = Saved(doc);
        XmlDocument back("ProfileOfSystem", 936, 65001);
        ASSERT_EQ(1, back.LoadFromMemory(saved.data(), static_cast<int>(saved.size())));
        EXPECT_EQ(fileCodePage, back.GetFileCodePage());
        EXPECT_EQ(text, back.GetAttribute(back.FindPath("//ITEM"), "Name"));
        EXPECT_STREQ("x+y=z &amp; >-", back.GetNodeText(back.FindPath("//ITEM/T")));
        // Saving the loaded copy must give the same bytes, so a load and save changes nothing
        // further.
        EXPECT_EQ(saved, Saved(back));
    }
}

// The single bytes 0x80 (the euro sign in code page 936) and 0xFF take three bytes each in
// UTF-8 and up to five in UTF-7: documents made mostly of them save into every stored form,
// plain and encrypted, and read back.
TEST(XmlDocumentTest, WideningSingleBytesSaveAndReadBack) {
    ScratchFolder folder("widening");
    // The euro sign is E2 82 AC in UTF-8, so a value of 5000 such bytes becomes 15000 bytes in the
    // file, and a buffer sized like the memory text would be far too small.
    const char kBytes[] = {'\x80', '\xFF'};
    const int kFileCodePages[] = {65001, 65000, -1};
    // The password chooses the form: null writes plain text, any string writes the encrypted form.
    const char* kPasswords[] = {nullptr, "{3A9C27F1-6D42-4b8e-9E15-C07D2F68A4B3}"};
    for (char byte : kBytes) {
        const std::string value(5000, byte);
        const std::string text(3000, byte);
        for (int fileCodePage : kFileCodePages) {
            for (const char* password : kPasswords) {
                SCOPED_TRACE(Hex(Bytes(1, byte)) + " in " + std::to_string(fileCodePage) +
                             (password ? ", encrypted" : ", plain"));
                XmlDocument doc("ProfileOfSystem", 936, fileCodePage);
                XmlNode* item =
                    doc.AddChild(doc.GetRootElement(), "ITEM", kXmlElement, kXmlAddDefault);
                doc.SetAttribute(item, "Name", value.c_str());
                doc.SetNodeText(doc.AddChild(item, "T", kXmlElement, kXmlAddDefault), text.c_str());
                const Bytes saved = Saved(doc);
                ASSERT_FALSE(saved.empty());
                // Each combination uses the same path, so all saves after the first also replace
                // an existing file, sometimes a plain one by an encrypted one.
                const std::string path = folder.File("doc.xml");
                ASSERT_EQ(1,
                          doc.SaveFile(path.c_str(), password, platform::DefaultServices().files));
                XmlDocument back("ProfileOfSystem", 936, 65001);
                ASSERT_EQ(1,
                          back.LoadFile(path.c_str(), password, platform::DefaultServices().files));
                // The new document was made with 65001, so the page must have been found in the
                // file, also after decryption.
                EXPECT_EQ(fileCodePage, back.GetFileCodePage());
                EXPECT_EQ(value, back.GetAttribute(back.FindPath("//ITEM"), "Name"));
                EXPECT_EQ(text, back.GetNodeText(back.FindPath("//ITEM/T")));
                EXPECT_EQ(saved, Saved(back));
            }
        }
    }
}

// The file a save writes, plain and encrypted, holds the bytes of the writer's text taken
// through UTF-16 into the file's encoding: texts of every kind of byte of the double-byte
// pages (ASCII, lead and trail bytes, lone leads before quotes and "<", the widening single
// bytes), in both double-byte memory pages. The file's buffer is sized from the text it
// holds, so a text that widens more than its size suggests would fail the save here.
TEST(XmlDocumentTest, SavedFileIsTheTextThroughUtf16) {
    ScratchFolder folder("through_utf16");
    // The values sit at the borders: 0x3F is just below the smallest trail byte 0x40, while 0x80
    // and 0xFF lie on either side of the lead bytes 0x81 to 0xFE. The file is compared as bytes
    // and not loaded again, so the values may contain quotes and "<". The 16 entries match the
    // modulus used below.
    const unsigned char kAlphabet[] = {'a',  ' ',  '"',  '<',  '>',  0x3F, 0x40, 0x7E,
                                       0x80, 0x81, 0xA1, 0xB0, 0xD6, 0xFE, 0xFF, 0xA4};
    const int kMemoryCodePages[] = {936, 950};
    const int kFileCodePages[] = {65001, 65000, -1};
    const char* kPasswords[] = {nullptr, "{3A9C27F1-6D42-4b8e-9E15-C07D2F68A4B3}"};
    testkit::TestRandom random(16);
    for (int round = 0; round < 12; ++round) {
        std::vector<std::string> values;
        for (int v = 0; v < 6; ++v) {
            std::string value;
            // The first round is the extreme case for growth, six values of 2000 bytes 0x80. Later
            // rounds draw 0 to 59 bytes, so empty values occur too.
            const unsigned length = round == 0 ? 2000 : random.Next() % 60;
            for (unsigned i = 0; i < length; ++i)
                value += static_cast<char>(round == 0 ? 0x80 : kAlphabet[random.Next() % 16]);
            values.push_back(value);
        }
        for (int memoryCodePage : kMemoryCodePages) {
            for (int fileCodePage : kFileCodePages) {
                for (const char* password : kPasswords) {
                    SCOPED_TRACE("round " + std::to_string(round) + ", " +
                                 std::to_string(memoryCodePage) + " to " +
                                 std::to_string(fileCodePage) + (password ? ", encrypted" : ""));
                    XmlDocument doc("ProfileOfSystem", memoryCodePage, fileCodePage);
                    XmlNode* item =
                        doc.AddChild(doc.GetRootElement(), "ITEM", kXmlElement, kXmlAddDefault);
                    // The last value is left out here and becomes the text of T, so five values
                    // are tested as attributes and one as node text.
                    for (size_t v = 0; v + 1 < values.size(); ++v)
                        doc.SetAttribute(item, ("A" + std::to_string(v)).c_str(),
                                         values[v].c_str());
                    doc.SetNodeText(doc.AddChild(item, "T", kXmlElement, kXmlAddDefault),
                                    values.back().c_str());
                    const std::string path = folder.File("doc.xml");
                    ASSERT_EQ(
                        1, doc.SaveFile(path.c_str(), password, platform::DefaultServices().files));

                    // The writer's text as the save left the tree, cut characters marked.
                    int count = 0;
                    for (XmlNode* n = doc.GetFirstChild(nullptr); n; n = doc.GetNextSibling(n))
                        doc.WriteNode(n, nullptr, 0, &count, 0);
                    std::string text(static_cast<size_t>(count), '\0');
                    int written = 0;
                    // The second pass writes into a buffer of the counted size. written runs on
                    // from node to node, so it is the place where the next top-level node starts.
                    for (XmlNode* n = doc.GetFirstChild(nullptr); n; n = doc.GetNextSibling(n))
                        doc.WriteNode(n, &text[0], count, &written, 0);
                    // Marks cut characters the way the saved file must show them. In D6 22 the
                    // byte after the lead is below 0x40, so D6 becomes "?" and the quote stays. In
                    // D6 D6 22 the first two bytes form one character and are stepped over
                    // together; without that step the second D6 would be taken for a lead and
                    // wrongly replaced.
                    for (size_t i = 0; i < text.size(); ++i) {
                        const auto b = static_cast<unsigned char>(text[i]);
                        if (!platform::IsLeadByte(memoryCodePage, b))
                            continue;
                        if (i + 1 >= text.size() || static_cast<unsigned char>(text[i + 1]) < 0x40)
                            text[i] = '?';
                        else
                            ++i;
                    }
                    // One unit for each byte is room enough: a single byte gives one unit, and a
                    // pair gives no more units than it has bytes.
                    std::vector<char16_t> wide(text.size());
                    const int units = platform::MultiByteToWide(memoryCodePage, text.data(), count,
                                                                wide.data(), count);
                    ASSERT_GT(units, 0);
                    Bytes expected;
                    if (fileCodePage == -1) {
                        // UTF-16 files start with the mark and store each unit low byte first, so
                        // U+4E2D becomes 2D 4E.
                        expected = "\xFF\xFE";
                        for (size_t u = 0; u < static_cast<size_t>(units); ++u) {
                            expected += static_cast<char>(wide[u] & 0xFF);
                            expected += static_cast<char>(wide[u] >> 8);
                        }
                    } else {
                        // The first call has no buffer and returns the length, the second fills
                        // exactly that many bytes. UTF-8 and UTF-7 files start directly with the
                        // text, without a mark.
                        const int n =
                            platform::WideToMultiByte(fileCodePage, wide.data(), units, nullptr, 0);
                        expected.resize(static_cast<size_t>(n));
                        ASSERT_EQ(n, platform::WideToMultiByte(fileCodePage, wide.data(), units,
                                                               &expected[0], n));
                    }

                    Bytes file = ReadFileBytes(path);
                    if (password != nullptr) {
                        // Rounds up to whole units of 24: 100 bytes take 120, and 120 stay 120.
                        const size_t padded = (expected.size() + 23) / 24 * 24;
                        ASSERT_EQ(4 + padded, file.size());
                        // The length field holds the size before padding, low byte first. Three
                        // bytes are compared, which covers sizes below 16,777,216, far more than
                        // these texts reach.
                        EXPECT_EQ(expected.size(),
                                  static_cast<unsigned char>(file[0]) +
                                      256u * static_cast<unsigned char>(file[1]) +
                                      65536u * static_cast<unsigned char>(file[2]));
                        // The length field is not encrypted, so decryption starts at byte 4 and
                        // works in place on the padded text.
                        DesCipher cipher(password, 3);
                        ASSERT_EQ(1, cipher.Decrypt(reinterpret_cast<unsigned char*>(&file[4]),
                                                    static_cast<unsigned>(padded)));
                        // The padding must be checked before the next step cuts the length field
                        // and the padding away.
                        EXPECT_EQ(std::string(padded - expected.size(), '\0'),
                                  file.substr(4 + expected.size()));
                        file = file.substr(4, expected.size());
                    }
                    EXPECT_EQ(Hex(expected, 4096), Hex(file, 4096));
                    // Saving to memory and saving to a plain file must give the same bytes.
                    EXPECT_EQ(expected, Saved(doc));
                }
            }
        }
    }
}

// Several top-level elements merge into one root element, which keeps every child: saved
// and loaded again, each classification is still there, also when an empty top-level element
// comes last.
TEST(XmlDocumentTest, SeveralTopLevelElementsKeepEveryClassification) {
    // In the second text the two items sit in separate Classification elements, which must both
    // survive as children of the one root. The third puts instructions before, between and behind
    // the elements. X is empty and is the last element in each of them.
    const char* kTexts[] = {
        "<ProfileOfSystem><Classification><ITEM QsTag=\"A\"/><ITEM QsTag=\"B\"/></Classification>"
        "</ProfileOfSystem><X/>",
        "<ProfileOfSystem><Classification><ITEM QsTag=\"A\"/></Classification></ProfileOfSystem>"
        "<Other><Classification><ITEM QsTag=\"B\"/></Classification></Other><X/>",
        "<?a?><ProfileOfSystem><Classification><ITEM QsTag=\"A\"/><ITEM QsTag=\"B\"/>"
        "</Classification></ProfileOfSystem><?b?><X/><?c?>",
    };
    ScratchFolder folder("several_roots");
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        XmlDocument doc("ProfileOfSystem", 936, 65001);
        ASSERT_EQ(1, doc.LoadFromMemory(text, static_cast<int>(std::strlen(text))));
        XmlNode* root = doc.GetRootElement();
        ASSERT_NE(nullptr, root);
        // The merged root takes the name of the last top-level element, not of the first.
        EXPECT_STREQ("X", doc.GetNodeName(root));
        EXPECT_EQ(kXmlElement, doc.GetNodeType(root));
        // Taken before the first save, since saving adds a declaration to the tree.
        const std::string tree = testkit::Describe(doc);
        // The cast gives both list entries the same type; with a bare nullptr the compiler could
        // not deduce the type of the list.
        for (const char* password : {static_cast<const char*>(nullptr), "pw"}) {
            const std::string path = folder.File("doc.xml");
            ASSERT_EQ(1, doc.SaveFile(path.c_str(), password, platform::DefaultServices().files));
            XmlDocument back("ProfileOfSystem", 936, 65001);
            ASSERT_EQ(1, back.LoadFile(path.c_str(), password, platform::DefaultServices().files));
            const char* kTags[] = {"A", "B"};
            for (const char* tag : kTags) {
                bool found = false;
                // All children of the root are searched, because A and B need not be under the
                // same one.
                for (XmlNode* c = back.GetFirstChild(back.GetRootElement()); c;
                     c = back.GetNextSibling(c))
                    found =
                        found || back.FindChildWithAttribute(c, "ITEM", "QsTag", tag) != nullptr;
                EXPECT_TRUE(found) << tag;
            }
            // The tree read back is the tree that was saved, but for the declaration in front.
            const std::string backTree = testkit::Describe(back);
            // The description is compared from the root element on, which leaves out the
            // declaration that only the saved tree has. Should "X#2" be missing from it, substr
            // would throw and the test would fail.
            EXPECT_NE(std::string::npos, backTree.find(tree.substr(tree.find("X#2"))));
        }
    }
}

// Texts beside other children survive every stored form, plain and encrypted, whole.
TEST(XmlDocumentTest, MixedContentRoundTripsWhole) {
    // Texts stand before, between and behind child elements, at two levels, so a loader or writer
    // that kept a single text per element would lose some of them.
    const char text[] =
        "<ProfileOfSystem><Classification>note<ITEM QsTag=\"A\"><Misc>first<Option a=\"1\"/>"
        "between<Option b=\"2\"/>last</Misc><Site>\xD6\xD0\xCE\xC4</Site></ITEM>tail</Classification>"
        "</ProfileOfSystem>";
    XmlDocument doc("ProfileOfSystem", 936, 936);
    ASSERT_EQ(1, doc.LoadFromMemory(text, static_cast<int>(sizeof(text) - 1)));
    ScratchFolder folder("mixed");
    const int kFileCodePages[] = {65001, -1, 65000, 936};
    for (int fileCodePage : kFileCodePages) {
        for (const char* password : {static_cast<const char*>(nullptr), "pw"}) {
            SCOPED_TRACE(std::to_string(fileCodePage) + (password ? ", encrypted" : ", plain"));
            // One document goes through all forms; only its file page changes, so a save that
            // altered the texts in the tree would carry over into the next form.
            doc.SetFileCodePage(fileCodePage);
            const std::string path = folder.File("doc.xml");
            ASSERT_EQ(1, doc.SaveFile(path.c_str(), password, platform::DefaultServices().files));
            XmlDocument back("ProfileOfSystem", 936, 65001);
            ASSERT_EQ(1, back.LoadFile(path.c_str(), password, platform::DefaultServices().files));
            // Both trees are described after the save, so both contain the declaration and can be
            // compared whole.
            EXPECT_EQ(testkit::Describe(doc), testkit::Describe(back));
            EXPECT_EQ(Saved(doc), Saved(back));
        }
    }
}

// ---- Encrypted form ----

const char kPassword[] = "{3A9C27F1-6D42-4b8e-9E15-C07D2F68A4B3}";

// A GB2312 document whose stored text is exactly size bytes long.
void MakeDocumentOfSize(XmlDocument& doc, size_t size) {
    // The empty attribute is set first so that its name and quotes already count in the base size.
    // After that each "x" adds exactly one byte: with root R the base is 52 bytes, so a size of
    // 100 takes 48 of them.
    doc.SetAttribute(doc.GetRootElement(), "a", "");
    const size_t base = Saved(doc).size();
    // A failed ASSERT leaves this helper only; the calling test goes on, although it is marked as
    // failed.
    ASSERT_LE(base, size);
    doc.SetAttribute(doc.GetRootElement(), "a", std::string(size - base, 'x').c_str());
    ASSERT_EQ(size, Saved(doc).size());
}

TEST(XmlDocumentTest, EncryptedFileIsLengthThenUnitsOf24) {
    ScratchFolder folder("encrypted_layout");
    const std::string path = folder.File("doc.xmb");
    XmlDocument doc("R", 936, 936);
    MakeDocumentOfSize(doc, 100);
    const Bytes text = Saved(doc);
    ASSERT_EQ(1, doc.SaveFile(path.c_str(), kPassword, platform::DefaultServices().files));
    Bytes file = ReadFileBytes(path);
    ASSERT_EQ(4u + 120u, file.size());
    // 100 is 0x64, stored low byte first. The field gives the length of the text and not the 120
    // bytes that follow it.
    EXPECT_EQ("64000000", Hex(file.substr(0, 4)));
    DesCipher cipher(kPassword, 3);
    ASSERT_EQ(1, cipher.Decrypt(reinterpret_cast<unsigned char*>(&file[4]), 120));
    EXPECT_EQ(text, file.substr(4, 100));
    // The text ends at byte 4 + 100 = 104, and the last 20 bytes fill the fifth unit.
    EXPECT_EQ(std::string(20, '\0'), file.substr(104)) << "padding is zeros";

    XmlDocument back("R", 936, 65001);
    ASSERT_EQ(1, back.LoadFile(path.c_str(), kPassword, platform::DefaultServices().files));
    EXPECT_EQ(text, Saved(back));
}

TEST(XmlDocumentTest, EncryptedRoundTripsAcrossSizes) {
    ScratchFolder folder("encrypted_sizes");
    const std::string path = folder.File("doc.xmb");
    // The sizes lie around multiples of 24, where the padding changes: 71 and 72 both take 72
    // bytes, 73 takes 96. 70000 needs more than two bytes of the length field.
    const size_t kSizes[] = {60, 71, 72, 73, 95, 96, 97, 1023, 1024, 1025, 70000};
    const int kFileCodePages[] = {936, 65001, -1};
    for (int fileCodePage : kFileCodePages) {
        for (size_t size : kSizes) {
            SCOPED_TRACE(std::to_string(fileCodePage) + " size " + std::to_string(size));
            XmlDocument doc("R", 936, 936);
            MakeDocumentOfSize(doc, size);
            // The sizes are exact for page 936 only. In UTF-8 the shorter encoding name saves one
            // byte, and in UTF-16 each character takes two, so 60 becomes 59 or 124. The checks
            // below therefore use the length of the saved text.
            doc.SetFileCodePage(fileCodePage);
            const Bytes text = Saved(doc);
            ASSERT_EQ(1, doc.SaveFile(
                             path.c_str(), "",
                             platform::DefaultServices().files));  // an empty password encrypts too
            const Bytes file = ReadFileBytes(path);
            // Four bytes of length and whole units of 24 always leave a remainder of 4.
            EXPECT_EQ(4u, file.size() % 24);
            EXPECT_EQ(4 + (text.size() + 23) / 24 * 24, file.size());
            XmlDocument back("R", 936, 65001);
            ASSERT_EQ(1, back.LoadFile(path.c_str(), "", platform::DefaultServices().files));
            EXPECT_EQ(text, Saved(back));
        }
    }
}

// The label is more than a description: the test looks at its first letter, so renaming a row can
// change what is checked.
struct MalformedCase {
    const char* label;
    Bytes file;
    int loads;
};

using testkit::LengthField;

TEST(XmlDocumentTest, EncryptedLengthRules) {
    // The file must be exactly the length field plus the rounded-up text, neither shorter nor
    // longer. Length 25 needs 48 bytes and has 24; length 24 needs 24 and has 48. For the largest
    // length, rounding up in 32-bit signed arithmetic would overflow, so that row also guards the
    // computation.
    const MalformedCase kCases[] = {
        {"length 0 in 4 bytes: an empty document", LengthField(0), 1},
        {"length 25 in 28 bytes", LengthField(25) + Bytes(24, 'x'), 0},
        {"length 24 in 52 bytes", LengthField(24) + Bytes(48, 'x'), 0},
        {"3 bytes", Bytes(3, '\0'), 0},
        {"5 bytes", LengthField(1) + "x", 0},
        {"no file bytes", Bytes(), 0},
        {"negative length", LengthField(-1), 0},
        {"largest length", LengthField(INT32_MAX) + Bytes(24, 'x'), 0},
    };
    ScratchFolder folder("encrypted_rules");
    const std::string path = folder.File("doc.xmb");
    for (const MalformedCase& c : kCases) {
        SCOPED_TRACE(c.label);
        WriteFileBytes(path, c.file);
        XmlDocument doc("R", 936, 65001);
        // The attribute tells a refused load, which leaves the tree alone, from a load that starts
        // and then fails, after which the root would be empty.
        doc.SetAttribute(doc.GetRootElement(), "kept", "1");
        EXPECT_EQ(c.loads,
                  doc.LoadFile(path.c_str(), kPassword, platform::DefaultServices().files));
        if (c.loads) {
            // True for files whose size does not fit the form and for the rows whose label starts
            // with "length" or "largest". The second row has 28 bytes, and 28 % 24 is 4, so only
            // its label selects it.
            EXPECT_EQ(nullptr, doc.GetFirstChild(nullptr));
        } else if (c.file.size() % 24 != 4 || c.file.size() < 4 || c.label[0] == 'l') {
            // Refused before loading: the tree is as it was.
            EXPECT_STREQ("1", doc.GetAttribute(doc.GetRootElement(), "kept"));
        }
    }
    XmlDocument doc("R", 936, 65001);
    // A file that does not exist fails the same way with and without a password.
    EXPECT_EQ(0, doc.LoadFile(folder.File("missing.xmb").c_str(), kPassword,
                              platform::DefaultServices().files));
    EXPECT_EQ(0, doc.LoadFile(folder.File("missing.xml").c_str(), nullptr,
                              platform::DefaultServices().files));
}

TEST(XmlDocumentTest, WrongPasswordFailsCleanly) {
    ScratchFolder folder("wrong_password");
    const std::string path = folder.File("doc.xmb");
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    MakeDocumentOfSize(doc, 500);
    ASSERT_EQ(1, doc.SaveFile(path.c_str(), kPassword, platform::DefaultServices().files));
    // The second password differs from the right one in its last digit only. File size and length
    // field are correct in each case, so the load gets past the size rules and must fail on the
    // decrypted bytes.
    const char* kWrong[] = {"", "{3A9C27F1-6D42-4b8e-9E15-C07D2F68A4B4}", "x"};
    for (const char* password : kWrong) {
        SCOPED_TRACE(password);
        XmlDocument back("ProfileOfSystem", 936, 65001);
        EXPECT_EQ(0, back.LoadFile(path.c_str(), password, platform::DefaultServices().files));
        EXPECT_TRUE(OnlyEmptyRoot(back));
    }
}

// ---- Replacing files ----

const Bytes kOldContent = "<?xml version=\"1.0\"?>\r\n<Old/>\r\n";

TEST(XmlDocumentTest, SaveReplacesFileAndLeavesNoTemporary) {
    ScratchFolder folder("replace");
    const std::string path = folder.File("config.xml");
    WriteFileBytes(path, kOldContent);
#if !defined(_WIN32)
    // Mode 0640 differs from the 0644 that a new file commonly gets, so a replacement that did not
    // carry the old permissions over would be seen.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    ASSERT_EQ(1, doc.SaveFile(path.c_str(), nullptr, platform::DefaultServices().files));
    EXPECT_EQ(Saved(doc), ReadFileBytes(path));
    // The folder must hold this one name after the save, so a temporary file left beside it would
    // fail the check.
    EXPECT_EQ(std::vector<std::string>{"config.xml"}, folder.Names());
#if !defined(_WIN32)
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
              fs::status(path).permissions() & fs::perms::all)
        << "permissions are kept";
#endif
    // Saving must also work when there is no old file to replace.
    const std::string fresh = folder.File("new.xml");
    ASSERT_EQ(1, doc.SaveFile(fresh.c_str(), nullptr, platform::DefaultServices().files));
    EXPECT_EQ(Saved(doc), ReadFileBytes(fresh));
}

TEST(XmlDocumentTest, SaveThatCannotCreateLeavesOldFile) {
    ScratchFolder folder("cannot_create");
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    // A folder that does not exist.
    EXPECT_EQ(0, doc.SaveFile(folder.File("missing/config.xml").c_str(), nullptr,
                              platform::DefaultServices().files));
    // With a password the save takes the encrypted path, which has to report the missing folder
    // just the same.
    EXPECT_EQ(0, doc.SaveFile(folder.File("missing/config.xmb").c_str(), kPassword,
                              platform::DefaultServices().files));
    // A name that is a folder.
    fs::create_directories(folder.Path() / "config.xml");
    // The file inside gives the folder some content, so the checks below can tell that the folder
    // was neither removed nor replaced.
    WriteFileBytes(folder.File("config.xml/inside.txt"), kOldContent);
    EXPECT_EQ(0, doc.SaveFile(folder.File("config.xml").c_str(), nullptr,
                              platform::DefaultServices().files));
    EXPECT_EQ(kOldContent, ReadFileBytes(folder.File("config.xml/inside.txt")));
    // A failed save must not leave a temporary file next to its target either.
    EXPECT_EQ(std::vector<std::string>{"config.xml"}, folder.Names());
    // A null path is refused with the ordinary failure value.
    EXPECT_EQ(0, doc.SaveFile(nullptr, nullptr, platform::DefaultServices().files));
}

// Saves that fail part way (a read-only file or folder, a full disk, a failed write, flush or
// rename) run on the in-memory file system: xml_file_faults_test.cpp.

}  // namespace
}  // namespace velmora
