#include "core/automation_dispatcher.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>

#include "core/automation_command_line_info.h"
#include "core/automation_exit_codes.h"
#include "core/core_context.h"
#include "core/core_ids.h"
#include "core/core_resources.h"
#include "core/main_frame.h"
#include "core/zk470_app.h"
#include "core/zk470_view.h"
#include "dialogs/small_dlgs.h"
#include "document/document_strings.h"
#include "document/patient_data.h"
#include "document/plain_text.h"
#include "document/record_format.h"
#include "document/recording_files.h"
#include "document/recording_rename.h"
#include "document/zk470_doc.h"
#include "platform/archive.h"
#include "platform/cp1252.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform/resources.h"
#include "views/application_session.h"
#include "win/prompt.h"
#include "win/unattended_prompt.h"

namespace fs = std::filesystem;

namespace {

// Paths of 9 characters or fewer cannot name a recording of the form "NNNNN.QRS" in a folder.
constexpr size_t kShortestPath = 9;

constexpr std::string_view kFileFilter = "QRS Files (*.QRS)|*.QRS||";

// Windows wildcards: "*" any run, "?" one character; letters compare without case.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  size_t p = 0;
  size_t n = 0;
  size_t star = std::string_view::npos;
  size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || platform::FileNameEqualNoCase(pattern.substr(p, 1), name.substr(n, 1)))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Finishes a rename of the recording that path names (by its old or its new name) that a crash cut
// short, as opening in the program does. The ".QRS" where the finished rename put it; nullopt when
// none was pending, and the folder is searched as always. The document file moves first, so a
// recording caught half way has left its five-character name behind.
std::optional<std::string> FinishPendingRename(const std::string& path) {
  document::RenameFinishReport report;
  const std::string where = document::FinishInterruptedRename(path, &report);
  // Steps left because their files changed since are said as an open in the program says them
  // (an unattended run writes them to stderr); the command goes on.
  if (!report.abandoned.empty())
    (void)win::CurrentPrompt().MessageBox(document::AbandonedStepsText(report.abandoned),
                                          win::Windows().AppTitle(), win::kMbOk | win::kMbIconExclamation);
  // What a run killed before its rename's journal was written left beside the recording goes,
  // as the next opening of the recording would clear it: the command may never get that far.
  (void)document::RemoveLeftoverWorkFiles(AutomationDispatcher::FolderOf(path));
  if (where == path && report.finished.empty()) return std::nullopt;
  return document::ExistingFile(where);
}

// The path itself when it names an existing file of the kind ("QRS", "PDF"; in any case): the name
// a former command wrote into its result file, which a rename after the patient gave a longer name
// than the five characters the folder's search finds.
std::optional<std::string> ExistingFileOfKind(const std::string& path, std::string_view extension) {
  if (document::LastThreeUpper(path) != extension) return std::nullopt;
  const std::optional<std::string> existing = document::ExistingFile(path);
  std::error_code ec;
  if (!existing || !fs::is_regular_file(*existing, ec)) return std::nullopt;
  return existing;
}

// Where a command's path parameter leads. A path names a recording (or, after a rename cut short,
// its old or new name), or an existing folder, whose five-character recordings it then finds.
// Anything else, a recording that is gone among them, leads to nothing: taking the folder's first
// recording instead would act on another patient's.
struct PathTarget {
  std::vector<fs::path> recordings;
  // Why the path leads to no recording and no folder; empty when it leads to one.
  std::string refusal;
};

PathTarget TargetOf(const std::string& path, const std::optional<std::string>& finished) {
  if (finished) return {{*finished}, {}};
  if (const std::optional<std::string> exact = ExistingFileOfKind(path, "QRS")) return {{*exact}, {}};
  std::error_code ec;
  if (fs::is_directory(path, ec))
    return {AutomationDispatcher::FindFiveCharacterFiles(AutomationDispatcher::FolderOf(path), "QRS"), {}};
  const std::optional<std::string> existing = document::ExistingFile(path);
  const int reason = existing && fs::exists(*existing, ec) ? core_ids::kIdsPathIsNoRecording
                                                           : core_ids::kIdsNoSuchRecordingPath;
  return {{}, document::FormatText(CoreText(reason), path)};
}

