/*
 * Maps font names to records in the document held by tvk_doc() and writes those records as PDF
 * objects. tvk_setFont resolves a name against the built-in table, then the external fonts already
 * loaded, then files on disk (metrics from a PFM, outlines from a PFB), and falls back to
 * Times-Roman. A record stands for one name with one encoding; fonts, descriptors and external
 * fonts refer to one another by position in their vectors, so entries must not be moved or
 * removed. When the document is finished, tvk_numberFonts must give out the object numbers before
 * tvk_writeFonts uses them.
 */
#include "reports/pdf/pdf_fonts.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/standard_fonts.h"
#include "platform/archive.h"
#include "platform/io_error.h"
#include "reports/pdf/pdf_format.h"
#include "reports/pdf/pdf_state.h"

namespace {

// The position of a name is its font index, and the code relies on it by number: below 14 are the
// standard fonts, 12 and 13 keep their own encoding, 4 is the substitute, 35 to 40 borrow another
// face's widths, and index minus 14 selects the row in kDescriptors. Inserting or reordering names
// means changing all of these.
constexpr const char* kNames[tvk_kFontCount] = {"Helvetica",
                                                "Helvetica-Bold",
                                                "Helvetica-Oblique",
                                                "Helvetica-BoldOblique",
                                                "Times-Roman",
                                                "Times-Bold",
                                                "Times-Italic",
                                                "Times-BoldItalic",
                                                "Courier",
                                                "Courier-Bold",
                                                "Courier-Oblique",
                                                "Courier-BoldOblique",
                                                "Symbol",
                                                "ZapfDingbats",
                                                "AvantGarde-Book",
                                                "AvantGarde-BookOblique",
                                                "AvantGarde-Demi",
                                                "AvantGarde-DemiOblique",
                                                "Bookman-Demi",
                                                "Bookman-DemiItalic",
                                                "Bookman-Light",
                                                "Bookman-LightItalic",
                                                "Helvetica-Narrow",
                                                "Helvetica-Narrow-Oblique",
                                                "Helvetica-Narrow-Bold",
                                                "Helvetica-Narrow-BoldOblique",
                                                "NewCenturySchlbk-Roman",
                                                "NewCenturySchlbk-Italic",
                                                "NewCenturySchlbk-Bold",
                                                "NewCenturySchlbk-BoldItalic",
                                                "Palatino-Roman",
                                                "Palatino-Italic",
                                                "Palatino-Bold",
                                                "Palatino-BoldItalic",
                                                "ZapfChancery-MediumItalic",
                                                "Helvetica-Condensed",
                                                "Helvetica-Condensed-Bold",
                                                "Helvetica-Condensed-Oblique",
                                                "Helvetica-Condensed-BoldObl",
                                                "TVK-Monospace",
                                                "TVK-SmallCap"};

// Cap heights of the standard fonts 0..13 (the aligned text uses them).
constexpr int kStandardCapHeights[14] = {718, 718, 718, 718, 662, 676, 653,
                                         669, 562, 562, 562, 562, 718, 718};

// Metrics that FillBuiltin copies into a tvk_FontDescriptor. Lengths are in thousandths of the
// font size, and descent is negative because it lies below the baseline.
struct DescriptorRow {
  // Sum of the PDF descriptor flag bits: 1 fixed pitch, 2 serif, 32 nonsymbolic, 64 italic, 131072
  // small capitals, 262144 force bold. For example 262242 = 262144 + 64 + 32 + 2, a bold italic
  // serif face.
  long flags;
  int ascent, cap_height, descent;
  int bbox[4];
  double italic_angle;
  int stem_v, x_height;
};
// Fonts 14..40.
constexpr DescriptorRow kDescriptors[27] = {
    {32, 740, 740, -192, {-113, -222, 1148, 955}, 0, 70, 547},
    {96, 740, 740, -192, {-113, -222, 1279, 955}, -10.5, 70, 547},
    {262176, 740, 740, -185, {-123, -251, 1222, 1021}, 0, 133, 555},
    {262240, 740, 740, -185, {-123, -251, 1256, 1021}, -10.5, 133, 555},
    {262178, 725, 681, -212, {-194, -250, 1346, 934}, 0, 167, 502},
    {262242, 732, 681, -213, {-231, -250, 1333, 941}, -10, 172, 515},
    {34, 717, 681, -228, {-188, -251, 1266, 908}, 0, 96, 484},
    {98, 717, 681, -212, {-228, -250, 1269, 883}, -10, 96, 494},
    {32, 718, 718, -207, {-136, -225, 820, 931}, 0, 88, 523},
    {96, 718, 718, -207, {-139, -225, 915, 931}, -12, 88, 523},
    {262176, 718, 718, -207, {-139, -228, 822, 962}, 0, 140, 532},
    {262240, 718, 718, -207, {-143, -228, 913, 962}, -12, 140, 532},
    {34, 737, 722, -205, {-195, -250, 1000, 965}, 0, 92, 464},
    {98, 737, 722, -205, {-166, -250, 994, 958}, -16, 80, 466},
    {262178, 737, 722, -205, {-165, -250, 1000, 988}, 0, 154, 475},
    {262242, 737, 722, -205, {-205, -250, 1147, 991}, -16, 150, 477},
    {34, 726, 692, -281, {-166, -283, 1021, 927}, 0, 84, 469},
    {98, 733, 692, -276, {-170, -276, 1010, 918}, -10, 84, 482},
    {262178, 720, 681, -258, {-152, -266, 1000, 924}, 0, 122, 471},
    {262242, 726, 681, -271, {-170, -271, 1073, 926}, -10, 122, 469},
    {98, 714, 708, -314, {-181, -314, 1065, 831}, -14, 70, 438},
    {32, 750, 750, -188, {-174, -224, 1071, 990}, 0, 79, 556},
    {262176, 750, 750, -189, {-169, -228, 1091, 971}, 0, 130, 564},
    {96, 750, 750, -188, {-174, -224, 1118, 990}, -12, 79, 556},
    {262240, 750, 750, -189, {-169, -228, 1141, 971}, -12, 130, 564},
    {33, 718, 718, -207, {-166, -225, 1000, 931}, 0, 84, 523},
    {131106, 683, 662, -217, {-168, -218, 1000, 898}, 0, 84, 480}};

// Small capitals of "TVK-SmallCap", a..z.
constexpr int16_t kSmallCapWidths[26] = {524, 484, 484, 524, 443, 403, 524, 524, 241, 282, 524, 443, 645,
                                         524, 524, 403, 524, 484, 403, 443, 524, 524, 684, 524, 524, 443};

// Which widths a record takes: the face's WinAnsi table, its built-in table, or the WinAnsi table
// with everything outside printable ASCII set to 0.
enum class Row { kWinAnsi, kBuiltin, kAscii };

// The index is tested first because Symbol and ZapfDingbats have their own character sets: asking
// for "WinAnsiEncoding" with index 12 still gives kBuiltin. An encoding name not recognised here
// ends as kAscii, where just the codes 32 to 126 can be relied on.
Row RowFor(int index, std::string_view encoding) {
  if (index == 12 || index == 13) return Row::kBuiltin;
  if (encoding == "WinAnsiEncoding") return Row::kWinAnsi;
  if (encoding.empty() || encoding == "StandardEncoding") return Row::kBuiltin;
  return Row::kAscii;
}

// Works on a copy, so blanking codes for kAscii leaves the shared face metrics untouched.
std::array<int16_t, 256> Pick(const gfx::StandardFontMetrics& face, Row row) {
  if (row == Row::kBuiltin) return face.builtin_widths;
  std::array<int16_t, 256> w = face.winansi_widths;
  // Other encodings agree with WinAnsi on ASCII only, the only text they are given.
  if (row == Row::kAscii)
    for (int c = 0; c < 256; ++c)
      if (c < 32 || c > 126) w[c] = 0;
  return w;
}

// The standard face whose widths a built-in font uses.
const char* FaceOf(int index) {
  switch (index) {
    // No free metrics of the condensed faces exist; the narrow faces stand in.
    case 35:
      return "Helvetica-Narrow";
    case 36:
      return "Helvetica-Narrow-Bold";
    case 37:
      return "Helvetica-Narrow-Oblique";
    case 38:
      return "Helvetica-Narrow-BoldOblique";
    case 39:
      return "Helvetica";
    case 40:
      return "Times-Roman";
    default:
      return kNames[index];
  }
}

// The looked-up face is dereferenced directly, so FaceOf must return names that
// gfx::FindStandardFont knows. A new built-in font without metrics of its own needs a case there.
std::array<int16_t, 256> BuiltinWidths(int index, Row row) {
  std::array<int16_t, 256> w = Pick(*gfx::FindStandardFont(FaceOf(index)), row);
  if (index == 39) {
    // Codes of width 0 stay at 0, so the fixed pitch of 400 applies just to characters the
    // Helvetica table has.
    for (int16_t& v : w)
      if (v != 0) v = 400;
  } else if (index == 40) {
    // Replaces the widths of a to z alone; capitals, digits and punctuation keep those of
    // Times-Roman.
    for (int c = 0; c < 26; ++c) w['a' + c] = kSmallCapWidths[c];
  }
  return w;
}

// Accepts the characters that can stand in a PDF name without escaping. The PostScript name read
// from a PFM is later written straight after a slash in /BaseFont and /FontName, where a space or
// a bracket would end the name early and break the dictionary.
bool IsNameChar(uint8_t c) {
  return c > 32 && c < 127 &&
         std::string_view("()<>[]{}/%#").find(static_cast<char>(c)) == std::string_view::npos;
}

// Reads a Windows PFM metrics file. 0 read; 1 not opened; 2 not a Type 1 PFM; 3 the width
// table lies beyond the file; 4 the width table is cut short.
int ReadPFM(const std::string& path, tvk_ExternalFont& font, tvk_FontDescriptor& descriptor) {
  std::vector<uint8_t> bytes;
  try {
    bytes = platform::ReadFileBytes(path);
  } catch (const platform::IoError&) {
    return 1;
  }
  const size_t size = bytes.size();
  // Shared exit for malformed files. It reports at once, so a broken PFM in one place gives a
  // warning even if a later place then supplies the font.
  auto invalid = [&]() {
    tvk_reportError(tvk_kSeverityWarning, tvk_writerName(), "ReadPFM - Not a valid Type1 PFM file:  %s",
                    path.c_str());
    return 2;
  };
  // The last fixed field read below is the 4-byte one at offset 139, so 143 bytes are the least
  // that makes all the header reads stay inside the buffer.
  if (size < 143) return invalid();
  const uint8_t* b = bytes.data();
  // The header is packed, with 16-bit fields at odd offsets such as 91 and 93. The fields are
  // therefore loaded as little-endian values from byte positions, not through a struct laid over
  // the buffer.
  const uint16_t ascent = platform::LoadLE16(b + 74);
  const uint8_t pitch_and_family = b[90];
  const uint16_t avg_width = platform::LoadLE16(b + 91);
  const uint16_t max_width = platform::LoadLE16(b + 93);
  const int first = b[95];
  const int last = b[96];
  const uint16_t size_fields = platform::LoadLE16(b + 117);
  const uint32_t ext_metrics = platform::LoadLE32(b + 119);
  const uint32_t extent_table = platform::LoadLE32(b + 123);
  const uint32_t driver_info = platform::LoadLE32(b + 139);
  // Every offset is checked against the file before it is followed.
  if (size_fields != 30 || first > last || ext_metrics > size || size - ext_metrics < 36 ||
      driver_info >= size)
    return invalid();

  // The check above leaves at least 36 bytes from here; the furthest read below ends at byte 24.
  const uint8_t* etm = b + ext_metrics;
  const uint16_t cap_height = platform::LoadLE16(etm + 14);
  const uint16_t x_height = platform::LoadLE16(etm + 16);
  const uint16_t lower_descent = platform::LoadLE16(etm + 20);
  // Must be read as signed, in tenths of a degree: the bytes 88 FF give 0xFF88 = -120, which
  // becomes an italic angle of -12 below. Unsigned it would be 65416.
  const auto slant = static_cast<int16_t>(platform::LoadLE16(etm + 22));

  std::string ps_name;
  // The name ends at a zero byte, a space or the end of the file and is cut at 64 characters. A
  // character unfit for a PDF name rejects the whole file.
  for (size_t i = driver_info; i < size && i < driver_info + 256 && ps_name.size() < 64; ++i) {
    if (b[i] == 0 || b[i] == ' ') break;
    if (!IsNameChar(b[i])) return invalid();
    ps_name += static_cast<char>(b[i]);
  }
  if (ps_name.empty()) return invalid();

  // first <= last was checked, so count is 1 to 256. Each width takes 2 bytes: codes 32 to 255 are
  // 224 entries and need 448 bytes from extent_table on.
  const size_t count = static_cast<size_t>(last - first + 1);
  if (extent_table >= size) return 3;
  if (size - extent_table < 2 * count) return 4;

  // The outputs are first written here, after the last check. A failed call leaves font and
  // descriptor as they were, so the caller can try the next place with the same objects.
  font.first_char = first;
  font.last_char = last;
  font.widths.fill(0);
  for (size_t i = 0; i < count; ++i)
    font.widths[first + i] = static_cast<int16_t>(platform::LoadLE16(b + extent_table + 2 * i));
  font.postscript_name = ps_name;

  // The low bit works the opposite way from what its position suggests: in Windows metrics it is
  // set for variable pitch, so a clear bit means fixed pitch. The result affects just the left
  // edge of the box below.
  const bool fixed_pitch = (pitch_and_family & 1) == 0 || avg_width == max_width;
  descriptor.ascent = ascent;
  descriptor.cap_height = cap_height;
  // The PFM gives the descent as a distance; in PDF it lies below the baseline.
  descriptor.descent = -static_cast<int>(lower_descent);
  // 6 = 4 (symbolic) + 2 (serif), given to every external font whatever its PFM says; stem_v is a
  // constant in the same way.
  descriptor.flags = 6;
  // An estimate built from the other metrics. With ascent 700, lower_descent 200, max_width 1000
  // and variable pitch it is {-100, -205, 1010, 705}.
  descriptor.bbox = {fixed_pitch ? -20 : -100, -5 - lower_descent, max_width + 10, ascent + 5};
  descriptor.font_name = ps_name;
  descriptor.italic_angle = slant * 0.1;
  descriptor.stem_v = 80;
  descriptor.x_height = x_height;
  return 0;
}

// Reports a PFB section longer than the file holds; 3 for a text section, 4 for a data one.
int ReportShortPFBSection(int type, const std::string& path, int segment) {
  if (type == 1) {
    tvk_reportError(tvk_kSeverityWarning, tvk_writerName(), "ReadPFB - ASCII section read error: %s, %d",
                    path.c_str(), segment);
    return 3;
  }
  tvk_reportError(tvk_kSeverityWarning, tvk_writerName(), "ReadPFB - BINARY section read error: %s",
                  path.c_str());
  return 4;
}

// Appends a text (type 1) or data section to the font's outlines; text before the data is the
// first part, after it the third.
void AppendPFBSection(int type, const uint8_t* data, size_t length, bool& seen_data, tvk_ExternalFont& font) {
  if (type == 1) {
    // Carriage returns are replaced one for one, never dropped, so the section keeps its length
    // and the length totals still match the stored bytes. A CR LF pair becomes two line feeds.
    for (size_t i = 0; i < length; ++i) font.data.push_back(data[i] == '\r' ? '\n' : data[i]);
    (seen_data ? font.length3 : font.length1) += static_cast<long>(length);
  } else {
    // Data sections are binary, where a byte 13 is not a line end, so they are copied unchanged.
    font.data.insert(font.data.end(), data, data + length);
    font.length2 += static_cast<long>(length);
    seen_data = true;
  }
}

// Reads a PFB outline file: segments of byte 128, a type (1 text, 2 data, 3 end) and for 1 and 2
// a 32-bit length. 0 read, or 1..5 (reported).
int ReadPFB(const std::string& path, tvk_ExternalFont& font) {
  std::vector<uint8_t> bytes;
  try {
    bytes = platform::ReadFileBytes(path);
  } catch (const platform::IoError&) {
    tvk_reportError(tvk_kSeverityWarning, tvk_writerName(), "ReadPFB - Unable to open PFB file: %s",
                    path.c_str());
    return 1;
  }
  // Clears what an earlier read may have left, because AppendPFBSection only appends and adds.
  font.data.clear();
  font.length1 = font.length2 = font.length3 = 0;
  bool seen_data = false;
  size_t pos = 0;
  for (int segment = 1; pos < bytes.size(); ++segment) {
    if (bytes[pos] != 128) {
      tvk_reportError(tvk_kSeverityWarning, tvk_writerName(),
                      "ReadPFB - PFB file invalid (No magic number 128): %s, %d", path.c_str(), segment);
      return 2;
    }
    // A lone marker byte at the end of the file is taken as the end, as type 3 is. The end marker
    // carries no length, so both must be handled before the 6-byte header is required.
    if (pos + 1 >= bytes.size()) break;
    const int type = bytes[pos + 1];
    if (type == 3) break;
    if (type != 1 && type != 2) {
      tvk_reportError(tvk_kSeverityWarning, tvk_writerName(), "ReadPFB - Unknown field type: %d", type);
      return 5;
    }
    // A section header is the marker, the type and a 4-byte length. When fewer than 6 bytes
    // remain, the length is not read at all, since that would run past the buffer.
    const bool header_short = bytes.size() - pos < 6;
    const size_t length = header_short ? 0 : platform::LoadLE32(bytes.data() + pos + 2);
    // Compares with the bytes that remain instead of adding length to pos, so a huge length cannot
    // wrap around. The subtraction of 6 is reached only when the header is complete.
    if (header_short || length > bytes.size() - pos - 6) return ReportShortPFBSection(type, path, segment);
    AppendPFBSection(type, bytes.data() + pos + 6, length, seen_data, font);
    // Steps over the header and the contents: a section of 1000 bytes at position 0 puts the next
    // marker at 1006.
    pos += 6 + length;
  }
  return 0;
}

// Reads the metrics and the outlines of an external font; 0 or an error number.
int _tvk_loadExternalFont(std::string_view name, tvk_ExternalFont& font, tvk_FontDescriptor& descriptor) {
  tvk_Document& doc = tvk_doc();
  const std::string n(name);
  std::string pfb;
  // Places are tried in a fixed order: the name taken as a path, the configured directories, then
  // the font map. The place whose PFM can be read also decides where the PFB is looked for.
  if (ReadPFM(n + ".pfm", font, descriptor) == 0) {
    pfb = n + ".pfb";
  } else if (ReadPFM(doc.pfm_dir + "/" + n + ".pfm", font, descriptor) == 0) {
    pfb = doc.pfb_dir + "/" + n + ".pfb";
  } else {
    std::string pfm;
    const int found = tvk_readFontMap(name, &pfm, &pfb);
    // Result -1 means that the map has no such name, 1 that it cannot be read and 2 that a line is
    // malformed. On 0 both paths are set.
    if (found == -1) {
      tvk_reportError(tvk_kSeverityWarning, tvk_writerName(), "_tvk_loadExternalFont() Font not found: %s",
                      n.c_str());
      return -1;
    }
    if (found == 1) {
      tvk_reportError(tvk_kSeverityWarning, tvk_writerName(),
                      "_tvk_loadExternalFont() Fontmap file not found: %s", doc.font_map.c_str());
      return 1;
    }
    if (found == 2) {
      tvk_reportError(tvk_kSeverityWarning, tvk_writerName(),
                      "_tvk_loadExternalFont() Syntax error in fontmap file: %s", doc.font_map.c_str());
      return 2;
    }
    const int pfm_result = ReadPFM(pfm, font, descriptor);
    if (pfm_result != 0) {
      tvk_reportError(tvk_kSeverityWarning, tvk_writerName(),
                      "_tvk_loadExternalFont() Fontmap file %s or PFM file %s for %s is invalid.",
                      doc.font_map.c_str(), pfm.c_str(), n.c_str());
      return pfm_result;
    }
  }
  // An outline file that cannot be read fails the whole load; the remaining places are not tried
  // again.
  return ReadPFB(pfb, font);
}

// Texts between "(" and ")" on a font map line, from pos on.
bool NextParenthesised(const std::string& line, size_t& pos, std::string* out) {
  // Moves pos past the closing parenthesis, so repeated calls walk along the line: "Name (a.pfm)
  // (b.pfb)" yields "a.pfm", then "b.pfb", then false. Without a closing parenthesis the rest of
  // the line is taken. On false, pos and out are unchanged.
  const size_t open = line.find('(', pos);
  if (open == std::string::npos) return false;
  const size_t close = line.find(')', open + 1);
  *out = line.substr(open + 1, (close == std::string::npos ? line.size() : close) - open - 1);
  pos = close == std::string::npos ? line.size() : close + 1;
  return true;
}

// Where a font map's files lie, as far as its settings have said.
struct FontMapPlaces {
  std::string pfm_dir, pfb_dir;
  std::vector<std::string> prefixes;
  // Kept apart from the strings because "()" is a valid, empty directory: the setting then counts
  // as given although the text is empty.
  bool have_dirs = false;
  bool have_prefixes = false;

