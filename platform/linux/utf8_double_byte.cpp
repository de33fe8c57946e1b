#include "platform/linux/utf8_double_byte.h"

#include <cstring>

#include "platform/linux/unicode_forms.h"

namespace velmora {
namespace platform {
namespace conversion {

namespace {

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

}  // namespace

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

}  // namespace conversion
}  // namespace platform
}  // namespace velmora
