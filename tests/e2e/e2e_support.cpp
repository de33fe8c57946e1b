/*
 * Builds the documents and host tables the end-to-end tests start from and wraps the library's
 * calls so that they take and return whole records. Generated documents and tables depend only on
 * the arguments, so expected values can be worked out by hand. Records are filled with a known
 * byte before a read and zeroed before a table is built, which lets tests compare them byte for
 * byte.
 */
#include "e2e_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "litexml/xml_document.h"
#include "velmora/settings.h"

namespace velmora_e2e {

namespace {

// Clears the whole field, then copies at most size - 1 bytes, so the text is terminated and no old
// bytes remain behind it; a 20-byte text in a 16-byte field keeps 15. size must be at least 1,
// since size - 1 would wrap for 0.
void CopyText(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

bool QuickMode() {
    const char* quick = std::getenv("VELMORA_E2E_QUICK");
    return quick != nullptr && *quick != '\0' && std::strcmp(quick, "0") != 0;
}

long EnvLong(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    return std::strtol(text, nullptr, 10);
}

std::string SampleDocument(int hostsPerSection) {
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ProfileOfSystem>\r\n<Classification>\r\n";
    const char* tags[] = {"QS_A", "QS_B", "QS_C"};
    const char* names[] = {"\xE5\x8D\x8E\xE6\xB3\xB0\xE8\xAF\x81\xE5\x88\xB8", "Broker B",
                           "Broker C"};
    for (int c = 0; c < 3; ++c) {
        x << "<ITEM ClassificationName=\"" << names[c] << "\" QsTag=\"" << tags[c] << "\">\r\n";
        x << "<Misc><Option SwapCombo=\"" << c + 1
          << "\" ColorYzm=\"1\" ZJZHMaxLen=\"0x14\" MustDigitPwd=\"-1\" "
          << "MustAccountLen=\"8\" MaxAccountLen=\"12\" AqfsCombo=\"2\" AuthPassInfo=\"pass info "
          << c << "\" VipXMB=\"1\" HasCXMode=\"1\" MustTXMM=\"0\"/></Misc>\r\n";
        const char* sections[] = {"Site", "VipSite", "VipSite2"};
        for (int s = 0; s < 3; ++s) {
            x << "<" << sections[s] << ">\r\n";
            for (int h = 0; h < hostsPerSection; ++h) {
                // Values follow from the indexes so that tests can predict a row: host 3 has port
                // 7703, weight 3 * 37 % 100 = 11, TradVer NO and HostType 0.
                x << "<ITEM Name=\"" << sections[s] << " host " << c << "-" << h
                  << " \xE4\xB8\x8A\xE6\xB5\xB7\" Address=\"10." << c << "." << s << "." << h
                  << "\" Port=\"" << 7700 + h << "\" Weight=\"" << (h * 37) % 100 << "\" TradVer=\""
                  << (h % 2 ? "NO" : "YES") << "\" HostType=\"" << h % 3 << "\" yybids=\""
                  << 1000 + h << "," << 2000 + h << "\" areas=\"area" << h << "\"/>\r\n";
            }
            x << "</" << sections[s] << ">\r\n";
        }
        x << "<LoginMode>\r\n";
        for (int a = 0; a < 5; ++a)
            x << "<ITEM AccountType=\"" << a << "\" Prompt=\"account " << a << "\" HostType=\""
              << a * 3 << "\"/>\r\n";
        x << "</LoginMode>\r\n<SecurityMode>\r\n";
        // From the third entry on the type differs from its position (3 at index 2), and 8 comes
        // last, out of order, so mistaking position for type shows up.
        const int types[] = {0, 1, 3, 5, 7, 100, 104, 8};
        for (int t : types)
            x << "<ITEM SecurityType=\"" << t << "\" Prompt=\"security " << t << "\"/>\r\n";
        x << "</SecurityMode>\r\n<Branch>\r\n";
        for (int b = 0; b < 6; ++b)
            x << "<ITEM ID=\"SH00" << b
              << "\" AutoFill=\"af\" Name=\"\xE8\x90\xA5\xE4\xB8\x9A\xE9\x83\xA8 " << b
              << "\" NoPrefix=\"" << b % 2 << "\" HostType=\"" << b << "\" Prefix=\"P" << b
              << "\"/>\r\n";
        x << "</Branch>\r\n</ITEM>\r\n";
    }
    x << "</Classification>\r\n</ProfileOfSystem>\r\n";
    return x.str();
}

bool EncryptDocument(const std::string& plainPath, const std::string& xmbPath) {
    // The file is loaded with a null password, as plain text; the password given to SaveFile is
    // what makes the output encrypted.
    velmora::XmlDocument doc("ProfileOfSystem", 936, 65001);
    if (!doc.LoadFile(plainPath.c_str(), nullptr, velmora::platform::DefaultServices().files))
        return false;
    return doc.SaveFile(xmbPath.c_str(), VELMORA_DOCUMENT_PASSWORD,
                        velmora::platform::DefaultServices().files) != 0;
}

JyHostTable ReadHosts(const std::string& file, const char* tag, char siteType, int useXmb) {
    JyHostTable table;
    std::memset(&table, 0xA5, sizeof(table));  // the call must overwrite every byte
    ProcessJYHostFromXML(tag, file.c_str(), 1, siteType, &table, useXmb);
    return table;
}

WtDefInfo ReadWtDef(const std::string& file, const char* tag, int useXmb) {
    WtDefInfo info;
    std::memset(&info, 0xA5, sizeof(info));
    GetWtDefInfoFromXML(tag, file.c_str(), &info, useXmb);
    return info;
}

void WriteHosts(const std::string& file, const char* tag, char siteType, const JyHostTable& table,
                int useXmb) {
    // The export takes a non-const pointer for both directions (1 reads, 0 writes), so it gets a
    // copy and the caller's table stays as it was.
    JyHostTable copy = table;
    ProcessJYHostFromXML(tag, file.c_str(), 0, siteType, &copy, useXmb);
}

JyHostTable MakeTable(const std::vector<Host>& hosts) {
    JyHostTable table;
    std::memset(&table, 0, sizeof(table));
    // Rows past VELMORA_MAX_HOSTS are dropped without notice, so nHostCount can be smaller than
    // the list passed in.
    const size_t rows = std::min<size_t>(hosts.size(), VELMORA_MAX_HOSTS);
    table.nHostCount = static_cast<int16_t>(rows);
    for (size_t i = 0; i < rows; ++i) {
        const Host& h = hosts[i];
        CopyText(table.szHostName[i], sizeof(table.szHostName[i]), h.name);
        CopyText(table.szHostAddress[i], sizeof(table.szHostAddress[i]), h.address);
        table.wHostPort[i] = h.port;
        table.dwHostWeight[i] = h.weight;
        CopyText(table.szHostAreas[i], sizeof(table.szHostAreas[i]), h.areas);
        table.nHostType[i] = h.hostType;
        CopyText(table.szHostYybids[i], sizeof(table.szHostYybids[i]), h.yybids);
    }
    return table;
}

JyHostTable GeneratedTable(int count, int seed) {
    std::vector<Host> hosts;
    for (int i = 0; i < count; ++i) {
        // Row 4 of GeneratedTable(5, 3) is named "gen host 3-4", with port 8004, weight 4 * 7 + 3
        // = 31 and host type 2. Host types run from -2 to 2, so negative ones are written too.
        const std::string n = std::to_string(seed) + "-" + std::to_string(i);
        hosts.push_back({"gen host " + n,
                         "192.168." + std::to_string(seed % 250) + "." + std::to_string(i % 250),
                         static_cast<uint16_t>(8000 + i), static_cast<uint32_t>(i * 7 + seed),
                         "areas " + n, (i % 5) - 2, "yyb " + n});
    }
    return MakeTable(hosts);
}

std::string Fingerprint() {
    char buffer[4096];
    std::memset(buffer, 0, sizeof(buffer));
    const int length = GetXUserHardInfo(buffer, static_cast<int>(sizeof(buffer)));
    // Joining the returned length to the text makes a change in either show up in one comparison.
    // The buffer was zeroed first, so an output shorter than it is terminated.
    return std::to_string(length) + ":" + std::string(buffer);
}

}  // namespace velmora_e2e
