/*
 * Answers which font families and styles exist, from a fixed list or from a database installed in
 * the context. Callers go through CurrentFontDatabase(), which picks between the two on each call.
 */
#include "win/font_database.h"

#include <cctype>

#include "win/win_context.h"

namespace win {

namespace {

// Compares byte by byte. The casts matter because std::tolower is undefined for negative char
// values, which UTF-8 bytes above 127 can be.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::vector<FontStyleInfo> FourStyles() {
  return {{400, false, 0}, {700, false, 0}, {400, true, 0}, {700, true, 0}};
}

}  // namespace

bool FontDatabase::HasFamily(std::string_view family) const {
  for (const FontFamilyInfo& info : Families()) {
    if (EqualNoCase(info.name, family)) return true;
  }
  return false;
}

FixedFontDatabase FixedFontDatabase::Standard() {
  std::vector<Face> faces;
  for (const char* name : {"Arial", "Arial Narrow", "Courier New", "Tahoma", "Times New Roman"})
    faces.push_back({{name, true}, FourStyles()});
  faces.push_back({{"Wingdings", true}, {{400, false, 0}}});
  // Character heights of 8, 10, 12, 14, 18 and 24 points at 96 pixels per inch.
  Face raster{{"MS Sans Serif", false}, {}};
  // Pixels are points * 96 / 72, rounded: 8 points give 10.67, so 11, and 14 give 18.67, so 19.
  for (const int height : {11, 13, 16, 19, 24, 32}) {
    raster.styles.push_back({400, false, height});
    raster.styles.push_back({700, false, height});
  }
  faces.push_back(std::move(raster));
  return FixedFontDatabase(std::move(faces));
}

std::vector<FontFamilyInfo> FixedFontDatabase::Families() const {
  std::vector<FontFamilyInfo> families;
  families.reserve(faces_.size());
  for (const Face& face : faces_) families.push_back(face.family);
  return families;
}

// The first face whose name matches wins; a later face of the same name is not reached.
std::vector<FontStyleInfo> FixedFontDatabase::Styles(std::string_view family) const {
  for (const Face& face : faces_) {
    if (EqualNoCase(face.family.name, family)) return face.styles;
  }
  return {};
}

FontDatabase& CurrentFontDatabase() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static FixedFontDatabase standard = FixedFontDatabase::Standard();
  FontDatabase* database = Context().font_database;
  return database != nullptr ? *database : standard;
}

void SetFontDatabase(FontDatabase* database) { Context().font_database = database; }

}  // namespace win