// Says why a command did nothing with its path (an unattended run on stderr).
void SayRefused(const PathTarget& target) {
  (void)win::CurrentPrompt().MessageBox(target.refusal, win::Windows().AppTitle(),
                                        win::kMbOk | win::kMbIconExclamation);
}

// The code a command ends with when an error escapes it.
int FailureCode(const CAutomationCommandLineInfo& info) {
  if (info.IsOpenRecording()) return kExitOpenFailed;
  if (info.IsUpdateRecording()) return kExitUpdateOpenFailed;
  if (info.IsDeleteRecording()) return kExitDeleteAccessDenied;
  if (info.IsNewRecording() || info.IsNewZK130OPTRecording() || info.IsNewZK130USBRecording() ||
      info.IsNewZK131USBRecording())
    return kExitNoRecordingRead;
  // The read-outs, Export and AnalyzeRecording: the action did not complete.
  return kExitActionCancelled;
}

// The first max_chars characters of text as the recording stores it (cp1252, one byte a
// character, '?' for what it cannot hold), so that a cut never splits a character and an unchanged
// name compares equal to the stored one.
std::string CutAsStored(const std::string& text, size_t max_chars) {
  std::string stored = platform::Utf8ToCp1252(text);
  if (stored.size() > max_chars) stored.resize(max_chars);
  return platform::Cp1252ToUtf8(stored);
}

// The patient's values of an -UpdateRecording, read before anything is opened.
struct UpdateValues {
  // nullopt: none given, as an empty argument says.
  std::optional<platform::LocalDateTime> birth;
  int sex = 0;
  double height = 0.0;
  double weight = 0.0;
  int pacemaker = 0;
  // The text that says which value the record cannot take (0: it takes them all), and that value.
  int refusal = 0;
  std::string refused;
};

// An empty argument is how a caller passes a value it does not know (a refused "-" is told so).
bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
}

// Whether a number stands at the start, after blanks and a sign, as atoi or atof reads one: what
// follows it ("72.4kg") is left as they leave it, but a value without one is no zero.
bool StartsWithNumber(std::string_view text, bool decimal) {
  text.remove_prefix(std::min(text.size(), text.find_first_not_of(" \t\n\v\f\r")));
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (decimal && !text.empty() && text.front() == '.') text.remove_prefix(1);
  return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

std::optional<int> IntValue(std::string_view text) {
  if (!IsBlank(text) && !StartsWithNumber(text, false)) return std::nullopt;
  return CAutomationCommandLineInfo::ParseIntParameter(text);
}

std::optional<double> NumberValue(std::string_view text) {
  if (!IsBlank(text) && !StartsWithNumber(text, true)) return std::nullopt;
  return CAutomationCommandLineInfo::ParseNumberParameter(text);
}

UpdateValues ReadUpdateValues(const CAutomationCommandLineInfo& info) {
  UpdateValues values;
  const auto refuse = [&](int text_id, int parameter) {
    values.refusal = text_id;
    values.refused = info.GetParameter(parameter);
    return values;
  };
  // A date that is none would once have become today, which the record shows as no birth date.
  const std::string birth = CutAsStored(info.GetParameter(4), 20);
  if (!IsBlank(birth)) {
    values.birth = CAutomationCommandLineInfo::ParseValidDate(birth);
    if (!values.birth) return refuse(core_ids::kIdsUpdateBadBirthDate, 4);
  }
  const std::optional<int> sex = IntValue(info.GetParameter(5));
  if (!sex || *sex < 0 || *sex > 2) return refuse(core_ids::kIdsUpdateBadSex, 5);
  const std::optional<double> height = NumberValue(info.GetParameter(6));
  if (!height) return refuse(core_ids::kIdsUpdateBadHeight, 6);
  const std::optional<double> weight = NumberValue(info.GetParameter(7));
  if (!weight) return refuse(core_ids::kIdsUpdateBadWeight, 7);
  const std::optional<int> pacemaker = IntValue(info.GetParameter(8));
  if (!pacemaker) return refuse(core_ids::kIdsUpdateBadPacemaker, 8);
  values.sex = *sex;
  values.height = *height;
  values.weight = *weight;
  values.pacemaker = *pacemaker == 1 ? 1 : 0;
  return values;
}

}  // namespace

