// MD5 of RFC 1321: the compression function with its 64 steps written out, buffering of
// partial blocks, padding, and the hexadecimal rendering.
#include "crypto/md5.h"

#include <cstring>

#include "support/byte_order.h"
#include "support/format.h"

namespace velmora {

namespace {

// Count must lie between 1 and 31: a count of 0 would shift right by 32, which is undefined for a
// 32-bit word. The steps below pass 4 to 23.
inline uint32_t RotateLeft(uint32_t value, int count) {
    return (value << count) | (value >> (32 - count));
}

// The four auxiliary functions of the RFC, written so that as few operations as possible
// wait for b, the result of the step before. G's two terms have no bit in common, so
// their sum equals their or.
inline uint32_t F(uint32_t b, uint32_t c, uint32_t d) { return d ^ (b & (c ^ d)); }
inline uint32_t G(uint32_t b, uint32_t c, uint32_t d) { return (b & d) + (c & ~d); }
inline uint32_t H(uint32_t b, uint32_t c, uint32_t d) { return b ^ (c ^ d); }
inline uint32_t I(uint32_t b, uint32_t c, uint32_t d) { return c ^ (b | ~d); }

// a = b + ((a + f + x + t) <<< Shift), with the message word and constant added first.
template <int Shift>
inline void Step(uint32_t& a, uint32_t b, uint32_t f, uint32_t x, uint32_t t) {
    // Additions wrap modulo 2^32, as MD5 requires. f arrives by value, so it is worked out from
    // the old registers before a is overwritten.
    a = b + RotateLeft(f + (a + (x + t)), Shift);
}

}  // namespace

// Must run before the first Md5Update of each message. The buffer is left unset because a zero
// count means no byte in it is pending. count is a 64-bit number of message bits, low word first.
void Md5Init(Md5Digest* ctx) {
    ctx->state[0] = 0x67452301u;
    ctx->state[1] = 0xefcdab89u;
    ctx->state[2] = 0x98badcfeu;
    ctx->state[3] = 0x10325476u;
    ctx->count[0] = 0;
    ctx->count[1] = 0;
}

// Steps and constants of RFC 1321 section 3.4; constant i is floor(2^32 * |sin(i + 1)|).
void Md5Transform(Md5Digest* ctx, const unsigned char block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = LoadLe32(block + 4 * i);
    }
    uint32_t a = ctx->state[0];
    uint32_t b = ctx->state[1];
    uint32_t c = ctx->state[2];
    uint32_t d = ctx->state[3];

    // Round 1.
    Step<7>(a, b, F(b, c, d), x[0], 0xd76aa478);
    // Instead of moving values between registers, the calls rotate their roles: a, d, c, b are
    // written in turn, so four steps update each register once. The order of calls matters, since
    // each step reads the result of the one before.
    Step<12>(d, a, F(a, b, c), x[1], 0xe8c7b756);
    Step<17>(c, d, F(d, a, b), x[2], 0x242070db);
    Step<22>(b, c, F(c, d, a), x[3], 0xc1bdceee);
    Step<7>(a, b, F(b, c, d), x[4], 0xf57c0faf);
    Step<12>(d, a, F(a, b, c), x[5], 0x4787c62a);
    Step<17>(c, d, F(d, a, b), x[6], 0xa8304613);
    Step<22>(b, c, F(c, d, a), x[7], 0xfd469501);
    Step<7>(a, b, F(b, c, d), x[8], 0x698098d8);
    Step<12>(d, a, F(a, b, c), x[9], 0x8b44f7af);
    Step<17>(c, d, F(d, a, b), x[10], 0xffff5bb1);
    Step<22>(b, c, F(c, d, a), x[11], 0x895cd7be);
    Step<7>(a, b, F(b, c, d), x[12], 0x6b901122);
    Step<12>(d, a, F(a, b, c), x[13], 0xfd987193);
    Step<17>(c, d, F(d, a, b), x[14], 0xa679438e);
    Step<22>(b, c, F(c, d, a), x[15], 0x49b40821);

