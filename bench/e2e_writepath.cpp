#include "e2e_writepath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "brokercfg/classification_block.h"
#include "brokercfg/config_document.h"
#include "brokercfg/host_table.h"
#include "brokercfg/owned_text.h"
#include "litexml/encrypted_form.h"
#include "litexml/xml_document.h"
#include "litexml/xml_encoding.h"
#include "litexml/xml_profile.h"
#include "platform/code_page.h"
#include "platform/file_probe.h"
#include "support/text.h"

namespace velmora {
namespace bench {

namespace {

const char* const kNames[kWpCount][2] = {
    {"resolve", "resolve the name, test the file's presence"},
    {"file_read", "read the file (open, length, buffer, read, close)"},
    {"decrypt", "decrypt (cipher set-up, units)"},
    {"convert_in", "convert UTF-8 to GBK as the load does"},
    {"load_release", "release the file text"},
    {"parse", "parse"},
    {"exchange_load", "find and read the classification"},
    {"rows", "caller's rows into the list"},
    {"exchange_store", "store: rewrite the classification in the tree"},
    {"watermark", "watermark (canonical text, Blowfish, MD5)"},
    {"measure", "SaveFile: declaration + measuring writer pass"},
    {"write_text", "SaveFile: writer into working memory"},
    {"cut_check", "SaveFile: mark cut double-byte characters, count bytes from 0x80"},
    {"save_buffer", "SaveFile: the file's buffer, sized from the text"},
    {"to_utf8", "SaveFile: GBK to UTF-8 into the file's buffer"},
    {"encrypt", "encrypt (padding, cipher set-up, units)"},
    {"open_tmp", "create the temporary file"},
    {"file_write", "write() the bytes"},
    {"fsync_file", "flush: fsync of the temporary file"},
    {"close", "close"},
    {"rename", "rename over the target"},
    {"fsync_dir", "flush: fsync of the folder"},
    {"free_buffer", "clear and free the buffer"},
    {"teardown", "destroy block, exchange and document"},
};

class Clock {
public:
    explicit Clock(double* seconds)
        : m_seconds(seconds), m_last(std::chrono::steady_clock::now()) {}
    // Ends the phase that ran since the last mark.
    void Mark(int phase) {
        const auto now = std::chrono::steady_clock::now();
        m_seconds[phase] += std::chrono::duration<double>(now - m_last).count();
        m_last = now;
    }

private:
    double* m_seconds;
    std::chrono::steady_clock::time_point m_last;
};

int64_t WriteTopLevel(XmlTree& tree, char* buffer, int capacity) {
    int count = 0;
    for (XmlNode* node = tree.GetFirstChild(nullptr); node != nullptr;
         node = tree.GetNextSibling(node))
        tree.WriteNode(node, buffer, capacity, &count, 0);
    return count;
}

void SetDeclarationValue(XmlTree& tree, XmlNode* declaration, const char* name, const char* value) {
    tree.SetAttribute(declaration, name, value);
    for (XmlAttribute* a = tree.GetFirstAttribute(declaration); a != nullptr;
         a = tree.GetNextAttribute(a))
        if (NameEquals(tree.GetAttributeName(a), name))
            tree.FillAttribute(a, nullptr, value);
}

void UpdateDeclaration(XmlDocument& doc) {
    if (XmlNode* declaration = doc.MakePath("xml", kXmlInstruction, kXmlAddFirst)) {
        char version[260];
        FormatVersion(doc.GetVersion(), version, sizeof(version));
        SetDeclarationValue(doc, declaration, "version", version);
        SetDeclarationValue(doc, declaration, "encoding",
                            EncodingNameForCodePage(doc.GetFileCodePage()));
    }
}

int64_t MarkCutCharacters(int memoryCodePage, char* text, int length) {
    bool lead[256];
    for (int b = 0; b < 256; ++b)
        lead[b] = b >= 0x80 && platform::IsLeadByte(memoryCodePage, static_cast<unsigned char>(b));
    auto* bytes = reinterpret_cast<unsigned char*>(text);
    int64_t high = 0;
    int i = 0;
    while (i < length) {
        while (length - i >= 8) {
            uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            if ((word & 0x8080808080808080ull) != 0)
                break;
            i += 8;
        }
        if (i >= length)
            break;
        const unsigned char b = bytes[i];
        if (b < 0x80) {
            ++i;
        } else if (!lead[b]) {
            ++high;
            ++i;
        } else if (i + 1 >= length || bytes[i + 1] < 0x40) {
            bytes[i] = '?';
            ++i;
        } else {
            high += bytes[i + 1] >= 0x80 ? 2 : 1;
            i += 2;
        }
    }
    return high;
}

// The load of a text without a byte-order mark that declares UTF-8 (the documents of the
// benchmark), the conversion and the parse timed apart: the declaration read from the text,
// the conversion straight into a GBK buffer of the text's length, the file's buffer
// (contents) released, the parse.
bool Load(XmlDocument& doc, const char* text, int length, unsigned char* contents, Clock& clock) {
    doc.Clear();
    float version = 1.0f;
    const int codePage = ReadDeclarationOf(text, static_cast<size_t>(length), &version);
    if (codePage != kFileUtf8)
        return false;
    WorkBuffer converted;
    if (!converted.Reset(static_cast<size_t>(length) + 1))
        return false;
    const int n = platform::ConvertMultiByte(codePage, text, length, doc.GetMemoryCodePage(),
                                             converted.Chars(), length);
    if (n <= 0)
        return false;
    converted.Chars()[n] = '\0';
    clock.Mark(kWpConvertIn);
    std::free(contents);
    clock.Mark(kWpLoadRelease);
    const int parsed = doc.Parse(converted.Chars(), codePage, version);
    clock.Mark(kWpParse);
    return parsed == 1;
}

}  // namespace

const char* WritePhaseName(int phase) { return kNames[phase][0]; }
const char* WritePhaseText(int phase) { return kNames[phase][1]; }

bool CopiedWriteCall(const char* tag, const std::string& fileName, bool xmb,
                     const JyHostTable& table, double* seconds) {
    Clock clock(seconds);
    OwnedText resolved;
    const int encrypted = ResolveConfigPath(fileName.c_str(), xmb ? 1 : 0, resolved);
    const std::string path = resolved.IsSet() ? resolved.Get() : "";
    if (platform::QueryPathPresence(path.c_str()) == platform::PathPresence::kAbsent)
        return false;
    clock.Mark(kWpResolve);
    const char* password = encrypted ? ConfigDocumentPassword() : nullptr;

    auto doc =
        std::make_unique<XmlDocument>(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr)
            return false;
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        unsigned char* contents =
            static_cast<unsigned char*>(std::calloc(static_cast<size_t>(size) + 1, 1));
        const size_t got = std::fread(contents, 1, static_cast<size_t>(size), file);
        std::fclose(file);
        clock.Mark(kWpFileRead);
        const char* text = reinterpret_cast<const char*>(contents);
        int length = static_cast<int>(got);
        if (password != nullptr) {
            unsigned char* plain = nullptr;
            if (OpenEncryptedForm(contents, static_cast<int64_t>(got), password, &plain, &length) !=
                XmlLoadStatus::kLoaded) {
                std::free(contents);
                return false;
            }
            text = reinterpret_cast<const char*>(plain);
            clock.Mark(kWpDecrypt);
        }
        const bool loaded = Load(*doc, text, length, contents, clock);
        if (!loaded)
            return false;
    }

