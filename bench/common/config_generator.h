// Generates broker configuration documents of a chosen shape or size: root
// "ProfileOfSystem", "Classification" with "ITEM" classifications, each holding
// "Misc"/"Option" and the sections "Site", "VipSite", "VipSite2", "LoginMode",
// "SecurityMode" and "Branch" with "ITEM" records. Values are attributes only. The text is
// in the writer's layout (tabs, CR LF) and in code page 936: names carry GBK characters.
// Deterministic: the same shape always gives the same bytes.
#ifndef VELMORA_BENCH_COMMON_CONFIG_GENERATOR_H
#define VELMORA_BENCH_COMMON_CONFIG_GENERATOR_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace velmora {
namespace bench {

// Builds a synthetic XML document in one string, sized by ConfigShape. GenerateConfigDocument
// seeds one Lcg and passes it by reference to the helpers, so adding, dropping or reordering a
// draw changes the values that follow. Nothing tracks nesting: the caller must pair Open and Close
// with the same name and depth. GenerateConfigDocumentOfSize runs the generator on two tiny shapes
// to measure growth per record, then once more for the result.
struct ConfigShape {
    int classifications = 1;
    int recordsPerSection = 10;
    bool declaration = true;  // begin with <?xml version="1.0" encoding="UTF-8"?>
    uint32_t seed = 1;
};

namespace detail {

class Lcg {
public:
    // Moves neighbouring seeds far apart, wrapping modulo 2^32: seed 0 gives state 1, seed 1 gives
    // 2654435762.
    explicit Lcg(uint32_t seed) : m_state(seed * 2654435761u + 1u) {}
    uint32_t Next() {
        m_state = m_state * 1664525u + 1013904223u;
        // With a power-of-two modulus the low bits repeat quickly; the lowest one just alternates,
        // and so would Below(2). Dropping eight bits leaves values from 0 to 16777215.
        return m_state >> 8;
    }
    // Gives 0 to n - 1; for n = 0 it returns 0 without dividing or advancing the state.
    uint32_t Below(uint32_t n) { return n == 0 ? 0 : Next() % n; }

private:
    uint32_t m_state;
};

// The value goes in unescaped, so callers must pass text without a double quote, ampersand or
// less-than sign. The leading space lets the result follow an element name directly.
inline void Attr(std::string& out, const char* name, const std::string& value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

inline std::string Num(long long v) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%lld", v);
    return buf;
}

// A few GBK characters ("ZhongXin", "GuoTai", "ZhengQuan", "KeHu") to mix into names.
inline std::string Gbk(Lcg& rng) {
    static const char* const kWords[] = {"\xD6\xD0\xD0\xC5", "\xB9\xFA\xCC\xA9", "\xD6\xA4\xC8\xAF",
                                         "\xBF\xCD\xBB\xA7"};
    return kWords[rng.Below(4)];
}

// attrs must be empty or start with a space, as Attr builds it. A negative depth would become a
// huge tab count in the cast.
inline void Open(std::string& out, int depth, const char* name, const std::string& attrs) {
    out.append(static_cast<size_t>(depth), '\t');
    out += '<';
    out += name;
    out += attrs;
    out += ">\r\n";
}

inline void Close(std::string& out, int depth, const char* name) {
    out.append(static_cast<size_t>(depth), '\t');
    out += "</";
    out += name;
    out += ">\r\n";
}

inline void Empty(std::string& out, int depth, const char* name, const std::string& attrs) {
    out.append(static_cast<size_t>(depth), '\t');
    out += '<';
    out += name;
    out += attrs;
    out += "/>\r\n";
}

inline void HostSection(std::string& out, const char* section, int records, Lcg& rng) {
    if (records <= 0) {
        Empty(out, 3, section, "");
        return;
    }
    Open(out, 3, section, "");
    for (int i = 0; i < records; ++i) {
        std::string a;
        Attr(a, "Name", Gbk(rng) + Gbk(rng) + "-" + section + Num(i));
        // The first number runs from 10 to 209 and the last from 1 to 254, so neither is 0 or 255.
        Attr(a, "Address",
             Num(10 + rng.Below(200)) + "." + Num(rng.Below(256)) + "." + Num(rng.Below(256)) +
                 "." + Num(1 + rng.Below(254)));
        Attr(a, "Port", Num(7708 + rng.Below(100)));
        Attr(a, "Weight", Num(rng.Below(100)));
        Attr(a, "TradVer", rng.Below(2) ? "YES" : "NO");
        // Gives -1 to 3. The cast comes before the subtraction because an unsigned 0 - 1 would
        // wrap to 4294967295.
        Attr(a, "HostType", Num(static_cast<long long>(rng.Below(5)) - 1));
        Attr(a, "yybids",
             Num(rng.Below(1000)) + "," + Num(rng.Below(1000)) + "," + Num(rng.Below(1000)));
        Attr(a, "areas", Num(rng.Below(40)) + "," + Num(rng.Below(40)));
        Empty(out, 4, "ITEM", a);
    }
    Close(out, 3, section);
}

}  // namespace detail

// The document of the given shape.
inline std::string GenerateConfigDocument(const ConfigShape& shape) {
    using namespace detail;
    Lcg rng(shape.seed);
    std::string out;
    if (shape.declaration)
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    Open(out, 0, "ProfileOfSystem", "");
    if (shape.classifications <= 0) {
        Empty(out, 1, "Classification", "");
        // The early return skips the closing lines at the end, so the root is closed here.
        Close(out, 0, "ProfileOfSystem");
        return out;
    }
    Open(out, 1, "Classification", "");
    const int n = shape.recordsPerSection;
    for (int c = 0; c < shape.classifications; ++c) {
        std::string a;
        Attr(a, "ClassificationName", Gbk(rng) + Gbk(rng) + Num(c));
        Attr(a, "QsTag", "QS" + Num(c));
        Open(out, 2, "ITEM", a);

        Open(out, 3, "Misc", "");
        std::string o;
        const char* const kOptionKeys[] = {"SwapCombo",    "ColorYzm",       "ZJZHMaxLen",
                                           "MustDigitPwd", "MustAccountLen", "MaxAccountLen",
                                           "AqfsCombo"};
        for (const char* key : kOptionKeys)
            Attr(o, key, Num(rng.Below(20)));
        Attr(o, "AuthPassInfo", Gbk(rng) + Gbk(rng) + "'auth'" + Num(c));
        Attr(o, "VipXMB", Num(rng.Below(2)));
        Attr(o, "HasCXMode", Num(rng.Below(2)));
        Attr(o, "MustTXMM", Num(rng.Below(2)));
        Empty(out, 4, "Option", o);
        Close(out, 3, "Misc");

        HostSection(out, "Site", n, rng);
        HostSection(out, "VipSite", n, rng);
        HostSection(out, "VipSite2", n, rng);

        // A section without records is an empty-element tag, as the writer gives it.
        if (n <= 0) {
            Empty(out, 3, "LoginMode", "");
            Empty(out, 3, "SecurityMode", "");
            Empty(out, 3, "Branch", "");
            // continue skips the end of the loop body, so this ITEM has to be closed first.
            Close(out, 2, "ITEM");
            continue;
        }
        Open(out, 3, "LoginMode", "");
        for (int i = 0; i < n; ++i) {
            std::string r;
            Attr(r, "AccountType", Num(i));
            Attr(r, "Prompt", Gbk(rng) + Num(i));
            Attr(r, "HostType", Num(rng.Below(4)));
            Empty(out, 4, "ITEM", r);
        }
        Close(out, 3, "LoginMode");

        Open(out, 3, "SecurityMode", "");
        for (int i = 0; i < n; ++i) {
            std::string r;
            Attr(r, "SecurityType", Num(i));
            Attr(r, "Prompt", Gbk(rng) + Gbk(rng));
            Empty(out, 4, "ITEM", r);
        }
        Close(out, 3, "SecurityMode");

        Open(out, 3, "Branch", "");
        for (int i = 0; i < n; ++i) {
            std::string r;
            // Stays at four digits: 1000 to 9999, then 1000 again at i = 9000, so IDs repeat in
            // longer sections.
            Attr(r, "ID", Num(1000 + i % 9000));
            Attr(r, "AutoFill", rng.Below(2) ? "1" : "0");
            Attr(r, "Name", Gbk(rng) + Gbk(rng) + Num(i));
            Attr(r, "NoPrefix", Num(rng.Below(2)));
            Attr(r, "HostType", Num(rng.Below(4)));
            Attr(r, "Prefix", Num(rng.Below(100000)));
            Empty(out, 4, "ITEM", r);
        }
        Close(out, 3, "Branch");

        Close(out, 2, "ITEM");
    }
    Close(out, 1, "Classification");
    Close(out, 0, "ProfileOfSystem");
    return out;
}

// A document of about targetBytes (at least one record per section): the records per
// section grow until the text reaches the target.
inline std::string GenerateConfigDocumentOfSize(size_t targetBytes, int classifications = 1,
                                                uint32_t seed = 1) {
    ConfigShape shape;
    shape.classifications = classifications < 1 ? 1 : classifications;
    shape.seed = seed;
    shape.recordsPerSection = 1;
    const size_t one = GenerateConfigDocument(shape).size();
    shape.recordsPerSection = 2;
    const size_t two = GenerateConfigDocument(shape).size();
    // One step adds a record to all six sections of each classification. The fallback of 1 keeps
    // the unsigned subtraction from wrapping and the divisor from being zero.
    const size_t perRecord = two > one ? two - one : 1;
    // The test keeps the unsigned difference from wrapping. With one = 3000, perRecord = 2000 and
    // a target of 10000, 1 + 7000 / 2000 gives 4 records, about 9000 bytes: the division rounds
    // down, while longer indexes add a little.
    if (targetBytes > one)
        shape.recordsPerSection = 1 + static_cast<int>((targetBytes - one) / perRecord);
    else
        shape.recordsPerSection = 1;
    return GenerateConfigDocument(shape);
}

}  // namespace bench
}  // namespace velmora

#endif