    // Round 2.
    Step<5>(a, b, G(b, c, d), x[1], 0xf61e2562);
    // The message word index advances by 5 modulo 16 from 1: 1, 6, 11, 0, 5 and so on, so the
    // round uses each word once.
    Step<9>(d, a, G(a, b, c), x[6], 0xc040b340);
    Step<14>(c, d, G(d, a, b), x[11], 0x265e5a51);
    Step<20>(b, c, G(c, d, a), x[0], 0xe9b6c7aa);
    Step<5>(a, b, G(b, c, d), x[5], 0xd62f105d);
    Step<9>(d, a, G(a, b, c), x[10], 0x02441453);
    Step<14>(c, d, G(d, a, b), x[15], 0xd8a1e681);
    Step<20>(b, c, G(c, d, a), x[4], 0xe7d3fbc8);
    Step<5>(a, b, G(b, c, d), x[9], 0x21e1cde6);
    Step<9>(d, a, G(a, b, c), x[14], 0xc33707d6);
    Step<14>(c, d, G(d, a, b), x[3], 0xf4d50d87);
    Step<20>(b, c, G(c, d, a), x[8], 0x455a14ed);
    Step<5>(a, b, G(b, c, d), x[13], 0xa9e3e905);
    Step<9>(d, a, G(a, b, c), x[2], 0xfcefa3f8);
    Step<14>(c, d, G(d, a, b), x[7], 0x676f02d9);
    Step<20>(b, c, G(c, d, a), x[12], 0x8d2a4c8a);

    // Round 3.
    Step<4>(a, b, H(b, c, d), x[5], 0xfffa3942);
    // Here the index starts at 5 and advances by 3 modulo 16.
    Step<11>(d, a, H(a, b, c), x[8], 0x8771f681);
    Step<16>(c, d, H(d, a, b), x[11], 0x6d9d6122);
    Step<23>(b, c, H(c, d, a), x[14], 0xfde5380c);
    Step<4>(a, b, H(b, c, d), x[1], 0xa4beea44);
    Step<11>(d, a, H(a, b, c), x[4], 0x4bdecfa9);
    Step<16>(c, d, H(d, a, b), x[7], 0xf6bb4b60);
    Step<23>(b, c, H(c, d, a), x[10], 0xbebfbc70);
    Step<4>(a, b, H(b, c, d), x[13], 0x289b7ec6);
    Step<11>(d, a, H(a, b, c), x[0], 0xeaa127fa);
    Step<16>(c, d, H(d, a, b), x[3], 0xd4ef3085);
    Step<23>(b, c, H(c, d, a), x[6], 0x04881d05);
    Step<4>(a, b, H(b, c, d), x[9], 0xd9d4d039);
    Step<11>(d, a, H(a, b, c), x[12], 0xe6db99e5);
    Step<16>(c, d, H(d, a, b), x[15], 0x1fa27cf8);
    Step<23>(b, c, H(c, d, a), x[2], 0xc4ac5665);

    // Round 4.
    Step<6>(a, b, I(b, c, d), x[0], 0xf4292244);
    // Here the index starts at 0 and advances by 7 modulo 16: 0, 7, 14, then 21 - 16 = 5.
    Step<10>(d, a, I(a, b, c), x[7], 0x432aff97);
    Step<15>(c, d, I(d, a, b), x[14], 0xab9423a7);
    Step<21>(b, c, I(c, d, a), x[5], 0xfc93a039);
    Step<6>(a, b, I(b, c, d), x[12], 0x655b59c3);
    Step<10>(d, a, I(a, b, c), x[3], 0x8f0ccc92);
    Step<15>(c, d, I(d, a, b), x[10], 0xffeff47d);
    Step<21>(b, c, I(c, d, a), x[1], 0x85845dd1);
    Step<6>(a, b, I(b, c, d), x[8], 0x6fa87e4f);
    Step<10>(d, a, I(a, b, c), x[15], 0xfe2ce6e0);
    Step<15>(c, d, I(d, a, b), x[6], 0xa3014314);
    Step<21>(b, c, I(c, d, a), x[13], 0x4e0811a1);
    Step<6>(a, b, I(b, c, d), x[4], 0xf7537e82);
    Step<10>(d, a, I(a, b, c), x[11], 0xbd3af235);
    Step<15>(c, d, I(d, a, b), x[2], 0x2ad7d2bb);
    Step<21>(b, c, I(c, d, a), x[9], 0xeb86d391);

