// The phases of a writing call, for the benchmark that shows where the time of one goes: each
// step of the call reports its end to the hook installed on the calling thread. Without a
// hook, a report is one test of a thread-local pointer; nothing is read from a clock.
#ifndef VELMORA_SUPPORT_CALL_PHASE_H
#define VELMORA_SUPPORT_CALL_PHASE_H

namespace velmora {

// In the order of a writing call; a reading call passes through the first five.
enum class CallPhase {
    kResolve,        // the file's name resolved, its presence tested
    kFileRead,       // the file opened, sized, read into its buffer and closed
    kDecrypt,        // the encrypted form checked and deciphered
    kConvertIn,      // byte-order mark, declaration, conversion into the memory code page
    kParse,          // the checks before the parse, and the parser
    kExchangeLoad,   // the classification found (or added) and read into the block
    kRows,           // the caller's rows into the chosen list
    kExchangeStore,  // the classification stored back into the tree
    kWatermark,      // ".xmb": the watermark computed and set
    kWriteText,      // the declaration brought up to date, the writer's passes, the cut check
    kConvertOut,     // the file's buffer and the conversion into the file's encoding
    kEncrypt,        // ".xmb": padding, the length field, enciphering
    kOpenTemporary,  // the temporary file beside the target
    kFileWrite,      // the bytes written to it
    kFlushFile,      // the temporary file flushed to the disk
    kRename,         // renamed over the target
    kFlushFolder,    // the file closed and the folder flushed
};
constexpr int kCallPhaseCount = static_cast<int>(CallPhase::kFlushFolder) + 1;

// Receives the end of each phase; the time since the previous report is the phase's.
using CallPhaseHook = void (*)(void* context, CallPhase phase);

// Reports the end of phase to the calling thread's hook, if there is one.
void EndCallPhase(CallPhase phase);

// While it lives, phases ended on this thread go to hook; the previous hook of the thread
// comes back when it is destroyed.
class ScopedCallPhaseHook {
public:
    ScopedCallPhaseHook(CallPhaseHook hook, void* context);
    ~ScopedCallPhaseHook();
    ScopedCallPhaseHook(const ScopedCallPhaseHook&) = delete;
    ScopedCallPhaseHook& operator=(const ScopedCallPhaseHook&) = delete;

private:
    CallPhaseHook m_previousHook;
    void* m_previousContext;
};

}  // namespace velmora

#endif
