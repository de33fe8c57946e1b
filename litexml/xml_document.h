// An XML tree with the code pages its text moves between, the version of its declaration,
// and its text form in memory and in files (plain or encrypted).
#ifndef VELMORA_LITEXML_XML_DOCUMENT_H
#define VELMORA_LITEXML_XML_DOCUMENT_H

#include <cstddef>
#include <cstdint>

#include "litexml/xml_place_hook.h"
#include "litexml/xml_status.h"
#include "litexml/xml_tree.h"
#include "platform/services.h"

namespace velmora {

class WorkBuffer;

class XmlDocument : public XmlTree {
public:
    // The tree of XmlTree(rootName) with both code pages stored and version 1.0.
    XmlDocument(const char* rootName, int memoryCodePage, int fileCodePage);
    ~XmlDocument() override;

    // Builds the tree from text (zero-terminated; the tree parses a copy of its own, so the
    // text is not changed). Empties the tree first and stores codePage as the file code page and
    // version as the version, which stay also when the parse fails. 1 when the whole text was read
    // and every element closed; 0 at the first error, with the nodes read so far left in the tree.
    int Parse(char* text, int codePage, float version);
    // Parse with the cause of a failure: kNotWellFormed, or kOutOfMemory for a node or
    // attribute (or the copy of the text) that could not be had. When the parse fails and
    // stopOffset is given, it receives the byte offset in text where the parse stopped: the
    // byte at which the markup could not be read on (the start of a stray text or of an end
    // tag that closes nothing, the name of an end tag that does not match, the opening quote
    // of a value that is not closed, ...), or the terminating zero when an element is still
    // open there. 0 on success.
    XmlLoadStatus ParseWithStatus(char* text, int codePage, float version,
                                  int* stopOffset = nullptr);
    // ParseWithStatus by the byte-at-a-time parser that the word-at-a-time one replaced:
    // the reference that the tests hold the parser to (the same tree, status and stop on
    // every text). The library itself never calls it.
    XmlLoadStatus ParseWithStatusByteAtATime(char* text, int codePage, float version,
                                             int* stopOffset = nullptr);

    // Replaces the tree with the document in the length bytes at text (not changed): 1 when
    // LoadFromMemoryWithStatus gives kLoaded, else 0.
    int LoadFromMemory(const char* text, int length);
    // The same, with the cause. The text is converted into the memory code page by its mark
    // and declaration, then parsed:
    // - An empty text loads as a tree without nodes. So does a text of only white space, or
    //   of white space and instructions (the instructions kept): written back it loses
    //   nothing, and it is what saving a tree without nodes gives.
    // - The text ends at its first NUL byte: the parser reads what stands before it. When no
    //   element precedes it, the text has not loaded (kNoRootElement): one that starts with
    //   a NUL, or noise deciphered under a wrong password that starts with one. Behind a
    //   root element, zero padding is nothing; other bytes there are not read either, and
    //   the load notes where they begin (GetUnreadTailOffset), as a save would drop them.
    // - A text that does not parse, or whose mark and declaration disagree, is
    //   kNotDocumentText when it does not begin as text (after white space no "<", or a
    //   control byte among its first 32 bytes), else kNotWellFormed.
    // Every failure leaves one empty root element.
    XmlLoadStatus LoadFromMemoryWithStatus(const char* text, int length);
    // The same, with what the load found out about the text (XmlLoadResult).
    XmlLoadResult LoadFromMemoryWithResult(const char* text, int length);
    // The same, telling hook (when not null) where the parse meets what the tree does not
    // keep: its top-level elements, and the elements open where it stopped.
    XmlLoadResult LoadFromMemoryWithResult(const char* text, int length, XmlPlaceHook* hook);
    // Writes the stored form of the document; with a null buffer or capacity 0 stores the
    // size a buffer needs, a bound that holds for every text of the writer's length (three
    // bytes a byte for UTF-8, five for UTF-7, two and the mark for UTF-16). Updates the
    // declaration in the tree in both cases. A document whose stored form would pass
    // kMaxDocumentFileBytes (so that no file of it would load) fails as soon as the writer
    // has measured its text, before any of it is built.
    int SaveToMemory(char* buffer, int capacity, int* length);
    // The same, with the cause of a failure (kOutOfMemory, kConversionFailed, kTooLarge, ...).
    XmlSaveStatus SaveToMemoryWithStatus(char* buffer, int capacity, int* length);
    // The stored form of the document, as SaveToMemory gives it, in a block from new[] that
    // the caller takes over (*block; null on failure) with its length in *length: the writer
    // runs once for a loaded document that has not grown much, twice otherwise (measure,
    // write), instead of the three times of SaveToMemory's own measure and write. A secret text's
    // working memory is cleared; the block is the caller's to clear.
    XmlSaveStatus SaveToBlock(unsigned char** block, int* length, bool secret);
    // How a load of the length bytes at text reads their encoding, without parsing them: the
    // mark, the declared code page and the file code page of XmlLoadResult, and as status
    // kLoaded when the text would reach the parser, else the cause of the load's failure
    // before it (a mark that the declaration does not name, "UNICODE" declared without a
    // mark, nothing behind a mark, no memory). The text goes into memoryCodePage for it.
    static XmlLoadResult ReadTextForm(const char* text, int length, int memoryCodePage);
    // Reads the declaration at the start of text: returns the code page that its "encoding"
    // names (0 when none) and stores its version (1.0 when none).
    static int ReadDeclaration(const char* text, float* version);
    // Loads a file of files: plain with a null password, the encrypted form with any other.
    // 1 when LoadFileWithStatus gives kLoaded, else 0.
    int LoadFile(const char* fileName, const char* password, platform::FileApi& files);
    // The same, with the cause. The file is opened without ever blocking and read only when
    // it is a regular file of at most kMaxDocumentFileBytes. A failure before its text is
    // loaded (missing, unreadable, not a regular file, too large, a wrong encrypted length,
    // no memory for the file) leaves the tree as it was; a later one leaves one empty root
    // element. Deciphered text is cleared before its memory is released.
    XmlLoadStatus LoadFileWithStatus(const char* fileName, const char* password,
                                     platform::FileApi& files);
    // The same, with what the load found out about the text (XmlLoadResult).
    XmlLoadResult LoadFileWithResult(const char* fileName, const char* password,
                                     platform::FileApi& files);
    // The load behind LoadFileWithStatus, on the size bytes of a file already read:
    // deciphers contents in place (and leaves it cleared) when password is not null.
    XmlLoadStatus LoadFileContents(unsigned char* contents, int64_t size, const char* password);
    XmlLoadResult LoadFileContentsWithResult(unsigned char* contents, int64_t size,
                                             const char* password);
    // Saves into a file of files, replacing it in one step: plain with a null password,
    // encrypted otherwise. 1 when SaveFileWithStatus gives kSaved, else 0.
    int SaveFile(const char* fileName, const char* password, platform::FileApi& files);
    // The same, with the cause; any failure leaves the file as it was. The text, also the
    // text to be enciphered, is cleared before its memory is released. A document whose
    // load did not read its whole text (HasUnreadTail) is not saved: kUnreadTail.
    XmlSaveStatus SaveFileWithStatus(const char* fileName, const char* password,
                                     platform::FileApi& files);
    // Writes length bytes of stored text (what SaveToMemory gave) as a document file, in the
    // same way: plain with a null password, encrypted otherwise, replacing the file in one
    // step or leaving it as it was. Lets a caller that needs the text anyway (to read it
    // back) write it without a second pass of the writer. The caller refuses the text of a
    // document that HasUnreadTail, as SaveFileWithStatus does.
    static XmlSaveStatus SaveTextFile(const char* fileName, const char* text, int length,
                                      const char* password, platform::FileApi& files);

