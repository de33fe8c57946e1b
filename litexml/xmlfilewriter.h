// Where SaveFile puts a document's bytes: a new file that replaces the old one in one step.
// Tests put their own writer in its place to make a step fail.
#ifndef VELMORA_LITEXML_XMLFILEWRITER_H
#define VELMORA_LITEXML_XMLFILEWRITER_H

#include <cstddef>

#include "platform/filereplace.h"

namespace velmora {

class XmlFileWriter {
public:
    virtual ~XmlFileWriter() = default;
    // Starts the new content of fileName. 1 on success.
    virtual int Open(const char* fileName) = 0;
    // Appends size bytes. 1 when all were written.
    virtual int Write(const void* data, size_t size) = 0;
    // Makes what was written the content of the file. 1 on success; on failure the file
    // keeps its old content.
    virtual int Commit() = 0;
    // Drops what was written; the file keeps its old content.
    virtual void Discard() = 0;
};

// The writer of SaveFile: a temporary file beside the target, flushed and renamed over it.
class XmlReplacingFileWriter : public XmlFileWriter {
public:
    int Open(const char* fileName) override { return Ok(m_file.Open(fileName)); }
    int Write(const void* data, size_t size) override { return Ok(m_file.Write(data, size)); }
    int Commit() override { return Ok(m_file.Commit()); }
    void Discard() override { m_file.Discard(); }
    const char* TemporaryPath() const { return m_file.TemporaryPath(); }

private:
    static int Ok(platform::ReplaceStatus status) { return status == platform::ReplaceStatus::kOk ? 1 : 0; }
    platform::ReplacementFile m_file;
};

}  // namespace velmora

#endif
