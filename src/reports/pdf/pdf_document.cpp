/*
 * Builds one PDF document and writes it out as numbered objects with a cross-reference table. Its
 * state is the single document of pdf::Context(), whose life value orders the calls: tvk_prepare
 * sets 1, tvk_open needs 1 and sets 2, tvk_finishDocument needs 2 and leaves 0, after which the
 * bytes can be saved or read. Drawing goes through tvk_emit into the current page's stream or
 * temporary file, and tvk_endPage closes that page and hands in-memory content to the compressor.
 * Pages compressed there are kept beside the text and put in place only on output.
 */
#include "reports/pdf/pdf_document.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cassert>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/archive.h"
#include "platform/io_error.h"
#include "reports/pdf/pdf_context.h"
#include "reports/pdf/pdf_format.h"
#include "reports/pdf/pdf_state.h"

// Passed on to the shell that starts the viewer, so that it inherits this process's environment.
extern char** environ;

namespace {

constexpr const char* kWriterName = "Tavrik";
constexpr const char* kWriterVersion = "1.0";
constexpr const char* kPlatform = "Linux";
// The binary comment after the header line tells transfer programs that the file is binary:
// 23 bytes, 8 of them above 127.
constexpr const char* kHeaderMarker = "%\xE2\xE3\xCF\xD3\xB5\xB6\xB7\xB8 Tavrik writer";
constexpr size_t kInfoChars = 62;
constexpr size_t kAuthorChars = 60;
constexpr size_t kKeywordChars = 126;
// Output names are cut to this many bytes, by tvk_setOutputName and tvk_saveToFile alike.
constexpr size_t kNameChars = 1022;

// Who makes the document: the full name of the account running the program, else its login.
std::string LoggedInUserName() {
  passwd entry{};
  passwd* found = nullptr;
  // The texts that entry points to live in this buffer, so they are copied into strings before it
  // goes. An account record too large for it makes the call fail, and the environment is asked
  // instead.
  std::vector<char> buffer(16384);
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    // The comment field holds the full name first, then office and telephone after commas.
    std::string full = found->pw_gecos != nullptr ? found->pw_gecos : "";
    // Without a comma find gives npos and the whole field is kept; "Full Name,12,555" gives "Full
    // Name".
    full = full.substr(0, full.find(','));
    // A field that is empty or all blanks falls through to the login name.
    if (full.find_first_not_of(' ') != std::string::npos) return full;
    if (found->pw_name != nullptr && *found->pw_name != '\0') return found->pw_name;
  }
  for (const char* name : {"USER", "LOGNAME"})
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0') return value;
  return {};
}

tvk_ErrorHandler& Handler() { return pdf::Context().error_handler; }

tvk_ViewerLauncher& Launcher() { return pdf::Context().viewer_launcher; }

std::filesystem::path TempPath(const std::string& leaf) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  // The system call fails when, for instance, TMPDIR names something that is not a folder.
  if (ec) dir = "/tmp";
  return dir / leaf;
}

// Four numbers apart by blanks, read with a point whatever the process locale.
bool ParseBox(std::string_view text, double out[4]) {
  // On false, out may already hold the numbers read before the bad one, so callers must not use it
  // then.
  const char* p = text.data();
  const char* const end = text.data() + text.size();
  const auto skip_blanks = [&] {
    while (p != end && (*p == ' ' || *p == '\t')) ++p;
  };
  for (int i = 0; i < 4; ++i) {
    skip_blanks();
    // std::from_chars takes a minus sign but no plus, so a plus is stepped over here: "0 0 +595.2
    // 842" gives 0, 0, 595.2 and 842.
    if (p != end && *p == '+') ++p;
    const auto [next, error] = std::from_chars(p, end, out[i]);
    if (error != std::errc()) return false;
    p = next;
  }
  skip_blanks();
  // Anything left after the fourth number, such as a fifth one or a unit, refuses the whole text.
  return p == end;
}

// Level 1, zlib's fastest: on ECG path text (long runs of "x.xxx y.yyy l") a whole-day report's
// 86 MB of content take 0.94 s at level 1 for 29 MB, 1.47 s at level 4 for 23 MB and 4 s at the
// default 6 for 20 MB; deflating was a third of the export, the larger file costs little to write.
constexpr int kDeflateLevel = 1;

// Compresses with zlib's one-call deflate; Z_OK or zlib's code, reporting nothing, so that a
// worker can run it. Into the thread's worst-case buffer, kept from page to page and left
// uninitialised (a page's content is megabytes, its compressed form a fraction of that, and only
// what that touches is faulted in), then copied once at its size.
int DeflateBytes(std::span<const uint8_t> content, tvk_DeflateScratch& scratch, std::vector<uint8_t>& out) {
  // zlib promises that the compressed form fits in this many bytes, so compress2 cannot run out of
  // room even on content that does not shrink.
  const uLong bound = compressBound(static_cast<uLong>(content.size()));
  if (scratch.size < bound) {
    // Room for a somewhat larger page next.
    scratch.size = bound + bound / 4;
    scratch.bytes = std::make_unique_for_overwrite<uint8_t[]>(scratch.size);
  }
  // Goes in as the room on offer and comes back as the compressed length, which is what the copy
  // below uses.
  uLongf size = bound;
  const int rc = compress2(scratch.bytes.get(), &size, content.data(), static_cast<uLong>(content.size()),
                           kDeflateLevel);
  if (rc != Z_OK) {
    // No bytes of an earlier use of out may pass for a result.
    out.clear();
    return rc;
  }
  out.assign(scratch.bytes.get(), scratch.bytes.get() + size);
  return Z_OK;
}

// Apart from DeflateBytes because the error handler must run on the writer's thread, never on the
// worker.
void ReportDeflateFailure(int rc) { tvk_reportError(tvk_kSeverityFatal, "ZLIB compress", "code=%d", rc); }

// A deflate function set in the document takes the place of DeflateBytes. Both the compressor and
// the direct route in Deflate get theirs here, so a page comes out the same by either way.
tvk_DeflateFunction DeflateOf(const tvk_Document& doc) { return doc.deflate ? doc.deflate : DeflateBytes; }

