/*
 * Builds the benchmark's documents on demand and hands out references to them. A request looks in
 * a map under a lock; on a miss the generated GBK text goes to Store, which writes the UTF-8 file,
 * has XmlDocument save it in encrypted form, and reads both files back into memory. PrivateCopy
 * writes those kept bytes into another folder, so a call that changes its file leaves the shared
 * one alone. Paths all hang off one scratch folder, which a static object removes at normal exit.
 */
#include "e2e_corpus.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include <unistd.h>

#include "bench/common/config_generator.h"
#include "litexml/xml_document.h"
#include "platform/code_page.h"
#include "velmora/settings.h"

namespace velmora {
namespace bench {

namespace fs = std::filesystem;

namespace {

// The static initializer runs once, so each call gives the same folder. The process id keeps
// concurrent runs apart: base /mnt/ram and process 4242 give /mnt/ram/velmora-bench-4242. An unset
// or empty variable falls back to the system's temporary folder.
fs::path Scratch() {
    static const fs::path folder = [] {
        const char* base = std::getenv("VELMORA_BENCH_TMP");
        fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path();
        fs::path dir = root / ("velmora-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        return dir;
    }();
    return folder;
}

// Removes the scratch folder when the program ends.
struct ScratchCleaner {
    explicit ScratchCleaner(fs::path folder) : m_folder(std::move(folder)) {}
    ~ScratchCleaner() {
        // With an error_code a failed removal is not thrown; an exception leaving a destructor
        // would end the program.
        std::error_code error;
        fs::remove_all(m_folder, error);
    }
    fs::path m_folder;
};

std::string Convert(int from, int to, const std::string& text) {
    if (text.empty())
        return text;
    // Each direction takes two calls: the first, without a buffer, gives the length, the second
    // fills a buffer of that length. Lengths pass as int, so the text must stay below 2 GiB.
    const int units =
        platform::MultiByteToWide(from, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string wide(static_cast<size_t>(units), u'\0');
    platform::MultiByteToWide(from, text.data(), static_cast<int>(text.size()), &wide[0], units);
    const int bytes = platform::WideToMultiByte(to, wide.data(), units, nullptr, 0);
    std::string out(static_cast<size_t>(bytes), '\0');
    platform::WideToMultiByte(to, wide.data(), units, &out[0], bytes);
    return out;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

CorpusDocument Store(const std::string& label, const std::string& gbkText, int records) {
    // Scratch() finishes before the cleaner is constructed, so its static path is destroyed after
    // the cleaner. The std::exit below runs the cleaner too.
    static ScratchCleaner cleaner(Scratch());
    CorpusDocument doc;
    const fs::path dir = Scratch() / label;
    fs::create_directories(dir);
    doc.plainName = (dir / "plain.xml").string();
    doc.xmbCall = (dir / "crypt.xml").string();
    doc.xmbFile = (dir / "crypt.xmb").string();
    // The generator's text is GBK; the file form of a configuration document is UTF-8.
    WriteAll(doc.plainName, Convert(platform::kCodePageGbk, platform::kCodePageUtf8, gbkText));
    {
        XmlDocument xml("ProfileOfSystem", 936, 65001);
        if (!xml.LoadFile(doc.plainName.c_str(), nullptr, platform::DefaultServices().files) ||
            !xml.SaveFile(doc.xmbFile.c_str(), VELMORA_DOCUMENT_PASSWORD,
                          platform::DefaultServices().files)) {
            std::fprintf(stderr, "cannot build the encrypted form of %s\n", label.c_str());
            std::exit(1);
        }
    }
    doc.utf8 = ReadAll(doc.plainName);
    doc.xmbBytes = ReadAll(doc.xmbFile);
    // Converted back from the file's bytes rather than taken from gbkText, so it matches what a
    // reader of the plain file gets.
    doc.gbk = Convert(platform::kCodePageUtf8, platform::kCodePageGbk, doc.utf8);
    doc.tag = "QS0";
    doc.records = records;
    return doc;
}

std::mutex& CorpusLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

const char* SizeLabel(int sizeClass) {
    static const char* const kLabels[] = {"10KiB", "1MiB", "10MiB"};
    return kLabels[sizeClass];
}

const CorpusDocument& SizedDocument(int sizeClass) {
    static std::map<int, CorpusDocument> documents;
    // Held through the build as well: a second thread asking for the same size waits, then finds
    // the entry. Returned references survive later insertions because a std::map does not move its
    // elements.
    std::lock_guard<std::mutex> hold(CorpusLock());
    auto found = documents.find(sizeClass);
    if (found == documents.end()) {
        static const size_t kBytes[] = {10u << 10, 1u << 20, 10u << 20};
        // Several classifications, the caller's among them, as in a broker's real file.
        const int classifications = sizeClass == 0 ? 1 : 4;
        const std::string text =
            GenerateConfigDocumentOfSize(kBytes[sizeClass], classifications, 7);
        found = documents.emplace(sizeClass, Store(SizeLabel(sizeClass), text, 0)).first;
    }
    return found->second;
}

const CorpusDocument& RecordsDocument(int records) {
    static std::map<int, CorpusDocument> documents;
    std::lock_guard<std::mutex> hold(CorpusLock());
    auto found = documents.find(records);
    if (found == documents.end()) {
        ConfigShape shape;
        shape.classifications = 1;
        shape.recordsPerSection = records;
        shape.seed = 3;
        found = documents
                    .emplace(records, Store("records" + std::to_string(records),
                                            GenerateConfigDocument(shape), records))
                    .first;
    }
    return found->second;
}

// The returned name ends in .xml for both forms, though with xmb only the .xmb twin is written.
// Use a separate label for each form, since a cfg.xml from an earlier plain copy would stay beside
// the twin.
std::string PrivateCopy(const CorpusDocument& doc, bool xmb, const std::string& label) {
    const fs::path dir = Scratch() / ("private-" + label);
    fs::create_directories(dir);
    const std::string name = (dir / "cfg.xml").string();
    if (xmb) {
        WriteAll((dir / "cfg.xmb").string(), doc.xmbBytes);
    } else {
        WriteAll(name, doc.utf8);
    }
    return name;
}

}  // namespace bench
}  // namespace velmora
