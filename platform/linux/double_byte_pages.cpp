#include "platform/linux/double_byte_pages.h"

#include <cerrno>
#include <cstring>

#include "platform/code_page.h"

namespace velmora {
namespace platform {
namespace conversion {

namespace {

const DoubleBytePage kCp936 = {"CP936", 0x20AC, 0xF8F5, &kCp936PrivateUseTable,
                               &kCp936BestFitTable};
const DoubleBytePage kCp950 = {"CP950", 0x0080, 0xF8F8, &kCp950PrivateUseTable,
                               &kCp950BestFitTable};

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

}  // namespace

const DoubleBytePage* FindDoubleBytePage(int codePage) {
    if (codePage == kCodePageGbk)
        return &kCp936;
    if (codePage == kCodePageBig5)
        return &kCp950;
    return nullptr;
}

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

}  // namespace conversion
}  // namespace platform
}  // namespace velmora