// Compresses on the writer's thread, reporting a failure.
bool Deflate(const tvk_Document& doc, std::span<const uint8_t> content, std::vector<uint8_t>& out) {
  // Lives for this one call, unlike the scratch buffers the compressor keeps from page to page.
  tvk_DeflateScratch scratch;
  const int rc = DeflateOf(doc)(content, scratch, out);
  if (rc != Z_OK) ReportDeflateFailure(rc);
  return rc == Z_OK;
}

// Emptied content streams kept for the next pages, so that a page is drawn into memory that is
// already there: two, as pages come back compressed about as fast as they are drawn.
constexpr size_t kSpareContent = 2;

// Takes compressed pages back into the document: compressed, or on failure the content kept and
// the document failed, reported on the writer's thread.
void CollectCompressed(tvk_Document& doc, std::vector<tvk_PageCompressor::Result> results) {
  for (tvk_PageCompressor::Result& result : results) {
    // Results come in order of completion, not of page number, so each finds its page by the
    // number it was submitted with. The entry has to exist still: at() throws otherwise.
    tvk_Page& page = doc.pages.at(result.page);
    if (result.code != Z_OK) {
      ReportDeflateFailure(result.code);
      doc.failed = true;
      // The other results are still taken in. tvk_finishDocument goes through the whole document
      // as usual and throws the bytes away at its end because failed is set.
      page.content = std::move(result.content);
      continue;
    }
    page.compressed_bytes = std::move(result.bytes);
    page.compressed = true;
    // The compressor has emptied the stream but kept its storage. Beyond the two spares the stream
    // is freed with the results.
    if (doc.spare_content.size() < kSpareContent) doc.spare_content.push_back(std::move(result.content));
  }
}

// Every page handed over comes back compressed; the worker ends with the pages.
void FinishCompression(tvk_Document& doc) {
  // No compressor exists when compression is off, when no page had content in memory, or when its
  // thread could not be started.
  if (!doc.compressor) return;
  CollectCompressed(doc, doc.compressor->Finish());
  doc.compressor.reset();
}

// A finished page takes no more drawing: its content goes to the compressor, which works while
// the next pages are drawn.
void CompressPage(tvk_Document& doc, tvk_Page& page) {
  // Without compression the content stays in the page until WritePage copies it. A page drawn into
  // a temporary file has no content here and is compressed in WritePage.
  if (!doc.compress || !page.content) return;
  // Made when the first page is finished, so an uncompressed document starts no thread. After a
  // failed start the pointer stays null, and the next finished page tries again.
  if (!doc.compressor) {
    try {
      doc.compressor = std::make_unique<tvk_PageCompressor>(DeflateOf(doc), doc.compress_pending_bound);
    } catch (const std::system_error&) {
      // No thread to be had: compress here.
    }
  }
  if (doc.compressor) {
    // Collected before the next hand-over, so that emptied streams reach spare_content in time for
    // the next tvk_beginPage and failures show up early.
    CollectCompressed(doc, doc.compressor->TakeDone());
    // From here until its result is collected the page has neither content nor compressed bytes.
    // That is harmless to drawing, since tvk_endPage marks the page finished and tvk_selectPage
    // refuses it.
    doc.compressor->Submit(page.number, std::move(page.content));
    return;
  }
  // On failure the page keeps its content, as it does when the compressor reports one.
  if (!Deflate(doc, page.content->Bytes(), page.compressed_bytes)) {
    doc.failed = true;
    return;
  }
  page.compressed = true;
  page.content.reset();
}

// The file must have been closed by tvk_endPage, or bytes still in the C library's buffer would be
// missing. A failed read gives no bytes and marks the document failed, so the empty page never
// reaches a saved file.
std::vector<uint8_t> ReadTempContent(const tvk_Page& page) {
  std::vector<uint8_t> bytes;
  if (!page.temp || page.temp->name.empty()) return bytes;
  try {
    bytes = platform::ReadFileBytes(page.temp->name);
  } catch (const platform::IoError& e) {
    tvk_reportError(tvk_kSeverityError, tvk_writerName(), "Cannot read temporary content %s (%s)",
                    page.temp->name.c_str(), e.fault().c_str());
    tvk_doc().failed = true;
  }
  return bytes;
}

// Where the next byte goes in the file.
int64_t OutputOffset(const tvk_Document& doc) {
  // The text alone is shorter than the file once pages are spliced in: 5000 bytes of text and
  // 20000 spliced bytes put the next byte at 25000. Each cross-reference offset is measured this
  // way.
  return static_cast<int64_t>(doc.whole->Count() + doc.spliced_bytes);
}

// Objects 1 to 4 have fixed numbers: the catalog, the outlines root, the page tree and the
// procedure set list. Pages start at 5, which is why tvk_finishDocument begins its numbering
// there.
void WriteCatalog(const tvk_Document& doc) {
  static constexpr const char* kModes[] = {"UseNone", "UseOutlines", "UseThumbs", "FullScreen"};
  static constexpr const char* kLayouts[] = {"SinglePage", "OneColumn", "TwoColumnLeft", "TwoColumnRight"};
  // The indexes follow the parameters of tvk_setViewerPreferences: 0 is the page mode, 1 to 5 the
  // flags, 6 the page layout and 7 the mode after full screen.
  const auto& p = doc.viewer_prefs;
  tvk_beginObject(1);
  tvk_writeOutput("<<\n/Type /Catalog\n");
  tvk_writeOutput(tvk_format("/Pages %d 0 R\n", 3));
  tvk_writeOutput(tvk_format("/Outlines %d 0 R\n", 2));
  // The mask keeps the index within the four names: 1 gives UseOutlines, 3 FullScreen, and 5 wraps
  // round to UseOutlines. At 0 the entry is left out and the viewer's default holds.
  if (p[0] != 0) tvk_writeOutput(tvk_format("/PageMode /%s\n", kModes[p[0] & 3]));
  // The page layout is a Catalog entry; inside the viewer preferences a viewer would ignore it.
  if (p[6] != 0) tvk_writeOutput(tvk_format("/PageLayout /%s\n", kLayouts[p[6] & 3]));
  const bool any_flag = p[1] || p[2] || p[3] || p[4] || p[5];
  if ((p[0] & 3) == 3 || any_flag) {
    tvk_writeOutput("/ViewerPreferences <<\n");
    if (p[1]) tvk_writeOutput("/HideToolbar true\n");
    if (p[2]) tvk_writeOutput("/HideMenubar true\n");
    if (p[3]) tvk_writeOutput("/HideWindowUI true\n");
    if (p[4]) tvk_writeOutput("/FitWindow true\n");
    if (p[5]) tvk_writeOutput("/CenterWindow true\n");
    if ((p[0] & 3) == 3) {
      // This names what the viewer shows after leaving full screen, so FullScreen itself, index 3,
      // is no answer. 1 gives UseOutlines, while 3 or -1 falls back to UseNone.
      const int mode = p[7] >= 0 && p[7] <= 2 ? p[7] : 0;
      tvk_writeOutput(tvk_format("/NonFullScreenPageMode /%s\n", kModes[mode]));
    }
    tvk_writeOutput(">>\n");
  }
  tvk_writeOutput(">>\n");
  tvk_endObject();
}

