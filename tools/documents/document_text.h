// A document file's text two ways: as the library's parser reads it (in the memory code page,
// GBK) and as the user sees it (the lines and columns of characters in the file's own
// encoding), with the map between the two, so that an offset in the parsed text can be named
// by line and column of the file.
#ifndef VELMORA_TOOLS_DOCUMENTS_DOCUMENT_TEXT_H
#define VELMORA_TOOLS_DOCUMENTS_DOCUMENT_TEXT_H

#include <cstddef>
#include <string>
#include <vector>

namespace velmora {
namespace tool {

// How the library decodes a file's text: by its byte-order mark and declaration.
enum class TextForm {
    kBytes,          // no mark and no Unicode "encoding": the bytes are parsed as they stand
    kUtf8,           // no mark, "encoding" UTF-8
    kUtf7,           // no mark, "encoding" UTF-7
    kUtf8Marked,     // EF BB BF
    kUtf16LeMarked,  // FF FE
    kUtf16BeMarked,  // FE FF
};

// The file code page values of the declaration.
constexpr int kDeclaredNone = 0;
constexpr int kDeclaredUtf16 = -1;
constexpr int kDeclaredUtf7 = 65000;
constexpr int kDeclaredUtf8 = 65001;
constexpr int kDeclaredGbk = 936;
constexpr int kDeclaredBig5 = 950;

// A place in the file as the user sees it: 1-based line and column, columns counting
// characters (a tab is one). Line 0 means no place.
struct TextPlace {
    int line = 0;
    int column = 0;
};

// One character of the file that the parsed text does not hold as it is: the memory code page
// has no form for it, or its bytes are no character of the encoding the text is read in.
struct LostCharacter {
    size_t offset;       // where the parsed text holds what became of it
    size_t length;       // the bytes it became there
    TextPlace place;     // where it stands in the file
    std::string shown;   // the character as UTF-8 (U+FFFD for bytes that are none)
    unsigned long code;  // its code point, or 0 for bytes that are no character
};

class DocumentText {
public:
    // Decodes the bytes of a plain document text (a deciphered one for an encrypted file) in
    // the encoding that the library's load reads them in (XmlDocument::ReadTextForm). Big5 bytes
    // (declared "BIG5") are parsed as they stand, as the client parses them; with contentInGbk they
    // are transcoded into GBK instead, which is what the document means (the form convert reads).
    static DocumentText Decode(const std::string& bytes, bool contentInGbk = false);

    TextForm Form() const { return m_form; }
    // The code page that the declaration names as the library reads it (kDeclaredNone when
    // none, or a name it does not know), on the decoded text.
    int Declared() const { return m_declared; }
    // False when the library's load would fail before the parser: a mark whose declaration
    // does not name its encoding, "UNICODE" declared without a mark, nothing behind a mark.
    bool Decodes() const { return m_decodes; }

    // The text the parser reads, in the memory code page; it may hold NUL bytes.
    const std::string& Parsed() const { return m_parsed; }
    // Where the character at offset of the parsed text stands in the file; the end of the
    // text gives the place behind its last character.
    TextPlace PlaceOf(size_t offset) const;

    // The characters that do not arrive as they are, in file order.
    const std::vector<LostCharacter>& Lost() const { return m_lost; }
    // Whether the file holds any byte from 0x80 up (any character beyond ASCII).
    bool HasNonAscii() const { return m_nonAscii; }
    // For kBytes: whether the bytes, read as UTF-8, are valid UTF-8 with at least one
    // character beyond ASCII (the columns then count UTF-8 characters, as an editor shows
    // such a file).
    bool BytesAreUtf8() const { return m_bytesUtf8; }
    // The code page in which the parsed text shows the user's characters, and in which they
    // are counted for columns: 936 (GBK, also for every Unicode form, which the parsed text
    // holds in GBK), 950 for Big5 bytes, 65001 when BytesAreUtf8.
    int ShownCodePage() const { return m_shownCodePage; }

private:
    void DecodeUnicode(const std::u16string& units);
    void DecodeBytes();
    void Finish();
    // The bytes of the character at offset of the parsed text, as it is counted.
    size_t CharacterLength(size_t offset) const;

    TextForm m_form = TextForm::kBytes;
    int m_declared = kDeclaredNone;
    bool m_decodes = true;
    std::string m_parsed;
    std::vector<size_t> m_lineStarts;  // offset in m_parsed of each line's first byte
    bool m_mapped = true;              // false when places cannot be told
    std::vector<LostCharacter> m_lost;
    bool m_nonAscii = false;
    bool m_bytesUtf8 = false;
    int m_shownCodePage = kDeclaredGbk;
};

// Whether the bytes are valid UTF-8 (no cut or overlong form, no surrogate).
bool IsValidUtf8(const char* bytes, size_t length);

}  // namespace tool
}  // namespace velmora

#endif
