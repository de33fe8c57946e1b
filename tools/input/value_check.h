// Checks of the values a writing command puts into a document, in the form the edit session
// refuses (InputLoss): texts the writer would not store as typed or that do not fit their
// field, and numbers outside what the client receives unchanged.
#ifndef VELMORA_TOOLS_INPUT_VALUE_CHECK_H
#define VELMORA_TOOLS_INPUT_VALUE_CHECK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/edit/edit_session.h"

namespace velmora {
namespace tool {

// A text given on the command line: UTF-8 for the checks and the messages, GBK for the
// document (characters GBK lacks as "?"). An argument that is valid UTF-8 is taken as UTF-8,
// any other as GBK (a narrow Windows command line in code page 936).
struct ArgumentText {
    std::string utf8;
    std::string gbk;
};
ArgumentText ReadArgumentText(const std::string& argument);

// Adds to losses what a text (UTF-8) named name would lose on its way into a field that the
// client receives in clientBytes bytes of GBK (its terminator not counted; 0: no limit): a
// character GBK lacks, a control character, a double quote (the writer stores it as '), an
// '&' or '<' (the writer does not escape them); then a GBK form longer than the client's
// field. storedBytes, when larger, is what the record keeps and a write stores: a longer text
// is then kept whole up to it. place is where the text starts; the place of a character is
// counted from it when it has a line.
void CheckTextValue(const std::string& utf8, const std::string& name, size_t clientBytes,
                    const InputPlace& place, std::vector<InputLoss>& losses,
                    size_t storedBytes = 0);

// An unsigned decimal number of digits only ("0", "65535"); false for anything else.
bool ParseDecimalDigits(const std::string& text, uint64_t& value);

// Checks a number given as text for a field of 16 bits that the client receives in its low
// clientBits bits (8 or 16). Gives the value a write stores: the text's value when it is a
// decimal number in range, else what the library reads from the text (ParseInteger, low 16
// bits), with the loss added.
uint16_t CheckShortValue(const std::string& text, const std::string& name, int clientBits,
                         const InputPlace& place, std::vector<InputLoss>& losses);

// "U+20AC" for a code point.
std::string CodePointName(uint32_t code);

}  // namespace tool
}  // namespace velmora

#endif
