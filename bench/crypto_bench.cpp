// Throughput of DesCipher mode 3, MD5 and Blowfish ECB against OpenSSL on the same 1 MiB
// buffers, and the cost of building a DesCipher (key derivation and schedules).
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/blowfish.h>
#include <openssl/des.h>
#include <openssl/md5.h>

#include "bench/common/results.h"
#include "crypto/blowfish.h"
#include "crypto/des_cipher.h"
#include "crypto/md5.h"

namespace {

// Times the project's ciphers and digest beside OpenSSL and turns the results into two tables. The
// benchmarks register themselves through BENCHMARK; main runs them with a ResultStore, which keeps
// times and counters by run name, and Summary then looks those names up. Throughput runs prepare
// keys and buffers before the timed loop, while the set-up runs time the key work itself. Renaming
// a benchmark or its argument therefore means changing the strings in Summary too.
const size_t kBufferSize = 1 << 20;  // a multiple of 24 and of 8 is taken from it

// The fixed starting state gives the same bytes for the same size, so both sides of a comparison
// get equal input. Bits 16 to 23 are used because the low bits of such a generator repeat quickly.
std::vector<unsigned char> TestBuffer(size_t size) {
    std::vector<unsigned char> data(size);
    unsigned int state = 12345;
    for (unsigned char& b : data) {
        state = state * 1103515245u + 12345u;
        b = static_cast<unsigned char>(state >> 16);
    }
    return data;
}

// Three 8-byte keys in a row, at offsets 0, 8 and 16. The single-schedule benchmarks use only the
// first.
const unsigned char kDesKey[24] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                   0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10,
                                   0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67};

