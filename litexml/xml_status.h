// Why a document did or did not load from a file or from memory, and why a save did or did
// not replace its file. LoadFile and SaveFile keep their 1/0 results; these are the causes
// behind them, for callers (the velmora tool) that tell the user.
#ifndef VELMORA_LITEXML_XML_STATUS_H
#define VELMORA_LITEXML_XML_STATUS_H

#include <cstdint>

namespace velmora {

enum class XmlLoadStatus {
    kLoaded,
    kMissing,               // no file under that name, or its folder is missing
    kUnreadable,            // there, but it may not be read (denied, locked) or reading failed
    kNotRegularFile,        // a folder, FIFO, device node or socket: never opened for reading
    kTooLarge,              // larger than kMaxDocumentFileBytes, known from its size alone
    kWrongEncryptedLength,  // encrypted form asked for, but the lengths do not fit it
    kNotDocumentText,       // the bytes are not the text of a document: deciphered under a
                            // wrong password, or noise
    kNoRootElement,         // the text ends at a NUL byte before any element (a text that
                            // starts with one, too)
    kNotWellFormed,         // text, but not a document this library reads
    kOutOfMemory,
};

enum class XmlSaveStatus {
    kSaved,
    kNotRegularFile,    // the name is a folder, FIFO, device node or socket: left as it is
    kUnresolvedLink,    // a symbolic link that leads nowhere: left as it is
    kDenied,            // no permission, the file is locked or read-only, or the file system is
    kFolderMissing,     // the folder of the file does not exist
    kNameTooLong,       // the path or one of its names passes the system's limit
    kNoSpace,           // the disk or the quota is full
    kWriteFailed,       // writing the new file or putting it in the old one's place failed
    kConversionFailed,  // the text could not be converted into the file's encoding
    kTooLarge,          // the file would pass kMaxDocumentFileBytes, so it would not load again
    kOutOfMemory,
    // Save-side causes added later stay together here, at the end.
    kHeldOpen,       // Windows: another program held the file open without letting it be
                     // replaced, for longer than the save waits; the file is as it was
    kSavedInPlace,   // saved, but into the file itself: its folder takes no new file, so the
                     // file was rewritten in place (room reserved first, then written,
                     // flushed and cut to its new length)
    kWrittenPartly,  // a save in place failed after it had begun to write: the file may
                     // hold a part of the new content
    // The document's load read its text only up to a NUL byte with other bytes behind it,
    // which the tree does not hold: a save would drop them, so nothing is written.
    kUnreadTail,
};

// The byte-order mark a text began with.
enum class XmlByteOrderMark { kNone, kUtf8, kUtf16Le, kUtf16Be };

// What a load found out about a text, beside the tree it built: the cause, where the parser
// stopped, and the encoding as the mark and the declaration gave it. Callers that tell the
// user (the velmora tool) read these instead of looking at the text again.
struct XmlLoadResult {
    XmlLoadStatus status = XmlLoadStatus::kMissing;
    // When the parser stopped on text that is not well-formed: the byte offset in the text as
    // the parser read it (converted into the memory code page, behind any mark) of the place
    // it could not read on (see XmlDocument::ParseWithStatus); -1 otherwise.
    int stopOffset = -1;
    XmlByteOrderMark mark = XmlByteOrderMark::kNone;
    // The file code page that the declaration's "encoding" names, 0 when it names none or
    // one not in the table; -2 when no text was looked at (the file did not open, ...).
    int declaredCodePage = kNotRead;
    // The document's file code page after the load: the mark's encoding, else the declared
    // one; -2 when the load did not reach the text's encoding.
    int fileCodePage = kNotRead;

    static constexpr int kNotRead = -2;

    // Whether the text was converted into the memory code page on its way in (UTF-8, UTF-7 or
    // UTF-16), and will be converted back by a save: only then can a character be lost, when
    // the memory code page lacks it. Any other text is kept byte for byte.
    bool Converted() const {
        return fileCodePage == -1 || fileCodePage == 65000 || fileCodePage == 65001;
    }
};

// True for the statuses of a save that wrote the whole document: kSaved and kSavedInPlace.
inline bool IsSaved(XmlSaveStatus status) {
    return status == XmlSaveStatus::kSaved || status == XmlSaveStatus::kSavedInPlace;
}

// The largest file LoadFile reads, 256 MiB: the whole document passes through memory several
// times over (the file, its text in the memory code page, UTF-16 between the two), which a
// 32-bit process has no room for far below the 2 GiB that the int lengths would allow.
constexpr int64_t kMaxDocumentFileBytes = int64_t(1) << 28;

// A short English description ("file not found", "not a regular file", ...). Never holds a
// password or a part of the document.
const char* DescribeLoadStatus(XmlLoadStatus status);
const char* DescribeSaveStatus(XmlSaveStatus status);

}  // namespace velmora

#endif
