// The texts of a storage device descriptor: hexadecimal digit pairs or plain characters.
#include <cstring>

#include "hardware/diskprobe/disk_probe.h"
#include "support/text.h"

namespace velmora {

namespace {

bool IsPrintable(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x20 && u <= 0x7E;
}

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads text (at most available bytes, ending at a zero byte) as hexadecimal digit pairs,
// white space counting as the digit 0. Fails at any other character and at a pair that is
// neither zero nor printable. Stores at most capacity bytes; *pLength is the stored count.
bool DecodeHexPairs(const char* text, int available, char* out, int capacity, int* pLength) {
    int position = 0;
    int digits = 0;
    unsigned value = 0;
    for (int i = 0; i < available && text[i] != '\0'; ++i) {
        char c = ToUpperAscii(text[i]);
        if (IsWhiteSpace(c))
            c = '0';
        ++digits;
        value = (value << 4) & 0xFF;
        if (c >= '0' && c <= '9')
            value |= static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            value |= static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        if (digits == 2) {
            if (value != 0 && !IsPrintable(static_cast<char>(value)))
                return false;
            // What does not fit is dropped; the rest of the text is still checked.
            if (position < capacity)
                out[position++] = static_cast<char>(value);
            digits = 0;
            value = 0;
        }
    }
    *pLength = position;  // a single digit left over is dropped
    return true;
}

// Copies printable characters; a text with any other character before its end gives 0.
int DecodePlain(const char* text, int available, char* out, int capacity) {
    int length = 0;
    for (int i = 0; i < available && text[i] != '\0'; ++i) {
        if (!IsPrintable(text[i]))
            return 0;
        if (length < capacity)
            out[length++] = text[i];
    }
    return length;
}

}  // namespace

char* DecodeDescriptorText(const char* descriptor, int offset, int swapPairs, char* out) {
    return DecodeDescriptorText(descriptor, kDescriptorReplySize, offset, swapPairs, out,
                                kDescriptorTextSize);
}

char* DecodeDescriptorText(const char* descriptor, int descriptorSize, int offset, int swapPairs,
                           char* out, int outSize) {
    if (!out || outSize < 1)
        return out;
    out[0] = '\0';
    if (!descriptor || offset <= 0 || offset >= descriptorSize || outSize < 2)
        return out;

    const char* text = descriptor + offset;
    const int available = descriptorSize - offset;
    const int capacity = outSize - 1;
    int length = 0;
    if (!DecodeHexPairs(text, available, out, capacity, &length))
        length = DecodePlain(text, available, out, capacity);
    out[length] = '\0';

    // An odd length moves the last character behind the terminator: one character fewer.
    if (swapPairs && length != 0) {
        for (int i = 0; i < length; i += 2) {
            const char first = out[i];
            out[i] = out[i + 1];
            out[i + 1] = first;
        }
    }

    const int end = static_cast<int>(std::strlen(out));
    if (end == 0)
        return out;
    int first = 0;
    while (first < end && IsWhiteSpace(out[first]))
        ++first;
    if (first == end)
        return out;  // white space alone stays as it is
    int last = end - 1;
    while (IsWhiteSpace(out[last]))
        --last;
    std::memmove(out, out + first, static_cast<size_t>(last - first + 1));
    out[last - first + 1] = '\0';
    return out;
}

}  // namespace velmora