  // A path as the map gives it when it starts with an absolute prefix (or the map sets no
  // places), else under dir.
  std::string Resolve(const std::string& path, const std::string& dir) const {
    // Both settings must have been read. With the prefix "/" and the directory "/fonts",
    // "/x/a.pfm" stays as it is and "a.pfm" becomes "/fonts/a.pfm".
    if (!(have_dirs && have_prefixes)) return path;
    for (const std::string& p : prefixes)
      if (path.rfind(p, 0) == 0) return path;
    return dir + "/" + path;
  }
};

// Takes the places from a font map line that starts with "$"; other settings are skipped. False on
// a syntax error.
bool ReadFontMapSetting(const std::string& line, FontMapPlaces& places) {
  size_t pos = 0;
  if (line.rfind("$Font_Directories", 0) == 0) {
    if (!NextParenthesised(line, pos, &places.pfm_dir) || !NextParenthesised(line, pos, &places.pfb_dir))
      return false;
    places.have_dirs = true;
  } else if (line.rfind("$Abs_Path_Prefix", 0) == 0) {
    // A later prefix line replaces the earlier list instead of adding to it.
    places.prefixes.clear();
    std::string prefix;
    // Keeps at most 10 prefixes of 1 to 7 characters and skips others without an error. An empty
    // prefix must not get in: it would match the start of any path and switch the directories off.
    while (places.prefixes.size() < 10 && NextParenthesised(line, pos, &prefix))
      if (!prefix.empty() && prefix.size() <= 7) places.prefixes.push_back(prefix);
    places.have_prefixes = true;
  }
  return true;
}

// Expects index, encoding and base_font to be set already. For fonts from 14 on it also appends a
// descriptor to the document, one per record, unlike external fonts, whose records share one.
void FillBuiltin(tvk_Document& doc, tvk_Font& font) {
  const Row row = RowFor(font.index, font.encoding);
  // Kind 0 is a standard font, 1 a built-in font with a descriptor, and 2, set in tvk_setFont, an
  // external font. tvk_writeFonts writes widths and a descriptor reference for kinds other than 0.
  font.kind = font.index < 14 ? 0 : 1;
  font.first_char = 32;
  // WinAnsi letters reach up to 255 (ü is 252): the widths must cover them.
  font.last_char = 255;
  font.widths = BuiltinWidths(font.index, row);
  // Text is converted to WinAnsi codes, which other Latin encodings share only within ASCII. So
  // Helvetica with an empty encoding is limited to ASCII, Helvetica with WinAnsiEncoding is not,
  // and neither are Symbol and ZapfDingbats, whose codes are their own.
  font.ascii_only = row == Row::kAscii || (row == Row::kBuiltin && font.index != 12 && font.index != 13);
  if (font.kind == 0) {
    font.cap_height = kStandardCapHeights[font.index];
    return;
  }
  const DescriptorRow& r = kDescriptors[font.index - 14];
  tvk_FontDescriptor d;
  d.ascent = r.ascent;
  d.cap_height = r.cap_height;
  d.descent = r.descent;
  d.flags = r.flags;
  d.bbox = {r.bbox[0], r.bbox[1], r.bbox[2], r.bbox[3]};
  d.font_name = font.base_font;
  d.italic_angle = r.italic_angle;
  d.stem_v = r.stem_v;
  d.x_height = r.x_height;
  font.cap_height = r.cap_height;
  // Taken before push_back, when the size is the position the new descriptor will get.
  font.descriptor = static_cast<int>(doc.descriptors.size());
  doc.descriptors.push_back(std::move(d));
}

// Selects the record on the current page at the size in doc.text, which must therefore be set
// beforehand. Without a page nothing is written, but the choice stays in doc.text and
// tvk_ensurePageFont applies it later.
void WriteTf(int record) {
  tvk_Document& doc = tvk_doc();
  tvk_Page* page = tvk_drawingPage();
  if (page == nullptr) return;
  // Lists a record once per page, however often it is selected there.
  if (std::find(page->fonts.begin(), page->fonts.end(), record) == page->fonts.end())
    page->fonts.push_back(record);
  page->font_in_effect = record;
  tvk_emit(tvk_format("/%s %.3f Tf\n", doc.fonts[record].resource.c_str(), doc.text.font_size));
}

}  // namespace

