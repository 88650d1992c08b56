#pragma once

#include <QString>
#include <string_view>

namespace qthost {

// The program's text is UTF-8; Qt's is UTF-16.
inline QString ToQt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace qthost