    // Adding the state from before the block chains the blocks together; without it the steps
    // could be run backward from the result.
    ctx->state[0] += a;
    ctx->state[1] += b;
    ctx->state[2] += c;
    ctx->state[3] += d;
}

void Md5Update(Md5Digest* ctx, const unsigned char* data, unsigned int length) {
    if (length == 0) {
        return;
    }
    // Bytes already waiting in the buffer, read before the count moves on. After 70 bytes the
    // count is 560 bits, and 70 & 63 gives 6.
    unsigned int pending = (ctx->count[0] >> 3) & 63;
    const uint32_t bits = static_cast<uint32_t>(length) << 3;
    ctx->count[0] += bits;
    // An unsigned sum smaller than its addend has wrapped: 0xFFFFFFF8 + 16 gives 8, so one is
    // carried into the high word.
    if (ctx->count[0] < bits) {
        ++ctx->count[1];
    }
    // The three top bits that the shift by 3 pushed out of the low word: 0x20000000 bytes add 0
    // there and 1 here.
    ctx->count[1] += static_cast<uint32_t>(length) >> 29;

    if (pending != 0) {
        const unsigned int room = 64 - pending;
        // When length equals room the block is full, so it must go on to be transformed rather
        // than return here.
        if (length < room) {
            std::memcpy(ctx->buffer + pending, data, length);
            return;
        }
        std::memcpy(ctx->buffer + pending, data, room);
        Md5Transform(ctx, ctx->buffer);
        data += room;
        length -= room;
    }
    // Whole blocks straight from the input: the transform reads its bytes one by one, so
    // no copy or alignment is needed.
    for (; length >= 64; data += 64, length -= 64) {
        Md5Transform(ctx, data);
    }
    // At most 63 bytes remain, and any earlier partial block has been consumed, so they go to the
    // start of the buffer. The count modulo 64 again equals the bytes held.
    if (length > 0) {
        std::memcpy(ctx->buffer, data, length);
    }
}

// Pads in the buffer directly rather than through Md5Update, so the count still holds the length
// of the message alone. The state is consumed; another message needs Md5Init first.
void Md5Final(unsigned char digest[16], Md5Digest* ctx) {
    unsigned int pending = (ctx->count[0] >> 3) & 63;
    // There is always room for the marker byte, as pending is at most 63.
    ctx->buffer[pending++] = 0x80;
    // The length field needs the last 8 bytes. A 55-byte message leaves exactly 8 after the marker
    // and fits one block; a 56-byte message leaves 7, so this block is zero-filled and
    // transformed, and the length goes into a further one.
    if (64 - pending < 8) {
        std::memset(ctx->buffer + pending, 0, 64 - pending);
        Md5Transform(ctx, ctx->buffer);
        std::memset(ctx->buffer, 0, 56);
    } else {
        std::memset(ctx->buffer + pending, 0, 56 - pending);
    }
    StoreLe32(ctx->buffer + 56, ctx->count[0]);
    StoreLe32(ctx->buffer + 60, ctx->count[1]);
    Md5Transform(ctx, ctx->buffer);
    for (int i = 0; i < 4; ++i) {
        StoreLe32(digest + 4 * i, ctx->state[i]);
    }
}

// out must have room for 33 bytes: 32 lowercase hexadecimal digits and the terminator. With length
// 0, data is not read and the result is the digest of the empty message.
void Md5Hex(const unsigned char* data, unsigned int length, char* out) {
    Md5Digest ctx;
    unsigned char d[16];
    Md5Init(&ctx);
    Md5Update(&ctx, data, length);
    Md5Final(d, &ctx);

    char text[33];
    // All 33 bytes are copied out below, so they are given a value whatever the formatter writes.
    std::memset(text, 0, sizeof text);
    BoundedFormat(text, sizeof text,
                  "%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x", d[0], d[1],
                  d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11], d[12], d[13], d[14],
                  d[15]);
    std::memcpy(out, text, 33);
    out[32] = '\0';
}

}  // namespace velmora
