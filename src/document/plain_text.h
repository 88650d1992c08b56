#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace document {

namespace plain_text_detail {

// The length of the UTF-8 sequence a lead byte begins; 0 for a byte that begins none.
inline size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The code point of the sequence of that length at i; nothing when it is no valid UTF-8.
inline std::optional<uint32_t> CodePointAt(std::string_view utf8, size_t i, size_t length) {
  if (length == 0 || i + length > utf8.size()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(utf8[i]);
  uint32_t code_point = length == 1 ? lead : lead & (0x7Fu >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(utf8[i + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code_point = (code_point << 6) | (next & 0x3Fu);
  }
  // Overlong forms, surrogates and code points beyond Unicode are no valid UTF-8 either.
  if ((length == 3 && code_point < 0x800) ||
      (length == 4 && (code_point < 0x10000 || code_point > 0x10FFFF)) ||
      (code_point >= 0xD800 && code_point <= 0xDFFF))
    return std::nullopt;
  return code_point;
}

inline bool IsControl(uint32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0) || code_point == 0x2028 ||
         code_point == 0x2029;
}

}  // namespace plain_text_detail

// Text bound for a file name or for a field of another program's text file: every control character
// (C0, DEL, C1, the Unicode line and paragraph separators) and every byte that is no part of valid
// UTF-8 becomes `replacement`, so the text can end no line or field and the file stays UTF-8.
inline std::string PlainText(std::string_view utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const size_t length = plain_text_detail::SequenceLength(static_cast<unsigned char>(utf8[i]));
    const std::optional<uint32_t> code_point = plain_text_detail::CodePointAt(utf8, i, length);
    if (!code_point) {
      out += replacement;
      ++i;
      continue;
    }
    if (plain_text_detail::IsControl(*code_point)) {
      out += replacement;
    } else {
      out.append(utf8.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace document
