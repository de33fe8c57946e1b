#include "conformance_support.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

#include "litexml/xml_document.h"
#include "testkit/encrypted_form.h"
#include "velmora/settings.h"

#if defined(VELMORA_CONFORMANCE_OPENSSL)
#include <openssl/blowfish.h>
#include <openssl/md5.h>
#endif

namespace velmora {
namespace conformance {

std::string CrLfLines(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

std::string MakeXmbFile(const std::string& text) {
    return testkit::EncryptedFileForm(text, VELMORA_DOCUMENT_PASSWORD);
}

bool OpenXmbFile(const std::string& file, std::string* text, std::string* padding) {
    return testkit::OpenEncryptedFileForm(file, VELMORA_DOCUMENT_PASSWORD, text, padding);
}

std::string LibraryWatermark(const std::string& documentText) {
    XmlDocument doc("ProfileOfSystem", 936, 65001);
    if (!doc.LoadFromMemory(documentText.data(), static_cast<int>(documentText.size())))
        return std::string();
    // Zeroed, so the result is an empty string if no watermark is written into it.
    char value[260] = {0};
    doc.ComputeWatermark("ProfileOfSystem", value, sizeof(value), 1);
    return value;
}

std::string OracleWatermark(const std::string& canonicalText) {
#if defined(VELMORA_CONFORMANCE_OPENSSL)
    std::vector<unsigned char> text(canonicalText.begin(), canonicalText.end());
    BF_KEY key;
    BF_set_key(&key, VELMORA_WATERMARK_KEY_LENGTH,
               reinterpret_cast<const unsigned char*>(VELMORA_WATERMARK_KEY));
    // The watermark reads each half of a block little-endian; OpenSSL big-endian.
    const auto swapHalves = [](unsigned char* block) {
        std::swap(block[0], block[3]);
        std::swap(block[1], block[2]);
        std::swap(block[4], block[7]);
        std::swap(block[5], block[6]);
    };
    // Whole 8-byte blocks are enciphered in place. A tail of up to 7 bytes stays plain but still
    // enters the digest: of 20 bytes, 16 are enciphered.
    for (size_t at = 0; at + 8 <= text.size(); at += 8) {
        swapHalves(&text[at]);
        BF_ecb_encrypt(&text[at], &text[at], &key, BF_ENCRYPT);
        swapHalves(&text[at]);
    }
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5(text.data(), text.size(), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : digest) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
#else
    (void)canonicalText;
    return std::string();
#endif
}

void WatermarkText::Node(const std::string& name, const std::string& text) {
    // Five bytes of marks and line end plus one spare: name "A" with text "xy" needs 9 for a line
    // of 8.
    const size_t need = name.size() + text.size() + 6;
    if (m_capacity - m_text.size() < need)
        m_capacity += need > 10240 ? need : 10240;
    m_text += "<" + name + ":" + text + ">\r\n";
}

void WatermarkText::Attribute(const std::string& name, const std::string& value) {
    // Both methods leave at least one byte free, so the size never passes the capacity and this
    // cannot wrap. Room is 0 only before the first node line, where room - 1 below would wrap.
    const size_t room = m_capacity - m_text.size();
    if (room == 0)
        return;
    const std::string line = "<" + name + ":" + value + ">\r\n";
    // With room 10, a line of 12 bytes keeps its first 9 and loses its line end.
    m_text += line.substr(0, room - 1);
}

ScratchFolder::ScratchFolder() {
    std::random_device device;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    // Clock and object address are mixed in, so seeds can differ even where random_device repeats
    // its sequence.
    std::mt19937_64 random(device() ^ static_cast<uint64_t>(now) ^
                           reinterpret_cast<uintptr_t>(this));
    std::error_code ec;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << "velmora-conformance-" << std::hex << random();
        m_path = std::filesystem::temp_directory_path(ec) / name.str();
        // False also when the name already exists, so a folder made by someone else is not adopted
        // and another name is tried. After 100 failures the empty path makes Ok() false.
        if (std::filesystem::create_directory(m_path, ec))
            return;
    }
    m_path.clear();
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // An empty path means no folder was made. Errors of the removal are dropped, as a destructor
    // must not throw them.
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

}  // namespace conformance
}  // namespace velmora
