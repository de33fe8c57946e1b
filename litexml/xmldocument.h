// An XML tree with the code pages its text moves between, the version of its declaration,
// and its text form in memory and in files (plain or encrypted).
#ifndef VELMORA_LITEXML_XMLDOCUMENT_H
#define VELMORA_LITEXML_XMLDOCUMENT_H

#include <cstdint>

#include "litexml/xmltree.h"

namespace velmora {

class XmlFileWriter;

class XmlDocument : public XmlTree {
public:
    // The tree of XmlTree(rootName) with both code pages stored and version 1.0.
    XmlDocument(const char* rootName, int memoryCodePage, int fileCodePage);
    ~XmlDocument() override;

    // Builds the tree from text (writable, zero-terminated, changed in place). Empties the
    // tree first and stores codePage as the file code page and version as the version,
    // which stay also when the parse fails. 1 when the whole text was read and every
    // element closed; 0 at the first error, with the nodes read so far left in the tree.
    int Parse(char* text, int codePage, float version);

    // Replaces the tree with the document in the length bytes at text (not changed).
    int LoadFromMemory(const char* text, int length);
    // Writes the stored form of the document; with a null buffer or capacity 0 stores the
    // size a buffer needs. Updates the declaration in the tree in both cases.
    int SaveToMemory(char* buffer, int capacity, int* length);
    // Reads the declaration at the start of text: returns the code page that its "encoding"
    // names (0 when none) and stores its version (1.0 when none).
    static int ReadDeclaration(const char* text, float* version);
    // Loads a file: plain with a null password, the encrypted form with any other.
    int LoadFile(const char* fileName, const char* password);
    // Saves into a file, replacing it: plain with a null password, encrypted otherwise.
    int SaveFile(const char* fileName, const char* password);
    // SaveFile through the given writer (the public one uses XmlReplacingFileWriter).
    int SaveFile(const char* fileName, const char* password, XmlFileWriter* writer);
    // LoadFile on the bytes of a file already read: size is the file's length, the first
    // bytesRead of contents were read (the rest zero). Deciphers contents in place.
    int LoadFileContents(unsigned char* contents, int64_t size, int64_t bytesRead,
                         const char* password);

    int GetMemoryCodePage() const { return m_nMemoryCodePage; }
    int GetFileCodePage() const { return m_nFileCodePage; }
    float GetVersion() const { return m_fVersion; }
    void SetFileCodePage(int codePage) { m_nFileCodePage = codePage; }
    void SetVersion(float version) { m_fVersion = version; }

private:
    int32_t m_nMemoryCodePage;
    int32_t m_nFileCodePage;
    float m_fVersion;
};

}  // namespace velmora

#endif
