/*
 * Hands a report PDF or the open recording to the desktop's mail program by running xdg-email as a
 * child process. Each mail command saves pending edits, builds a MailMessage from the document's
 * path and title, and passes it to the local Send, which shows the wait cursor and puts up a
 * message box when the hand-over did not work. XdgEmailProgram turns the message into an argument
 * list and the process result into a MailOutcome. The commands take the program as a parameter;
 * AddMailServices binds them to xdg-email.
 */
#include "core/mail_program.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/core_ids.h"
#include "core/core_resources.h"
#include "core/view_services.h"
#include "core/zk470_view.h"
#include "document/raw_ecg_data.h"
#include "document/recording_files.h"
#include "document/zk470_doc.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "reports/export_resources.h"
#include "reports/report_pdf_export.h"
#include "views/application_session.h"
#include "win/prompt.h"
#include "win/window.h"

namespace {

// xdg-email: 3 a required tool is missing, 4 the action failed (no mail program configured).
constexpr int kExitToolMissing = 3;
constexpr int kExitActionFailed = 4;

// Prints twice: the first pass measures the length, the second fills the string. The template may
// hold up to two %s; with one, the second argument is ignored. A failed measurement gives an empty
// string.
std::string Format(const std::string& format, const std::string& a, const std::string& b = {}) {
  const int n = std::snprintf(nullptr, 0, format.c_str(), a.c_str(), b.c_str());
  std::string text(static_cast<size_t>(std::max(n, 0)), '\0');
  std::snprintf(text.data(), text.size() + 1, format.c_str(), a.c_str(), b.c_str());
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string LastThree(const std::string& text) {
  return text.size() < 3 ? text : text.substr(text.size() - 3);
}

// The dot stays, so a caller just appends the new extension: "/d/A1.QRS" becomes "/d/A1." and then
// "/d/A1.PDF".
std::string WithoutLastThree(const std::string& text) {
  return text.substr(0, text.size() - std::min<size_t>(3, text.size()));
}

// The sample file's extension by the kind of the document's sample store.
std::string SampleExtension(const CZK470Doc& doc) {
  const TRawECGData* samples = doc.GetRawECGData();
  if (samples == nullptr) return {};
  switch (samples->GetReaderKind()) {
    case TRawECGData::kReaderCmp:
      return "CMP";
    case TRawECGData::kReaderDat:
      return "DAT";
    case TRawECGData::kReaderTap:
      return "TAP";
    case TRawECGData::kReaderRx3:
      return "RX3";
    case TRawECGData::kReaderKzc:
      return "KZC";
    case TRawECGData::kReaderKhi:
      return "KHI";
    case TRawECGData::kReaderRefSignal:
      // This kind has no fixed extension, so it comes from the name of the sample file itself.
      return LastThree(samples->GetFileName());
    default:
      return {};
  }
}

// The file as it is spelt on disk: a recording read on another system may say ".cmp".
std::string OnDisk(const std::string& path) { return document::ExistingFile(path).value_or(path); }

std::string Subject(const std::string& first_name) {
  return platform::LoadString(kIdsReportPdfSubject) + " (" + first_name + ")";
}

void Send(MailProgram& program, const MailMessage& message) {
  win::Windows().BeginWaitCursor();
  const MailResult result = program.Send(message);
  win::Windows().EndWaitCursor();
  if (result.outcome == MailOutcome::kHandedOver) return;
  std::string files;
  for (const std::string& path : message.attachments) files += path + "\n";
  const std::string text = result.outcome == MailOutcome::kNoMailProgram
                               ? Format(platform::LoadString(kIdsNoMailProgram), files)
                               : Format(platform::LoadString(kIdsMailFailed), result.detail, files);
  win::CurrentPrompt().MessageBox(text, win::Windows().AppTitle(), win::kMbOk | win::kMbIconExclamation);
}

// Makes the report PDF beside the recording as the report export does, without opening it; false
// when the user cancelled or the conversion failed (said already).
bool MakeReportPdf(CZK470Doc& doc) {
  CZK470View* view = GetActiveZK470View();
  if (view == nullptr) return false;
  // Anything but 0 ends the command before the view has been prepared.
  if (view->DoPrintOptions(cmd::kPrintWholeReport) != 0) return false;
  view->PrepareDocumentForReportPdf();
  const bool written = view->CreateReportPdf();
  // Runs after a failed conversion too, so that each PrepareDocumentForReportPdf is matched by a
  // finish that knows the result.
  view->FinishReportPdf(written);
  return written;
}

}  // namespace

MailResult XdgEmailProgram::Send(const MailMessage& message) {
  std::vector<std::string> argv = {"xdg-email", "--subject", message.subject};
  // Every file gets its own --attach pair: two attachments give seven arguments in all.
  for (const std::string& path : message.attachments) {
    argv.push_back("--attach");
    argv.push_back(path);
  }
  platform::ProcessOptions options;
  options.timeout_ms = kTimeoutMs;
  const platform::ProcessResult run = platform::RunProcess(argv, options);
  if (run.Succeeded()) return {MailOutcome::kHandedOver, {}};
  // The exit code says something about the mail set-up only when the process ran to its own end,
  // so a time-out or a signal is ruled out first.
  if (run.started && !run.timed_out && run.signal == 0 &&
      (run.exit_code == kExitToolMissing || run.exit_code == kExitActionFailed)) {
    return {MailOutcome::kNoMailProgram, {}};
  }
  // The runner's own error text goes first; the time-out or exit code fills in when it is empty.
  std::string why = run.error;
  if (why.empty()) why = run.timed_out ? "no answer" : "exit code " + std::to_string(run.exit_code);
  return {MailOutcome::kFailed, why};
}

void SendReportPdfByMail(CZK470Doc& doc, MailProgram& program) {
  views::BringAnalysisUpToDate(doc);
  const std::string extension = Upper(LastThree(doc.GetPathName()));
  // The comparison ignores case: "a1.qrs" gives "QRS" and has its report made first, while a PDF
  // goes straight to the mail. Other documents end the command without a message.
  if (extension == "QRS") {
    if (!MakeReportPdf(doc)) return;
  } else if (extension != "PDF") {
    return;
  }
  if (doc.IsModified()) (void)views::SaveRecording(doc);
  MailMessage message;
  message.attachments.push_back(OnDisk(WithoutLastThree(doc.GetPathName()) + "PDF"));
  message.subject = Subject(WithoutLastThree(doc.GetTitle()) + "PDF");
  Send(program, message);
}

void SendRecordingByMail(CZK470Doc& doc, MailProgram& program) {
  // The mail goes with the recording as it stands: pending edits are saved first.
  if (doc.IsModified()) (void)views::SaveRecording(doc);
  // Copied before the file is closed, because the attachments and the reopening below both need
  // it.
  const std::string path = doc.GetPathName();
  // The recording file stays closed while the mail program runs. Send reports its failures itself
  // and returns normally, so the reopening below follows a failed hand-over as well.
  doc.CloseRecordingFile(0);
  MailMessage message;
  message.attachments.push_back(OnDisk(path));
  message.attachments.push_back(OnDisk(WithoutLastThree(path) + SampleExtension(doc)));
  message.subject = Subject(doc.GetTitle());
  Send(program, message);
  (void)doc.OpenRecordingFile(path);
}

// The program object lives on the stack of each call, which is enough because Send has finished
// with it when the command returns.
void AddMailServices(ViewServices& services) {
  services.send_report_pdf = [](CZK470Doc& doc) {
    XdgEmailProgram program;
    SendReportPdfByMail(doc, program);
  };
  services.send_recording = [](CZK470Doc& doc) {
    XdgEmailProgram program;
    SendRecordingByMail(doc, program);
  };
}
