#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace document {

// Text bound for a file name or for a field of another program's text file: every control character
// (C0, DEL, C1, the Unicode line and paragraph separators) and every byte that is no part of valid
// UTF-8 becomes `replacement`, so the text can end no line or field and the file stays UTF-8.
inline std::string PlainText(std::string_view utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    size_t length = 0;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
    }
    bool valid = length != 0 && i + length <= utf8.size();
    uint32_t code_point = length == 1 ? lead : lead & (0x7Fu >> length);
    for (size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = (next & 0xC0) == 0x80;
      code_point = (code_point << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and code points beyond Unicode are no valid UTF-8 either.
    if (valid && ((length == 3 && code_point < 0x800) ||
                  (length == 4 && (code_point < 0x10000 || code_point > 0x10FFFF)) ||
                  (code_point >= 0xD800 && code_point <= 0xDFFF)))
      valid = false;
    if (!valid) {
      out += replacement;
      ++i;
      continue;
    }
    const bool control = code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0) ||
                         code_point == 0x2028 || code_point == 0x2029;
    if (control) {
      out += replacement;
    } else {
      out.append(utf8.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace document
