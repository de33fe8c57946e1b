// Our code-page layer for Linux. UTF-8 and UTF-7 are converted here by hand; the double-byte
// pages 936 and 950 go through iconv, one conversion descriptor per call (so any number of
// threads may convert at once), with the Windows answers filled in where iconv fails: the
// private-use pairs, the single bytes 0x80 and 0xFF, and "?" for every invalid or cut
// sequence. The replacement rules were measured against the Windows functions.
#include "platform/code_page.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include <iconv.h>

#include "platform/linux/code_page_tables.h"

namespace velmora {
namespace platform {
namespace {

constexpr char16_t kReplacementUnit = 0xFFFD;
constexpr int64_t kMaxResult = 0x7FFFFFFF;

// Collects converted units (or bytes): writes them while there is room, counts them always.
// A sink without capacity only counts; one whose capacity is exceeded fails.
template <typename Unit>
class Sink {
public:
    Sink(Unit* out, int capacity) : m_out(out), m_capacity(out != nullptr ? capacity : 0) {}

    void Put(Unit unit) {
        if (m_capacity > 0) {
            if (m_count >= m_capacity) {
                m_overflow = true;
                return;
            }
            m_out[m_count] = unit;
        }
        ++m_count;
    }

    // count units at once: the same as count calls of Put.
    void PutRun(const Unit* units, int64_t count) {
        if (m_capacity > 0) {
            if (m_count + count > m_capacity) {
                m_overflow = true;
                return;
            }
            std::memcpy(m_out + m_count, units, static_cast<size_t>(count) * sizeof(Unit));
        }
        m_count += count;
    }

