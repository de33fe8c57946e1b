// The word-at-a-time parser against the byte-at-a-time parser it replaced: on every input of
// the fuzz corpora and regressions, on their cuts (so that every kind of markup meets the end
// of the text at every byte, where the word reads stop), and on every byte value in every
// place of a small document, both give the same status, stop offset and tree.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "litexml/xml_document.h"
#include "testkit/xml_text.h"

namespace velmora {
namespace {

using testkit::Describe;

struct Outcome {
    XmlLoadStatus status;
    int stop;
    std::string tree;  // Describe(), the root element's place and the last-link check
};

Outcome ParseBy(bool reference, const std::string& text) {
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    Outcome out;
    out.stop = -1;
    out.status = reference ? doc.ParseWithStatusByteAtATime(copy.data(), 65001, 1.0f, &out.stop)
                           : doc.ParseWithStatus(copy.data(), 65001, 1.0f, &out.stop);
    out.tree = Describe(doc);
    // Where the root element stands among the top-level nodes, and whether the cached last
    // link of the top level is its last node.
    int index = 0;
    XmlNode* last = nullptr;
    for (XmlNode* n = doc.GetFirstChild(nullptr); n != nullptr; n = n->pNext, ++index) {
        if (n == doc.GetRootElement())
            out.tree += " root@" + std::to_string(index);
        last = n;
    }
    if (doc.LastChildOf(nullptr) != last)
        out.tree += " (last top-level link wrong)";
    return out;
}

// Both parsers on text; a failure names the text.
void ExpectSameParse(const std::string& text) {
    const Outcome ours = ParseBy(false, text);
    const Outcome reference = ParseBy(true, text);
    if (ours.status != reference.status || ours.stop != reference.stop ||
        ours.tree != reference.tree) {
        ADD_FAILURE() << "text (" << text.size() << " bytes): " << testing::PrintToString(text)
                      << "\nstatus " << static_cast<int>(ours.status) << " against "
                      << static_cast<int>(reference.status) << ", stop " << ours.stop << " against "
                      << reference.stop << "\ntree   " << ours.tree << "\nagainst "
                      << reference.tree;
    }
}

std::vector<std::string> CorpusTexts() {
    namespace fs = std::filesystem;
    std::vector<std::string> texts;
    for (const char* sub :
         {"corpus/xml_parse", "corpus/document_load", "corpus/document_file",
          "corpus/export_read_plain", "corpus/export_write_plain", "regressions/xml_parse",
          "regressions/document_load", "regressions/export_write_plain"}) {
        const fs::path dir = fs::path(VELMORA_FUZZ_DATA) / sub;
        std::error_code ec;
        if (!fs::is_directory(dir, ec))
            continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            texts.push_back(text);
            // What follows a zero byte is read by neither parser: the part behind the first
            // one becomes a text of its own.
            const size_t nul = text.find('\0');
            if (nul != std::string::npos)
                texts.push_back(text.substr(nul + 1));
        }
    }
    return texts;
}

TEST(XmlParserScanTest, CorpusInputsAndTheirCutsParseAsByteAtATime) {
    const std::vector<std::string> texts = CorpusTexts();
    ASSERT_LT(100u, texts.size());
    for (const std::string& whole : texts) {
        const std::string text = whole.substr(0, std::strlen(whole.c_str()));
        ExpectSameParse(text);
        // Short inputs at every cut; longer ones at the cuts near their end and a spread of
        // cuts through them.
        const size_t n = text.size();
        if (n <= 600) {
            for (size_t cut = 0; cut < n; ++cut)
                ExpectSameParse(text.substr(0, cut));
        } else {
            for (size_t cut = n - 40; cut < n; ++cut)
                ExpectSameParse(text.substr(0, cut));
            for (size_t cut = 0; cut < n; cut += n / 23 + 1)
                ExpectSameParse(text.substr(0, cut));
        }
        if (HasFailure())
            return;
    }
}

// Every byte value in every place of a document with each kind of markup, and the document
// with every byte value in a run that spans several words, in a value, a name and a text.
TEST(XmlParserScanTest, EveryByteInEveryPlaceParsesAsByteAtATime) {
    const std::string kDocument =
        "<?xml v=\"1\"?>\r\n<R a=\"x\" bb='yy'>\r\n\t<E c=\"1\"/>\r\n\tt x\r\n\t</R >";
    for (size_t at = 0; at < kDocument.size(); ++at) {
        for (int b = 1; b < 256; ++b) {
            std::string text = kDocument;
            text[at] = static_cast<char>(b);
            ExpectSameParse(text);
            text.insert(at, 1, static_cast<char>(b));
            ExpectSameParse(text);
        }
        if (HasFailure())
            return;
    }
    std::string run;
    for (int b = 1; b < 256; ++b)
        run += static_cast<char>(b);
    for (const char* pattern : {"<R a=\"%\"/>", "<R a='%'/>", "<R %=\"1\"/>", "<R>%</R>", "<R></%>",
                                "<%/>", "<R a%=\"1\"/>"}) {
        const std::string shape = pattern;
        const size_t hole = shape.find('%');
        for (size_t skip = 0; skip < run.size(); ++skip) {
            for (size_t length : {size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{17}}) {
                const std::string piece = run.substr(skip, length);
                ExpectSameParse(shape.substr(0, hole) + piece + shape.substr(hole + 1));
            }
        }
        if (HasFailure())
            return;
    }
}

}  // namespace
}  // namespace velmora
