/*
 * Turns the stored timings of finished benchmark runs into comparison tables; it measures nothing
 * itself. Each table function rebuilds run names from a benchmark name, a size class 0 to 2 and a
 * form (0 plain, 1 encrypted), asks the ResultStore for seconds or counters, and formats sums,
 * ratios and differences into rows. The names must therefore match the registered benchmarks
 * exactly. Stored times are in seconds and are scaled only when a cell is formatted, and a
 * negative number marks a value that is not available.
 */
#include "e2e_report.h"

#include <string>

#include "e2e_corpus.h"
#include "e2e_writepath.h"

namespace velmora {
namespace bench {

namespace {

// Makes the row label from the size class and the form: size 1 with form 1 gives "1MiB xmb".
std::string Document(int size, int form) {
    return std::string(SizeLabel(size)) + (form ? " xmb" : " xml");
}

// Megabytes here are 10^6 bytes, not MiB: 10,485,760 bytes in 0.01 s give about 1048.6. A time of
// zero or below gives -1, which also avoids a division by zero.
double MegabytesPerSecond(double bytes, double seconds) {
    return seconds > 0 ? bytes / seconds / 1e6 : -1;
}

// Seconds of the writing call's phase, through its phase hook; 0 for a phase the form skips.
double PathPhase(const ResultStore& s, int size, int form, const char* phase) {
    // The phase name doubles as the counter's name in the BM_WritePath run, so the benchmark must
    // publish its counters under the names WritePhaseName gives.
    const double value = s.Counter(RunName("BM_WritePath", size, form), phase);
    return value < 0 ? -1 : value;
}

// Sets the time of a whole reading call beside the sum of its separately measured phases. The
// "call - sum" column shows what the phases do not explain; a large value means a step is
// unmeasured or behaves differently inside the call.
Table ReadPhases(const ResultStore& s) {
    Table t;
    t.title = "Reading calls against their phases, microseconds";
    t.header = {"call",  "document", "call",     "file read", "decrypt",    "convert",
                "parse", "exchange", "copy-out", "phase sum", "call - sum", "LoadFromMemory"};
    for (int wtdef = 0; wtdef < 2; ++wtdef)
        for (int size = 0; size < 3; ++size)
            for (int form = 0; form < 2; ++form) {
                const double call =
                    s.Seconds(RunName(wtdef ? "BM_ReadWtDef" : "BM_ReadHosts", size, form));
                const double read = s.Seconds(RunName("BM_PhaseFileRead", size, form));
                // The plain form has no decryption, so it counts as a real 0 in the sum and not as
                // a missing run.
                const double decrypt = form ? s.Seconds(RunName("BM_PhaseDecrypt", size, 1)) : 0;
                // From here on the runs are taken with form 0 for both forms: once an encrypted
                // file is decrypted, the remaining phases work on the same text, so one
                // measurement serves both rows.
                const double convert = s.Seconds(RunName("BM_PhaseConvertIn", size, 0));
                const double parse = s.Seconds(RunName("BM_PhaseParse", size, 0));
                const double exchange = s.Seconds(RunName("BM_PhaseExchange", size, 0));
                // Copy-out is the one phase that differs between the two reading calls, so its run
                // is chosen by wtdef.
                const double copy =
                    s.Seconds(RunName(wtdef ? "BM_PhaseCopyOutWtDef" : "BM_PhaseCopyOut", size, 0));
                const double sum = Sum({read, decrypt, convert, parse, exchange, copy});
                t.Row({wtdef ? "GetWtDefInfoFromXML" : "ProcessJYHostFromXML", Document(size, form),
                       Micros(call), Micros(read), Micros(decrypt), Micros(convert), Micros(parse),
                       Micros(exchange), Micros(copy), Micros(sum), Difference(call, sum, 1e6, 1),
                       Micros(s.Seconds(RunName("BM_PhaseLoadFromMemory", size, 0)))});
            }
    t.note =
        "Convert is the conversion as the load does it (declaration, a GBK buffer of the text's length, "
        "UTF-8 straight to GBK); parse includes a fresh copy of the text, making and destroying the document; "
        "LoadFromMemory measures convert and parse together as a check.";
    return t;
}

// Compares each reading call with three peer figures: two sums of separately timed steps, which
// differ only in pugixml's parse mode, and one program that does the whole read. A ratio above 1
// means the call is slower: 6 ms against a peer sum of 4 ms gives 1.5.
Table ReadPeers(const ResultStore& s) {
    Table t;
    t.title = "Reading calls against the peers, microseconds (ratio: call / peer)";
    t.header = {"call",  "document",  "call", "peer sum", "ratio", "peer sum, minimal",
                "ratio", "peer read", "ratio"};
    for (int wtdef = 0; wtdef < 2; ++wtdef)
        for (int size = 0; size < 3; ++size)
            for (int form = 0; form < 2; ++form) {
                const double call =
                    s.Seconds(RunName(wtdef ? "BM_ReadWtDef" : "BM_ReadHosts", size, form));
                const double read = s.Seconds(RunName("BM_PhaseFileRead", size, form));
                const double des = form ? s.Seconds(RunName("BM_PeerDes3", size, 1)) : 0;
                const double iconv = s.Seconds(RunName("BM_PeerIconv", size, 0));
                const double pugi = s.Seconds(RunName("BM_PeerPugixml", size, 0));
                const double minimal = s.Seconds(RunName("BM_PeerPugixmlMinimal", size, 0));
                // BM_PeerRead is measured on the plain file only, so the triple DES time is added
                // to it for the encrypted form; for the plain form des is 0 and the figure stands
                // as measured.
                const double pipeline = Sum({s.Seconds(RunName("BM_PeerRead", size, 0)), des});
                const double peers = Sum({read, des, iconv, pugi});
                const double peersMinimal = Sum({read, des, iconv, minimal});
                t.Row({wtdef ? "GetWtDefInfoFromXML" : "ProcessJYHostFromXML", Document(size, form),
                       Micros(call), Micros(peers), Ratio(call, peers), Micros(peersMinimal),
                       Ratio(call, peersMinimal), Micros(pipeline), Ratio(call, pipeline)});
            }
    t.note =
        "Peer sum: file read + iconv UTF-8 to GBK + pugixml parse_default (load_buffer), plus OpenSSL triple DES "
        "for xmb: the sum the issue's goal names (goal: ratio at most 1.5, aim 1.0). Peer sum, minimal: the same "
        "with pugixml parse_minimal in place, the parser's fair peer. Peer read: one program doing the whole read "
        "the peers' way (file read, iconv into its own buffer, pugixml parse_minimal in place on it, the same "
        "records filled from the classification), plus triple DES for xmb: the fairest peer, since it also "
        "does the exchange that the sums leave out.";
    return t;
}

// Compares two ways of converting to GBK with iconv. The ratios are of times, so below 1 means
// faster than iconv, while the MB/s columns read the other way, higher being faster.
Table Conversion(const ResultStore& s) {
    Table t;
    t.title = "Conversion of the document text into GBK, microseconds";
    t.header = {"document",  "ours, as the load",   "ours, tables only",
                "iconv",     "as the load / iconv", "tables / iconv",
                "ours MB/s", "iconv MB/s"};
    for (int size = 0; size < 3; ++size) {
        const double load = s.Seconds(RunName("BM_PhaseConvertIn", size, 0));
        const double tables = s.Seconds(RunName("BM_PhaseConvertTables", size, 0));
        const double iconv = s.Seconds(RunName("BM_PeerIconv", size, 0));
        // The document's byte count is not stored, so it is recovered as rate times time: 500e6
        // bytes per second over 0.002 s is 1e6 bytes. Dividing that by a load time of 0.004 s
        // gives 250 MB/s, so both rate columns rest on the same number of bytes.
        const double bytes =
            s.Counter(RunName("BM_PeerIconv", size, 0), "bytes_per_second") * iconv;
        t.Row({SizeLabel(size), Micros(load), Micros(tables), Micros(iconv), Ratio(load, iconv),
               Ratio(tables, iconv), Fixed(MegabytesPerSecond(bytes, load), 0),
               Fixed(MegabytesPerSecond(bytes, iconv), 0)});
    }
    t.note =
        "Goal: as the load / iconv at most 1.0. Both allocate their output in each iteration. Tables "
        "only: the way through UTF-16 (MultiByteToWide, then WideToMultiByte), which the load "
        "took before and which the straight conversion must match byte for byte.";
    return t;
}

// Uses the same three parse runs as the reading tables, without file access or conversion. Both
// ratios divide our time by the peer's, so 2.0 against minimal means half its throughput.
Table Parse(const ResultStore& s) {
    Table t;
    t.title = "Parse of the GBK text of the same documents, microseconds";
    t.header = {"document",       "ours",          "pugixml default", "pugixml minimal in place",
                "ours / default", "ours / minimal"};
    for (int size = 0; size < 3; ++size) {
        const double ours = s.Seconds(RunName("BM_PhaseParse", size, 0));
        const double pugi = s.Seconds(RunName("BM_PeerPugixml", size, 0));
        const double minimal = s.Seconds(RunName("BM_PeerPugixmlMinimal", size, 0));
        t.Row({SizeLabel(size), Micros(ours), Micros(pugi), Micros(minimal), Ratio(ours, pugi),
               Ratio(ours, minimal)});
    }
    t.note =
        "Times (lower is faster); goal: ours at most 2x pugixml minimal (half its throughput), aim: at most 1x "
        "pugixml default. bench_xml gives the same as MB/s with tinyxml2.";
    return t;
}

// Ties one phase of the writing call to the benchmark that does the same work with another
// library.
struct PeerOf {
    int phase;
    const char* peer;  // run name of the peer, null when none
    const char* text;  // what the peer is
    bool xmbPeer;      // the peer's run is the encrypted form's (".../1")
};

// A phase absent here has no peer: WritePhases then shows an empty or explanatory peer cell, and
// WritePeerSum adds nothing for it. A phase should appear once, because PeerFor stops at the first
// match while WritePeerSum adds every row.
const PeerOf kWritePeers[] = {
    {kWpFileRead, "BM_PhaseFileRead", "plain file read", false},
    {kWpDecrypt, "BM_PeerDes3", "OpenSSL DES_ecb3_encrypt", true},
    {kWpConvertIn, "BM_PeerIconv", "iconv UTF-8 to GBK", false},
    {kWpParse, "BM_PeerPugixmlMinimal", "pugixml parse_minimal in place", false},
    {kWpExchangeLoad, "BM_PeerExchange", "pugixml reader, same records", false},
    {kWpExchangeStore, "BM_PeerStore", "pugixml set_value per key", false},
    {kWpWatermark, "BM_PeerWatermark", "pugixml walk + OpenSSL BF_ecb + MD5", false},
    {kWpWriteText, "BM_PeerSave", "pugixml save (one pass, measure included)", false},
    {kWpConvertOut, "BM_PeerIconvOut", "iconv GBK to UTF-8", false},
    {kWpEncrypt, "BM_PeerDes3Encrypt", "OpenSSL DES_ecb3_encrypt", true},
    {kWpFileWrite, "BM_PeerFileWrite", "fopen + fwrite + fclose (open and close included)", false},
};

// Gives a pointer into the static table, valid for the whole run, or null for a phase without a
// peer; callers must test for null.
const PeerOf* PeerFor(int phase) {
    for (const PeerOf& p : kWritePeers)
        if (p.phase == phase)
            return &p;
    return nullptr;
}

// Picks the form under which the peer was run. Only the file read and file write peers exist per
// form; encryption peers are always taken from form 1 and the others from form 0. For size 2, form
// 1, the parse peer is looked up as size 2, form 0. An encryption peer costs 0 for a plain
// document.
double PeerSeconds(const ResultStore& s, const PeerOf& p, int size, int form) {
    if (p.xmbPeer && !form)
        return 0;
    const bool formed = p.phase == kWpFileRead || p.phase == kWpFileWrite;
    return s.Seconds(RunName(p.peer, size, p.xmbPeer ? 1 : (formed ? form : 0)));
}

// Adds the peers of all rows in kWritePeers. Opening the temporary file, the flushes and the
// rename have no row, so a call / peer sum ratio also carries the price of the durable save.
double WritePeerSum(const ResultStore& s, int size, int form) {
    std::vector<double> parts;
    for (const PeerOf& p : kWritePeers)
        parts.push_back(PeerSeconds(s, p, size, form));
    return Sum(parts);
}

// Makes the detailed table for one document, a row per phase and then two closing rows. Phase
// times and the call time come from counters of the same BM_WritePath run, so the shares are
// consistent with each other: 5 ms of a 20 ms call is shown as 25.0 %.
Table WritePhases(const ResultStore& s, int size, int form) {
    Table t;
    t.title = "Writing call (ProcessJYHostFromXML, its \"Site\" list written back) on " +
              Document(size, form) + ": every phase beside its peer, milliseconds";
    t.header = {"phase", "ours", "share of call", "peer", "peer ms"};
    const double call = s.Counter(RunName("BM_WritePath", size, form), "call");
    for (int phase = 0; phase < kWpCount; ++phase) {
        const double ours = PathPhase(s, size, form, WritePhaseName(phase));
        const PeerOf* peer = PeerFor(phase);
        std::string peerText = "";
        std::string peerMs = "";
        // The second test leaves the peer cells blank for an encryption peer on a plain document,
        // where PeerSeconds would give 0 and the table would show a peer that took no time.
        if (peer != nullptr && !(peer->xmbPeer && !form)) {
            peerText = peer->text;
            // Only this branch fills the peer's time. The branches below explain in words why
            // there is none, so their time cell stays empty.
            peerMs = Millis(PeerSeconds(s, *peer, size, form));
        } else if (phase == kWpOpenTemporary) {
            peerText = "(in the plain file write)";
        } else if (phase == kWpFlushFile || phase == kWpFlushFolder || phase == kWpRename) {
            peerText = "durable save: no peer";
        }
        // The plain form's table has no rows for these phases, which belong to the encrypted form.
        if (!form && (phase == kWpDecrypt || phase == kWpWatermark || phase == kWpEncrypt))
            continue;
        t.Row({WritePhaseText(phase), Millis(ours),
               call > 0 && ours >= 0 ? Fixed(100 * ours / call, 1) + " %" : "-", peerText, peerMs});
    }
    // Read from the run's own "phases" counter, not added up from the rows above.
    const double phases = s.Counter(RunName("BM_WritePath", size, form), "phases");
    const double peers = WritePeerSum(s, size, form);
    t.Row({"**sum of the phases**", Millis(phases),
           call > 0 && phases > 0 ? Fixed(100 * phases / call, 1) + " %" : "-", "**peer sum**",
           Millis(peers)});
    t.Row({"**the call itself**", Millis(call), "100.0 %", "**call / peer sum**",
           Ratio(call, peers)});
    t.note =
        "The call itself, its steps timed by the library's phase hook (a clock read at the end of each); the "
        "call column is the same call timed from the outside.";
    return t;
}

// Condenses the writing call to one row per document. Comparing "call alone" with "call" shows the
// cost of the phase hook, since the two runs differ in having it.
Table WriteSummary(const ResultStore& s) {
    Table t;
    t.title = "Writing calls: the call, the sum of its phases, the peers, milliseconds";
    t.header = {"document",
                "call alone",
                "call",
                "phase sum",
                "call - sum",
                "load",
                "save",
                "flushes (fsync file + folder)",
                "peer sum",
                "call / peer sum",
                "(call - flushes) / peer sum"};
    for (int size = 0; size < 3; ++size)
        for (int form = 0; form < 2; ++form) {
            const double alone = s.Seconds(RunName("BM_WriteHosts", size, form));
            const double call = s.Counter(RunName("BM_WritePath", size, form), "call");
            const double sum = s.Counter(RunName("BM_WritePath", size, form), "phases");
            // Adds the phases from one to another, both included, so it depends on the numbering
            // following the order in which the call does its steps. One missing phase makes the
            // whole result -1, so that a partial sum cannot pass for a full one.
            auto phases = [&](int from, int to) {
                double total = 0;
                for (int p = from; p <= to; ++p) {
                    const double v = PathPhase(s, size, form, WritePhaseName(p));
                    if (v < 0)
                        return -1.0;
                    total += v;
                }
                return total;
            };
            // Load ends with the parse and save starts with the text's writing. The exchange, the
            // caller's rows, the watermark and the teardown fall in neither, so load and save do
            // not add up to the phase sum.
            const double load = phases(kWpResolve, kWpParse);
            const double save = phases(kWpWriteText, kWpFlushFolder);
            const double flushes = Sum({PathPhase(s, size, form, WritePhaseName(kWpFlushFile)),
                                        PathPhase(s, size, form, WritePhaseName(kWpFlushFolder))});
            const double peers = WritePeerSum(s, size, form);
            t.Row({Document(size, form), Millis(alone), Millis(call), Millis(sum),
                   Difference(call, sum, 1e3, 2), Millis(load), Millis(save), Millis(flushes),
                   Millis(peers), Ratio(call, peers),
                   call > 0 && flushes >= 0 ? Ratio(call - flushes, peers) : "-"});
        }
    t.note =
        "Call alone: BM_WriteHosts, without a phase hook; call: the same call in BM_WritePath, with the hook "
        "that gives the phases. Load: resolve to the end of the parse; save: SaveFile's writer to the "
        "folder's flush. Goal: call / peer sum at most 1.5, the flushes named.";
    return t;
}

// Compares throughput, not time, so here a ratio above 1 means ours is faster: 200 MB/s against 80
// MB/s gives 2.5.
Table TripleDes(const ResultStore& s) {
    Table t;
    t.title = "Triple DES on the encrypted documents' units, MB/s";
    t.header = {"document",     "ours decrypt",    "OpenSSL decrypt", "ours / OpenSSL",
                "ours encrypt", "OpenSSL encrypt", "ours / OpenSSL"};
    for (int size = 0; size < 3; ++size) {
        // Looks up the encrypted form's run only, and turns a missing or zero rate into -1 so that
        // it is not shown as a speed.
        auto rate = [&](const char* name) {
            const double v = s.Counter(RunName(name, size, 1), "bytes_per_second");
            return v > 0 ? v / 1e6 : -1;
        };
        const double d = rate("BM_PhaseDecrypt"), pd = rate("BM_PeerDes3");
        const double e = rate("BM_PhaseEncrypt"), pe = rate("BM_PeerDes3Encrypt");
        t.Row({SizeLabel(size), Fixed(d, 1), Fixed(pd, 1), Ratio(d, pd), Fixed(e, 1), Fixed(pe, 1),
               Ratio(e, pe)});
    }
    t.note =
        "Each includes its key set-up (ours derives the keys from the password). Goal: ours / OpenSSL at least 2.";
    return t;
}

// Shows whether the cost per record stays flat as documents grow. Work that is linear in the
// record count gives a growth near 1x; a quadratic step would push it towards 100x.
Table Scaling(const ResultStore& s) {
    Table t;
    t.title = "Time per record (records in each of the six sections), nanoseconds";
    t.header = {"run", "1,000", "10,000", "100,000", "growth 1,000 to 100,000"};
    const char* const names[][2] = {
        {"BM_ScaleRead", "ProcessJYHostFromXML read"},
        {"BM_ScaleReadWtDef", "GetWtDefInfoFromXML"},
        {"BM_ScaleWrite", "ProcessJYHostFromXML write (plain)"},
        {"BM_ScaleConvertIn", "  phase: convert (tables)"},
        {"BM_ScaleParse", "  phase: parse"},
        {"BM_ScaleExchange", "  phase: exchange"},
        {"BM_ScalePeerRead", "peer read (read, iconv, pugixml minimal, records)"},
        {"BM_ScalePeerWrite", "peer write (read, pugixml store and save, iconv, write)"},
    };
    for (const auto& name : names) {
        std::vector<std::string> row = {name[1]};
        double least = -1, largest = -1;
        for (int records : {1000, 10000, 100000}) {
            const double seconds = s.Seconds(RunName(name[0], records));
            // Divides by the records of one section, not by the total over the six: 0.05 s for
            // 10,000 records per section gives 5,000 ns. A missing run stays -1 instead of
            // becoming a tiny negative time.
            const double per = seconds < 0 ? -1 : seconds / records * 1e9;
            row.push_back(Fixed(per, 1));
            // Despite its name, least is the time at the fewest records, not the smallest time.
            // With 4,000 ns here and 5,200 ns at 100,000 records the growth is 1.30x.
            if (records == 1000)
                least = per;
            if (records == 100000)
                largest = per;
        }
        row.push_back(least > 0 && largest > 0 ? Fixed(largest / least, 2) + "x" : "-");
        t.Row(row);
    }
    t.note = "Goal: growth at most 1.3x for reads and writes. The 100,000 document is about 69 MB.";
    return t;
}

}  // namespace

// The order of this list is the order of the report. The detailed phase tables are made for the
// largest document only (size 2), encrypted first and then plain.
std::vector<Table> E2eSummary(const ResultStore& store) {
    std::vector<Table> tables = {ReadPeers(store), ReadPhases(store), Conversion(store),
                                 Parse(store), WriteSummary(store)};
    tables.push_back(WritePhases(store, 2, 1));
    tables.push_back(WritePhases(store, 2, 0));
    tables.push_back(TripleDes(store));
    tables.push_back(Scaling(store));
    return tables;
}

}  // namespace bench
}  // namespace velmora
