// The document check on small documents, one fault each: the problem found, its severity and
// its line and column in the file as the user sees it (columns count characters).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brokercfg/config_document.h"
#include "litexml/xml_document.h"
#include "testkit/files.h"
#include "testkit/scratch_folder.h"
#include "tools/check/document_check.h"

namespace velmora {
namespace tool {
namespace {

// Small documents, built as byte strings, go through CheckDocumentFile, and the problems that come
// back are compared by kind, severity, line and column. Doc and Classification put a fragment into
// a fixed frame, so the line of a fault follows from its place in the fragment, and ColumnOf works
// out the column from the fixture itself. The tests move from one fault per fixture to documents
// without a problem, UTF-16 places and encrypted files. The last one damages a document byte by
// byte and takes the loader's own verdict as the measure.
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A document whose classification container holds body: body starts on line 4.
std::string Doc(const std::string& body) {
    return std::string(kDeclaration) + "<ProfileOfSystem>\n<Classification>\n" + body +
           "</Classification>\n</ProfileOfSystem>\n";
}

// One classification tagged A whose content is inner: inner starts on line 5.
std::string Classification(const std::string& inner) {
    return Doc("<ITEM ClassificationName=\"a\" QsTag=\"A\">\n" + inner + "</ITEM>\n");
}

// The line must bring its own line end if each copy is to stand on a line of its own, as the cases
// on too many records need. A count of 0 gives an empty text.
std::string Repeat(const std::string& line, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += line;
    return out;
}

// UTF-16 little-endian bytes of text, without a mark.
std::string Utf16Le(const std::u16string& text) {
    std::string bytes;
    // Each code unit is written by itself, so a surrogate pair becomes two units in their usual
    // order. The low byte goes first: 0x4E0A is stored as 0A 4E.
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// UTF-16 big-endian bytes of text, without a mark.
std::string Utf16Be(const std::u16string& text) {
    std::string bytes;
    // The high byte goes first here: 0x4E0A is stored as 4E 0A.
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit >> 8));
        bytes.push_back(static_cast<char>(unit & 0xFF));
    }
    return bytes;
}

// The column of the first at on line (1-based) of a UTF-8 text, counting characters.
int ColumnOf(const std::string& text, int line, const std::string& at) {
    size_t start = 0;
    for (int i = 1; i < line; ++i)
        start = text.find('\n', start) + 1;
    // The search begins at the line but does not stop at its end, so the text looked for has to
    // stand on that very line for the column to mean anything.
    const size_t found = text.find(at, start);
    // No place in a line has column -1, so a fixture without the text it names fails the
    // comparison.
    if (found == std::string::npos)
        return -1;
    int column = 1;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. In the case of the
    // character with no GBK form, 18 ASCII characters and two of three bytes each stand before the
    // emoji: it is at column 21, though at byte 25 of its line.
    for (size_t i = start; i < found; ++i)
        column += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1 : 0;
    return column;
}

// The document password is passed for plain text as well; a test asks for the encrypted reading by
// giving 1.
CheckResult Check(const std::string& contents, int encrypted = 0) {
    return CheckDocumentFile(contents, encrypted, ConfigDocumentPassword());
}

// Gives one line for each problem, such as 6:3 and then kind and message. The tests attach it to
// their expectations, so a failure shows what was found in place of the expected problem.
std::string Describe(const CheckResult& result) {
    std::string out;
    for (const Problem& p : result.problems)
        out += std::to_string(p.place.line) + ":" + std::to_string(p.place.column) + " " + p.kind +
               ": " + p.message + "\n";
    return out;
}

// One fixture and the single problem it must give. The place is stated either by at, from which
// the column is worked out, or by column when at is null; a case with at leaves column 0, which is
// then not looked at.
struct FaultCase {
    const char* name;
    // A std::string rather than a pointer, because the UTF-16 fixtures and the one with a NUL byte
    // hold zero bytes, at which a C string would end.
    std::string text;
    const char* kind;
    Severity severity;
    int line;        // 0: the problem has no place
    const char* at;  // the text where it is placed on its line (UTF-8 fixtures)
    int column;      // used when at is null
};

TEST(DocumentCheckTest, EachFaultIsFoundWhereItStands) {
    const std::string host = "<ITEM Name=\"h\" Address=\"a\" Port=\"7708\"/>\n";
    // The columns given as numbers can be counted from the fixture. In the CDATA case, Site opens
    // in columns 1 to 6, the section fills 7 to 19 and the end tag starts at 20, so column 22 is
    // the name in the end tag, as with Sites in the first case. In the GB2312 case, 26 characters
    // stand before the value; its first double-byte character is column 27 and the one that is
    // lacking is 28. A tag used twice is placed at the second ITEM, and AB and ab count as the
    // same tag.
    const FaultCase cases[] = {
        {"end tag of another element", Classification("<Site>\n</Sites>\n"), "not-well-formed",
         Severity::kError, 6, "Sites", 0},
        {"element left open", std::string(kDeclaration) + "<ProfileOfSystem>\n<Classification>\n",
         "not-well-formed", Severity::kError, 4, nullptr, 1},
        {"line break after a name", Doc("<ITEM\nQsTag=\"A\"/>\n"), "not-well-formed",
         Severity::kError, 4, nullptr, 6},
        {"value without its closing quote", Doc("<ITEM QsTag=\"A/>\n"), "not-well-formed",
         Severity::kError, 4, "\"A", 0},
        {"a comment", Doc("<!-- hosts -->\n"), "not-well-formed", Severity::kError, 4, "<!--", 0},
        {"a comment left open", Doc("<!-- hosts\n"), "not-well-formed", Severity::kError, 4, "<!--",
         0},
        {"a CDATA section", Classification("<Site><![CDATA[x]]></Site>\n"), "not-well-formed",
         Severity::kError, 5, nullptr, 22},
        {"two top-level elements",
         std::string(kDeclaration) + "<ProfileOfSystem>\n<Classification><ITEM QsTag=\"A\"/>"
                                     "</Classification>\n</ProfileOfSystem>\n<Other/>\n",
         "several-root-elements", Severity::kError, 5, nullptr, 1},
        {"text at the top level", std::string(kDeclaration) + "stray\n<ProfileOfSystem/>\n",
         "not-well-formed", Severity::kError, 2, "stray", 0},
        {"UTF-8 without a declaration",
         "<ProfileOfSystem>\n<Classification>\n<ITEM QsTag=\"明德\"/>\n</Classification>\n"
         "</ProfileOfSystem>\n",
         "no-declaration", Severity::kError, 1, nullptr, 1},
        {"ASCII without a declaration",
         "<ProfileOfSystem><Classification><ITEM QsTag=\"A\"/>"
         "</Classification></ProfileOfSystem>\n",
         "no-declaration", Severity::kWarning, 1, nullptr, 1},
        {"encoding in single quotes",
         "<?xml version=\"1.0\" encoding='UTF-8'?>\n<ProfileOfSystem><Classification>"
         "<ITEM QsTag=\"明\"/></Classification></ProfileOfSystem>\n",
         "single-quoted-encoding", Severity::kError, 1, "encoding", 0},
        {"UTF-8 mark without its encoding",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<ProfileOfSystem/>\n", "encoding-mismatch",
         Severity::kError, 1, nullptr, 1},
        {"UTF-16 without its mark",
         Utf16Le(u"<?xml version=\"1.0\" encoding=\"UNICODE\"?>\n<ProfileOfSystem/>\n"),
         "not-document-text", Severity::kError, 0, nullptr, 0},
        {"no element at all", std::string(kDeclaration), "no-root-element", Severity::kError, 0,
         nullptr, 0},
        {"no Classification",
         std::string(kDeclaration) + "<ProfileOfSystem>\n<Other/>\n"
                                     "</ProfileOfSystem>\n",
         "no-classification-element", Severity::kError, 2, nullptr, 1},
        {"Classification without ITEM", Doc(""), "no-classification", Severity::kError, 3, nullptr,
         1},
        {"root of another name",
         std::string(kDeclaration) + "<Profile>\n<Classification>\n<ITEM QsTag=\"A\"/>\n"
                                     "</Classification>\n</Profile>\n",
         "root-name", Severity::kWarning, 2, nullptr, 1},
        {"tag used twice", Doc("<ITEM QsTag=\"AB\"/>\n<ITEM  QsTag=\"ab\"/>\n"), "duplicate-tag",
         Severity::kError, 5, "QsTag", 0},
        {"empty tag", Doc("<ITEM QsTag=\"\"/>\n"), "empty-tag", Severity::kError, 4, "QsTag", 0},
        {"no tag", Doc("<ITEM ClassificationName=\"x\"/>\n"), "empty-tag", Severity::kError, 4,
         "<ITEM", 0},
        {"host name longer than the table's column",
         Classification("<Site>\n<ITEM Name=\"" + std::string(49, 'n') + "\"/>\n</Site>\n"),
         "text-too-long", Severity::kError, 6, "Name", 0},
        {"branch ID cut", Classification("<Branch><ITEM ID=\"SH0001\"/></Branch>\n"),
         "text-too-long", Severity::kError, 5, "ID", 0},
        {"AutoFill cut when written",
         Classification("<Branch><ITEM AutoFill=\"" + std::string(64, 'f') + "\"/></Branch>\n"),
         "text-too-long", Severity::kWarning, 5, "AutoFill", 0},
        {"151 hosts", Classification("<VipSite>\n" + Repeat(host, 151) + "</VipSite>\n"),
         "too-many-records", Severity::kError, 156, nullptr, 1},
        {"101 account types",
         Classification("<LoginMode>\n" + Repeat("<ITEM AccountType=\"1\"/>\n", 101) +
                        "</LoginMode>\n"),
         "too-many-records", Severity::kError, 106, nullptr, 1},
        {"301 branches",
         Classification("<Branch>\n" + Repeat("<ITEM ID=\"1\"/>\n", 301) + "</Branch>\n"),
         "too-many-records", Severity::kError, 306, nullptr, 1},
        {"security type the client skips",
         Classification("<SecurityMode>\n<ITEM SecurityType=\"8\" Prompt=\"p\"/>\n"
                        "</SecurityMode>\n"),
         "ignored-security-type", Severity::kError, 6, "SecurityType", 0},
        {"hexadecimal where only decimals are read",
         Classification("<Site><ITEM HostType=\"0x10\"/></Site>\n"), "number-read-differently",
         Severity::kError, 5, "HostType", 0},
        {"YES in a number", Classification("<Misc><Option ColorYzm=\"YES\"/></Misc>\n"),
         "number-read-differently", Severity::kError, 5, "ColorYzm", 0},
        {"port beyond 16 bits", Classification("<Site><ITEM Port=\"70000\"/></Site>\n"),
         "number-read-differently", Severity::kError, 5, "Port", 0},
        {"empty port reads 0, not the default", Classification("<Site><ITEM Port=\"\"/></Site>\n"),
         "number-read-differently", Severity::kError, 5, "Port", 0},
        {"option beyond the caller's byte",
         Classification("<Misc><Option SwapCombo=\"257\"/></Misc>\n"), "number-read-differently",
         Severity::kError, 5, "SwapCombo", 0},
        {"TradVer the client reads as NO", Classification("<Site><ITEM TradVer=\"Y\"/></Site>\n"),
         "number-read-differently", Severity::kError, 5, "TradVer", 0},
        {"hexadecimal stored back as decimal",
         Classification("<Misc><Option ZJZHMaxLen=\"0x14\"/></Misc>\n"), "number-rewritten",
         Severity::kWarning, 5, "ZJZHMaxLen", 0},
        {"double quote a write turns into a single one",
         Classification("<SecurityMode><ITEM SecurityType=\"1\" Prompt='say \"hi\"'/>"
                        "</SecurityMode>\n"),
         "quote-rewritten", Severity::kWarning, 5, "Prompt", 0},
        {"tag a write cuts", Doc("<ITEM QsTag=\"" + std::string(64, 't') + "\"/>\n"),
         "text-too-long", Severity::kWarning, 4, "QsTag", 0},
        {"section of another name", Classification("<Sites/>\n"), "unread-element",
         Severity::kWarning, 5, nullptr, 1},
        {"record of another name",
         Classification("<Branch>\n<Item ID=\"1\"/>\n<ITEMS ID=\"2\"/>\n</Branch>\n"),
         "unread-element", Severity::kWarning, 7, nullptr, 1},
        {"element inside a record",
         Classification("<Site><ITEM Name=\"h\"><Note/></ITEM></Site>\n"), "unread-element",
         Severity::kWarning, 5, "<Note", 0},
        {"attribute a write drops",
         Classification("<LoginMode><ITEM AccountType=\"1\" Note=\"n\"/></LoginMode>\n"),
         "unread-attribute", Severity::kWarning, 5, "Note", 0},
        {"second host section", Classification("<Site/>\n<Site/>\n"), "hidden-section",
         Severity::kError, 6, nullptr, 1},
        {"an instruction named like a section", Classification("<?Site?>\n"), "part-not-element",
         Severity::kError, 5, nullptr, 1},
        {"a text named like Misc", Classification("Misc\n<Misc><Option SwapCombo=\"1\"/></Misc>\n"),
         "part-not-element", Severity::kError, 5, nullptr, 1},
        {"a text named like Option",
         Classification("<Misc>\nOption <Option SwapCombo=\"1\"/></Misc>\n"), "part-not-element",
         Severity::kError, 6, nullptr, 1},
        {"a NUL byte behind the root element, text behind it",
         Classification("") + std::string(1, '\0') + "<Site/>", "nul-byte", Severity::kError, 8,
         nullptr, 1},
        {"character with no GBK form, behind a wide one",
         Classification("<Site><ITEM Name=\"上海\xF0\x9F\x98\x80\"/></Site>\n"), "no-gbk-form",
         Severity::kError, 5, "\xF0\x9F\x98\x80", 0},
        // Texts that other XML readers reject, in fields the client reads and in any other.
        {"raw & in a host's areas",
         Classification("<Site><ITEM Name=\"h\" areas=\"SH & SZ\"/></Site>\n"), "raw-ampersand",
         Severity::kError, 5, "& SZ", 0},
        {"& of an undeclared entity in an attribute no one reads",
         Classification("<Site Note=\"&nbsp;\"/>\n"), "raw-ampersand", Severity::kError, 5, "&nbsp",
         0},
        {"raw < in yybids", Classification("<Site><ITEM Name=\"h\" yybids=\"1<2\"/></Site>\n"),
         "raw-less-than", Severity::kError, 5, "<2", 0},
        {"control character in AuthPassInfo",
         Classification("<Misc><Option AuthPassInfo=\"a\x01\"/></Misc>\n"), "control-character",
         Severity::kError, 5, "\x01", 0},
        // What a write changes in the form: the mark, the byte order, the declared name.
        // 0x8140 is GBK but not GB2312.
        {"UTF-8 mark a write drops", "\xEF\xBB\xBF" + Classification(""), "mark-dropped",
         Severity::kWarning, 1, nullptr, 1},
        {"GBK character a GB2312 declaration lacks",
         "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<ProfileOfSystem><Classification>\n"
         "<ITEM ClassificationName=\"\xB0\xA1\x81\x40\" QsTag=\"A\"/>\n"
         "</Classification></ProfileOfSystem>\n",
         "encoding-rewritten", Severity::kWarning, 3, nullptr, 28},
        {"UTF-16 big-endian a write stores little-endian",
         "\xFE\xFF" + Utf16Be(u"<?xml version=\"1.0\" encoding=\"UNICODE\"?>\n<ProfileOfSystem>"
                              u"<Classification><ITEM QsTag=\"A\"/></Classification>"
                              u"</ProfileOfSystem>\n"),
         "byte-order-rewritten", Severity::kWarning, 1, nullptr, 1},
        // GBK text: 0xB0A1 is a character; 0x81 0x7F is none. Line 3 column 15 counts the
        // double-byte character as one.
        {"bytes that are no GBK character",
         "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<ProfileOfSystem><Classification>\n"
         "<ITEM QsTag=\"\xB0\xA1\x81\x7F\"/>\n</Classification></ProfileOfSystem>\n",
         "not-gbk", Severity::kError, 3, nullptr, 15},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CheckResult result = Check(c.text);
        // Exactly one problem is allowed, so a fault that also sets off a second finding fails.
        // The assertion has to come before the access to element 0, which an empty list does not
        // have; it ends the whole test, and later cases do not run.
        ASSERT_EQ(1u, result.problems.size()) << Describe(result);
        const Problem& p = result.problems[0];
        // Kinds are C strings and are compared by their text, not by their address.
        EXPECT_STREQ(c.kind, p.kind) << Describe(result);
        EXPECT_EQ(c.severity, p.severity) << Describe(result);
        // The error count must agree with the severity: 1 for an error, 0 for a warning.
        EXPECT_EQ(c.severity == Severity::kError ? 1 : 0, result.errors);
        EXPECT_EQ(c.line, p.place.line) << Describe(result);
        // ColumnOf reads the fixture as UTF-8. The UTF-16 and GBK fixtures therefore leave at null
        // and give their column as a number.
        const int column = c.at != nullptr ? ColumnOf(c.text, c.line, c.at) : c.column;
        EXPECT_EQ(column, p.place.column) << Describe(result);
        // Only the presence of a message is required, so its wording can change without touching
        // the cases.
        EXPECT_FALSE(p.message.empty());
    }
}

TEST(DocumentCheckTest, SampleAndWellFormedFormsHaveNoProblems) {
    // Values near those of the fault cases that must still pass: HostType -1, an empty yybids
    // where an empty Port is a fault, the five predefined entities, and & written as a decimal and
    // as a hexadecimal reference.
    const std::string plain = Classification(
        "<Misc><Option SwapCombo=\"1\" ZJZHMaxLen=\"20\" AuthPassInfo=\"请输入\"/></Misc>\n"
        "<Site><ITEM Name=\"上海&amp;&#38;&#x26;&lt;&gt;&quot;&apos;\" Address=\"203.0.113.10\" "
        "Port=\"7708\" Weight=\"10\" TradVer=\"NO\" HostType=\"-1\" yybids=\"\" "
        "areas=\"上海\"/></Site>\n"
        "<LoginMode><ITEM AccountType=\"8\" Prompt=\"资金账号\" HostType=\"0\"/></LoginMode>\n"
        "<SecurityMode><ITEM SecurityType=\"104\" Prompt=\"p\"/></SecurityMode>\n"
        "<Branch><ITEM ID=\"0001\" Name=\"b\" NoPrefix=\"1\" HostType=\"0\" Prefix=\"SH\"/>"
        "</Branch>\n");
    // The second Check runs only if the expectation fails, to describe what was found.
    EXPECT_TRUE(Check(plain).problems.empty()) << Describe(Check(plain));

    // The same document in UTF-16 with its mark: the check reads it as the client does.
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    ASSERT_EQ(XmlLoadStatus::kLoaded,
              doc.LoadFromMemoryWithStatus(plain.data(), static_cast<int>(plain.size())));
    doc.SetFileCodePage(-1);
    int size = 0;
    // The first call has no buffer and only asks for the size. The second call fills a buffer of
    // that size.
    ASSERT_EQ(1, doc.SaveToMemory(nullptr, 0, &size));
    std::string utf16(static_cast<size_t>(size), '\0');
    ASSERT_EQ(1, doc.SaveToMemory(&utf16[0], size, &size));
    // The text is cut to the size the second call reports, since unused bytes at the end would
    // otherwise be checked as part of the document.
    utf16.resize(static_cast<size_t>(size));
    EXPECT_TRUE(Check(utf16).problems.empty()) << Describe(Check(utf16));
}

TEST(DocumentCheckTest, PlacesInUtf16CountCharactersOfTheFile) {
    // "上海" then an emoji (a surrogate pair, one character) before the repeated tag.
    const std::u16string text =
        u"<?xml version=\"1.0\" encoding=\"UNICODE\"?>\n<ProfileOfSystem><Classification>\n"
        u"<ITEM QsTag=\"A\"/>\n<ITEM Name=\"上海\U0001F600\" QsTag=\"a\"/>\n"
        u"</Classification></ProfileOfSystem>\n";
    // The mark FF FE is put in front by hand because Utf16Le writes none; the fault cases show
    // that the same kind of text without it is not taken as document text.
    const CheckResult result = Check("\xFF\xFE" + Utf16Le(text));
    ASSERT_EQ(2u, result.problems.size()) << Describe(result);
    EXPECT_STREQ("no-gbk-form", result.problems[0].kind);
    EXPECT_EQ(4, result.problems[0].place.line);
    // The opening of the tag up to the quote takes 12 characters and the two Chinese ones 13 and
    // 14, which puts the emoji at 15.
    EXPECT_EQ(15, result.problems[0].place.column);
    EXPECT_STREQ("duplicate-tag", result.problems[1].kind);
    EXPECT_EQ(4, result.problems[1].place.line);
    // The emoji counts once, the closing quote is 16 and the space 17, so QsTag is at 18. Counting
    // UTF-16 units would give 19.
    EXPECT_EQ(18, result.problems[1].place.column);
}

// The encrypted form of text under password, stored as SaveFile stores it: the text's own
// watermark instruction is kept, not stamped anew.
std::string Encrypted(const std::string& text, const char* password) {
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    // A fatal assertion of the test library can only be used in a function that returns void, so
    // these checks are EXPECT, and a failed load or save is recorded while the function goes on.
    EXPECT_EQ(XmlLoadStatus::kLoaded,
              doc.LoadFromMemoryWithStatus(text.data(), static_cast<int>(text.size())));
    const testkit::ScratchFolder folder("check");
    const std::string path = folder.File("doc.xmb");
    EXPECT_EQ(XmlSaveStatus::kSaved,
              doc.SaveFileWithStatus(path.c_str(), password, platform::DefaultServices().files));
    // The bytes are read while the folder is still in scope; its destructor runs only after the
    // return value is made.
    return testkit::ReadFileBytes(path);
}

TEST(DocumentCheckTest, EncryptedDocuments) {
    const std::string text = Doc("<ITEM QsTag=\"A\"/>\n");
    // Stamped as an encrypted save stamps it: no problem.
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    ASSERT_EQ(XmlLoadStatus::kLoaded,
              doc.LoadFromMemoryWithStatus(text.data(), static_cast<int>(text.size())));
    char watermark[260] = {0};
    // The watermark is computed from the document before it has the instruction, and must fit into
    // the buffer with its end mark.
    ASSERT_EQ(1, doc.ComputeWatermark(kConfigRootName, watermark, sizeof(watermark), 1));
    const std::string stamped = std::string(kDeclaration) + "<?watermark value=\"" + watermark +
                                "\"?>\n" + text.substr(sizeof(kDeclaration) - 1);
    const CheckResult valid = Check(Encrypted(stamped, ConfigDocumentPassword()), 1);
    EXPECT_TRUE(valid.problems.empty()) << Describe(valid);

    // Content changed behind the watermark's back.
    std::string changed = stamped;
    // The quotes belong to the search, so that a letter A elsewhere is not hit. The replacement
    // has the same length, and only the tag differs from what was stamped.
    changed.replace(changed.find("\"A\""), 3, "\"B\"");
    const CheckResult mismatch = Check(Encrypted(changed, ConfigDocumentPassword()), 1);
    ASSERT_EQ(1u, mismatch.problems.size()) << Describe(mismatch);
    EXPECT_STREQ("watermark-mismatch", mismatch.problems[0].kind);
    EXPECT_EQ(2, mismatch.problems[0].place.line);

    // Without the instruction there is a problem but no error: an encrypted document that lacks
    // its watermark only gets a warning.
    const CheckResult none = Check(Encrypted(text, ConfigDocumentPassword()), 1);
    ASSERT_EQ(1u, none.problems.size()) << Describe(none);
    EXPECT_STREQ("no-watermark", none.problems[0].kind);
    EXPECT_EQ(0, none.errors);

    // The file is sound but was encrypted under another password. That is told by the same kind as
    // UTF-16 without its mark.
    const CheckResult other = Check(Encrypted(stamped, "another password"), 1);
    ASSERT_EQ(1u, other.problems.size()) << Describe(other);
    EXPECT_STREQ("not-document-text", other.problems[0].kind);

    // Readable text announced as encrypted gets a kind of its own, other than the one for a wrong
    // password.
    const CheckResult plain = Check(stamped, 1);
    ASSERT_EQ(1u, plain.problems.size()) << Describe(plain);
    EXPECT_STREQ("wrong-encrypted-length", plain.problems[0].kind);
}

// Every cut of a document, and every byte of it replaced by each of the bytes the markup
// turns on: the check always ends, finds an error whenever the client would not load the
// text, and places every problem within the text.
TEST(DocumentCheckTest, AnyDamageIsToldAndPlacedWithinTheText) {
    // Single and double quotes, empty-element and paired tags and characters of several bytes are
    // all present, so the damage below meets each of them.
    const std::string text = Classification(
        "<Misc><Option SwapCombo=\"1\" AuthPassInfo='上海'/></Misc>\n"
        "<Site><ITEM Name=\"上海\" Port=\"7708\"/>\n</Site>\n");
    std::vector<std::string> damaged;
    // The cuts go by bytes, from the empty text to all but the last byte, so some end in the
    // middle of a character.
    for (size_t n = 0; n < text.size(); ++n)
        damaged.push_back(text.substr(0, n));
    for (size_t i = 0; i < text.size(); ++i) {
        // Ten replacements for each byte; with the cuts that makes 11 texts for each byte of the
        // original. Where the byte already has the new value the text stays whole, so not every
        // entry is really damaged.
        for (char c : {'<', '>', '/', '?', '=', '"', '\'', '\n', '\0', '\x81'}) {
            std::string t = text;
            t[i] = c;
            damaged.push_back(t);
        }
    }
    for (const std::string& t : damaged) {
        XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
        // The loader decides whether the text can be loaded, and the check is measured against it.
        // The size is passed along because some of the texts hold a NUL byte.
        const bool loads = doc.LoadFromMemoryWithStatus(t.data(), static_cast<int>(t.size())) ==
                           XmlLoadStatus::kLoaded;
        const CheckResult result = Check(t);
        int lines = 1;  // the end of the text stands behind its last line end
        for (char c : t)
            lines += c == '\n' ? 1 : 0;
        // This holds in one direction only. A text that loads may still have errors, such as an
        // empty tag, so nothing is asked about the count in that case.
        if (!loads) {
            EXPECT_GE(result.errors, 1) << t;
        }
        for (const Problem& p : result.problems) {
            EXPECT_LE(p.place.line, lines) << t;
            EXPECT_TRUE(p.place.line == 0 || p.place.column >= 1) << t;
        }
    }
}

}  // namespace
}  // namespace tool
}  // namespace velmora