const char* tvk_builtinFontName(int index) {
  return index >= 0 && index < tvk_kFontCount ? kNames[index] : nullptr;
}

// A longer path is cut to 1023 bytes without a report. The map is not opened here but anew at each
// tvk_readFontMap call.
void tvk_setFontMap(std::string_view path) { tvk_doc().font_map = path.substr(0, 1023); }

void tvk_setFontDirectories(std::string_view pfm_dir, std::string_view pfb_dir) {
  tvk_doc().pfm_dir = pfm_dir.substr(0, 1020);
  tvk_doc().pfb_dir = pfb_dir.substr(0, 1020);
}

// Returns 0 when found, -1 when the map has no such name, 1 when it cannot be read and 2 on a
// syntax error. The path arguments may be null and are written only on 0.
int tvk_readFontMap(std::string_view name, std::string* pfm_path, std::string* pfb_path) {
  // Read as every other input: a pipe under the map's name is no map, never waited on.
  std::istringstream in;
  try {
    const std::vector<uint8_t> bytes = platform::ReadFileBytes(tvk_doc().font_map);
    in.str(std::string(bytes.begin(), bytes.end()));
  } catch (const platform::IoError&) {
    return 1;
  }
  FontMapPlaces places;
  std::string line;
  while (std::getline(in, line)) {
    // std::getline removes just the line feed, so a map with CR LF line ends would otherwise keep
    // a stray character.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() <= 2 || line[0] == '#' || line[0] == '%') continue;
    if (line[0] == '$') {
      // The map is read once from top to bottom, so a setting affects just the font lines below
      // it.
      if (!ReadFontMapSetting(line, places)) return 2;
      continue;
    }
    const size_t word_end = line.find_first_of(" \t(");
    // The first line with the name wins. Font lines for other names are passed over without
    // checking their syntax.
    if (line.substr(0, word_end) != name) continue;
    size_t pos = 0;
    std::string pfm, pfb;
    if (!NextParenthesised(line, pos, &pfm) || !NextParenthesised(line, pos, &pfb)) return 2;
    if (pfm_path != nullptr) *pfm_path = places.Resolve(pfm, places.pfm_dir);
    if (pfb_path != nullptr) *pfb_path = places.Resolve(pfb, places.pfb_dir);
    return 0;
  }
  return -1;
}

