/*
 * Puts pictures into the PDF in two ways: JPEG files become shared image objects, and raw samples
 * are written straight into the page content. tvk_placeImage looks a file up in doc.images, loads
 * it on first use through read_JPEG_header, works out its size and draws it by resource name.
 * tvk_writeImages later writes the bytes of each loaded JPEG unchanged, so a picture used on many
 * pages is stored once. tvk_inlineImage leaves no entry in doc.images and repeats its samples at
 * each call. Both ways record the colour kinds they used in doc.image_kinds.
 */
#include "reports/pdf/pdf_images.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/archive.h"
#include "platform/io_error.h"
#include "reports/pdf/content_operators.h"
#include "reports/pdf/pdf_format.h"
#include "reports/pdf/pdf_state.h"

namespace {

constexpr const char* kScanner = "Tavrik jpegsize";

// The gaps 196, 200 and 204 lie in the same number range but are not frame headers. Non-baseline
// frames are accepted here so that AddPlacedImage can report them as such (-3) instead of as a
// broken file.
bool IsFrameMarker(int m) {
  return (m >= 192 && m <= 195) || (m >= 197 && m <= 199) || (m >= 201 && m <= 203) || (m >= 205 && m <= 207);
}

// Markers that carry no length: TEM, RST0..RST7 and SOI.
bool IsStandalone(int m) { return m == 0x01 || (m >= 0xD0 && m <= 0xD8); }

// Values within 0.00001 of zero count as not given. A negative size or scale counts as given.
bool Present(double v) { return std::fabs(v) > 0.00001; }

int tvk_readTiff(std::string_view) {
  tvk_reportError(tvk_kSeverityWarning, tvk_writerName(), "LIBTIFF library support is not compiled in.");
  return -1;
}

int tvk_readPdfImage(std::string_view) {
  tvk_reportError(tvk_kSeverityWarning, tvk_writerName(), "PDFIMG support is not compiled in.");
  return -1;
}

// AddPlacedImage lets only 1, 3 or 4 components through, so the fallback stands for 1.
const char* ColorSpace(int components) {
  if (components == 3) return "DeviceRGB";
  if (components == 4) return "DeviceCMYK";
  return "DeviceGray";
}

int PrematureJpegEnd() {
  tvk_reportError(tvk_kSeverityWarning, kScanner, "Premature EOF in JPEG file");
  return -2;
}

// The position after the bytes before the next marker (garbage, reported once) and after the
// marker's 0xFF fill.
size_t SkipToJpegMarker(std::span<const uint8_t> bytes, size_t pos, bool& garbage_reported) {
  // The flag belongs to the caller, so one scan warns once however many gaps it meets. Without a
  // further marker the result is bytes.size(), which the caller must test before reading.
  while (pos < bytes.size() && bytes[pos] != 0xFF) {
    if (!garbage_reported) {
      tvk_reportError(tvk_kSeverityWarning, kScanner, "Warning: garbage data found in JPEG file");
      garbage_reported = true;
    }
    ++pos;
  }
  while (pos < bytes.size() && bytes[pos] == 0xFF) ++pos;
  return pos;
}

// Takes the picture's size and components from the body of a frame marker; 0, or -2 (reported)
// when the body is short or its length does not match the components.
int ReadJpegFrame(std::span<const uint8_t> body, int marker, int length, tvk_JpegInfo* info) {
  // The body starts after the two length bytes; six bytes cover the sample depth, height, width
  // and component count read below.
  if (body.size() < 6) return PrematureJpegEnd();
  const uint8_t* p = body.data();
  info->marker = marker;
  info->bits = p[0];
  // Big-endian, height before width: bytes 0x02 0x58 give 2 * 256 + 88 = 600.
  info->height = p[1] << 8 | p[2];
  info->width = p[3] << 8 | p[4];
  info->components = p[5];
  // The length counts its own two bytes, the six fixed ones and three per component: 17 for three
  // components.
  if (length != info->components * 3 + 8) {
    tvk_reportError(tvk_kSeverityWarning, kScanner, "Bogus SOF marker length");
    return -2;
  }
  return 0;
}

// Reads a picture file not placed before into the document's image `index`; 0, or the error
// (reported).
int AddPlacedImage(tvk_Document& doc, std::string_view path, int kind, int index) {
  const std::string file(path);
  // index is the number of images already held, so with a limit of 100 the picture that would get
  // index 100 is refused.
  if (index >= doc.limits.images) {
    tvk_reportError(tvk_kSeverityWarning, tvk_writerName(),
                    "Too many images: %d. Increase limits by tvk_setDocumentLimits()", doc.limits.images);
    return 1;
  }
  if (kind == tvk_kImageTiff) return tvk_readTiff(path);
  if (kind == tvk_kImagePdf) return tvk_readPdfImage(path);
  if (kind == 4) {
    // Kind 4 names a format without a reader: there would be nothing to write.
    tvk_reportError(tvk_kSeverityWarning, tvk_writerName(), "Image kind 4 is not supported: %s",
                    file.c_str());
    return -1;
  }
  if (kind != tvk_kImageJpeg) {
    tvk_reportError(tvk_kSeverityWarning, tvk_writerName(), "Unknown image kind %d: %s", kind, file.c_str());
    return -4;
  }
  // Built locally and appended only at the end, so a failed load leaves doc.images as it was.
  tvk_Image image;
  try {
    image.data = platform::ReadFileBytes(file);
  } catch (const platform::IoError&) {
    tvk_reportError(tvk_kSeverityWarning, "Tavrik read_JPEG_header", "Can't open image file: %s",
                    file.c_str());
    return -1;
  }
  tvk_JpegInfo info;
  const int scan = read_JPEG_header(image.data, file, &info);
  // Size, depth and components are checked for marker 192 only; another frame type falls through
  // to the next test and gets -3 rather than -2.
  if (scan < 0 ||
      (info.marker == 192 && (info.width == 0 || info.height == 0 || info.bits != 8 ||
                              (info.components != 1 && info.components != 3 && info.components != 4)))) {
    tvk_reportError(tvk_kSeverityWarning, tvk_writerName(), "Not a JPEG file?: %s", file.c_str());
    return -2;
  }
  if (info.marker != 192) {
    tvk_reportError(tvk_kSeverityWarning, tvk_writerName(), "JPEG file is not baseline type: %s",
                    file.c_str());
    return -3;
  }
  image.kind = kind;
  image.marker = info.marker;
  image.selection = doc.selection;
  image.width = info.width;
  image.height = info.height;
  image.components = info.components;
  image.bits = info.bits;
  image.path = file;
  // The name carries the position the image takes in doc.images, so it is unique as long as
  // entries are only appended.
  image.resource = tvk_format("IMtvk%d", index);
  doc.image_kinds |= info.components == 1 ? 1 : 2;
  doc.images.push_back(std::move(image));
  return 0;
}

// Sizes are in page units and scales in page units per pixel, so w = sx * pw and h = sy * ph.
struct ImagePlacement {
  double w, h, sx, sy;
};

// The size and scales a picture of pw x ph pixels is placed at, from those the caller gave (0 for
// none): a size gives its scale and a scale its size; an axis given neither follows the other.
ImagePlacement FitImageSize(double pw, double ph, double w, double h, double sx, double sy) {
  // The first chain may overwrite w, sx and sy, while the second must still decide by what the
  // caller gave, hence the copies. For 200 x 100 pixels and only w = 50, the first chain sets sx =
  // 0.25, and the second takes the w_in branch: sy = 0.25, h = 25. If an axis has both size and
  // scale, the size wins and the scale is recomputed. pw and ph must not be zero.
  const double w_in = w, h_in = h, sx_in = sx, sy_in = sy;
  if (Present(w_in))
    sx = w / pw;
  else if (Present(sx_in))
    w = sx * pw;
  else if (Present(h_in)) {
    sx = sy = h_in / ph;
    w = sx * pw;
  } else if (Present(sy_in)) {
    sx = sy_in;
    w = sx * pw;
  } else {
    // Reached only when none of the four values was given: one page unit per pixel.
    w = pw;
    sx = 1;
  }
  if (Present(h_in))
    sy = h / ph;
  else if (Present(sy_in))
    h = sy * ph;
  else if (Present(w_in)) {
    sx = sy = w_in / pw;
    h = sy * ph;
  } else if (Present(sx_in)) {
    sy = sx_in;
    h = sy * ph;
  } else {
    h = ph;
    sy = 1;
  }
  return {w, h, sx, sy};
}

}  // namespace

