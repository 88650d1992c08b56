/*
 * Shows the open document file in a viewer and, after a PDF export, offers to delete the
 * recording's files. A factory supplies the viewer, a logging display where none is installed; the
 * browser wrapper holds it to one path by cancelling other addresses. The delete offer travels in
 * steps: the export leaves two report fields, the first paint turns them into a stored offer and
 * posts a message, and its handler asks, deletes and drops the recent-file entry. The path must be
 * set before each navigation, or the check cancels it.
 */
#include "views/document_display.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "dialogs/small_dlgs.h"
#include "document/document_host.h"
#include "document/recording_files.h"
#include "document/ref_signal_file.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "views/application_session.h"
#include "views/views_context.h"
#include "win/prompt.h"
#include "win/window.h"

namespace {

// Posted by the first paint; the offer runs once the paint is over.
constexpr uint32_t kOfferDeleteMessage = win::kWmUser + 0x1D3;
// A viewer outside the client until the first layout places it.
constexpr gfx::Rect kFirstPlace{10, 10, 500, 500};

// Hands out a reference into the views context, so the setter can assign through it.
DocumentDisplayFactory& DisplayFactory() { return views::Context().document_display_factory; }

// The delete choice and, after its delete button, the yes/no question: true only for Yes.
bool ConfirmRecordingDelete(win::Window* parent) {
  TDeleteChoiceDlg choice(parent);
  if (choice.DoModal() != TDeleteChoiceDlg::kDeleteId) return false;
  const std::string question = platform::Resources().LoadString(TDeleteChoiceDlg::kConfirmQuestion);
  // No is the default: Return must not delete the recording.
  return win::CurrentPrompt().MessageBox(question, win::Windows().AppTitle(),
                                         win::kMbYesNo | win::kMbIconQuestion | win::kMbDefButton2) ==
         win::kIdYes;
}

// The bytes go through unsigned char because std::tolower is undefined for negative values other
// than EOF, which plain char can hold for letters such as umlauts.
bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y && std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

// The sample file's extension by the kind a PDF export remembers; nullptr for kind 6 and none.
const char* SampleExtension(int kind) {
  switch (kind) {
    case 0:
      return "CMP";
    case 2:
      return "TAP";
    case 3:
      return "RX3";
    case 4:
      return "KZC";
    case 5:
      return "KHI";
    default:
      return nullptr;
  }
}

}  // namespace

void SetDocumentDisplayFactory(DocumentDisplayFactory factory) { DisplayFactory() = std::move(factory); }

std::unique_ptr<DocumentDisplay> CreateDocumentDisplay(win::Window& parent) {
  // Only an empty factory leads to the recording display; a nullptr from an installed factory is
  // passed on and handled in Attach.
  if (!DisplayFactory()) return std::make_unique<RecordingDocumentDisplay>();
  return DisplayFactory()(parent);
}

void RecordingDocumentDisplay::Navigate(const std::string& url) {
  // A cancelled address is logged but leaves shown_ on the previous one.
  if (check_ && check_(url)) {
    log_.push_back("cancelled " + url);
    return;
  }
  shown_ = url;
  log_.push_back("navigate " + url);
}

void RecordingDocumentDisplay::TurnPage(PageTurn turn) {
  // The order must match PageTurn, whose value is the index here.
  constexpr const char* kNames[] = {"previous", "next", "first", "last"};
  log_.push_back(std::string("page ") + kNames[static_cast<int>(turn)]);
}

void RecordingDocumentDisplay::Place(const gfx::Rect& rect) {
  log_.push_back("place " + std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
                 std::to_string(rect.right) + " " + std::to_string(rect.bottom));
}

CWebBrowser2::CWebBrowser2(std::unique_ptr<DocumentDisplay> display) : display_(std::move(display)) {
  // The check captures this, so the object must keep its address; the deleted copy operations rule
  // out moving as well.
  display_->SetBeforeNavigate([this](const std::string& url) { return OnBeforeNavigate2(url); });
}

bool CWebBrowser2::OnBeforeNavigate2(const std::string& url) const {
  // With the path "C:\A.PDF" the address "c:\a.pdf" passes and "C:\B.PDF" is cancelled.
  return !EqualIgnoringAsciiCase(url, document_path_);
}

std::unique_ptr<CAreaWnd> CDocumentBrowserWindowConfig::CreateWindow(CZK470Doc* document) {
  return std::make_unique<CDocumentBrowserWnd>(this, document);
}

CDocumentBrowserWnd::CDocumentBrowserWnd(CWindowAreaConfig* config, CZK470Doc* document)
    : CAreaWnd(config, document) {}

CDocumentBrowserWnd::~CDocumentBrowserWnd() = default;

void CDocumentBrowserWnd::Attach(CBaseView* view) {
  CAreaWnd::Attach(view);
  std::unique_ptr<DocumentDisplay> display = CreateDocumentDisplay(*this);
  // browser_ stays null from here on, which is why the other methods test it before use.
  if (display == nullptr) {
    views::Session().EndAutomation(kBrowserFailedExitCode);
    return;
  }
  browser_ = std::make_unique<CWebBrowser2>(std::move(display));
  browser_->MoveWindow(kFirstPlace);
  // Arms the one-time delete check in Draw. Later navigations from OnAreaNotify do not arm it
  // again.
  navigated_ = true;
  const std::string path = GetDocument() != nullptr ? GetDocument()->GetDocumentPath() : std::string();
  // Comes before the navigation, since the check compares the address with the path held at that
  // moment.
  browser_->SetDocumentPath(path);
  browser_->Navigate2(path);
}

void CDocumentBrowserWnd::OnLayout(int left, int top, int right, int bottom) {
  if (browser_ != nullptr) browser_->MoveWindow({left, top, right, bottom});
}