void WriteOutlinesRoot(const tvk_Document& doc) {
  tvk_beginObject(2);
  tvk_writeOutput("<<\n/Type /Outlines\n");
  tvk_writeOutput(tvk_format("/Count %d\n", doc.outline_count));
  // An empty outline has neither entry, only its count. The object numbers used here were given by
  // tvk_numberOutlines before writing began.
  if (doc.outline_first != nullptr) {
    tvk_writeOutput(tvk_format("/First %d 0 R\n", doc.outline_first->object));
    tvk_writeOutput(tvk_format("/Last %d 0 R\n", doc.outline_last->object));
  }
  tvk_writeOutput(">>\n");
  tvk_endObject();
}

void WritePagesAndProcSet(const tvk_Document& doc) {
  tvk_beginObject(3);
  tvk_writeOutput("<<\n/Type /Pages\n");
  tvk_writeOutput(tvk_format("/Count %d\n", static_cast<int>(doc.kids.size())));
  std::string kids = "/Kids [ ";
  // Filled during the numbering, in the order of doc.pages. Three pages give "/Kids [ 5 0 R 7 0 R
  // 9 0 R ]", with the odd steps because each page's content takes the number after it.
  for (const int kid : doc.kids) tvk_appendFormat(kids, "%d 0 R ", kid);
  kids += "]\n>>\n";
  tvk_writeOutput(kids);
  tvk_endObject();

  tvk_beginObject(4);
  if (doc.image_kinds == 0 && doc.inline_images == 0) {
    tvk_writeOutput("[/PDF /Text]\n");
  } else {
    std::string procset = "[/PDF /Text ";
    // image_kinds is a set of bits, so 5 names both ImageB and ImageI.
    if (doc.image_kinds & 1) procset += "/ImageB ";
    if (doc.image_kinds & 2) procset += "/ImageC ";
    if (doc.image_kinds & 4) procset += "/ImageI ";
    procset += "]\n";
    tvk_writeOutput(procset);
  }
  tvk_endObject();
}

// Writes two objects, the page dictionary and its content stream, and then empties the page. The
// dictionary refers to fonts, images and annotations that are written later, so their numbers must
// all have been given beforehand.
void WritePage(tvk_Document& doc, tvk_Page& page) {
  tvk_beginObject(page.object);
  std::string s = "<<\n/Type /Page\n";
  tvk_appendFormat(s, "/Parent %d 0 R\n", 3);
  s += "/Resources <<\n/Font <<\n";
  // The page holds indexes into the document's lists; the resource name written here is the key
  // and the object number its target.
  for (const int f : page.fonts)
    tvk_appendFormat(s, "/%s %d 0 R\n", doc.fonts[f].resource.c_str(), doc.fonts[f].object);
  s += ">>\n";
  if (!page.images.empty()) {
    s += "/XObject <<\n";
    for (const int i : page.images)
      tvk_appendFormat(s, "/%s %d 0 R\n", doc.images[i].resource.c_str(), doc.images[i].object);
    s += ">>\n";
  }
  // The ">>" at the end closes the Resources dictionary opened above, not the page.
  tvk_appendFormat(s, "/ProcSet %d 0 R >>\n", 4);
  tvk_appendFormat(s, "/MediaBox [%s]\n", page.media_box.c_str());
  tvk_appendFormat(s, "/CropBox [%s]\n", page.crop_box.c_str());
  tvk_appendFormat(s, "/Rotate %d\n", page.rotation);
  tvk_appendFormat(s, "/Contents %d 0 R\n", page.contents);
  if (!page.annotations.empty()) {
    s += "/Annots [ ";
    for (const int a : page.annotations) tvk_appendFormat(s, "%d 0 R ", doc.annotations[a].object);
    s += "]\n";
  }
  if (page.duration > 0) tvk_appendFormat(s, "/Dur %.3f\n", page.duration);
  if (!page.transition.empty()) tvk_appendFormat(s, "/Trans << %s >>\n", page.transition.c_str());
  s += ">>\n";
  tvk_writeOutput(s);
  tvk_endObject();

  tvk_beginObject(page.contents);
  // Declared out here because bytes points into it until the content is appended below.
  std::vector<uint8_t> from_file;
  const uint8_t* bytes = nullptr;
  size_t count = 0;
  bool compressed = page.compressed;
  // The content is taken from the first source there is: compressed bytes, the stream in memory,
  // or the temporary file. A page with none of them gets a stream of length 0.
  if (page.compressed) {
    bytes = page.compressed_bytes.data();
    count = page.compressed_bytes.size();
  } else if (page.content) {
    bytes = page.content->Data();
    count = page.content->Count();
  } else if (page.temp) {
    from_file = ReadTempContent(page);
    // Content from a temporary file is compressed only now, on the writer's thread. If that fails
    // the plain bytes are written to keep the objects in step, and the document is discarded at
    // the end.
    if (doc.compress) {
      std::vector<uint8_t> packed;
      if (Deflate(doc, from_file, packed)) {
        from_file = std::move(packed);
        compressed = true;
      } else {
        doc.failed = true;
      }
    }
    bytes = from_file.data();
    count = from_file.size();
  }
  if (compressed) {
    // The length counts only the bytes after "stream" and its line end. The line end put before
    // "endstream" is not part of it.
    tvk_writeOutput(tvk_format("<<\n/Length %ld\n/Filter [%s]\n>>\nstream\n", static_cast<long>(count),
                               doc.filter_name.c_str()));
  } else {
    tvk_writeOutput(tvk_format("<</Length %d>>\nstream\n", static_cast<int>(count)));
  }
  // Compressed pages are not copied into the text: their bytes move to the spliced list with the
  // text position they belong at. With 700 bytes of text and a page of 20000, the position is 700
  // and what follows starts at offset 20700. Content compressed just above from a file has
  // page.compressed unset and is appended like plain content.
  if (page.compressed && count > 0) {
    doc.spliced.push_back({doc.whole->Count(), std::move(page.compressed_bytes)});
    doc.spliced_bytes += count;
  } else if (count > 0) {
    doc.whole->Append(bytes, count);
  }
  tvk_writeOutput("\nendstream\n");
  tvk_endObject();
  // The content is in the file now; free it early.
  page.compressed_bytes = {};
  page.content.reset();
  // Destroying the temporary content also deletes its file.
  page.temp.reset();
}

