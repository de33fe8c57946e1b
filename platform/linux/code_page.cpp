// Our code-page layer for Linux. UTF-8 and UTF-7 are converted here by hand; the double-byte
// pages 936 and 950 go through iconv, one conversion descriptor per call (so any number of
// threads may convert at once), with the Windows answers filled in where iconv fails: the
// private-use pairs, the single bytes 0x80 and 0xFF, and "?" for every invalid or cut
// sequence. The replacement rules were measured against the Windows functions.
#include "platform/code_page.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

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

// UTF-8 to UTF-16. An invalid lead byte gives one U+FFFD; a valid lead followed by too few
// continuation bytes gives one U+FFFD for what was read; a second byte outside the range its
// lead allows (overlong forms, surrogates, beyond U+10FFFF) ends the sequence after itself.
void DecodeUtf8(const unsigned char* in, int64_t n, WideSink& sink) {
    int64_t i = 0;
    while (i < n && !sink.Failed()) {
        const unsigned char lead = in[i++];
        if (lead < 0x80) {
            sink.Put(lead);
            continue;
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
            sink.Put(kReplacementUnit);
            continue;
        }
        bool valid = true;
        for (int k = 0; k < need; ++k) {
            if (i >= n || !IsContinuation(in[i])) {
                valid = false;
                break;
            }
            const unsigned char b = in[i++];
            if (k == 0 && (b < low || b > high)) {
                valid = false;
                break;
            }
            value = (value << 6) | (b & 0x3Fu);
        }
        if (!valid) {
            sink.Put(kReplacementUnit);
        } else if (value >= 0x10000) {
            value -= 0x10000;
            sink.Put(static_cast<char16_t>(0xD800 + (value >> 10)));
            sink.Put(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
        } else {
            sink.Put(static_cast<char16_t>(value));
        }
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
bool EncodeDoubleByte(const DoubleBytePage& page, const char16_t* in, int64_t n, ByteSink& sink) {
    IconvHandle cd(page.iconvName, "UTF-16LE");
    if (!cd.Valid())
        return false;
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
            const size_t r = iconv(cd.Get(), &inPtr, &inLeft, &outPtr, &outLeft);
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
    return true;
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

bool IsLeadByte(int codePage, unsigned char b) {
    return FindDoubleBytePage(codePage) != nullptr && b >= 0x81 && b <= 0xFE;
}

}  // namespace platform
}  // namespace velmora