// Walks the segments up to the start of the scan data (218) or the end of the image (217) and
// returns that marker, or -2 after a report. info is filled by frame markers on the way; if there
// is none it stays as the caller passed it, so the caller has to check info->marker too.
int read_JPEG_header(std::span<const uint8_t> bytes, std::string_view name, tvk_JpegInfo* info) {
  const std::string file(name);
  size_t pos = 0;
  auto read16 = [&](int* value) {
    // pos never exceeds bytes.size(), so this unsigned subtraction cannot wrap.
    if (bytes.size() - pos < 2) return false;
    *value = bytes[pos] << 8 | bytes[pos + 1];
    pos += 2;
    return true;
  };
  if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
    tvk_reportError(tvk_kSeverityWarning, kScanner, "Not a JPEG file");
    return -2;
  }
  pos = 2;
  bool garbage_reported = false;
  for (;;) {
    pos = SkipToJpegMarker(bytes, pos, garbage_reported);
    if (pos >= bytes.size()) return PrematureJpegEnd();
    const int marker = bytes[pos++];
    // Compressed data follows 218, not further segments, so the walk has to stop here.
    if (marker == 217 || marker == 218) return marker;
    if (IsStandalone(marker)) continue;
    int length = 0;
    if (!read16(&length)) return PrematureJpegEnd();
    // A length below 2 would make the subtraction for body wrap to a huge value.
    if (length < 2) {
      tvk_reportError(tvk_kSeverityWarning, kScanner, "Erroneous JPEG marker length");
      return -2;
    }
    const size_t body = static_cast<size_t>(length) - 2;
    if (bytes.size() - pos < body) return PrematureJpegEnd();
    if (IsFrameMarker(marker) && ReadJpegFrame(bytes.subspan(pos, body), marker, length, info) != 0)
      return -2;
    pos += body;
  }
}

