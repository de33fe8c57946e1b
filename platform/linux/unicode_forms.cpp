#include "platform/linux/unicode_forms.h"

namespace velmora {
namespace platform {
namespace conversion {

namespace {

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

}  // namespace

void DecodeUtf8(const unsigned char* in, int64_t n, WideSink& sink) {
    int64_t i = 0;
    while (i < n && !sink.Failed()) {
        char16_t units[2];
        const int count = DecodeUtf8Char(in, n, &i, units);
        for (int k = 0; k < count; ++k)
            sink.Put(units[k]);
    }
}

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

}  // namespace conversion
}  // namespace platform
}  // namespace velmora