// Returns 0 for a record with this name and encoding, 1 when only the name matches, 2 for neither.
// index is written only on 0 and same_name_index only on 1, with the earliest such record; both
// may be null.
int tvk_findFont(std::string_view name, std::string_view encoding, int* index, int* same_name_index) {
  const tvk_Document& doc = tvk_doc();
  int same = -1;
  for (size_t i = 0; i < doc.fonts.size(); ++i) {
    if (doc.fonts[i].name != name) continue;
    if (doc.fonts[i].encoding == encoding) {
      if (index != nullptr) *index = static_cast<int>(i);
      return 0;
    }
    if (same < 0) same = static_cast<int>(i);
  }
  if (same >= 0) {
    if (same_name_index != nullptr) *same_name_index = same;
    return 1;
  }
  return 2;
}

// Returns 0, also when Times-Roman was substituted, or 1 when the font cap is reached; in that
// case the current font and size stay as they were.
int tvk_setFont(std::string_view name, std::string_view encoding, double size) {
  tvk_Document& doc = tvk_doc();
  std::string font_name(name);
  int index = -1;
  // Built-in and external fonts share one numbering: tvk_kFontCount + i stands for external font
  // i. A built-in name therefore takes precedence over an external one.
  for (int i = 0; i < tvk_kFontCount; ++i)
    if (font_name == kNames[i]) index = i;
  if (index < 0) {
    for (size_t i = 0; i < doc.external_fonts.size(); ++i)
      if (doc.external_fonts[i].name == font_name) index = tvk_kFontCount + static_cast<int>(i);
  }
  if (index < 0) {
    // Loaded into locals, so a failure partway leaves no half-filled entry in the document.
    tvk_ExternalFont external;
    tvk_FontDescriptor descriptor;
    if (_tvk_loadExternalFont(font_name, external, descriptor) == 0) {
      const int position = static_cast<int>(doc.external_fonts.size());
      external.name = font_name;
      // The links are set before either object is moved into its vector: the descriptor points to
      // the font file and the external font to its descriptor.
      descriptor.font_file = position;
      external.descriptor = static_cast<int>(doc.descriptors.size());
      doc.descriptors.push_back(std::move(descriptor));
      doc.external_fonts.push_back(std::move(external));
      index = tvk_kFontCount + position;
    } else {
      tvk_reportError(tvk_kSeverityWarning, tvk_writerName(),
                      "Font not found: %s >> substituting Times-Roman.", font_name.c_str());
      // The name is replaced too, so the record is stored and found as Times-Roman. The failure
      // itself is not remembered: asking for the missing font again searches the files and reports
      // again.
      font_name = "Times-Roman";
      index = 4;
    }
  }

  int record = -1;
  // The size is not part of the key, so changing it reuses the record and only writes a new Tf.
  if (tvk_findFont(font_name, encoding, &record, nullptr) != 0) {
    // The cap allows four records per font: with a cap of 3, twelve records fit and the thirteenth
    // is refused. The 64-bit product keeps a very large cap from overflowing an int.
    if (static_cast<int64_t>(doc.fonts.size()) >= 4 * static_cast<int64_t>(doc.limits.fonts)) {
      tvk_reportError(tvk_kSeverityWarning, tvk_writerName(),
                      "Too many fonts: %d. Increase limit by tvk_setDocumentLimits()", doc.limits.fonts);
      return 1;
    }
    tvk_Font font;
    font.resource = tvk_format("Ftvk%d", static_cast<int>(doc.fonts.size()));
    font.index = index;
    font.name = font_name;
    font.encoding = encoding;
    if (index >= tvk_kFontCount) {
      // Records of one external font share its widths and its descriptor.
      const tvk_ExternalFont& external = doc.external_fonts[index - tvk_kFontCount];
      const tvk_FontDescriptor& descriptor = doc.descriptors[external.descriptor];
      font.kind = 2;
      font.base_font = descriptor.font_name;
      font.first_char = external.first_char;
      font.last_char = external.last_char;
      font.widths = external.widths;
      font.cap_height = descriptor.cap_height;
      font.descriptor = external.descriptor;
      font.ascii_only = encoding != "WinAnsiEncoding";
    } else {
      font.base_font = font_name;
      // Must come after index, encoding and base_font are set, since FillBuiltin reads all three.
      FillBuiltin(doc, font);
    }
    record = static_cast<int>(doc.fonts.size());
    doc.fonts.push_back(std::move(font));
  }
  doc.text.font = record;
  doc.text.font_size = size;
  doc.text.in_text = 1;
  WriteTf(record);
  return 0;
}

