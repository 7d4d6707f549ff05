// Conversions between the program's UTF-8 texts and the GBK bytes of the
// reports, and the column arithmetic that counts width in GBK bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kvx {

// The GBK bytes of a UTF-8 text. A character GBK lacks, and every byte that
// is not valid UTF-8, becomes one '?', as the code page's default character.
std::string Utf8ToGbk(std::string_view utf8);

// The UTF-8 text of GBK bytes; every byte that does not start a valid GBK
// character becomes one '?'.
std::string GbkToUtf8(std::string_view gbk);

// The text's length in GBK bytes: its width in a fixed-width font
// (ASCII 1, CJK characters, "℃" and full-width punctuation 2).
size_t GbkWidth(std::string_view utf8);

// The text followed by as many blanks as bring its GBK width up to width;
// a text already as wide or wider comes back unchanged.
std::string PadToGbkWidth(std::string_view utf8, size_t width);

// The longest start of the text whose GBK width is at most width; a
// character is kept whole or not at all.
std::string CutToGbkWidth(std::string_view utf8, size_t width);

}  // namespace kvx