    auto exchange = std::make_unique<ProfileExchange>(doc.get(), 1, 0);
    XmlNode* node = FindClassification(*doc, tag);
    if (node == nullptr)
        return false;
    XmlProfile item(exchange.get(), node);
    auto block = std::make_unique<ClassificationBlock>();
    if (ExchangeClassification(item, *block) == 0)
        return false;
    clock.Mark(kWpExchangeLoad);
    if (LoadHostRows(table, ChooseHostList(*block, 0)) < 0)
        return false;
    clock.Mark(kWpRows);
    if (StoreClassification(item, *block) == 0)
        return false;
    clock.Mark(kWpExchangeStore);
    if (encrypted) {
        char watermark[260];
        std::memset(watermark, 0, sizeof(watermark));
        doc->ComputeWatermark(kConfigRootName, watermark, sizeof(watermark), 1);
        doc->MakePath("watermark", kXmlInstruction, kXmlAddDefault);
        doc->SetPathAttribute("watermark", "value", watermark);
        clock.Mark(kWpWatermark);
    }

    // SaveFile: one measuring pass, the text, the file's buffer sized once from it, UTF-8
    // straight from GBK into it.
    const bool secret = password != nullptr;
    UpdateDeclaration(*doc);
    const int64_t count = WriteTopLevel(*doc, nullptr, INT32_MAX);
    clock.Mark(kWpMeasure);
    const int64_t offset = secret ? 4 : 0;
    WorkBuffer bytes(secret);
    int n = 0;
    int64_t room = 0;
    {
        WorkBuffer text(secret);
        if (!text.Reset(static_cast<size_t>(count) + 1))
            return false;
        WriteTopLevel(*doc, text.Chars(), static_cast<int>(count));
        text.Chars()[count] = '\0';
        clock.Mark(kWpWriteText);
        const int64_t high =
            MarkCutCharacters(doc->GetMemoryCodePage(), text.Chars(), static_cast<int>(count));
        clock.Mark(kWpCutCheck);
        room = count + 2 * high + 2;
        if (secret)
            room = EncryptedFormSize(room) - kEncryptedLengthField;
        if (!bytes.Reset(static_cast<size_t>(offset + room)))
            return false;
        clock.Mark(kWpSaveBuffer);
        n = platform::ConvertMultiByte(doc->GetMemoryCodePage(), text.Chars(),
                                       static_cast<int>(count), doc->GetFileCodePage(),
                                       bytes.Chars() + offset, static_cast<int>(room));
    }
    clock.Mark(kWpToUtf8);
    if (n <= 0 || n > room - 2)
        return false;
    int64_t total = n;
    if (secret) {
        if (!SealEncryptedForm(bytes.Bytes(), n, password))
            return false;
        total = EncryptedFormSize(n);
        clock.Mark(kWpEncrypt);
    }

