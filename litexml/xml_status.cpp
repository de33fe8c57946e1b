// Descriptions of the load and save statuses.
#include "litexml/xml_status.h"

namespace velmora {

// Turns a load or save status into a fixed English phrase through one switch per enumeration. Both
// functions return string literals, so they allocate nothing, keep no state, can be called in any
// order, and the caller must not free or modify the result.
const char* DescribeLoadStatus(XmlLoadStatus status) {
    switch (status) {
    case XmlLoadStatus::kLoaded: return "loaded";
    case XmlLoadStatus::kMissing: return "file not found";
    case XmlLoadStatus::kUnreadable: return "file cannot be read";
    case XmlLoadStatus::kNotRegularFile:
        return "not a regular file (a folder, FIFO, device or socket)";
    // The limit is written out by hand: kMaxDocumentFileBytes is 1 << 28 = 268435456 bytes, which
    // is 256 MiB. A change of that constant has to be carried into this text and the save one.
    case XmlLoadStatus::kTooLarge: return "file too large (a document file holds at most 256 MiB)";
    case XmlLoadStatus::kWrongEncryptedLength: return "wrong length for the encrypted form";
    case XmlLoadStatus::kNotDocumentText:
        return "probably the wrong password, or not a document at all";
    case XmlLoadStatus::kNoRootElement:
        return "no root element: the text ends at a NUL byte before any element";
    case XmlLoadStatus::kNotWellFormed: return "not a well-formed configuration document";
    case XmlLoadStatus::kOutOfMemory: return "out of memory";
    }
    // Reached only by a value that matches no enumerator, such as a cast integer, so the caller
    // still gets a string. With no default label, compilers that check enum switches can warn when
    // a new status lacks its case.
    return "unknown";
}

const char* DescribeSaveStatus(XmlSaveStatus status) {
    switch (status) {
    case XmlSaveStatus::kSaved: return "saved";
    case XmlSaveStatus::kNotRegularFile:
        return "not a regular file (a folder, FIFO, device or socket)";
    case XmlSaveStatus::kUnresolvedLink: return "a symbolic link that leads nowhere";
    case XmlSaveStatus::kDenied: return "permission denied, or the file is locked or read-only";
    case XmlSaveStatus::kFolderMissing: return "the folder does not exist";
    case XmlSaveStatus::kNameTooLong: return "the name is too long";
    case XmlSaveStatus::kNoSpace: return "no space left on the disk";
    case XmlSaveStatus::kWriteFailed: return "the file could not be written";
    case XmlSaveStatus::kConversionFailed:
        return "the text could not be converted into the file's encoding";
    case XmlSaveStatus::kTooLarge: return "the document is too large for a file (at most 256 MiB)";
    case XmlSaveStatus::kOutOfMemory: return "out of memory";
    case XmlSaveStatus::kHeldOpen:
        return "held open by another program, which does not let it be replaced";
    // This text describes a success: IsSaved is true for this status as for kSaved, so callers
    // should test that and not the wording.
    case XmlSaveStatus::kSavedInPlace:
        return "saved in place: the folder takes no new file, so the file itself was rewritten";
    case XmlSaveStatus::kWrittenPartly:
        return "writing in place failed part way: the file may hold a part of the new content";
    case XmlSaveStatus::kUnreadTail:
        return "the document's text goes on behind a NUL byte, where reading stops: a save "
               "would lose what stands there";
    }
    return "unknown";
}

}  // namespace velmora
