/*
 * Times one writing call and splits its duration over the library's phases. TimedWriteCall
 * installs a hook for the length of the call; each report from the library adds the time since the
 * previous report to that phase's slot in the caller's array. The name table gives each slot its
 * counter key and its description for the report.
 */
#include "e2e_writepath.h"

#include <chrono>

namespace velmora {
namespace bench {

namespace {

// Indexed by phase number, so the rows must stay in the order of the phase constants. The first
// text is the key for stored counters, the second is for display.
const char* const kNames[kWpCount][2] = {
    {"resolve", "resolve the name, test the file's presence"},
    {"file_read", "read the file (open, size, buffer, read, close)"},
    {"decrypt", "decrypt (length check, cipher set-up, units)"},
    {"convert_in", "convert into GBK as the load does (mark, declaration)"},
    {"parse", "parse (with the checks before it)"},
    {"exchange_load", "find and read the classification"},
    {"rows", "caller's rows into the list"},
    {"exchange_store", "store: rewrite the classification in the tree"},
    {"watermark", "watermark (canonical text, Blowfish, MD5)"},
    {"write_text", "SaveFile: declaration, the writer's pass, cut check"},
    {"convert_out", "SaveFile: the file's buffer, GBK to UTF-8 into it"},
    {"encrypt", "encrypt (padding, cipher set-up, units)"},
    {"open_tmp", "create the temporary file"},
    {"file_write", "write() the bytes"},
    {"fsync_file", "flush: fsync of the temporary file"},
    {"rename", "rename over the target"},
    {"fsync_dir", "close, flush: fsync of the folder"},
    {"teardown", "destroy block, exchange and document; return"},
};

// Adds the time since the last report to the phase that ended.
class PhaseClock {
public:
    explicit PhaseClock(double* seconds)
        : m_seconds(seconds), m_last(std::chrono::steady_clock::now()) {}
    static void OnPhase(void* context, CallPhase phase) {
        static_cast<PhaseClock*>(context)->Mark(static_cast<int>(phase));
    }
    // Reports mark the end of a phase: reports 2 ms and 5 ms after the start add 2 ms to the first
    // phase and 3 ms to the second. Times are added, so the caller must zero the array before the
    // first call.
    void Mark(int phase) {
        const auto now = std::chrono::steady_clock::now();
        m_seconds[phase] += std::chrono::duration<double>(now - m_last).count();
        m_last = now;
    }

private:
    double* m_seconds;
    std::chrono::steady_clock::time_point m_last;
};

}  // namespace

const char* WritePhaseName(int phase) { return kNames[phase][0]; }
const char* WritePhaseText(int phase) { return kNames[phase][1]; }

double TimedWriteCall(const char* tag, const std::string& fileName, bool xmb, JyHostTable& table,
                      double* seconds) {
    const auto start = std::chrono::steady_clock::now();
    PhaseClock clock(seconds);
    {
        const ScopedCallPhaseHook hook(&PhaseClock::OnPhase, &clock);
        ProcessJYHostFromXML(tag, fileName.c_str(), 0, 0, &table, xmb ? 1 : 0);
    }
    // Whatever follows the hook's last report, including the hook's removal, is charged to the
    // teardown.
    clock.Mark(kWpTeardown);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
}  // namespace velmora
