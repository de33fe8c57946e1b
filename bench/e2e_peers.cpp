/*
 * Does configuration work with pugixml, iconv and OpenSSL, as a yardstick for the benchmarks.
 * PeerReadFile runs the whole read path: file bytes, conversion to GBK, parsing, finding a
 * classification by tag and copying it into fixed-size records. PeerStoreClassification goes the
 * other way, from records to an existing node, and PeerWatermark turns a tree into a hex digest.
 * Missing nodes need few checks, since pugixml's null handles accept further calls and yield empty
 * results.
 */
#include "e2e_peers.h"

// The low-level Blowfish and MD5 calls are deprecated in OpenSSL 3 but are the fair peers.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <iconv.h>
#include <openssl/blowfish.h>
#include <openssl/md5.h>
#include <strings.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "velmora/settings.h"

namespace velmora {
namespace bench {

namespace {

// N is deduced from the array, so the limit follows the field's declared size. Longer values are
// cut by bytes, not characters: a 10-byte value in an 8-byte field keeps 7 bytes and the
// terminator. A missing attribute gives an empty string.
template <size_t N>
void CopyText(char (&field)[N], pugi::xml_node node, const char* key) {
    const char* value = node.attribute(key).value();
    const size_t n = std::strlen(value);
    const size_t kept = n < N - 1 ? n : N - 1;
    std::memcpy(field, value, kept);
    field[kept] = '\0';
}

// Base 0 accepts prefixes, so "0x10" is 16 and "010" is 8. The fallback applies only to a missing
// attribute; an empty or non-numeric value gives 0.
long Number(pugi::xml_node node, const char* key, long fallback) {
    pugi::xml_attribute attr = node.attribute(key);
    return attr ? std::strtol(attr.value(), nullptr, 0) : fallback;
}

// "yes", "True" and "2" are true; "NO", "0" and an empty value are false. The fallback is used
// only when the attribute is absent.
bool Flag(pugi::xml_node node, const char* key, bool fallback) {
    pugi::xml_attribute attr = node.attribute(key);
    if (!attr)
        return fallback;
    const char* v = attr.value();
    return strcasecmp(v, "YES") == 0 || strcasecmp(v, "TRUE") == 0 ||
           std::strtol(v, nullptr, 10) != 0;
}

void ReadHosts(pugi::xml_node section, std::vector<HostRecord>& list) {
    list.clear();
    for (pugi::xml_node item = section.child("ITEM"); item; item = item.next_sibling("ITEM")) {
        HostRecord r;
        // Clears the bytes after each string's terminator and any padding too, which CopyText
        // leaves untouched.
        std::memset(&r, 0, sizeof(r));
        CopyText(r.szName, item, "Name");
        CopyText(r.szAddress, item, "Address");
        r.wPort = static_cast<uint16_t>(Number(item, "Port", 7708));
        r.wWeight = static_cast<uint16_t>(Number(item, "Weight", 0));
        r.bTradVer = Flag(item, "TradVer", true) ? 1 : 0;
        r.lHostType = static_cast<int32_t>(Number(item, "HostType", 0));
        CopyText(r.szYybids, item, "yybids");
        CopyText(r.szAreas, item, "areas");
        list.push_back(r);
    }
}

// The order is the index order of PeerClassification::options for both reading and storing, and
// both loops run to 10, so change them together.
const char* const kOptionKeys[10] = {
    "SwapCombo",     "ColorYzm",  "ZJZHMaxLen", "MustDigitPwd", "MustAccountLen",
    "MaxAccountLen", "AqfsCombo", "VipXMB",     "HasCXMode",    "MustTXMM"};

// Sets a key's value, adding the attribute when missing.
void Set(pugi::xml_node node, const char* key, const char* value) {
    pugi::xml_attribute attr = node.attribute(key);
    // On a null node the append yields a null attribute and set_value then does nothing, so a
    // missing node is skipped quietly.
    if (!attr)
        attr = node.append_attribute(key);
    attr.set_value(value);
}

// Takes the int and uint16_t fields by conversion to long. The longest 64-bit value needs 20
// characters and a terminator, so 24 bytes are enough.
void Set(pugi::xml_node node, const char* key, long value) {
    char text[24];
    std::snprintf(text, sizeof(text), "%ld", value);
    Set(node, key, text);
}

// The section's "ITEM" children, as many as count: reused in order, the rest removed or added.
template <typename Record, typename Store>
void StoreList(pugi::xml_node section, const std::vector<Record>& list, Store store) {
    pugi::xml_node item = section.child("ITEM");
    // With 3 items and 5 records, three items are rewritten and two appended; with 5 items and 3
    // records, the last two are removed below. Reused items keep attributes that store does not
    // set.
    for (const Record& record : list) {
        if (!item)
            item = section.append_child("ITEM");
        store(item, record);
        item = item.next_sibling("ITEM");
    }
    while (item) {
        // Fetched first, because remove_child destroys the item and its sibling link.
        pugi::xml_node next = item.next_sibling("ITEM");
        section.remove_child(item);
        item = next;
    }
}

}  // namespace

// Returns the first match, ignoring ASCII case, or a null node. The result is a handle into doc,
// valid only while doc lives.
pugi::xml_node PeerFindClassification(const pugi::xml_document& doc, const char* tag) {
    pugi::xml_node list = doc.document_element().child("Classification");
    for (pugi::xml_node item = list.child("ITEM"); item; item = item.next_sibling("ITEM"))
        if (strcasecmp(item.attribute("QsTag").value(), tag) == 0)
            return item;
    return pugi::xml_node();
}

// Replaces the previous contents of out, so one object can be reused. A null item gives empty
// strings, zero options and empty lists.
void PeerReadClassification(pugi::xml_node item, PeerClassification& out) {
    CopyText(out.szClassificationName, item, "ClassificationName");
    CopyText(out.szQsTag, item, "QsTag");
    pugi::xml_node option = item.child("Misc").child("Option");
    for (int i = 0; i < 10; ++i)
        out.options[i] = static_cast<int>(Number(option, kOptionKeys[i], 0));
    ReadHosts(item.child("Site"), out.site);
    ReadHosts(item.child("VipSite"), out.vipSite);
    ReadHosts(item.child("VipSite2"), out.vipSite2);
    out.loginMode.clear();
    for (pugi::xml_node n = item.child("LoginMode").child("ITEM"); n; n = n.next_sibling("ITEM")) {
        AccountTypeRecord r;
        std::memset(&r, 0, sizeof(r));
        r.lAccountType = static_cast<int32_t>(Number(n, "AccountType", 0));
        CopyText(r.szPrompt, n, "Prompt");
        CopyText(r.szHostType, n, "HostType");
        out.loginMode.push_back(r);
    }
    out.securityMode.clear();
    for (pugi::xml_node n = item.child("SecurityMode").child("ITEM"); n;
         n = n.next_sibling("ITEM")) {
        SecurityTypeRecord r;
        std::memset(&r, 0, sizeof(r));
        r.lSecurityType = static_cast<int32_t>(Number(n, "SecurityType", 0));
        CopyText(r.szPrompt, n, "Prompt");
        out.securityMode.push_back(r);
    }
    out.branch.clear();
    for (pugi::xml_node n = item.child("Branch").child("ITEM"); n; n = n.next_sibling("ITEM")) {
        BranchRecord r;
        std::memset(&r, 0, sizeof(r));
        CopyText(r.szId, n, "ID");
        CopyText(r.szAutoFill, n, "AutoFill");
        CopyText(r.szName, n, "Name");
        r.wNoPrefix = static_cast<uint16_t>(Number(n, "NoPrefix", 0));
        r.wHostType = static_cast<uint16_t>(Number(n, "HostType", 0));
        CopyText(r.szPrefix, n, "Prefix");
        out.branch.push_back(r);
    }
}

void PeerReadFile(const std::string& plainName, const char* tag) {
    FILE* in = std::fopen(plainName.c_str(), "rb");
    std::fseek(in, 0, SEEK_END);
    const long size = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    char* bytes = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
    const size_t got = std::fread(bytes, 1, static_cast<size_t>(size), in);
    std::fclose(in);
    iconv_t cd = iconv_open("GBK", "UTF-8");
    // GBK never needs more room than UTF-8 here: ASCII stays one byte, and other characters take
    // two bytes against at least two.
    char* text = static_cast<char*>(std::malloc(got + 16));
    char* from = bytes;
    size_t fromLeft = got;
    char* to = text;
    size_t toLeft = got + 16;
    iconv(cd, &from, &fromLeft, &to, &toLeft);
    iconv_close(cd);
    std::free(bytes);
    {
        pugi::xml_document xml;
        // Parsing happens inside text, which pugixml does not own, so the scope destroys xml
        // before the free. Declaring UTF-8 makes pugixml take the GBK bytes unconverted; GBK trail
        // bytes start at 0x40, above '<', '&' and the quotes.
        xml.load_buffer_inplace(text, static_cast<size_t>(to - text), pugi::parse_minimal,
                                pugi::encoding_utf8);
        PeerClassification block;
        PeerReadClassification(PeerFindClassification(xml, tag), block);
        // Keeps the compiler from dropping reads whose result is otherwise unused.
        benchmark::DoNotOptimize(&block);
    }
    std::free(text);
}

// Updates sections in place but does not create them; data for a missing one is dropped. Numbers
// are written in decimal, so a port read as "0x10" is stored as "16".
void PeerStoreClassification(pugi::xml_node item, const PeerClassification& in) {
    Set(item, "ClassificationName", in.szClassificationName);
    Set(item, "QsTag", in.szQsTag);
    pugi::xml_node option = item.child("Misc").child("Option");
    for (int i = 0; i < 10; ++i)
        Set(option, kOptionKeys[i], in.options[i]);
    auto host = [](pugi::xml_node n, const HostRecord& r) {
        Set(n, "Name", r.szName);
        Set(n, "Address", r.szAddress);
        Set(n, "Port", r.wPort);
        Set(n, "Weight", r.wWeight);
        Set(n, "TradVer", r.bTradVer ? "YES" : "NO");
        Set(n, "HostType", static_cast<long>(r.lHostType));
        Set(n, "yybids", r.szYybids);
        Set(n, "areas", r.szAreas);
    };
    StoreList(item.child("Site"), in.site, host);
    StoreList(item.child("VipSite"), in.vipSite, host);
    StoreList(item.child("VipSite2"), in.vipSite2, host);
    StoreList(item.child("LoginMode"), in.loginMode,
              [](pugi::xml_node n, const AccountTypeRecord& r) {
                  Set(n, "AccountType", static_cast<long>(r.lAccountType));
                  Set(n, "Prompt", r.szPrompt);
                  Set(n, "HostType", r.szHostType);
              });
    StoreList(item.child("SecurityMode"), in.securityMode,
              [](pugi::xml_node n, const SecurityTypeRecord& r) {
                  Set(n, "SecurityType", static_cast<long>(r.lSecurityType));
                  Set(n, "Prompt", r.szPrompt);
              });
    StoreList(item.child("Branch"), in.branch, [](pugi::xml_node n, const BranchRecord& r) {
        Set(n, "ID", r.szId);
        Set(n, "AutoFill", r.szAutoFill);
        Set(n, "Name", r.szName);
        Set(n, "NoPrefix", r.wNoPrefix);
        Set(n, "HostType", r.wHostType);
        Set(n, "Prefix", r.szPrefix);
    });
}

// Each element and attribute adds one line: an Option element with SwapCombo="1" gives "<Option:>"
// and "<SwapCombo:1>", each followed by CR LF. The text is encrypted first, and the MD5 is taken
// over the result.
std::string PeerWatermark(pugi::xml_node root) {
    std::string text;
    auto line = [&text](const char* name, const char* value) {
        text += '<';
        text += name;
        text += ':';
        text += value;
        text += ">\r\n";
    };
    // Depth first without recursion, as ours walks.
    pugi::xml_node node = root;
    while (node) {
        if (node.type() == pugi::node_element) {
            line(node.name(), node.child_value());
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
                line(a.name(), a.value());
        }
        pugi::xml_node next = node.first_child();
        if (!next) {
            // Climbs from a leaf to the nearest ancestor with a following sibling. Stopping at
            // root keeps the walk out of root's own siblings.
            while (node && node != root && !node.next_sibling())
                node = node.parent();
            if (!node || node == root)
                break;
            next = node.next_sibling();
        }
        node = next;
    }
    BF_KEY key;
    BF_set_key(&key, VELMORA_WATERMARK_KEY_LENGTH,
               reinterpret_cast<const unsigned char*>(VELMORA_WATERMARK_KEY));
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&text[0]);
    // Only whole 8-byte blocks are encrypted, in place. The 26 bytes of the example above make
    // three blocks, and the last two enter the digest unchanged.
    for (size_t at = 0; at + 8 <= text.size(); at += 8)
        BF_ecb_encrypt(bytes + at, bytes + at, &key, BF_ENCRYPT);
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5(bytes, text.size(), digest);
    char hex[2 * MD5_DIGEST_LENGTH + 1];
    // Each call writes two digits and a terminator that the next call overwrites; the last one
    // ends the string.
    for (int i = 0; i < MD5_DIGEST_LENGTH; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

}  // namespace bench
}  // namespace velmora