// A negative number only queries the selection. The selection is part of the key by which
// tvk_findImage tells images apart.
int tvk_selectImage(int number) {
  tvk_Document& doc = tvk_doc();
  const int previous = doc.selection;
  if (number >= 0) doc.selection = number;
  return previous;
}

// When nothing matches, the result is the image count, which is also the index the next loaded
// image will get.
int tvk_findImage(std::string_view path, int selection) {
  const tvk_Document& doc = tvk_doc();
  for (size_t i = 0; i < doc.images.size(); ++i)
    if (doc.images[i].path == path && doc.images[i].selection == selection) return static_cast<int>(i);
  return static_cast<int>(doc.images.size());
}

// The four pointers are read as wishes and written back as the values used; null or 0 means not
// given. Loading comes before any drawing, so an error return leaves the page content and these
// values untouched. A caller that reuses the variables for another picture passes the previous
// size on as a request.
int tvk_placeImage(std::string_view path, int kind, double x, double y, double angle_degrees, double* width,
                   double* height, double* x_scale, double* y_scale, int save_state) {
  tvk_Document& doc = tvk_doc();
  // For other kinds the selection is reset in the document itself, not just for this call.
  if (kind != 3) doc.selection = 0;
  const int index = tvk_findImage(path, doc.selection);
  // The file is read and kind examined only on the first use of a path and selection; later calls
  // reuse the stored image.
  if (index == static_cast<int>(doc.images.size())) {
    if (const int error = AddPlacedImage(doc, path, kind, index); error != 0) return error;
  }
  const tvk_Image& image = doc.images[index];
  if (tvk_Page* page = tvk_drawingPage()) {
    // A picture drawn several times on a page is listed once.
    if (std::find(page->images.begin(), page->images.end(), index) == page->images.end())
      page->images.push_back(index);
  }

  const auto [w, h, sx, sy] =
      FitImageSize(image.width, image.height, width ? *width : 0, height ? *height : 0,
                   x_scale ? *x_scale : 0, y_scale ? *y_scale : 0);
  if (width) *width = w;
  if (height) *height = h;
  if (x_scale) *x_scale = sx;
  if (y_scale) *y_scale = sy;

  // An image fills the unit square, so the last matrix stretches it to w x h; it is then turned
  // about its origin corner and moved to x, y. Another order would scale the offset or skew the
  // picture. Without save_state nothing here undoes these transforms.
  if (save_state) tvk_saveState();
  tvk_translate(x, y);
  if (std::fabs(angle_degrees) > 0.001) tvk_rotate(angle_degrees);
  tvk_concat(w, 0, 0, h, 0, 0);
  tvk_emit(tvk_format("/%s Do\n", image.resource.c_str()));
  if (save_state) tvk_restoreState();
  return 0;
}

