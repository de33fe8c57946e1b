// The peers' way of doing what a call does after the parse, written with pugixml and OpenSSL
// on the same documents: reading a classification into the same records, storing records
// back into a classification, and a watermark over the same canonical text (Blowfish, MD5).
#ifndef VELMORA_BENCH_E2E_PEERS_H
#define VELMORA_BENCH_E2E_PEERS_H

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "brokercfg/records.h"

namespace velmora {
namespace bench {

// The records of one classification as a pugixml reader would hold them.
struct PeerClassification {
    char szClassificationName[64];
    char szQsTag[64];
    int options[10];
    std::vector<HostRecord> site, vipSite, vipSite2;
    std::vector<AccountTypeRecord> loginMode;
    std::vector<SecurityTypeRecord> securityMode;
    std::vector<BranchRecord> branch;
};

// The first "ITEM" under "Classification" whose "QsTag" equals tag (ASCII case ignored).
pugi::xml_node PeerFindClassification(const pugi::xml_document& doc, const char* tag);

// Every key of the classification into records: names, "Misc"/"Option", the six sections.
void PeerReadClassification(pugi::xml_node item, PeerClassification& out);

// The whole read in the peers' way: the file read, iconv from UTF-8 into a GBK buffer of its
// own, pugixml parse_minimal in place on that buffer, the classification tagged tag read into
// the records, everything released.
void PeerReadFile(const std::string& plainName, const char* tag);

// Writes every record back into its "ITEM" (attributes set as text); a section whose list
// is longer or shorter than its children gets its "ITEM" children replaced.
void PeerStoreClassification(pugi::xml_node item, const PeerClassification& in);

// The canonical text of the element (a line per element with its leading text, a line per
// attribute), Blowfish ECB over its whole 8-byte blocks, and the MD5 of that as hex.
std::string PeerWatermark(pugi::xml_node root);

}  // namespace bench
}  // namespace velmora

#endif