void BM_DesCipherMode3(benchmark::State& state) {
    const bool decrypt = state.range(0) != 0;
    // Rounds down to a multiple of 24, which is also one of 8: 1048576 / 24 * 24 = 1048560 bytes.
    // The OpenSSL peer uses the same size.
    std::vector<unsigned char> data = TestBuffer(kBufferSize / 24 * 24);
    velmora::DesCipher cipher("{3A9C27F1-6D42-4b8e-9E15-C07D2F68A4B3}", 3);
    const unsigned int length = static_cast<unsigned int>(data.size());
    for (auto _ : state) {
        const int ok =
            decrypt ? cipher.Decrypt(data.data(), length) : cipher.Encrypt(data.data(), length);
        benchmark::DoNotOptimize(ok);
        // Makes the compiler treat the buffer's contents as observed, so the writes of an
        // iteration cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(length));
}
// ArgName makes the run names end in "/decrypt:0" and "/decrypt:1", the form Summary looks up.
BENCHMARK(BM_DesCipherMode3)->ArgName("decrypt")->Arg(0)->Arg(1);

// The same three passes per 8-byte block: K1 forward, K2 backward, K3 forward.
void BM_OpenSslDesEcb3(benchmark::State& state) {
    const int enc = state.range(0) != 0 ? DES_DECRYPT : DES_ENCRYPT;
    std::vector<unsigned char> data = TestBuffer(kBufferSize / 24 * 24);
    DES_key_schedule k1;
    DES_key_schedule k2;
    DES_key_schedule k3;
    DES_cblock key;
    // The one key block is reused for all three keys, so each schedule must be made before the
    // next copy overwrites it. The unchecked call skips the parity and weak-key tests.
    std::memcpy(key, kDesKey, 8);
    DES_set_key_unchecked(&key, &k1);
    std::memcpy(key, kDesKey + 8, 8);
    DES_set_key_unchecked(&key, &k2);
    std::memcpy(key, kDesKey + 16, 8);
    DES_set_key_unchecked(&key, &k3);
    for (auto _ : state) {
        for (size_t i = 0; i < data.size(); i += 8) {
            DES_cblock* block = reinterpret_cast<DES_cblock*>(data.data() + i);
            // Input and output are the same block, so each pass works on the previous pass's
            // result. DES does the same work whatever the data, so this does not affect the
            // timing.
            DES_ecb3_encrypt(block, block, &k1, &k2, &k3, enc);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_OpenSslDesEcb3)->ArgName("decrypt")->Arg(0)->Arg(1);

// Construction: key derivation from the password and the enciphering schedules.
void BM_DesCipherConstruct(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) {
        velmora::DesCipher cipher("{3A9C27F1-6D42-4b8e-9E15-C07D2F68A4B3}", mode);
        // Taking the address keeps the otherwise unused object from being optimized away.
        benchmark::DoNotOptimize(&cipher);
    }
}
BENCHMARK(BM_DesCipherConstruct)->ArgName("mode")->Arg(0)->Arg(2)->Arg(3);

// One key schedule of one 8-byte key.
void BM_DesScheduleKey1(benchmark::State& state) {
    // Built outside the loop, so only ScheduleKey1 is timed.
    velmora::DesCipher cipher("", 0);
    for (auto _ : state) {
        cipher.ScheduleKey1(kDesKey, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DesScheduleKey1);

void BM_OpenSslDesSetKey(benchmark::State& state) {
    DES_cblock key;
    std::memcpy(key, kDesKey, 8);
    DES_key_schedule schedule;
    for (auto _ : state) {
        DES_set_key_unchecked(&key, &schedule);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OpenSslDesSetKey);

void BM_Md5(benchmark::State& state) {
    const std::vector<unsigned char> data = TestBuffer(kBufferSize);
    // Room for 32 hexadecimal digits and the terminator. The OpenSSL peer gives 16 raw bytes, with
    // no text to format.
    char text[33];
    for (auto _ : state) {
        velmora::Md5Hex(data.data(), static_cast<unsigned int>(data.size()), text);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Md5);

void BM_OpenSslMd5(benchmark::State& state) {
    const std::vector<unsigned char> data = TestBuffer(kBufferSize);
    unsigned char digest[MD5_DIGEST_LENGTH];
    for (auto _ : state) {
        MD5(data.data(), data.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_OpenSslMd5);

// Has no terminating zero, so its length, 20, is passed along with it.
const unsigned char kBlowfishKey[20] = {'k', '7', 'R', 'q', '-', 'V', 'e', 'l', 'm', 'o',
                                        'r', 'a', '-', 'w', 'm', '-', '2', '0', '2', '6'};

void BM_BlowfishEcb(benchmark::State& state) {
    std::vector<unsigned char> data = TestBuffer(kBufferSize);
    const velmora::BlowfishCipher cipher(kBlowfishKey, 20);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            cipher.Encrypt(data.data(), static_cast<unsigned int>(data.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_BlowfishEcb);

void BM_OpenSslBlowfishEcb(benchmark::State& state) {
    std::vector<unsigned char> data = TestBuffer(kBufferSize);
    BF_KEY key;
    BF_set_key(&key, 20, kBlowfishKey);
    for (auto _ : state) {
        // The buffer size is a multiple of 8, so no partial block is left over.
        for (size_t i = 0; i < data.size(); i += 8) {
            BF_ecb_encrypt(data.data() + i, data.data() + i, &key, BF_ENCRYPT);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_OpenSslBlowfishEcb);

// Has no OpenSSL peer and no row in Summary; its time shows only in the console report.
void BM_BlowfishSetKey(benchmark::State& state) {
    velmora::BlowfishCipher cipher(kBlowfishKey, 20);
    for (auto _ : state) {
        cipher.SetKey(kBlowfishKey, 20);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlowfishSetKey);

std::vector<velmora::bench::Table> Summary(const velmora::bench::ResultStore& s) {
    using velmora::bench::Fixed;
    using velmora::bench::Ratio;
    velmora::bench::Table t;
    t.title = "Ciphers and digest on 1 MiB buffers, MB/s";
    t.header = {"operation", "ours", "OpenSSL", "ours / OpenSSL"};
    // bytes_per_second comes from SetBytesProcessed; dividing by 1e6 gives decimal megabytes, so
    // 250000000 becomes 250. A run that was filtered out yields -1, which Fixed and Ratio print as
    // "-".
    auto rate = [&](const std::string& name) {
        const double v = s.Counter(name, "bytes_per_second");
        return v > 0 ? v / 1e6 : -1;
    };
    // Label, our run name, peer's run name. A name that matches no run shows as "-" and raises no
    // error.
    const char* const rows[][3] = {
        {"triple DES encrypt (mode 3 / DES_ecb3_encrypt)", "BM_DesCipherMode3/decrypt:0",
         "BM_OpenSslDesEcb3/decrypt:0"},
        {"triple DES decrypt", "BM_DesCipherMode3/decrypt:1", "BM_OpenSslDesEcb3/decrypt:1"},
        {"MD5", "BM_Md5", "BM_OpenSslMd5"},
        {"Blowfish ECB", "BM_BlowfishEcb", "BM_OpenSslBlowfishEcb"},
    };
    for (const auto& row : rows) {
        const double ours = rate(row[1]), peer = rate(row[2]);
        t.Row({row[0], Fixed(ours, 1), Fixed(peer, 1), Ratio(ours, peer)});
    }
    t.note = "Goal for triple DES: ours / OpenSSL at least 2.";
    velmora::bench::Table k;
    k.title = "Key set-up, nanoseconds";
    k.header = {"operation", "ours", "OpenSSL"};
    // An absent run gives -1, still negative after scaling, so Fixed prints "-".
    k.Row({"one DES key schedule", Fixed(s.Seconds("BM_DesScheduleKey1") * 1e9, 0),
           Fixed(s.Seconds("BM_OpenSslDesSetKey") * 1e9, 0)});
    k.Row({"DesCipher mode 3 from a password (three schedules)",
           Fixed(s.Seconds("BM_DesCipherConstruct/mode:3") * 1e9, 0), "-"});
    return {t, k};
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the check for unrecognized arguments, which would reject this flag and end
    // the program.
    const std::string markdown = velmora::bench::TakeMarkdownPath(&argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    velmora::bench::ResultStore store;
    // The store prints the usual console lines and records the figures, so Summary can be called
    // only after this returns.
    benchmark::RunSpecifiedBenchmarks(&store);
    velmora::bench::EmitTables(Summary(store), markdown, "bench_crypto");
    benchmark::Shutdown();
    return 0;
}
