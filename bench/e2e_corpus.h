// The documents the end-to-end benchmark works on: generated configuration documents of a
// given size or record count, stored as plain UTF-8 ".xml" and as encrypted ".xmb" files in
// a scratch folder, with the intermediate forms each phase of a call starts from.
#ifndef VELMORA_BENCH_E2E_CORPUS_H
#define VELMORA_BENCH_E2E_CORPUS_H

#include <cstddef>
#include <memory>
#include <string>

namespace velmora {
namespace bench {

struct CorpusDocument {
    std::string plainName;  // ".xml" file without a twin
    std::string xmbCall;    // ".xml" name whose ".xmb" twin holds the document
    std::string xmbFile;    // the ".xmb" file itself
    std::string utf8;       // bytes of the plain file
    std::string xmbBytes;   // bytes of the encrypted file
    std::string gbk;        // the text in the memory code page, as the parser receives it
    std::string tag;        // the classification the calls use
    int records = 0;        // host records per host section
};

// Documents are made on first use and kept for the whole run. sizeClass 0, 1, 2 are about
// 10 KiB, 1 MiB and 10 MiB; RecordsDocument has one classification with `records` records
// in each of its six sections.
const CorpusDocument& SizedDocument(int sizeClass);
const CorpusDocument& RecordsDocument(int records);
const char* SizeLabel(int sizeClass);

// A writable copy of a document (plain, or encrypted when xmb) in a folder of its own;
// gives the name to pass to the export.
std::string PrivateCopy(const CorpusDocument& doc, bool xmb, const std::string& label);

}  // namespace bench
}  // namespace velmora

#endif