// The result depends on the current font, so select it first. Without a font the text is not
// limited to ASCII, which matches the WinAnsi Helvetica that tvk_ensurePageFont then chooses.
std::string tvk_fontBytes(std::string_view utf8) {
  const tvk_Document& doc = tvk_doc();
  const bool ascii_only = doc.text.font >= 0 && doc.fonts[doc.text.font].ascii_only;
  return tvk_toFontBytes(utf8, ascii_only);
}

// Adds nothing when the page already has the current font in effect, so it can be called before
// each piece of text.
void tvk_ensurePageFont() {
  tvk_Document& doc = tvk_doc();
  tvk_Page* page = tvk_drawingPage();
  if (page == nullptr) return;
  // PDF keeps no text state across pages: a page whose content has not selected the current
  // font gets its own Tf, and a text without any font gets Helvetica.
  if (doc.text.font < 0) {
    tvk_setFont("Helvetica", "WinAnsiEncoding", doc.text.font_size);
  } else if (page->font_in_effect != doc.text.font) {
    WriteTf(doc.text.font);
  }
}

// Object number 0 means not numbered yet, so shared descriptors and files get theirs at the first
// record that uses them. Starting at 10 with two records of one external font: 10 font, 11
// descriptor, 12 file, 13 second font, and next_object ends at 14.
void tvk_numberFonts(int& next_object) {
  tvk_Document& doc = tvk_doc();
  for (tvk_Font& font : doc.fonts) {
    font.object = next_object++;
    if (font.descriptor < 0) continue;
    tvk_FontDescriptor& d = doc.descriptors[font.descriptor];
    if (d.object == 0) d.object = next_object++;
    if (d.font_file >= 0 && doc.external_fonts[d.font_file].object == 0)
      doc.external_fonts[d.font_file].object = next_object++;
  }
}