void WriteInfo(const tvk_Document& doc, int number, const platform::Clock& clock) {
  // Parentheses, backslashes and line ends in these texts would otherwise end or change the string
  // in the file.
  auto esc = [](const std::string& s) { return tvk_escapeBytes(s, true); };
  tvk_beginObject(number);
  std::string s = "<<\n";
  tvk_appendFormat(s, "/Creator (%s)\n", esc(doc.creator).c_str());
  tvk_appendFormat(s, "/CreationDate (D:%s)\n", tvk_timeStamp(0, clock).c_str());
  // The writer with its version, then the program that made the document (its creator).
  tvk_appendFormat(s, "/Producer ([%s %s] %s)\n", kWriterName, kWriterVersion, esc(doc.creator).c_str());
  tvk_appendFormat(s, "/Author (%s)\n", esc(doc.author).c_str());
  tvk_appendFormat(s, "/Title (%s)\n", esc(doc.title).c_str());
  tvk_appendFormat(s, "/Subject (%s)\n", esc(doc.subject).c_str());
  tvk_appendFormat(s, "/Keywords (%s)\n", esc(doc.keywords).c_str());
  s += ">>\n";
  tvk_writeOutput(s);
  tvk_endObject();
}

void WriteXrefAndTrailer(tvk_Document& doc, int size, int info) {
  // Taken before the table's text is appended, because startxref must give the place where the
  // word "xref" begins.
  doc.xref_offset = OutputOffset(doc);
  std::string s = "xref\n";
  tvk_appendFormat(s, "0 %d\n", size);
  s += "0000000000 65535 f \n";
  // A PDF reader finds entry n by multiplying, so each must be exactly 20 bytes: ten digits, a
  // blank, five digits, a blank, n, a blank and the line end. Offset 1234 becomes "0000001234
  // 00000 n ". Entry 0 above heads the list of free objects.
  for (int n = 1; n < size; ++n) tvk_appendFormat(s, "%010ld 00000 n \n", static_cast<long>(doc.offsets[n]));
  s += "trailer\n<<\n";
  tvk_appendFormat(s, "/Size %d\n", size);
  tvk_appendFormat(s, "/Root %d 0 R\n", 1);
  tvk_appendFormat(s, "/Info %d 0 R\n", info);
  s += ">>\nstartxref\n";
  tvk_appendFormat(s, "%ld\n", static_cast<long>(doc.xref_offset));
  // Appended as it stands and not through a format, so both percent signs reach the file, as the
  // end mark requires.
  s += "%%EOF\n";
  tvk_writeOutput(s);
}

// The finished file piece by piece: the text with the spliced content in place.
std::vector<std::span<const uint8_t>> Pieces(const tvk_Document& doc) {
  const std::span<const uint8_t> text = doc.whole->Bytes();
  std::vector<std::span<const uint8_t>> pieces;
  // Each spliced piece follows a stretch of text, and one stretch closes the file. A text of 1000
  // bytes with pieces at 300 and 700 gives text 0 to 300, piece, text 300 to 700, piece, text 700
  // to 1000. Positions were recorded while the text grew, so they never go back. The spans point
  // into the document and last only as long as its buffers.
  pieces.reserve(2 * doc.spliced.size() + 1);
  size_t from = 0;
  for (const tvk_Spliced& piece : doc.spliced) {
    pieces.push_back(text.subspan(from, piece.at - from));
    pieces.emplace_back(piece.bytes);
    from = piece.at;
  }
  pieces.push_back(text.subspan(from));
  return pieces;
}

// The file in one piece, for those who ask for its bytes.
void JoinSpliced(tvk_Document& doc) {
  if (doc.spliced.empty()) return;
  auto joined = tvk_newStream();
  joined->Reserve(doc.whole->Count() + doc.spliced_bytes);
  for (const std::span<const uint8_t> piece : Pieces(doc)) joined->Append(piece.data(), piece.size());
  // The old text can go only now, since the pieces being copied point into it. The list is cleared
  // along with it, or the next Pieces would put the pages in a second time.
  doc.whole = std::move(joined);
  doc.spliced.clear();
  doc.spliced_bytes = 0;
}

// What tvk_finishDocument leaves behind whatever the outcome.
void CloseDocument(tvk_Document& doc) {
  // The text, the spliced pages, the output name and the limits are left alone, so that a finished
  // document can still be saved or read.
  doc.compressor.reset();
  doc.spare_content.clear();
  doc.pages.clear();
  doc.kids.clear();
  doc.fonts.clear();
  doc.descriptors.clear();
  doc.external_fonts.clear();
  doc.images.clear();
  doc.annotations.clear();
  doc.outline_entries.clear();
  doc.outline_first = doc.outline_last = nullptr;
  doc.outline_count = 0;
  doc.image_kinds = 0;
  doc.inline_images = 0;
  doc.text.font = -1;
  // The domain and the drawing pointer lead into the pages just cleared, so they must not outlive
  // them.
  doc.active_domain = nullptr;
  doc.current_page = 0;
  doc.drawing = nullptr;
  doc.offsets.clear();
  // Marks the document as finished; saving and reading the bytes ask for this value, and a new
  // document needs tvk_prepare first.
  doc.life = 0;
}

// After a refused page or switch nothing takes drawing until a page is begun or selected; the
// next drop is reported again.
void NoCurrentPage(tvk_Document& doc) {
  doc.current_page = 0;
  doc.drawing = nullptr;
  doc.drop_reported = false;
}

