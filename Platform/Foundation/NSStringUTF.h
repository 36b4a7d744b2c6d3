#pragma once
// UTF-8, UTF-16 and code points: the conversions shared by the string classes and the readers of text.

#include <cstddef>
#include <string>
#include <string_view>

namespace NSStringUTF {
bool isValidUTF8(std::string_view text);
std::u16string toUTF16(std::string_view utf8);
std::string fromUTF16(std::u16string_view utf16);
std::string fromCodePoint(char32_t codePoint);
// Decodes one code point at text[index], advancing index; U+FFFD for a bad sequence.
char32_t decode(std::string_view text, size_t& index);
}  // namespace NSStringUTF