void tvk_writeFonts() {
  tvk_Document& doc = tvk_doc();
  // These flags play the part here that number 0 plays in tvk_numberFonts: a shared object is
  // written with the first record that refers to it and skipped afterwards, so no number is
  // written twice.
  std::vector<bool> descriptor_written(doc.descriptors.size());
  std::vector<bool> file_written(doc.external_fonts.size());
  for (const tvk_Font& font : doc.fonts) {
    tvk_beginObject(font.object);
    std::string s = "<<\n/Type /Font\n/Subtype /Type1\n";
    tvk_appendFormat(s, "/Name /%s\n", font.resource.c_str());
    tvk_appendFormat(s, "/BaseFont /%s\n", font.base_font.c_str());
    // Without this entry a viewer uses the encoding built into the font, which Symbol and
    // ZapfDingbats need whatever encoding was asked for.
    if (!font.encoding.empty() && font.index != 12 && font.index != 13)
      tvk_appendFormat(s, "/Encoding /%s\n", font.encoding.c_str());
    // PDF viewers know the metrics of the 14 standard fonts, so those records go without widths
    // and descriptor.
    if (font.kind != 0) {
      tvk_appendFormat(s, "/FirstChar %d\n", font.first_char);
      tvk_appendFormat(s, "/LastChar %d\n", font.last_char);
      s += "/Widths [\n";
      for (int c = font.first_char, i = 0; c <= font.last_char; ++c, ++i) {
        // Breaks the line before the 16th, 32nd and so on, so the first line holds 15 widths and
        // full later ones 16. The array must have exactly LastChar - FirstChar + 1 entries, as a
        // viewer finds a width by counting from FirstChar.
        if ((i + 1) % 16 == 0) s += '\n';
        tvk_appendFormat(s, "%d ", font.widths[c]);
      }
      s += "]\n";
      tvk_appendFormat(s, "/FontDescriptor %d 0 R\n", doc.descriptors[font.descriptor].object);
    }
    s += ">>\n";
    tvk_writeOutput(s);
    tvk_endObject();
    if (font.descriptor < 0 || descriptor_written[font.descriptor]) continue;

    descriptor_written[font.descriptor] = true;
    const tvk_FontDescriptor& d = doc.descriptors[font.descriptor];
    tvk_beginObject(d.object);
    s = "<<\n/Type /FontDescriptor\n";
    tvk_appendFormat(s, "/Ascent %d\n", d.ascent);
    tvk_appendFormat(s, "/CapHeight %d\n", d.cap_height);
    tvk_appendFormat(s, "/Descent %d\n", d.descent);
    tvk_appendFormat(s, "/Flags %ld\n", d.flags);
    tvk_appendFormat(s, "/FontBBox [%d %d %d %d]\n", d.bbox[0], d.bbox[1], d.bbox[2], d.bbox[3]);
    tvk_appendFormat(s, "/FontName /%s\n", d.font_name.c_str());
    tvk_appendFormat(s, "/ItalicAngle %g\n", d.italic_angle);
    tvk_appendFormat(s, "/StemV %d\n", d.stem_v);
    tvk_appendFormat(s, "/XHeight %d\n", d.x_height);
    if (d.font_file >= 0) tvk_appendFormat(s, "/FontFile %d 0 R\n", doc.external_fonts[d.font_file].object);
    s += ">>\n";
    tvk_writeOutput(s);
    tvk_endObject();
    if (d.font_file < 0 || file_written[d.font_file]) continue;

    file_written[d.font_file] = true;
    const tvk_ExternalFont& e = doc.external_fonts[d.font_file];
    tvk_beginObject(e.object);
    s = "<<\n";
    // Equals the sum of the three lengths below, because AppendPFBSection counts every section in
    // exactly one of them. Any change to the stored bytes must keep both in step.
    tvk_appendFormat(s, "/Length %ld\n", static_cast<long>(e.data.size()));
    tvk_appendFormat(s, "/Length1 %ld\n", e.length1);
    tvk_appendFormat(s, "/Length2 %ld\n", e.length2);
    tvk_appendFormat(s, "/Length3 %ld\n", e.length3);
    s += ">>\nstream\n";
    tvk_writeOutput(s);
    // Goes out byte for byte, right after "stream" and its line feed. The line feed before
    // "endstream" below is not part of the data and is not counted in /Length.
    doc.whole->Append(e.data.data(), e.data.size());
    tvk_writeOutput("\nendstream\n");
    tvk_endObject();
  }
}