// Only the position is mapped from plot coordinates; sizes, scales and the angle pass through
// unchanged.
int tvk_plotPlaceImage(std::string_view path, int kind, double x, double y, double angle_degrees,
                       double* width, double* height, double* x_scale, double* y_scale, int save_state) {
  return tvk_placeImage(path, kind, tvk_mapX(x), tvk_mapY(y), angle_degrees, width, height, x_scale, y_scale,
                        save_state);
}

int tvk_inlineImage(std::span<const uint8_t> samples, double x, double y, double angle_degrees, double width,
                    double height, int columns, int rows, int bits_per_component, int color_mode,
                    int save_state) {
  tvk_Document& doc = tvk_doc();
  const int mode = color_mode & 3;
  const int64_t components = mode == tvk_kImageRgb ? 3 : mode == tvk_kImageCmyk ? 4 : 1;
  // Each row is padded to whole bytes: 10 columns of 1 bit with one component take (10 + 7) / 8 =
  // 2 bytes, so 20 rows need 40. The 64-bit type keeps large pictures from overflowing int.
  const int64_t row_bytes = (int64_t{columns} * bits_per_component * components + 7) / 8;
  const int64_t needed = row_bytes * rows;
  // Tested before anything is counted or emitted, so a refused picture leaves no trace in the
  // page.
  if (columns <= 0 || rows <= 0 || bits_per_component <= 0 || static_cast<int64_t>(samples.size()) < needed) {
    tvk_reportError(tvk_kSeverityError, tvk_writerName(),
                    "Inline image of %d x %d pixels needs %ld bytes, %ld given", columns, rows,
                    static_cast<long>(needed), static_cast<long>(samples.size()));
    return -1;
  }
  if (save_state) tvk_saveState();
  tvk_translate(x, y);
  if (std::fabs(angle_degrees) > 0.001) tvk_rotate(angle_degrees);
  tvk_concat(width, 0, 0, height, 0, 0);
  ++doc.inline_images;
  tvk_MemoryStream& s = *doc.scratch;
  s.Reset();
  s.Append("BI\n");
  s.Append(tvk_format("/W %d\n/H %d\n/BPC %d\n", columns, rows, bits_per_component));
  static constexpr const char* kModes[] = {"/ImageMask true\n", "/ColorSpace /DeviceGray\n",
                                           "/ColorSpace /DeviceRGB\n", "/ColorSpace /DeviceCMYK\n"};
  // Indexed by mode like kModes; 1 and 2 are the same grey and colour bits AddPlacedImage sets,
  // and 4 marks a mask.
  static constexpr int kKindBits[] = {4, 1, 2, 2};
  s.Append(kModes[mode]);
  doc.image_kinds |= kKindBits[mode];
  // Exactly one white-space character may separate ID from the samples; a second one would be read
  // as picture data.
  s.Append("ID ");
  // Surplus samples are left out, since the reader expects just the bytes that the size and depth
  // imply.
  s.Append(samples.data(), static_cast<size_t>(needed));
  s.Append("\nEI\n");
  tvk_emit(s.Text());
  if (save_state) tvk_restoreState();
  return 0;
}

int tvk_plotInlineImage(std::span<const uint8_t> samples, double x, double y, double angle_degrees,
                        double width, double height, int columns, int rows, int bits_per_component,
                        int color_mode, int save_state) {
  return tvk_inlineImage(samples, tvk_mapX(x), tvk_mapY(y), angle_degrees, width, height, columns, rows,
                         bits_per_component, color_mode, save_state);
}

void tvk_writeImages() {
  tvk_Document& doc = tvk_doc();
  for (const tvk_Image& image : doc.images) {
    tvk_beginObject(image.object);
    std::string s = "<<\n/Type /XObject\n/Subtype /Image\n";
    tvk_appendFormat(s, "/Name /%s\n", image.resource.c_str());
    tvk_appendFormat(s, "/Width %d\n", image.width);
    tvk_appendFormat(s, "/Height %d\n", image.height);
    s += "/Filter /DCTDecode\n";
    tvk_appendFormat(s, "/BitsPerComponent %d\n", image.bits);
    tvk_appendFormat(s, "/ColorSpace /%s\n", ColorSpace(image.components));
    // Counts the JPEG bytes alone, not the line break written before endstream.
    tvk_appendFormat(s, "/Length %ld\n", static_cast<long>(image.data.size()));
    s += ">>\nstream\n";
    tvk_writeOutput(s);
    doc.whole->Append(image.data.data(), image.data.size());
    tvk_writeOutput("\nendstream\n");
    tvk_endObject();
  }
}