void CDocumentBrowserWnd::OnAreaNotify(document::DocumentView*, int hint, THintObject* object) {
  // Only plain hints count; one that carries an object does not reload the document.
  if (browser_ == nullptr || object != nullptr) return;
  if (hint != hint::kDocumentChanged && hint != hint::kSpanMoved) return;
  const std::string path = GetDocument() != nullptr ? GetDocument()->GetDocumentPath() : std::string();
  browser_->SetDocumentPath(path);
  browser_->Navigate2(path);
}

void CDocumentBrowserWnd::Draw(gfx::Canvas&, const gfx::Rect&) {
  RefreshUnderWaitCursor();
  if (!navigated_) return;
  navigated_ = false;
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  auto& fields = doc->GetViewFields().report_values;
  // The flag is cleared as soon as it is read, so one export leads to at most one offer.
  if (fields[kDeleteOfferField] == 0) return;
  fields[kDeleteOfferField] = 0;
  // A view of a file that is not there offers nothing to delete.
  std::error_code missing;
  // The error_code overload reports failures without throwing, so an unreadable path simply counts
  // as missing.
  if (!std::filesystem::is_regular_file(doc->GetDocumentPath(), missing)) {
    fields[kSampleKindField] = -1;
    return;
  }
  // The dialog must not run inside the paint: it would paint over a half-drawn screen and let
  // further paints in while it waits.
  offer_ = DeleteOffer{doc->GetDocumentPath(), fields[kSampleKindField]};
  // The offer holds its own copy of path and kind; the field goes back to none.
  fields[kSampleKindField] = -1;
  PostMessage(kOfferDeleteMessage);
}

int CDocumentBrowserWnd::PageKeyCommand(int virtual_key) {
  using Turn = DocumentDisplay::PageTurn;
  std::optional<Turn> turn;
  switch (virtual_key) {
    case win::kVkPrior:
      turn = Turn::kPrevious;
      break;
    case win::kVkNext:
      turn = Turn::kNext;
      break;
    case win::kVkHome:
      turn = Turn::kFirst;
      break;
    case win::kVkEnd:
      turn = Turn::kLast;
      break;
    default:
      return CAreaWnd::PageKeyCommand(virtual_key);
  }
  // The viewer turns its own pages: no command runs.
  if (browser_) browser_->GetDisplay().TurnPage(*turn);
  return 0;
}

win::LResult CDocumentBrowserWnd::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (message == kOfferDeleteMessage) {
    OfferDelete();
    return 0;
  }
  return CAreaWnd::WindowProc(message, wparam, lparam);
}

void CDocumentBrowserWnd::RefreshUnderWaitCursor() {
  if (browser_ == nullptr) return;
  win::Windows().BeginWaitCursor();
  browser_->Refresh2();
  win::Windows().EndWaitCursor();
}

void CDocumentBrowserWnd::OfferDelete() {
  if (!offer_) return;
  // Taken out before the dialogs open: they handle messages while they wait, and a second offer
  // message then finds nothing to run.
  const DeleteOffer offer = std::move(*offer_);
  offer_.reset();
  if (ConfirmRecordingDelete(this)) {
    // The document is asked for only after the dialogs have ended. Its file is closed before the
    // delete, as Windows by default refuses to delete a file held open.
    if (CZK470Doc* doc = GetDocument()) doc->CloseRecordingFile(0);
    // All files go or none, the document first: a failure never leaves a document without samples.
    const document::RecordingDeleteResult deleted =
        document::DeleteRecordingFiles(RecordingFilesToDelete(offer.document_path, offer.sample_kind));
    if (!deleted.result)
      win::CurrentPrompt().MessageBox(deleted.result.error, win::Windows().AppTitle(),
                                      win::kMbOk | win::kMbIconExclamation);
    // The newest entry is the PDF just opened; the recording's own entry goes with its document,
    // under the spelling it had on disk.
    const auto document_file =
        std::find_if(deleted.deleted.begin(), deleted.deleted.end(),
                     [](const std::string& file) { return document::LastThreeUpper(file) == "QRS"; });
    // Three outcomes: a deleted QRS file gives its spelling on disk; success without one gives the
    // name derived from the PDF; a failure that deleted no QRS file leaves this empty, and the
    // recent entry stays.
    std::string recording;
    if (document_file != deleted.deleted.end()) {
      recording = *document_file;
    } else if (deleted.result) {
      recording = document::ReplaceLastThree(offer.document_path, "QRS");
    }
    if (!recording.empty()) views::Session().RemoveRecentFile(recording);
  }
  // Runs after a refusal too.
  RefreshUnderWaitCursor();
}

// For "C:\ECG\A12.PDF" and kind 2 the candidates are A12.QRS, A12.BAK, A12.TAP, A12.PID and
// A12.VQN in the same folder; names not found on disk are left out. The order matters to the
// caller, which wants the document deleted first.
std::vector<std::string> RecordingFilesToDelete(const std::string& document_path, int sample_kind) {
  std::vector<std::string> files;
  // A shorter path has no three letters to replace, so it yields an empty list.
  if (document_path.size() < 3) return files;
  const auto add = [&](const std::string& candidate) {
    if (candidate.empty()) return;
    if (std::optional<std::string> found = document::ExistingFile(candidate)) files.push_back(*found);
  };
  add(document::ReplaceLastThree(document_path, "QRS"));
  add(document::ReplaceLastThree(document_path, "BAK"));
  if (const char* extension = SampleExtension(sample_kind)) {
    add(document::ReplaceLastThree(document_path, extension));
  } else if (sample_kind == 6) {
    add(FindRefSignalFile(document_path));
  }
  add(document::ReplaceLastThree(document_path, "PID"));
  add(document::ReplaceLastThree(document_path, "VQN"));
  return files;
}
