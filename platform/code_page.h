// Conversion between Windows code pages and UTF-16, with the contract of
// MultiByteToWideChar / WideCharToMultiByte called with flags 0 and no default character.
#ifndef VELMORA_PLATFORM_CODE_PAGE_H
#define VELMORA_PLATFORM_CODE_PAGE_H

namespace velmora {
namespace platform {

constexpr int kCodePageGbk = 936;
constexpr int kCodePageBig5 = 950;
constexpr int kCodePageUtf7 = 65000;
constexpr int kCodePageUtf8 = 65001;

// Decodes length bytes of text (length -1: up to and including the terminating zero) from
// codePage into UTF-16 units. With capacity 0 nothing is written and the number of units
// needed is returned; otherwise the number written, or 0 when they do not fit. Returns 0
// for a null text, a length of 0 or an unsupported code page. Invalid or cut sequences
// never fail the conversion: they become a replacement character, as on Windows.
int MultiByteToWide(int codePage, const char* text, int length, char16_t* wide, int capacity);

// Encodes length UTF-16 units (length -1: up to and including a zero unit) into codePage.
// Same capacity and failure rules as MultiByteToWide. Characters the code page lacks and
// lone surrogates become a replacement ("?" in the double-byte pages, U+FFFD in UTF-8).
int WideToMultiByte(int codePage, const char16_t* wide, int length, char* text, int capacity);

// Converts length bytes of text from fromCodePage into toCodePage: the bytes that
// MultiByteToWide of the whole text followed by WideToMultiByte of all its units give, made
// without the UTF-16 text in between where the layer can (UTF-8 to and from the double-byte
// pages on Linux). Same capacity rules as MultiByteToWide (capacity 0: the bytes needed);
// 0 for a null text, a length of 0 or less, or an unsupported code page, and -1 when the
// working memory of the conversion could not be had.
int ConvertMultiByte(int fromCodePage, const char* text, int length, int toCodePage, char* out,
                     int capacity);

// True when b opens a two-byte character in codePage (IsDBCSLeadByteEx on Windows).
bool IsLeadByte(int codePage, unsigned char b);

}  // namespace platform
}  // namespace velmora

#endif