    bool Failed() const { return m_overflow || m_count > kMaxResult; }
    int Result() const { return Failed() ? 0 : static_cast<int>(m_count); }

private:
    Unit* m_out;
    int64_t m_capacity;
    int64_t m_count = 0;
    bool m_overflow = false;
};

using WideSink = Sink<char16_t>;
using ByteSink = Sink<char>;

bool IsContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// One character of UTF-8 at in[*i] (*i < n) to UTF-16, moving *i past it: its units in
// units, their number the result (1 or 2). An invalid lead byte gives one U+FFFD; a valid
// lead followed by too few continuation bytes gives one U+FFFD for what was read; a second
// byte outside the range its lead allows (overlong forms, surrogates, beyond U+10FFFF) ends
// the sequence after itself.
int DecodeUtf8Char(const unsigned char* in, int64_t n, int64_t* i, char16_t* units) {
    const unsigned char lead = in[(*i)++];
    if (lead < 0x80) {
        units[0] = lead;
        return 1;
    }
    int need;
    uint32_t value;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        value = lead & 0x0Fu;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        value = lead & 0x07u;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        units[0] = kReplacementUnit;
        return 1;
    }
    for (int k = 0; k < need; ++k) {
        if (*i >= n || !IsContinuation(in[*i])) {
            units[0] = kReplacementUnit;
            return 1;
        }
        const unsigned char b = in[(*i)++];
        if (k == 0 && (b < low || b > high)) {
            units[0] = kReplacementUnit;
            return 1;
        }
        value = (value << 6) | (b & 0x3Fu);
    }
    if (value >= 0x10000) {
        value -= 0x10000;
        units[0] = static_cast<char16_t>(0xD800 + (value >> 10));
        units[1] = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
        return 2;
    }
    units[0] = static_cast<char16_t>(value);
    return 1;
}

// UTF-8 to UTF-16, one character after the other.
void DecodeUtf8(const unsigned char* in, int64_t n, WideSink& sink) {
    int64_t i = 0;
    while (i < n && !sink.Failed()) {
        char16_t units[2];
        const int count = DecodeUtf8Char(in, n, &i, units);
        for (int k = 0; k < count; ++k)
            sink.Put(units[k]);
    }
}

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
void EncodeUtf8(const char16_t* in, int64_t n, ByteSink& sink) {
    for (int64_t i = 0; i < n && !sink.Failed(); ++i) {
        uint32_t value = in[i];
        if (value >= 0xD800 && value <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF) {
            value = 0x10000 + ((value - 0xD800) << 10) + (in[i + 1] - 0xDC00u);
            ++i;
        } else if (value >= 0xD800 && value <= 0xDFFF) {
            value = kReplacementUnit;
        }
        if (value < 0x80) {
            sink.Put(static_cast<char>(value));
        } else if (value < 0x800) {
            sink.Put(static_cast<char>(0xC0 | (value >> 6)));
            sink.Put(static_cast<char>(0x80 | (value & 0x3F)));
        } else if (value < 0x10000) {
            sink.Put(static_cast<char>(0xE0 | (value >> 12)));
            sink.Put(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
            sink.Put(static_cast<char>(0x80 | (value & 0x3F)));
        } else {
            sink.Put(static_cast<char>(0xF0 | (value >> 18)));
            sink.Put(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
            sink.Put(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
            sink.Put(static_cast<char>(0x80 | (value & 0x3F)));
        }
    }
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(unsigned char b) {
    if (b >= 'A' && b <= 'Z')
        return b - 'A';
    if (b >= 'a' && b <= 'z')
        return b - 'a' + 26;
    if (b >= '0' && b <= '9')
        return b - '0' + 52;
    if (b == '+')
        return 62;
    if (b == '/')
        return 63;
    return -1;
}

// Characters that Windows writes directly in UTF-7: letters, digits, ' ( ) , - . / : ?,
// space, tab, carriage return and line feed. Everything else goes into a base64 run.
bool IsUtf7Direct(char16_t unit) {
    if (unit >= 0x80)
        return false;
    const char c = static_cast<char>(unit);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return std::strchr("'(),-./:? \t\r\n", c) != nullptr && c != '\0';
}

// UTF-7 to UTF-16. "+-" is a plus sign; "+" opens a base64 run that any other byte ends
// ("-" is then dropped); leftover bits of a run are dropped. Other bytes stand for
// themselves, those from 0x80 up as U+0080 to U+00FF.
void DecodeUtf7(const unsigned char* in, int64_t n, WideSink& sink) {
    int64_t i = 0;
    while (i < n && !sink.Failed()) {
        const unsigned char b = in[i++];
        if (b != '+') {
            sink.Put(b);
            continue;
        }
        if (i < n && in[i] == '-') {
            sink.Put(u'+');
            ++i;
            continue;
        }
        uint32_t bits = 0;
        int bitCount = 0;
        while (i < n) {
            const int v = Base64Value(in[i]);
            if (v < 0) {
                if (in[i] == '-')
                    ++i;
                break;
            }
            ++i;
            bits = (bits << 6) | static_cast<uint32_t>(v);
            bitCount += 6;
            if (bitCount >= 16) {
                bitCount -= 16;
                sink.Put(static_cast<char16_t>((bits >> bitCount) & 0xFFFF));
            }
        }
    }
}

// UTF-16 to UTF-7 as Windows writes it: "+" as "+-", a base64 run for every stretch of other
// characters, always closed by "-".
void EncodeUtf7(const char16_t* in, int64_t n, ByteSink& sink) {
    int64_t i = 0;
    while (i < n && !sink.Failed()) {
        const char16_t unit = in[i];
        if (unit == u'+') {
            sink.Put('+');
            sink.Put('-');
            ++i;
            continue;
        }
        if (IsUtf7Direct(unit)) {
            sink.Put(static_cast<char>(unit));
            ++i;
            continue;
        }
        sink.Put('+');
        uint32_t bits = 0;
        int bitCount = 0;
        while (i < n && in[i] != u'+' && !IsUtf7Direct(in[i])) {
            bits = (bits << 16) | in[i++];
            bitCount += 16;
            while (bitCount >= 6) {
                bitCount -= 6;
                sink.Put(kBase64[(bits >> bitCount) & 0x3F]);
            }
        }
        if (bitCount > 0) {
            sink.Put(kBase64[(bits << (6 - bitCount)) & 0x3F]);
        }
        sink.Put('-');
    }
}

// What a double-byte page gives where iconv has no answer.
struct DoubleBytePage {
    const char* iconvName;
    char16_t byte80;  // the single byte 0x80
    char16_t byteFF;  // the single byte 0xFF
    const PrivateUseTable* privateUse;
    const BestFitTable* bestFit;
};

const DoubleBytePage kCp936 = {"CP936", 0x20AC, 0xF8F5, &kCp936PrivateUseTable,
                               &kCp936BestFitTable};
const DoubleBytePage kCp950 = {"CP950", 0x0080, 0xF8F8, &kCp950PrivateUseTable,
                               &kCp950BestFitTable};

const DoubleBytePage* FindDoubleBytePage(int codePage) {
    if (codePage == kCodePageGbk)
        return &kCp936;
    if (codePage == kCodePageBig5)
        return &kCp950;
    return nullptr;
}

// Closes an iconv descriptor on every exit.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (Valid())
            iconv_close(m_cd);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// The unit of a byte pair that iconv did not convert: a private-use unit or "?".
char16_t DecodeUnknownPair(const DoubleBytePage& page, unsigned pair) {
    const PrivateUseTable& table = *page.privateUse;
    for (int k = 0; k < table.count; ++k) {
        const PrivateUseRun& run = table.runs[k];
        if (pair >= run.firstPair && pair < static_cast<unsigned>(run.firstPair + run.count)) {
            return static_cast<char16_t>(run.firstUnit + (pair - run.firstPair));
        }
    }
    return u'?';
}

// Converts the characters in [begin, end) with iconv; at a byte it refuses, a lead byte
// 0x81..0xFE takes the byte after it (unless that is the end or a zero byte) and the pair
// becomes a private-use unit or "?".
void DecodeDoubleByteRun(const DoubleBytePage& page, iconv_t cd, const unsigned char* in,
                         int64_t begin, int64_t end, WideSink& sink) {
    int64_t pos = begin;
    while (pos < end && !sink.Failed()) {
        char chunk[1024];
        char* inPtr = const_cast<char*>(reinterpret_cast<const char*>(in + pos));
        size_t inLeft = static_cast<size_t>(end - pos);
        char* outPtr = chunk;
        size_t outLeft = sizeof(chunk);
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        const int error = r == static_cast<size_t>(-1) ? errno : 0;
        const size_t produced = sizeof(chunk) - outLeft;
        for (size_t k = 0; k + 1 < produced; k += 2) {
            sink.Put(static_cast<char16_t>(static_cast<unsigned char>(chunk[k]) |
                                           (static_cast<unsigned char>(chunk[k + 1]) << 8)));
        }
        pos = end - static_cast<int64_t>(inLeft);
        if (error == 0 || error == E2BIG || pos >= end)
            continue;
        const unsigned char b = in[pos];
        if (b == 0x80) {
            sink.Put(page.byte80);
            ++pos;
        } else if (b == 0xFF) {
            sink.Put(page.byteFF);
            ++pos;
        } else if (b >= 0x81 && b <= 0xFE && pos + 1 < end && in[pos + 1] != 0) {
            sink.Put(DecodeUnknownPair(page, b * 256u + in[pos + 1]));
            pos += 2;
        } else {
            sink.Put(u'?');
            ++pos;
        }
    }
}

// Double-byte page to UTF-16. ASCII bytes stand for themselves; each stretch of other
// characters (a lead byte always with the byte after it) goes through iconv.
bool DecodeDoubleByte(const DoubleBytePage& page, const unsigned char* in, int64_t n,
                      WideSink& sink) {
    IconvHandle cd("UTF-16LE", page.iconvName);
    if (!cd.Valid())
        return false;
    int64_t pos = 0;
    while (pos < n && !sink.Failed()) {
        if (in[pos] < 0x80) {
            sink.Put(in[pos++]);
            continue;
        }
        int64_t end = pos;
        while (end < n && in[end] >= 0x80)
            end += (in[end] >= 0x81 && in[end] <= 0xFE && end + 1 < n) ? 2 : 1;
        if (end > n)
            end = n;
        DecodeDoubleByteRun(page, cd.Get(), in, pos, end, sink);
        pos = end;
    }
    return true;
}

// Bytes of a unit that iconv did not convert: a private-use pair, 0x80 / 0xFF, a best-fit
// look-alike, or "?".
void EncodeUnknownUnit(const DoubleBytePage& page, char16_t unit, ByteSink& sink) {
    const PrivateUseTable& table = *page.privateUse;
    for (int k = 0; k < table.count; ++k) {
        const PrivateUseRun& run = table.runs[k];
        if (unit >= run.firstUnit && unit < run.firstUnit + run.count) {
            const unsigned pair = static_cast<unsigned>(run.firstPair + (unit - run.firstUnit));
            sink.Put(static_cast<char>(pair >> 8));
            sink.Put(static_cast<char>(pair & 0xFF));
            return;
        }
    }
    if (unit == page.byteFF) {
        sink.Put(static_cast<char>(0xFF));
        return;
    }
    if (unit == page.byte80) {
        sink.Put(static_cast<char>(0x80));
        return;
    }
    const BestFitTable& fits = *page.bestFit;
    int low = 0, high = fits.count;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (fits.entries[mid].unit < unit) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    if (low < fits.count && fits.entries[low].unit == unit) {
        const unsigned bytes = fits.entries[low].bytes;
        if (bytes >= 0x100)
            sink.Put(static_cast<char>(bytes >> 8));
        sink.Put(static_cast<char>(bytes & 0xFF));
        return;
    }
    sink.Put('?');
}

// Units for which Windows' Big5 picks another of two byte pairs than iconv does; 0 for
// every other unit.
unsigned Big5PreferredPair(char16_t unit) {
    switch (unit) {
    case 0x2550: return 0xF9F9;
    case 0x255E: return 0xF9E9;
    case 0x2561: return 0xF9EB;
    case 0x256A: return 0xF9EA;
    default: return 0;
    }
}

// UTF-16 to a double-byte page, in stretches: ASCII, surrogates (which these pages cannot
// hold) and the units with a Windows preference are handled here, everything else by iconv.
void EncodeDoubleByteWith(const DoubleBytePage& page, iconv_t cd, const char16_t* in, int64_t n,
                          ByteSink& sink) {
    const bool big5 = &page == &kCp950;
    int64_t i = 0;
    while (i < n && !sink.Failed()) {
        const char16_t unit = in[i];
        if (unit < 0x80) {
            sink.Put(static_cast<char>(unit));
            ++i;
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            sink.Put('?');
            ++i;
            continue;
        }
        const unsigned preferred = big5 ? Big5PreferredPair(unit) : 0;
        if (preferred != 0) {
            sink.Put(static_cast<char>(preferred >> 8));
            sink.Put(static_cast<char>(preferred & 0xFF));
            ++i;
            continue;
        }
        // A stretch of ordinary units, as little-endian bytes.
        char input[512];
        int units = 0;
        while (i + units < n && units < static_cast<int>(sizeof(input) / 2)) {
            const char16_t u = in[i + units];
            if (u < 0x80 || (u >= 0xD800 && u <= 0xDFFF) || (big5 && Big5PreferredPair(u) != 0)) {
                break;
            }
            input[2 * units] = static_cast<char>(u & 0xFF);
            input[2 * units + 1] = static_cast<char>(u >> 8);
            ++units;
        }
        char* inPtr = input;
        size_t inLeft = static_cast<size_t>(units) * 2;
        while (inLeft > 0 && !sink.Failed()) {
            char chunk[1024];
            char* outPtr = chunk;
            size_t outLeft = sizeof(chunk);
            const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
            const int error = r == static_cast<size_t>(-1) ? errno : 0;
            for (char* p = chunk; p < outPtr; ++p)
                sink.Put(*p);
            if (error == 0 || error == E2BIG || inLeft < 2)
                continue;
            const char16_t bad = static_cast<char16_t>(static_cast<unsigned char>(inPtr[0]) |
                                                       (static_cast<unsigned char>(inPtr[1]) << 8));
            EncodeUnknownUnit(page, bad, sink);
            inPtr += 2;
            inLeft -= 2;
        }
        i += units;
    }
}

bool EncodeDoubleByte(const DoubleBytePage& page, const char16_t* in, int64_t n, ByteSink& sink) {
    IconvHandle cd(page.iconvName, "UTF-16LE");
    if (!cd.Valid())
        return false;
    EncodeDoubleByteWith(page, cd.Get(), in, n, sink);
    return true;
}

// ---- Conversions between UTF-8 and a double-byte page without UTF-16 in between ----
//
// Each character of these conversions gives its bytes whatever stands around it: ASCII
// stands for itself, a UTF-8 sequence decodes to the same units anywhere, a double-byte
// page encodes each unit on its own, and a lead byte with the byte after it decodes as one
// pair. So a conversion may go character by character, with each character's answer
// remembered for the rest of the text: iconv is asked once for each character not seen
// before, through one descriptor for the whole call. What does not go character by
// character (a double-byte text with a single byte 0x80 or 0xFF, a lead byte at the end or
// before a zero byte, a pair that decodes to a surrogate) takes the way through UTF-16.

enum class FastResult { kDone, kIrregular, kNoConverter };

// Opens an iconv descriptor the first time it is needed; closes it at the end.
class LazyIconv {
public:
    LazyIconv(const char* to, const char* from) : m_to(to), m_from(from) {}
    ~LazyIconv() {
        if (m_cd != None())
            iconv_close(m_cd);
    }
    LazyIconv(const LazyIconv&) = delete;
    LazyIconv& operator=(const LazyIconv&) = delete;
    // The descriptor, or None() when it cannot be opened.
    iconv_t Get() {
        if (m_cd == None() && !m_tried) {
            m_tried = true;
            m_cd = iconv_open(m_to, m_from);
        }
        return m_cd;
    }
    static iconv_t None() { return reinterpret_cast<iconv_t>(-1); }

private:
    const char* m_to;
    const char* m_from;
    iconv_t m_cd = None();
    bool m_tried = false;
};

constexpr int kMemoSlots = 2048;  // a power of two

// Clears a memo that may hold characters of deciphered text.
void ClearMemo(void* memo, size_t size) { explicit_bzero(memo, size); }

// The bytes of single units (from 0x80 up) in a double-byte page, as EncodeDoubleByte gives
// them, remembered in a direct-mapped table.
class UnitEncoder {
public:
    explicit UnitEncoder(const DoubleBytePage& page)
        : m_page(page), m_iconv(page.iconvName, "UTF-16LE") {
        std::memset(m_key, 0, sizeof(m_key));
    }
    ~UnitEncoder() {
        ClearMemo(m_key, sizeof(m_key));
        ClearMemo(m_length, sizeof(m_length));
        ClearMemo(m_bytes, sizeof(m_bytes));
    }
    UnitEncoder(const UnitEncoder&) = delete;
    UnitEncoder& operator=(const UnitEncoder&) = delete;

    FastResult Put(char16_t unit, ByteSink& sink) {
        const unsigned slot = unit & (kMemoSlots - 1);
        if (m_key[slot] != unit) {
            const iconv_t cd = m_iconv.Get();
            if (cd == LazyIconv::None())
                return FastResult::kNoConverter;
            char bytes[4];
            ByteSink one(bytes, sizeof(bytes));
            EncodeDoubleByteWith(m_page, cd, &unit, 1, one);
            const int length = one.Result();
            if (length < 1 || length > 2)
                return FastResult::kIrregular;
            m_key[slot] = unit;
            m_length[slot] = static_cast<unsigned char>(length);
            m_bytes[slot][0] = bytes[0];
            m_bytes[slot][1] = bytes[1];
        }
        sink.PutRun(m_bytes[slot], m_length[slot]);
        return FastResult::kDone;
    }

private:
    char16_t m_key[kMemoSlots];  // 0: empty (no unit below 0x80 is asked for)
    unsigned char m_length[kMemoSlots];
    char m_bytes[kMemoSlots][2];
    const DoubleBytePage& m_page;
    LazyIconv m_iconv;
};

// The unit of a lead byte and the byte after it (not zero), as DecodeDoubleByte gives it,
// remembered in a direct-mapped table.
class PairDecoder {
public:
    explicit PairDecoder(const DoubleBytePage& page)
        : m_page(page), m_iconv("UTF-16LE", page.iconvName) {
        std::memset(m_key, 0, sizeof(m_key));
    }
    ~PairDecoder() {
        ClearMemo(m_key, sizeof(m_key));
        ClearMemo(m_unit, sizeof(m_unit));
    }
    PairDecoder(const PairDecoder&) = delete;
    PairDecoder& operator=(const PairDecoder&) = delete;

    // The unit in *unit; kIrregular when the pair does not give one unit.
    FastResult Get(unsigned char lead, unsigned char trail, char16_t* unit) {
        const unsigned pair = lead * 256u + trail;
        const unsigned slot = (pair ^ (pair >> 7)) & (kMemoSlots - 1);
        if (m_key[slot] != pair) {
            const iconv_t cd = m_iconv.Get();
            if (cd == LazyIconv::None())
                return FastResult::kNoConverter;
            const unsigned char bytes[2] = {lead, trail};
            char16_t units[4];
            WideSink one(units, 4);
            DecodeDoubleByteRun(m_page, cd, bytes, 0, 2, one);
            if (one.Result() != 1)
                return FastResult::kIrregular;
            m_key[slot] = static_cast<uint16_t>(pair);
            m_unit[slot] = units[0];
        }
        *unit = m_unit[slot];
        return FastResult::kDone;
    }

private:
    uint16_t m_key[kMemoSlots];  // 0: empty (every pair has a lead byte from 0x81 up)
    char16_t m_unit[kMemoSlots];
    const DoubleBytePage& m_page;
    LazyIconv m_iconv;
};

// The number of bytes below 0x80 from in[i] on, before n.
int64_t AsciiRun(const unsigned char* in, int64_t i, int64_t n) {
    const int64_t start = i;
    while (i + 8 <= n) {
        uint64_t word;
        std::memcpy(&word, in + i, sizeof(word));
        if ((word & 0x8080808080808080ull) != 0)
            break;
        i += 8;
    }
    while (i < n && in[i] < 0x80)
        ++i;
    return i - start;
}

FastResult Utf8ToDoubleByte(const DoubleBytePage& page, const unsigned char* in, int64_t n,
                            ByteSink& sink) {
    UnitEncoder encoder(page);
    int64_t i = 0;
    while (i < n && !sink.Failed()) {
        if (in[i] < 0x80) {
            const int64_t run = AsciiRun(in, i, n);
            sink.PutRun(reinterpret_cast<const char*>(in + i), run);
            i += run;
            continue;
        }
        char16_t units[2];
        const int count = DecodeUtf8Char(in, n, &i, units);
        for (int k = 0; k < count; ++k) {
            const FastResult put = encoder.Put(units[k], sink);
            if (put != FastResult::kDone)
                return put;
        }
    }
    return FastResult::kDone;
}

void PutUtf8(char16_t unit, ByteSink& sink) {
    char bytes[3];
    int length;
    if (unit < 0x80) {
        bytes[0] = static_cast<char>(unit);
        length = 1;
    } else if (unit < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (unit >> 6));
        bytes[1] = static_cast<char>(0x80 | (unit & 0x3F));
        length = 2;
    } else {
        bytes[0] = static_cast<char>(0xE0 | (unit >> 12));
        bytes[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (unit & 0x3F));
        length = 3;
    }
    sink.PutRun(bytes, length);
}

FastResult DoubleByteToUtf8(const DoubleBytePage& page, const unsigned char* in, int64_t n,
                            ByteSink& sink) {
    PairDecoder decoder(page);
    int64_t i = 0;
    while (i < n && !sink.Failed()) {
        const unsigned char b = in[i];
        if (b < 0x80) {
            const int64_t run = AsciiRun(in, i, n);
            sink.PutRun(reinterpret_cast<const char*>(in + i), run);
            i += run;
            continue;
        }
        if (b < 0x81 || b > 0xFE || i + 1 >= n || in[i + 1] == 0)
            return FastResult::kIrregular;
        char16_t unit;
        const FastResult got = decoder.Get(b, in[i + 1], &unit);
        if (got != FastResult::kDone)
            return got;
        if (unit >= 0xD800 && unit <= 0xDFFF)
            return FastResult::kIrregular;  // UTF-8 would join it with a neighbour
        PutUtf8(unit, sink);
        i += 2;
    }
    return FastResult::kDone;
}

}  // namespace

int MultiByteToWide(int codePage, const char* text, int length, char16_t* wide, int capacity) {
    if (text == nullptr || length == 0 || capacity < 0 || (capacity > 0 && wide == nullptr)) {
        return 0;
    }
    const int64_t n = length < 0 ? static_cast<int64_t>(std::strlen(text)) + 1 : length;
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    WideSink sink(wide, capacity);
    if (codePage == kCodePageUtf8) {
        DecodeUtf8(in, n, sink);
    } else if (codePage == kCodePageUtf7) {
        DecodeUtf7(in, n, sink);
    } else if (const DoubleBytePage* page = FindDoubleBytePage(codePage)) {
        if (!DecodeDoubleByte(*page, in, n, sink))
            return 0;
    } else {
        return 0;
    }
    return sink.Result();
}

int WideToMultiByte(int codePage, const char16_t* wide, int length, char* text, int capacity) {
    if (wide == nullptr || length == 0 || capacity < 0 || (capacity > 0 && text == nullptr)) {
        return 0;
    }
    int64_t n = length;
    if (length < 0) {
        n = 0;
        while (wide[n] != 0)
            ++n;
        ++n;
    }
    ByteSink sink(text, capacity);
    if (codePage == kCodePageUtf8) {
        EncodeUtf8(wide, n, sink);
    } else if (codePage == kCodePageUtf7) {
        EncodeUtf7(wide, n, sink);
    } else if (const DoubleBytePage* page = FindDoubleBytePage(codePage)) {
        if (!EncodeDoubleByte(*page, wide, n, sink))
            return 0;
    } else {
        return 0;
    }
    return sink.Result();
}

int ConvertMultiByte(int fromCodePage, const char* text, int length, int toCodePage, char* out,
                     int capacity) {
    if (text == nullptr || length <= 0 || capacity < 0 || (capacity > 0 && out == nullptr)) {
        return 0;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    FastResult fast = FastResult::kIrregular;
    ByteSink sink(out, capacity);
    if (fromCodePage == kCodePageUtf8) {
        if (const DoubleBytePage* page = FindDoubleBytePage(toCodePage))
            fast = Utf8ToDoubleByte(*page, in, length, sink);
    } else if (toCodePage == kCodePageUtf8) {
        if (const DoubleBytePage* page = FindDoubleBytePage(fromCodePage))
            fast = DoubleByteToUtf8(*page, in, length, sink);
    }
    if (fast == FastResult::kDone)
        return sink.Result();
    if (fast == FastResult::kNoConverter)
        return 0;

    // Through UTF-16: a text of n bytes never decodes to more than n units.
    char16_t* wide = new (std::nothrow) char16_t[static_cast<size_t>(length)];
    if (wide == nullptr)
        return -1;
    const int units = MultiByteToWide(fromCodePage, text, length, wide, length);
    const int n = units > 0 ? WideToMultiByte(toCodePage, wide, units, out, capacity) : 0;
    ClearMemo(wide, static_cast<size_t>(length) * sizeof(char16_t));
    delete[] wide;
    return n;
}

bool IsLeadByte(int codePage, unsigned char b) {
    return FindDoubleBytePage(codePage) != nullptr && b >= 0x81 && b <= 0xFE;
}

}  // namespace platform
}  // namespace velmora
