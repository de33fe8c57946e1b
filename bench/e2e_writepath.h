// A copy of the path of a writing call of ProcessJYHostFromXML, made from the library's
// public pieces, with a clock read between its steps: where the time of a write goes. The
// steps are those of the call in its order (load, exchange, store,
// watermark, save: measure, write, convert, encrypt, the replacing file with its flushes,
// and the teardown), so the phases add up to the whole copy, which is checked against the
// call itself (time, and the bytes of the file it writes).
#ifndef VELMORA_BENCH_E2E_WRITEPATH_H
#define VELMORA_BENCH_E2E_WRITEPATH_H

#include <string>

#include "velmora/velmora.h"

namespace velmora {
namespace bench {

enum WritePhase {
    kWpResolve,        // name of the file, its presence
    kWpFileRead,       // open, length, buffer, read, close
    kWpDecrypt,        // cipher set-up and deciphering of the units
    kWpConvertIn,      // declaration, UTF-8 straight to GBK, as the load does it
    kWpLoadRelease,    // the file text given back (between the conversion and the parse)
    kWpParse,          // the parser on the converted text
    kWpExchangeLoad,   // classification found and read into the block
    kWpRows,           // the caller's rows into the chosen list
    kWpExchangeStore,  // the same exchange storing: the classification rewritten in the tree
    kWpWatermark,      // canonical text, Blowfish, MD5, the instruction set
    kWpMeasure,        // SaveFile's first SaveToMemory: declaration and a measuring pass
    kWpSaveBuffer,     // the zeroed buffer of the stored form
    kWpMeasureAgain,   // SaveToMemory's own declaration update and measuring pass
    kWpWriteText,      // the writer into working memory
    kWpCutCheck,       // double-byte characters cut in two marked
    kWpToUtf16,        // GBK to UTF-16
    kWpToUtf8,         // UTF-16 to UTF-8 into the buffer
    kWpEncrypt,        // padding, length field, cipher set-up, enciphering
    kWpOpenTemporary,  // the temporary file beside the target
    kWpFileWrite,      // write()
    kWpFlushFile,      // fsync of the temporary file
    kWpClose,          // close
    kWpRename,         // rename over the target
    kWpFlushFolder,    // fsync of the folder
    kWpFreeBuffer,     // buffer cleared and freed
    kWpTeardown,       // block, exchange and document destroyed
    kWpCount
};

// The short name of a phase (also its counter's name) and its line in the summary.
const char* WritePhaseName(int phase);
const char* WritePhaseText(int phase);

// One writing call's steps on fileName (a ".xml" name; its ".xmb" twin when xmb), adding
// each step's seconds to seconds[phase]. True when every step succeeded.
bool CopiedWriteCall(const char* tag, const std::string& fileName, bool xmb,
                     const JyHostTable& table, double* seconds);

}  // namespace bench
}  // namespace velmora

#endif