    // Where the text of the last load stopped short: the offset of the NUL at which it
    // ended, when bytes other than zeros stand behind it, in the text as loaded (the bytes
    // given to LoadFromMemory, the deciphered text of an encrypted file; its mark counts).
    // -1 when the last load or parse read its whole text, or failed. Those bytes are not in
    // the tree, so a save would drop them: SaveFile refuses such a document (kUnreadTail).
    int64_t GetUnreadTailOffset() const { return m_nUnreadTailOffset; }
    bool HasUnreadTail() const { return m_nUnreadTailOffset >= 0; }

    int GetMemoryCodePage() const { return m_nMemoryCodePage; }
    int GetFileCodePage() const { return m_nFileCodePage; }
    float GetVersion() const { return m_fVersion; }
    void SetFileCodePage(int codePage) { m_nFileCodePage = codePage; }
    void SetVersion(float version) { m_fVersion = version; }

private:
    // A parse of the kept text of length bytes (a zero byte behind them) into the emptied
    // tree; stopOffset as for ParseWithStatus.
    typedef XmlLoadStatus (XmlDocument::*InPlaceParse)(char* text, size_t length, int* stopOffset);
    // ParseWithStatus with the given parse.
    XmlLoadStatus ParseCopy(char* text, int codePage, float version, int* stopOffset,
                            InPlaceParse parse);
    // The same on a text that the tree takes over instead of a copy (XmlTree::KeepText):
    // textLength bytes at text, inside block, with a zero byte behind them; secret clears
    // the block before it is released. A null block is a null text.
    XmlLoadStatus ParseKeptText(unsigned char* block, size_t blockSize, char* text,
                                size_t textLength, bool secret, int codePage, float version,
                                int* stopOffset = nullptr,
                                InPlaceParse parse = &XmlDocument::ParseInPlace);
    // The parse proper, on the kept text, and its byte-at-a-time reference.
    XmlLoadStatus ParseInPlace(char* text, size_t length, int* stopOffset);
    XmlLoadStatus ParseInPlaceByteAtATime(char* text, size_t length, int* stopOffset);
    // LoadFromMemoryWithStatus; secret clears every working buffer before it is released.
    // source, when not null, is the loaded file's buffer that holds text with a byte to
    // spare behind it: a text that needs no conversion is parsed in it, and it is released
    // as soon as the text is converted. Fills result.
    void LoadText(const char* text, int length, bool secret, WorkBuffer* source,
                  XmlLoadResult& result);
    // LoadFileContents on the file's own buffer, which it may release early.
    void LoadFileBuffer(WorkBuffer& contents, int64_t size, const char* password,
                        XmlLoadResult& result);
    // SaveToMemory with the cause of a failure; secret as for LoadText.
    XmlSaveStatus StoreText(char* buffer, int capacity, int* length, bool secret);
    // The bytes StoreText gives, at offset of bytes, with room to pad their length up to a
    // multiple of unit (bytes may be larger, sized from the loaded text); *length is their
    // number.
    XmlSaveStatus StoreFileText(WorkBuffer& bytes, int offset, int unit, bool secret, int* length);

    int32_t m_nMemoryCodePage;
    int32_t m_nFileCodePage;
    float m_fVersion;
    int64_t m_nUnreadTailOffset = -1;
    XmlPlaceHook* m_pPlaceHook = nullptr;  // only during a load that was given one
};

}  // namespace velmora

#endif
