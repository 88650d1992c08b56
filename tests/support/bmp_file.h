#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace testsupport {

// An 8-bit BMP with a 256-entry colour table (0x00RRGGBB) and its rows as stored: bottom up, each
// padded to four bytes by the caller.
inline void WriteBmp8(const std::filesystem::path& file, int width, int height,
                      const std::vector<uint32_t>& colours, const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> bytes = {'B', 'M'};
  const auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const auto u16 = [&](uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  };
  const uint32_t offset = 14 + 40 + 256 * 4;
  u32(offset + static_cast<uint32_t>(rows.size()));
  u32(0);
  u32(offset);
  u32(40);
  u32(static_cast<uint32_t>(width));
  u32(static_cast<uint32_t>(height));
  u16(1);
  u16(8);
  for (int i = 0; i < 6; ++i) u32(0);
  for (size_t i = 0; i < 256; ++i) u32(i < colours.size() ? colours[i] : 0);
  bytes.insert(bytes.end(), rows.begin(), rows.end());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testsupport