    // The replacing file, as the platform layer does it on Linux.
    struct stat info;
    char real[PATH_MAX];
    const char* target = path.c_str();
    if (lstat(target, &info) == 0 && S_ISLNK(info.st_mode) && realpath(target, real) != nullptr)
        target = real;
    if (access(target, F_OK) == 0 && access(target, W_OK) != 0)
        return false;
    char temporary[4096];
    const int named = std::snprintf(temporary, sizeof(temporary), "%s.%08lx.tmp", target,
                                    static_cast<unsigned long>(getpid()) & 0xFFFFFFFFul);
    if (named < 0 || static_cast<size_t>(named) >= sizeof(temporary))
        return false;
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (stat(target, &info) == 0 && S_ISREG(info.st_mode))
        fchmod(fd, info.st_mode & 07777);
    clock.Mark(kWpOpenTemporary);
    const unsigned char* p = bytes.Bytes();
    size_t left = static_cast<size_t>(total);
    while (left > 0) {
        const ssize_t w = write(fd, p, left);
        if (w <= 0)
            break;
        p += w;
        left -= static_cast<size_t>(w);
    }
    clock.Mark(kWpFileWrite);
    fsync(fd);
    clock.Mark(kWpFlushFile);
    close(fd);
    clock.Mark(kWpClose);
    const bool renamed = rename(temporary, target) == 0;
    clock.Mark(kWpRename);
    {
        std::string folder(target);
        const size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? "." : folder.substr(0, slash == 0 ? 1 : slash);
        const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
    clock.Mark(kWpFlushFolder);
    bytes.Reset(0);
    clock.Mark(kWpFreeBuffer);
    block.reset();
    exchange.reset();
    doc.reset();
    clock.Mark(kWpTeardown);
    return renamed && left == 0;
}

}  // namespace bench
}  // namespace velmora