int GetRecorderLinkSelector() { return core::Context().recorder_link_selector; }
void SetRecorderLinkSelector(int selector) { core::Context().recorder_link_selector = selector; }

// Helpers

std::vector<fs::path> AutomationDispatcher::FindFiveCharacterFiles(const fs::path& folder,
                                                                   std::string_view extension) {
  const fs::path searched = folder.empty() ? fs::path(".") : folder;
  std::vector<fs::path> found;
  for (const std::string& name : MatchPattern(folder, "?????." + std::string(extension)))
    found.push_back(searched / name);
  return found;
}

fs::path AutomationDispatcher::FolderOf(const std::string& path_parameter) {
  const fs::path path(path_parameter);
  std::error_code ec;
  if (fs::is_directory(path, ec)) return path;
  fs::path folder = path.has_filename() ? path.parent_path() : path;
  if (folder.empty()) folder = ".";
  return folder;
}

std::vector<std::string> AutomationDispatcher::MatchPattern(const fs::path& folder,
                                                            std::string_view pattern) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    if (WildcardMatch(pattern, name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void AutomationDispatcher::End(int exit_code) {
  CAutomationCommandLineInfo& info = AutomationInfo();
  info.SetExitCode(exit_code);
  info.EndAutomation();
}

std::optional<std::string> AutomationDispatcher::AskForRecording() {
  win::Prompt& prompt = win::CurrentPrompt();
  const std::string question = platform::LoadString(core_ids::kIdsNoRecordingFound);
  if (prompt.MessageBox(question, win::Windows().AppTitle(), win::kMbYesNo | win::kMbIconQuestion) !=
      win::kIdYes)
    return std::nullopt;
  win::FileDialogRequest request;
  request.open = true;
  request.filter = std::string(kFileFilter);
  request.default_extension = "QRS";
  std::optional<std::string> chosen = prompt.ChooseFile(request);
  // The file must exist: a name typed into the chooser that names nothing counts as cancelled.
  if (chosen && !fs::is_regular_file(*chosen)) return std::nullopt;
  if (chosen) *chosen = fs::absolute(*chosen).lexically_normal().string();
  return chosen;
}

void AutomationDispatcher::WriteResultForDocument(const std::string& result_file) {
  CAutomationCommandLineInfo& info = AutomationInfo();
  CZK470Doc* doc = app_.GetDocument();
  info.SetResultFileName(result_file);
  if (doc != nullptr) {
    info.AddResultLine(doc->GetRecordingSummary(doc->GetPathName()), false);
    info.SetAutomationFileName(doc->GetPathName());
  }
  (void)info.WriteResultFile();
}

// The start-up command

void AutomationDispatcher::OnStartupCommand() {
  CAutomationCommandLineInfo& info = AutomationInfo();
  if (info.IsFirstInstance() == 0) {
    info.SetQuitMode(1);
    End(kExitOtherInstanceRunning);
    return;
  }
  if (!info.IsParseValid()) {
    info.SetQuitMode(1);
    std::fprintf(stderr, "zk470: %s\n", info.ParseProblem().c_str());
    End(kExitCommandLineInvalid);
    return;
  }
  if (!info.IsCommandComplete()) return;
  info.SetQuitMode(1);
  // A calling program waits for the exit code: an error that escapes a command (a hostile file,
  // memory running out) ends the run with the command's failure code, never in the event loop.
  try {
    RunCommand(info);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zk470: automation command failed: %s\n", error.what());
    End(FailureCode(info));
  } catch (...) {
    std::fprintf(stderr, "zk470: automation command failed\n");
    End(FailureCode(info));
  }
}

void AutomationDispatcher::RunCommand(const CAutomationCommandLineInfo& info) {
  if (info.IsNewRecording()) {
    RunNewRecording(0);
  } else if (info.IsNewZK130OPTRecording()) {
    RunNewRecording(1);
  } else if (info.IsNewZK130USBRecording()) {
    RunNewRecording(3);
  } else if (info.IsNewZK131USBRecording()) {
    RunNewRecording(4);
  } else if (info.IsOpenRecording()) {
    RunOpenRecording();
  } else if (info.IsReqZK130Recording()) {
    RunReadOut(0, false);
  } else if (info.IsReqZK130OPTRecording()) {
    RunReadOut(1, false);
  } else if (info.IsReqZK130USBRecording()) {
    RunReadOut(3, false);
  } else if (info.IsReqZK131USBRecording()) {
    RunReadOut(4, false);
  } else if (info.IsReqSDCARDRecording()) {
    RunReadOut(0, true);
  } else if (info.IsUpdateRecording()) {
    RunUpdateRecording();
  } else if (info.IsExport()) {
    RunExport();
  } else if (info.IsDeleteRecording()) {
    RunDeleteRecording();
  } else if (info.IsAnalyzeRecording()) {
    RunAnalyzeRecording();
  }
}

void AutomationDispatcher::RunNewRecording(int link_selector) {
  // The new-recording operation of the document takes over: it reads the recorder through the
  // selected link and records exit code 10 and ends the run when no recording came.
  SetRecorderLinkSelector(link_selector);
  app_.OnFileNew();
  SetRecorderLinkSelector(0);
}

void AutomationDispatcher::RunOpenRecording() {
  CAutomationCommandLineInfo& info = AutomationInfo();
  // The length rule looks at the parameter as passed; the search uses it resolved.
  if (info.GetParameter(0).size() <= kShortestPath) {
    End(kExitPathTooShort);
    return;
  }
  const std::string path = info.GetPathParameter(0);
  const std::string result_file = info.GetPathParameter(1);
  const std::optional<std::string> finished = FinishPendingRename(path);
  // The report path a former run wrote into its result file opens that report.
  const std::optional<std::string> named_pdf = ExistingFileOfKind(path, "PDF");
  const PathTarget target = named_pdf ? PathTarget{} : TargetOf(path, finished);
  if (!target.refusal.empty()) {
    SayRefused(target);
    End(kExitOpenNoRecording);
    return;
  }
  const std::vector<fs::path>& recordings = target.recordings;
  const std::vector<fs::path> pdfs =
      named_pdf ? std::vector<fs::path>{*named_pdf} : FindFiveCharacterFiles(FolderOf(path), "PDF");
  // Only the recording's own report is offered beside it, not one of another recording or name.
  const std::optional<std::string> its_pdf =
      recordings.empty() ? std::nullopt : CZK470Doc::ReportPdfOf(recordings.front().string());
  std::optional<std::string> recording;
  std::optional<std::string> pdf;
  if (its_pdf) {
    // Nobody is there to choose on an unattended run: the recording opens, as on Cancel.
    TDeleteConfirmDlg choice(app_.GetMainFrame());
    if (!PromptIsUnattended() && choice.DoModal() == TDeleteConfirmDlg::kDeleteId) {
      pdf = *its_pdf;
    } else {
      recording = recordings.front().string();
    }
  } else if (!recordings.empty()) {
    recording = recordings.front().string();
  } else if (!pdfs.empty()) {
    pdf = pdfs.front().string();
  } else {
    recording = AskForRecording();
    if (!recording) {
      End(kExitOpenNoRecording);
      return;
    }
  }
  if (recording) {
    if (!app_.OpenDocumentFile(*recording)) {
      End(kExitOpenFailed);
      return;
    }
    WriteResultForDocument(result_file);
    // The program stays open for the user; without one nobody could ever close it.
    if (PromptIsUnattended()) End(kExitDone);
    return;
  }
  if (!app_.OpenDocumentFile(*pdf)) {
    End(kExitOpenFailed);
    return;
  }
  CZK470Doc* doc = app_.GetDocument();
  const std::string shown = doc != nullptr ? doc->GetPathName() : *pdf;
  info.SetResultFileName(result_file);
  info.AddResultLine(document::PlainText(shown, '?'), false);
  info.SetAutomationFileName(shown);
  (void)info.WriteResultFile();
  if (PromptIsUnattended()) End(kExitDone);
}

void AutomationDispatcher::RunReadOut(int link_selector, bool sd_card) {
  CAutomationCommandLineInfo& info = AutomationInfo();
  CZK470View* view = GetActiveZK470View();
  if (view != nullptr) {
    if (sd_card) {
      view->ImportRawFile();
    } else {
      SetRecorderLinkSelector(link_selector);
      view->ReadRecorder();
      SetRecorderLinkSelector(0);
    }
  }
  if (view != nullptr && app_.GetDocument() != nullptr) WriteResultForDocument(info.GetPathParameter(0));
  // The read-out has recorded its code (0 done, 20 not done, 10 or 11 from the read-out dialog).
  info.EndAutomation();
}

void AutomationDispatcher::RunUpdateRecording() {
  CAutomationCommandLineInfo& info = AutomationInfo();
  if (info.GetParameter(0).size() <= kShortestPath) {
    End(kExitPathTooShort);
    return;
  }
  // A value the patient record cannot take makes the command line bad, said with the argument and
  // why; the recording stays as it is.
  const UpdateValues values = ReadUpdateValues(info);
  if (values.refusal != 0) {
    (void)win::CurrentPrompt().MessageBox(document::FormatText(CoreText(values.refusal), values.refused),
                                          win::Windows().AppTitle(), win::kMbOk | win::kMbIconExclamation);
    End(kExitCommandLineInvalid);
    return;
  }
  const std::string path = info.GetPathParameter(0);
  const std::optional<std::string> finished = FinishPendingRename(path);
  const PathTarget target = TargetOf(path, finished);
  if (!target.refusal.empty()) {
    SayRefused(target);
    End(kExitUpdateNoRecording);
    return;
  }
  std::string to_open;
  if (!target.recordings.empty()) {
    to_open = target.recordings.front().string();
  } else {
    const std::optional<std::string> chosen = AskForRecording();
    if (!chosen) {
      End(kExitUpdateNoRecording);
      return;
    }
    // The chosen recording is updated as a found one would be.
    to_open = *chosen;
  }
  if (!app_.OpenDocumentFile(to_open)) {
    End(kExitUpdateOpenFailed);
    return;
  }
  CZK470Doc* doc = app_.GetDocument();
  TPatientData& patient = doc->GetPatientData();
  const TPatientData on_disk = patient;
  patient.first_name = CutAsStored(info.GetParameter(1), 20);
  patient.surname = CutAsStored(info.GetParameter(2), 30);
  patient.patient_id = CutAsStored(info.GetParameter(3), 20);
  // None given: the day it is, which the record shows as no birth date.
  patient.birth_date = document::ToOleDateTime(values.birth.value_or(doc->GetClock().Now()));
  patient.sex = values.sex;
  patient.height = values.height;
  patient.weight = values.weight;
  patient.pacemaker = values.pacemaker;
  doc->SetModifiedFlag(true);
  const bool renamed = patient.surname != on_disk.surname || patient.first_name != on_disk.first_name;
  bool saved = false;
  if (renamed) {
    views::BringAnalysisUpToDate(*doc);
    saved = doc->RenameRecordingByPatient();
  } else {
    saved = views::SaveRecording(*doc);
  }
  // A failed save or rename left the recording as it was: the result describes that one, and a
  // calling program must not take an update that never reached the disk for done.
  if (!saved) patient = on_disk;
  WriteResultForDocument(info.GetPathParameter(9));
  if (!saved) info.SetExitCode(kExitUpdateOpenFailed);
  info.EndAutomation();
  doc->CloseRecordingFile(0);
}

void AutomationDispatcher::RunExport() {
  CAutomationCommandLineInfo& info = AutomationInfo();
  CZK470Doc* doc = app_.GetDocument();
  const fs::path pattern(info.GetParameter(0));
  const fs::path folder = pattern.has_parent_path() ? pattern.parent_path() : fs::path();
  const std::vector<std::string> names = MatchPattern(folder, pattern.filename().string());
  for (const std::string& name : names) {
    const fs::path file = folder.empty() ? fs::path(name) : folder / name;
    try {
      const std::vector<uint8_t> bytes = platform::ReadFileBytes(file, CZK470Doc::kMaxRecordingFileBytes);
      platform::ArchiveReader ar(bytes, name);
      TPatientData patient(doc->GetClock());
      patient.Load(ar);
      doc->ResetContents();
      doc->GetPatientData() = std::move(patient);
      // Relative patterns name files of the data directory, which is the current directory.
      const std::string shown =
          folder.empty() ? CZK470Doc::JoinPath(doc->GetDataDirectory(), name) : file.string();
      info.AddResultLine(doc->GetRecordingSummary(shown), false);
      info.SetAutomationFileName(name);
    } catch (const platform::IoError& error) {
      // A file that is not a recording gets no line; the others are read as usual.
      std::fprintf(stderr, "zk470: Export: %s\n", error.what());
    }
  }
  doc->ResetContents();
  info.SetResultFileName(info.GetPathParameter(1));
  (void)info.WriteResultFile();
  info.EndAutomation();
}

void AutomationDispatcher::RunDeleteRecording() {
  CAutomationCommandLineInfo& info = AutomationInfo();
  if (info.GetParameter(0).size() <= kShortestPath) {
    End(kExitPathTooShort);
    return;
  }
  const std::string path = info.GetPathParameter(0);
  std::string qrs;
  const std::optional<std::string> finished = FinishPendingRename(path);
  const PathTarget target = TargetOf(path, finished);
  if (!target.refusal.empty()) {
    SayRefused(target);
    End(kExitUpdateNoRecording);
    return;
  }
  if (!target.recordings.empty()) {
    // The recording of the given folder, not a file of that name in the current directory.
    qrs = target.recordings.front().string();
  } else {
    const std::optional<std::string> chosen = AskForRecording();
    // The chooser takes any typed name: only a ".QRS" may lead to deletions, or the chosen file
    // and its siblings with the last three characters replaced would go.
    if (!chosen || document::LastThreeUpper(*chosen) != "QRS") {
      End(kExitUpdateNoRecording);
      return;
    }
    qrs = *chosen;
  }
  const std::optional<std::string> data_file = CZK470Doc::FindDataFile(qrs);
  const std::string sample_file = data_file.value_or(document::ReplaceLastThree(qrs, "CMP"));
  // All files go or none; another instance holding the recording keeps it whole. The document
  // goes first, so that what a failure or a crash leaves is never a document without samples.
  const document::RecordingDeleteResult deleted = document::DeleteRecordingFiles(
      {qrs, document::ReplaceLastThree(qrs, "BAK"), sample_file, document::ReplaceLastThree(qrs, "PID"),
       document::ReplaceLastThree(qrs, "VQN")});
  if (!deleted.result) std::fprintf(stderr, "zk470: DeleteRecording: %s\n", deleted.result.error.c_str());
  // What an interrupted save, copy or rename of it left beside it goes too, as opening clears it.
  if (deleted.result) (void)document::RemoveLeftoverWorkFiles(fs::path(qrs).parent_path());
  End(deleted.result ? kExitDone : kExitDeleteAccessDenied);
}

void AutomationDispatcher::RunAnalyzeRecording() {
  // No analysis is defined for this command word; the run ends at once as "did not start" so
  // that the calling program does not wait for ever.
  End(kExitActionCancelled);
}