int CheckOutputFolder(const std::string& name) {
  // Tests the folder and not the file, which need not exist yet. A bare "report.pdf" has an empty
  // parent path, which stands for the current folder.
  std::filesystem::path folder = std::filesystem::path(name).parent_path();
  if (folder.empty()) folder = ".";
  return ::access(folder.c_str(), W_OK) == 0 ? 0 : -1;
}

}  // namespace

tvk_TempContent::~tvk_TempContent() {
  Close();
  // The name is set only after this process has created the file, so a failed opening removes
  // nothing here.
  if (!name.empty()) std::remove(name.c_str());
}

// Closing writes out what the C library still buffers, so a full disk may show only here and the
// result must be checked. Closing again does nothing and gives true.
bool tvk_TempContent::Close() {
  bool ok = true;
  if (file != nullptr) {
    ok = std::fclose(file) == 0;
    file = nullptr;
  }
  return ok;
}

// The path goes in as the argument $1 and not as part of the script, so blanks or quotes in it are
// not read as shell syntax; the second "sh" fills $0. As the viewer runs in the background, 0 says
// that the shell ran, not that the viewer opened the file.
int tvk_launchWithDesktop(const std::string& path) {
  // A shell puts the viewer in the background and exits at once, so nothing is left to reap.
  const char* argv[] = {"sh", "-c", "xdg-open \"$1\" >/dev/null 2>&1 &", "sh", path.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

tvk_Document& tvk_doc() { return pdf::Context().document; }

const char* tvk_version() { return kWriterVersion; }
const char* tvk_platform() { return kPlatform; }
const char* tvk_writerName() { return kWriterName; }

// Hands back the handler it replaces so that the caller can put it back later. An empty handler
// silences all reports.
tvk_ErrorHandler tvk_setErrorHandler(tvk_ErrorHandler handler) {
  tvk_ErrorHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

tvk_ViewerLauncher tvk_setViewerLauncher(tvk_ViewerLauncher launcher) {
  tvk_ViewerLauncher previous = std::move(Launcher());
  Launcher() = std::move(launcher);
  return previous;
}

// The full stop is added here, and the severity is not printed.
void tvk_printError(int severity, const std::string& module, const std::string& message) {
  std::fprintf(stderr, "%s: %s.\n", module.c_str(), message.c_str());
}

void tvk_reportError(int severity, std::string_view module, const char* format, ...) {
  if (!Handler()) return;
  // Reports are rare: format with the C library into a growing buffer (texts and integers only
  // reach here through %s and %d, which the locale does not change).
  va_list args;
  va_start(args, format);
  va_list copy;
  // The first vsnprintf only measures and uses up its argument list, so it works on a copy and the
  // second one still has args to read.
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A failed measurement gives an empty message, but the handler is called all the same.
  std::string message(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  // The size includes the closing zero, which lands on the string's own terminator.
  if (size > 0) std::vsnprintf(message.data(), message.size() + 1, format, args);
  va_end(args);
  Handler()(severity, std::string(module), message);
}

// Zero or a negative number leaves that limit as it is. The limits outlast tvk_prepare but not
// tvk_release.
void tvk_setDocumentLimits(int pages, int fonts, int images, int annotations, int objects) {
  tvk_Limits& l = tvk_doc().limits;
  if (pages > 0) l.pages = pages;
  if (fonts > 0) l.fonts = fonts;
  if (images > 0) l.images = images;
  if (annotations > 0) l.annotations = annotations;
  if (objects > 0) l.objects = objects;
}

// Throws away the previous document, its finished bytes and its settings, so the other setters
// must be called after this one. Spans got from tvk_memoryBuffer or tvk_memoryPieces end here.
void tvk_prepare(int /*mode*/) {
  tvk_Document& doc = tvk_doc();
  const tvk_Limits limits = doc.limits;
  doc = tvk_Document{};
  doc.limits = limits;
  doc.creator = "Tavrik PDF writer";
  doc.title = "No Title";
  doc.subject = "None";
  doc.keywords = kWriterName;
  doc.month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  doc.scratch = tvk_newStream();
  doc.life = 1;
}

void tvk_setPdfVersion(int major, int minor) {
  tvk_doc().major = major;
  tvk_doc().minor = minor;
}

void tvk_enableCompression(int on) {
  tvk_Document& doc = tvk_doc();
  // zlib's deflate is the only compression the writer has: content declared with any other
  // filter would be unreadable, so that stays uncompressed.
  if (on && doc.filter_name.find("FlateDecode") != std::string::npos) {
    doc.compress = true;
    // FlateDecode came with PDF 1.2. This overwrites a version set earlier, so tvk_setPdfVersion
    // has to come afterwards to have the last word.
    doc.major = 1;
    doc.minor = 2;
  } else {
    doc.compress = false;
  }
}

// tvk_enableCompression looks at the filter name when it is called and does not notice a later
// change, so the filter is set first.
void tvk_setFilter(std::string_view program, std::string_view filter_name) {
  tvk_doc().filter_program = program;
  tvk_doc().filter_name = filter_name;
}

void tvk_setOutputName(std::string_view name) {
  tvk_Document& doc = tvk_doc();
  doc.output_name = name.substr(0, kNameChars);
  doc.name_set = true;
  // With a name, tvk_finishDocument writes the file instead of leaving the bytes in memory only.
  doc.whole_in_memory = false;
}

// Read by tvk_beginPage, so a page already begun keeps the storage it has.
void tvk_setContentInMemory(int on) { tvk_doc().content_in_memory = on != 0; }
void tvk_setToStandardOutput(int on) { tvk_doc().to_stdout = on != 0; }
// tvk_beginPage divides by this, so it must not be 0, and a change affects only pages begun later.
void tvk_setUnitSize(double points_per_unit) { tvk_doc().unit = points_per_unit; }

void tvk_setCreator(std::string_view text) { tvk_doc().creator = tvk_toPdfDoc(text, kInfoChars); }
void tvk_setTitle(std::string_view text) { tvk_doc().title = tvk_toPdfDoc(text, kInfoChars); }
void tvk_setSubject(std::string_view text) { tvk_doc().subject = tvk_toPdfDoc(text, kInfoChars); }
void tvk_setKeywords(std::string_view text) { tvk_doc().keywords = tvk_toPdfDoc(text, kKeywordChars); }

void tvk_setViewerPreferences(int page_mode, int hide_toolbar, int hide_menubar, int hide_window_ui,
                              int fit_window, int center_window, int page_layout,
                              int non_fullscreen_page_mode) {
  tvk_doc().viewer_prefs = {page_mode,  hide_toolbar,  hide_menubar, hide_window_ui,
                            fit_window, center_window, page_layout,  non_fullscreen_page_mode};
}

// Sets only the document's current box texts. A page's own boxes are arguments of tvk_beginPage,
// which replaces these texts, as does tvk_selectPage.
void tvk_setPageBoxes(int x0, int y0, int x1, int y1) {
  tvk_Document& doc = tvk_doc();
  doc.media_box_text = tvk_format("%d %d %d %d", x0, y0, x1, y1);
  doc.crop_box_text = doc.media_box_text;
}

void tvk_setPageDuration(double seconds) {
  tvk_Document& doc = tvk_doc();
  const auto it = doc.pages.find(doc.current_page);
  // Without a current page the number is 0, which no page can have, so nothing is set.
  if (it != doc.pages.end()) it->second.duration = seconds;
}

void tvk_setPageTransition(int kind, double duration, double direction, int horizontal, int inward) {
  tvk_Document& doc = tvk_doc();
  const auto it = doc.pages.find(doc.current_page);
  if (it == doc.pages.end()) return;
  const char* dm = horizontal ? "/H" : "/V";
  const char* m = inward ? "/I" : "/O";
  // Only the inside of the transition dictionary; WritePage adds the brackets. Kind 4 with
  // duration 1 and direction 90 gives "/S /Wipe /D 1.000 /Di 90.00". Arguments that a kind has no
  // use for are ignored.
  std::string text;
  switch (kind) {
    case 1:
      text = tvk_format("/S /Split /D %.3f /Dm %s /M %s", duration, dm, m);
      break;
    case 2:
      text = tvk_format("/S /Blinds /D %.3f /Dm %s", duration, dm);
      break;
    case 3:
      text = tvk_format("/S /Box /D %.3f /M %s", duration, m);
      break;
    case 4:
      text = tvk_format("/S /Wipe /D %.3f /Di %.2f", duration, direction);
      break;
    case 5:
      text = tvk_format("/S /Dissolve /D %.3f", duration);
      break;
    case 6:
      text = tvk_format("/S /Glitter /D %.3f /Di %.2f", duration, direction);
      break;
    default:
      // Any other kind means plain replacement of one page by the next, without a duration.
      text = "/S /R";
      break;
  }
  it->second.transition = text;
}

int tvk_open() {
  tvk_Document& doc = tvk_doc();
  doc.author = tvk_toPdfDoc(LoggedInUserName(), kAuthorChars);
  // Both a document not prepared and one already open are refused.
  if (doc.life != 1) {
    tvk_reportError(tvk_kSeverityFatal, kWriterName, "tvk_open() has not been called.");
    return -1;
  }
  doc.life = 2;
  doc.compressor.reset();
  doc.pages.clear();
  doc.current_page = 0;
  doc.drawing = nullptr;
  doc.failed = false;
  // With the whole document kept in memory no file name is made up and no folder is checked.
  if (doc.whole_in_memory) return 0;
  if (!doc.name_set) {
    // The process id and the count keep names apart: count 2 in process 4321 gives
    // "_tvk4321-2.pdf".
    doc.output_name =
        TempPath(tvk_format("_tvk%d-%d.pdf", static_cast<int>(::getpid()), doc.open_count)).string();
    doc.name_set = true;
  }
  if (doc.output_name == "-") doc.to_stdout = true;
  if (!doc.to_stdout && CheckOutputFolder(doc.output_name) != 0) {
    tvk_reportError(tvk_kSeverityError, kWriterName, "Cannot open %s for PDF output",
                    doc.output_name.c_str());
    // Told apart from -1: the document is open by now, only its destination is in doubt.
    return 1;
  }
  ++doc.open_count;
  return 0;
}

// Returns 0 when the page can be drawn on, -1 when it is refused and -2 when its temporary file
// cannot be made. Each refusal also ends drawing on the previous page, so operators meant for the
// refused page do not land there.
int tvk_beginPage(int page, int rotate, std::string_view media_box, std::string_view crop_box) {
  tvk_Document& doc = tvk_doc();
  if (doc.life != 2) {
    tvk_reportError(tvk_kSeverityError, kWriterName, "tvk_open() has not been called.");
    NoCurrentPage(doc);
    return -1;
  }
  if (page < 1) {
    tvk_reportError(tvk_kSeverityWarning, kWriterName, "Page number must be 1 or greater");
    NoCurrentPage(doc);
    return -1;
  }
  // The limit itself is excluded: a limit of 100 allows pages 1 to 99.
  if (page >= doc.limits.pages) {
    tvk_reportError(tvk_kSeverityWarning, kWriterName,
                    "Too many pages: %d. Increase limit by tvk_setDocumentLimits()", page);
    NoCurrentPage(doc);
    return -1;
  }
  if (doc.pages.count(page) != 0) {
    tvk_reportError(tvk_kSeverityWarning, kWriterName, "Page %d is already initialized", page);
    // Beginning a page twice selects it and keeps what is drawn; it fails only if the page is
    // already finished.
    return tvk_selectPage(page);
  }
  double box[4];
  double media[4];
  // Both boxes are checked before the page is entered in doc.pages, so a refused page leaves no
  // empty entry to be written. The media box numbers serve only for this check.
  if (!ParseBox(crop_box, box) || !ParseBox(media_box, media)) {
    tvk_reportError(tvk_kSeverityWarning, kWriterName, "Page %d: a page box is not four numbers", page);
    NoCurrentPage(doc);
    return -1;
  }

  tvk_Page& p = doc.pages[page];
  p.number = page;
  doc.current_page = page;
  doc.drawing = &p;
  doc.drop_reported = false;
  if (doc.highest_page < page) doc.highest_page = page;
  // Any value but 0 means a turn by 270 degrees, not a turn by that many degrees.
  doc.rotation = rotate ? 270 : 0;
  p.rotation = doc.rotation;
  doc.media_box_text = media_box;
  doc.crop_box_text = crop_box;
  p.media_box = media_box;
  p.crop_box = crop_box;

  const double u = doc.unit;
  // The page's domain covers the crop box, given first in points and then in units. With a crop
  // box "0 0 720 360" and 72 points per unit it runs from 0 to 10 across and 0 to 5 up.
  p.domain =
      tvk_newPlotDomain(box[0], box[1], box[2] - box[0], box[3] - box[1], box[0] / u, (box[2] - box[0]) / u,
                        box[1] / u, (box[3] - box[1]) / u, tvk_kLinear, tvk_kLinear, 0);
  tvk_setMesh(*p.domain, 0, 0, 1.0, 0, 0.5);
  tvk_setMesh(*p.domain, 1, 0, 1.0, 0, 0.5);
  tvk_setPlotDomain(p.domain.get());
  doc.text.text_matrix = tvk_Matrix{};

  if (doc.content_in_memory) {
    if (doc.spare_content.empty()) {
      p.content = tvk_newStream();
    } else {
      // Already emptied by the compressor, but with the storage of an earlier page, so drawing
      // rarely has to grow it.
      p.content = std::move(doc.spare_content.back());
      doc.spare_content.pop_back();
    }
    return 0;
  }
  p.temp = std::make_unique<tvk_TempContent>();
  const std::string name =
      TempPath(tvk_format("_tvk%d-%d-%d", static_cast<int>(::getpid()), doc.open_count, page)).string();
  // The name is predictable and the folder shared: a stale file of an earlier process with this
  // id is removed, and the exclusive mode refuses a link planted there instead of writing through it.
  std::remove(name.c_str());
  p.temp->file = std::fopen(name.c_str(), "wbx");
  if (p.temp->file == nullptr) {
    tvk_reportError(tvk_kSeverityError, kWriterName, "Cannot open %s for temporary content", name.c_str());
    p.temp.reset();
    NoCurrentPage(doc);
    return -2;
  }
  // Set only once the file is open, since the destructor deletes whatever file this names.
  p.temp->name = name;
  return 0;
}

int tvk_selectPage(int page) {
  tvk_Document& doc = tvk_doc();
  const auto it = doc.pages.find(page);
  // Selecting the page already being drawn changes nothing, so a plot domain the caller has made
  // active on it stays active.
  if (it != doc.pages.end() && page == doc.current_page && !it->second.finished) return 0;
  if (it == doc.pages.end()) {
    tvk_reportError(tvk_kSeverityError, kWriterName,
                    "Cannot switch to page %d because it has not been initialized", page);
    NoCurrentPage(doc);
    return -1;
  }
  if (it->second.finished) {
    tvk_reportError(tvk_kSeverityError, kWriterName,
                    "Cannot switch to page %d because it has already been finalized", page);
    NoCurrentPage(doc);
    return -2;
  }
  doc.current_page = page;
  doc.drawing = &it->second;
  doc.drop_reported = false;
  // Coming from another page, drawing restarts in the page's own domain, whichever was active when
  // the page was left.
  tvk_setPlotDomain(it->second.domain.get());
  doc.media_box_text = it->second.media_box;
  doc.crop_box_text = it->second.crop_box;
  return 0;
}

void tvk_endPage(int page) {
  tvk_Document& doc = tvk_doc();
  const auto it = doc.pages.find(page);
  // Ending a page twice or ending an unknown one does nothing, so tvk_finishDocument can call this
  // for every page.
  if (it == doc.pages.end() || it->second.finished) return;
  tvk_Page& p = it->second;
  if (p.content) CompressPage(doc, p);
  if (p.temp && !p.temp->Close()) {
    tvk_reportError(tvk_kSeverityError, kWriterName, "Cannot write temporary content %s",
                    p.temp->name.c_str());
    doc.failed = true;
  }
  p.finished = true;
  // Ending some other page leaves the current one open for drawing.
  if (doc.current_page == page) NoCurrentPage(doc);
}

int tvk_currentPage() { return tvk_doc().current_page; }

tvk_Page* tvk_drawingPage() {
  tvk_Document& doc = tvk_doc();
  if (doc.drawing != nullptr) return doc.drawing;
  if (!doc.drop_reported) {
    // One report covers a whole run of dropped operators, until NoCurrentPage or a newly begun or
    // selected page clears the flag. Setting it first also keeps a handler that draws from being
    // called again.
    doc.drop_reported = true;
    tvk_reportError(tvk_kSeverityWarning, kWriterName, "No page is begun: drawing is dropped");
  }
  return nullptr;
}

void tvk_emit(std::string_view text) {
  tvk_Page* page = tvk_drawingPage();
  if (page == nullptr) return;
  if (page->content) {
    page->content->Append(text);
  } else if (page->temp && page->temp->file != nullptr) {
    // The write is tried each time, but only the first failure is reported; the failed document is
    // discarded at the end.
    if (std::fwrite(text.data(), 1, text.size(), page->temp->file) != text.size() && !tvk_doc().failed) {
      tvk_reportError(tvk_kSeverityError, kWriterName, "Cannot write temporary content %s",
                      page->temp->name.c_str());
      tvk_doc().failed = true;
    }
  }
}

void tvk_writeRaw(std::string_view text) { tvk_emit(text); }

// The text stream exists only from tvk_finishDocument on, so this and the object functions are for
// use while it writes.
void tvk_writeOutput(std::string_view text) { tvk_doc().whole->Append(text); }

void tvk_beginObject(int number) {
  tvk_Document& doc = tvk_doc();
  // Objects are written in number order; the offset is where "N 0 obj" begins.
  assert(number >= 1 && static_cast<size_t>(number) < doc.offsets.size());
  // Taken before the header is appended. tvk_finishDocument must have sized the list, which it can
  // do only when the last number is known.
  doc.offsets[number] = OutputOffset(doc);
  tvk_writeOutput(tvk_format("%d 0 obj\n", number));
}

void tvk_endObject() { tvk_writeOutput("endobj\n"); }

std::string tvk_escapeBytes(std::string_view bytes, bool escape_line_ends) {
  std::string out;
  out.reserve(bytes.size() + 8);
  for (const char c : bytes) {
    // These three have a meaning of their own inside a PDF string: "Lead (V1)" becomes "Lead
    // \(V1\)".
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      // A raw carriage return in a PDF string is read back as a line feed, so only the escaped
      // form keeps it.
      out += c;
    } else if (escape_line_ends && c == '\r') {
      out += "\\r";
    } else if (escape_line_ends && c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Numbers are given in tvk_finishDocument and the pages are cleared at its end, so the answer is
// of use only while the document is being written. An unknown page gives 0.
int tvk_pageObject(int page) {
  const auto it = tvk_doc().pages.find(page);
  return it == tvk_doc().pages.end() ? 0 : it->second.object;
}

// Gives every object its number first and then writes them, because early objects refer to later
// ones. Whatever the outcome, the document is closed afterwards.
int tvk_finishDocument(const platform::Clock& clock) {
  tvk_Document& doc = tvk_doc();
  if (doc.life != 2) {
    tvk_reportError(tvk_kSeverityError, kWriterName, "tvk_open() has not been called.");
    return -1;
  }
  doc.whole = tvk_newStream();
  doc.spliced.clear();
  doc.spliced_bytes = 0;

  // Numbering.
  int next = 5;
  // Each page takes two numbers, itself and its content: 5 and 6, then 7 and 8. Pages still open
  // are ended here, which sends their content to the compressor.
  for (auto& [number, page] : doc.pages) {
    page.object = next;
    page.contents = next + 1;
    doc.kids.push_back(next);
    next += 2;
    tvk_endPage(number);
  }
  // Must come before the size estimate and WritePage, since pages handed over have no bytes until
  // their results are collected.
  FinishCompression(doc);
  doc.spare_content.clear();
  // The text in one allocation: growing it copied and faulted in most of it twice. Compressed
  // pages stay where they are (spliced).
  size_t expected = size_t{1} << 16;
  // An estimate and no upper limit: a page in a temporary file counts for 1024 bytes only, and the
  // text grows if its content needs more.
  for (const auto& [number, page] : doc.pages)
    expected += 1024 + (page.content && !page.compressed ? page.content->Count() : 0);
  for (const tvk_Image& image : doc.images) expected += 1024 + image.data.size();
  for (const tvk_ExternalFont& font : doc.external_fonts) expected += 1024 + font.data.size();
  expected += 512 * doc.outline_entries.size() + 256 * doc.annotations.size();
  doc.whole->Reserve(expected);
  tvk_numberFonts(next);
  // The numbers are given in the order in which the objects are written below, fonts before
  // images, then annotations, outlines and the information object.
  for (tvk_Image& image : doc.images) image.object = next++;
  for (tvk_Annotation& annotation : doc.annotations) annotation.object = next++;
  tvk_numberOutlines(next);
  const int info = next++;
  // One entry for each number from 0 on. With the information object at 20, next is 21, which is
  // also the size given in the trailer.
  doc.offsets.assign(static_cast<size_t>(next), 0);

  // Writing, in number order.
  tvk_writeOutput(tvk_format("%%PDF-%d.%d\n%s\n", doc.major, doc.minor, kHeaderMarker));
  WriteCatalog(doc);
  WriteOutlinesRoot(doc);
  WritePagesAndProcSet(doc);
  for (auto& [number, page] : doc.pages) WritePage(doc, page);
  tvk_writeFonts();
  tvk_writeImages();
  tvk_writeAnnotations();
  tvk_writeOutlines();
  WriteInfo(doc, info, clock);
  WriteXrefAndTrailer(doc, next, info);

  const bool failed = doc.failed;
  CloseDocument(doc);
  if (failed) {
    // A failed document leaves no bytes, so tvk_memoryBuffer gives nothing and tvk_saveToFile
    // refuses.
    doc.whole.reset();
    doc.spliced.clear();
    doc.spliced_bytes = 0;
    return -1;
  }
  if (doc.whole_in_memory) return 0;
  if (doc.to_stdout || doc.output_name == "-") return tvk_savePiecesToFile(Pieces(doc), "-") == 0 ? 0 : -1;
  // The bytes stay in the document after saving, and also when saving fails, so tvk_saveToFile can
  // still write them elsewhere.
  try {
    platform::WritePiecesAtomic(doc.output_name, Pieces(doc));
  } catch (const platform::IoError& e) {
    tvk_reportError(tvk_kSeverityError, kWriterName, "Cannot open %s for PDF output (%s)",
                    doc.output_name.c_str(), e.fault().c_str());
    return -1;
  }
  return 0;
}

int tvk_saveToFile(std::string_view file_name) {
  tvk_Document& doc = tvk_doc();
  // The name is taken over even if there is nothing to save, and tvk_launchOutput will use it from
  // then on.
  doc.output_name = file_name.substr(0, kNameChars);
  doc.name_set = true;
  if (!doc.whole || doc.life != 0) {
    tvk_reportError(tvk_kSeverityError, kWriterName, "No finished document to save as %s",
                    doc.output_name.c_str());
    return -1;
  }
  return tvk_savePiecesToFile(Pieces(doc), doc.output_name);
}

std::span<const uint8_t> tvk_memoryBuffer() {
  tvk_Document& doc = tvk_doc();
  if (!doc.whole || doc.life != 0) return {};
  // Joining replaces the text and frees the spliced pages, so spans returned earlier by
  // tvk_memoryPieces are no longer valid. A second call finds nothing to join and returns the same
  // bytes.
  JoinSpliced(doc);
  return doc.whole->Bytes();
}

// Copies no content, unlike tvk_memoryBuffer. The spans hold until the document is joined,
// finished anew, prepared or released.
std::vector<std::span<const uint8_t>> tvk_memoryPieces() {
  const tvk_Document& doc = tvk_doc();
  if (!doc.whole || doc.life != 0) return {};
  return Pieces(doc);
}

// Puts the limits and settings back to their defaults too; only the error handler and the viewer
// launcher stay.
void tvk_release() { tvk_doc() = tvk_Document{}; }

int tvk_launchViewer(std::string_view file_name) {
  const tvk_Document& doc = tvk_doc();
  std::string name(file_name);
  // An empty name means the document's own output, which must be a permitted file and not standard
  // output. A name given by the caller skips these checks.
  if (name.empty()) {
    if (doc.to_stdout || !doc.launch_permitted || doc.output_name.empty() || doc.output_name == "-")
      return -1;
    name = doc.output_name;
  }
  if (!Launcher()) return -1;
  return Launcher()(name) == 0 ? 0 : -1;
}

int tvk_launchOutput() { return tvk_launchViewer({}); }

std::string tvk_outputName() { return tvk_doc().output_name; }
