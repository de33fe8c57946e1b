// Where SaveFile puts a document's bytes: a new file that replaces the old one in one step.
// Tests put their own writer in its place to make a step fail.
#ifndef VELMORA_LITEXML_XML_FILE_WRITER_H
#define VELMORA_LITEXML_XML_FILE_WRITER_H

#include <cstddef>

#include "litexml/xml_status.h"
#include "platform/file_replace.h"

namespace velmora {

class XmlFileWriter {
public:
    virtual ~XmlFileWriter() = default;
    // Starts the new content of fileName. kSaved on success; otherwise nothing was made and
    // the file is as it was.
    virtual XmlSaveStatus Open(const char* fileName) = 0;
    // Appends size bytes. kSaved when all were written.
    virtual XmlSaveStatus Write(const void* data, size_t size) = 0;
    // Makes what was written the content of the file. kSaved on success; on failure the file
    // keeps its old content.
    virtual XmlSaveStatus Commit() = 0;
    // Drops what was written; the file keeps its old content.
    virtual void Discard() = 0;
};

// The save status of a step of platform::ReplacementFile.
XmlSaveStatus SaveStatusOfReplacement(platform::ReplaceStatus status);

// The writer of SaveFile: a temporary file beside the target, flushed and renamed over it;
// what is not a regular file is never replaced.
class XmlReplacingFileWriter : public XmlFileWriter {
public:
    XmlSaveStatus Open(const char* fileName) override {
        return SaveStatusOfReplacement(m_file.Open(fileName));
    }
    XmlSaveStatus Write(const void* data, size_t size) override {
        return SaveStatusOfReplacement(m_file.Write(data, size));
    }
    XmlSaveStatus Commit() override { return SaveStatusOfReplacement(m_file.Commit()); }
    void Discard() override { m_file.Discard(); }
    const char* TemporaryPath() const { return m_file.TemporaryPath(); }

private:
    platform::ReplacementFile m_file;
};

}  // namespace velmora

#endif
