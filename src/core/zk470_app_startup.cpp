// The program part of the application object: start-up, the first document with the main frame,
// the application's commands and the end of the program.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "analysis/analysis_run.h"
#include "analysis/dialogs/st_progress_dlg.h"
#include "analysis/pacemaker/pm_analysis.h"
#include "analysis/vra_interface.h"
#include "core/automation_command_line_info.h"
#include "core/automation_dispatcher.h"
#include "core/automation_exit_codes.h"
#include "core/core_command_ids.h"
#include "core/core_context.h"
#include "core/core_ids.h"
#include "core/core_resources.h"
#include "core/dialogs/about_dlg.h"
#include "core/dialogs/analysis_progress_dlg.h"
#include "core/document_sheets.h"
#include "core/gdt_link_service.h"
#include "core/mail_program.h"
#include "core/main_frame.h"
#include "core/main_toolbars.h"
#include "core/new_recording_procedure.h"
#include "core/resource_packs.h"
#include "core/splash_window.h"
#include "core/view_services.h"
#include "core/zk470_app.h"
#include "core/zk470_view.h"
#include "dialogs/auto_close_notice_dlg.h"
#include "dialogs/busy_dlg.h"
#include "document/display_mode.h"
#include "document/document_strings.h"
#include "document/profile_keys.h"
#include "document/recording_files.h"
#include "document/zk470_doc.h"
#include "layouts/default_layouts.h"
#include "layouts/screen_factories.h"
#include "platform/ids.h"
#include "platform/resources.h"
#include "recorder/recorder_screen_factories.h"
#include "reports/dialogs/print_option_pages.h"
#include "tools/archive_copy.h"
#include "tools/kzt_import.h"
#include "tools/validation/annotation_statistic.h"
#include "tools/validation/stt_statistic.h"
#include "trends/trend_screens.h"
#include "views/application_session.h"
#include "win/prompt.h"
#include "win/window.h"

namespace {

namespace ids = core_ids;

void PostToMainWindow(uint32_t message) {
  if (win::Window* main = win::Windows().MainWindow()) main->PostMessage(message);
}

bool AutomationCommandPresent() { return AutomationInfo().IsAutomationStart(); }

// The program's one factory table: every area and window class of the built-in screens by name.
layouts::NodeFactoryTable ProgramNodeFactories() {
  static const std::vector<layouts::NodeFactoryEntry> kFactories =
      layouts::JoinNodeFactories({ScreenFactories(), TrendScreenFactories(), RecorderScreenFactories()});
  return kFactories;
}

}  // namespace

CZK470App* App() { return core::Context().app; }

// The document's view of the application

class CZK470App::DocumentHostImpl : public document::DocumentHost {
 public:
  explicit DocumentHostImpl(CZK470App& app) : app_(app) {}

  int GetFileFormatVersion() const override { return app_.GetFileFormatVersion(); }
  bool IsBatchRunning() const override { return AutomationInfo().IsBatchRunning() != 0; }
  bool IsAutomationCommandComplete() const override { return AutomationInfo().IsCommandComplete(); }

  void RecordingRenamed(std::string_view path) override { app_.ReplaceFirstRecentFile(path); }
  void RecordingFinalized(const std::string& path, std::string result_line) override {
    CAutomationCommandLineInfo& info = AutomationInfo();
    // The last result line describes the recording under its new name, unless the command line
    // gave that name.
    if (path != info.GetAutomationFileName()) info.AddResultLine(std::move(result_line), true);
    (void)info.WriteResultFile();
  }
  void StatusChanged() override { PostToMainWindow(msg::kStatusRefresh); }
  void RecordingLengthChanged(int minutes) override { CTimeSpanToolBar::FillSpans(minutes); }

  void RecordingSaved() override {
    TAutoCloseNoticeDlg notice(win::Windows().MainWindow());
    notice.DoModal();
  }
  // The user was told of a failure; a calling program learns the state the run leaves from the
  // result file and the exit code (a rename gives the recording a backup of its own).
  void BackupStateChanged(const std::string& /*backup*/, document::BackupState state) override {
    if (AutomationInfo().IsCommandComplete())
      AutomationInfo().SetBackupNotRefreshed(state == document::BackupState::kNotRefreshed);
  }

 private:
  CZK470App& app_;
};

// The application as the windows and commands above the document reach it

class CZK470App::SessionImpl : public views::ApplicationSession {
 public:
  explicit SessionImpl(CZK470App& app) : app_(app) {}

  CZK470Doc* OpenDocumentFile(const std::string& path) override {
    return app_.OpenDocumentFile(path) ? app_.GetDocument() : nullptr;
  }
  void RemoveRecentFile(std::string_view path) override {
    if (!app_.recent_files_) return;
    for (int i = 0; i < app_.recent_files_->GetSize(); ++i) {
      if (app_.recent_files_->GetName(i) == path) {
        app_.RemoveRecentFile(i);
        return;
      }
    }
  }
  void SetFileFormatVersion(int version) override { app_.SetFileFormatVersion(version); }
  std::string GetAnalysisLibraryVersionText() const override { return app_.GetAnalysisLibraryVersionText(); }

  void SetBatchRunning(int running) override { ::SetBatchRunning(running); }
  int GetBatchFileResult() const override { return ::GetBatchFileResult(); }
  void EndAutomation(int exit_code) override {
    AutomationInfo().SetExitCode(exit_code);
    AutomationInfo().EndAutomation();
  }

  bool AnalyzeRecording(CZK470Doc& doc, int update_views) override {
    ::SetAnalysisAborted(0);
    if (analysis::AnalysisRun* run = app_.GetAnalysisRun()) run->Run(doc, update_views);
    const bool aborted = ::IsAnalysisAborted() != 0;
    ::SetAnalysisAborted(0);
    return !aborted;
  }
  void RunSTAnalysisAfterEdit(CZK470Doc& doc) override {
    if (analysis::AnalysisRun* run = app_.GetAnalysisRun()) run->RunSTAnalysisAfterEdit(doc);
  }
  void UpdateAnalysisAfterEdits(CZK470Doc& doc) override {
    if (analysis::AnalysisRun* run = app_.GetAnalysisRun()) run->UpdateAfterEdits(doc);
  }

 private:
  CZK470App& app_;
};

// The document's place on the command route: the analysis run's commands, the framework's save
// and the document's own handlers.
class CZK470App::DocumentCommands : public win::CommandTarget {
 public:
  explicit DocumentCommands(CZK470App& app) : app_(app) {}

  bool OnCmdMsg(win::CommandMessage& message) override {
    CZK470Doc* doc = app_.GetDocument();
    if (doc == nullptr || message.code != 0) return false;
    analysis::AnalysisRun* run = app_.GetAnalysisRun();
    const std::optional<bool> run_state =
        run != nullptr ? run->IsCommandEnabled(*doc, message.id) : std::nullopt;
    switch (message.kind) {
      case win::CommandMessage::Kind::kExecute:
        if (run_state) return run->OnCommand(*doc, message.id);
        if (document_sheets::RunDocumentSheet(*doc, message.id, app_.GetMainFrame(),
                                              app_.GetAnalysisLibraryVersionText()))
          return true;
        if (message.id == cmd::kFileSave) {
          (void)views::SaveRecording(*doc);
          return true;
        }
        return doc->OnCommand(message.id);
      case win::CommandMessage::Kind::kUpdate: {
        if (run_state) {
          message.ui->Enable(*run_state);
          return true;
        }
        if (message.id == cmd::kFileSave) {
          message.ui->Enable(!doc->GetPathName().empty() && doc->GetDisplayMode() != DisplayMode::kPdf);
          return true;
        }
        const CZK470Doc::CommandUpdate update = doc->OnUpdateCommand(message.id);
        if (!update.handled && document_sheets::IsDocumentSheetCommand(message.id)) {
          message.ui->Enable(true);
          return true;
        }
        if (update.handled && update.enabled) message.ui->Enable(*update.enabled);
        return update.handled;
      }
      case win::CommandMessage::Kind::kProbe:
        return run_state.has_value() || message.id == cmd::kFileSave ||
               document_sheets::IsDocumentSheetCommand(message.id) ||
               doc->OnUpdateCommand(message.id).handled;
    }
    return false;
  }

 private:
  CZK470App& app_;
};

// Construction and commands

// Defined here, where the members' types are complete.
CZK470App::CZK470App(platform::ProfileStore& profile) : profile_(profile) {}

CZK470App::~CZK470App() {
  ExitInstance();
  if (core::Context().app == this) core::Context().app = nullptr;
}

bool CZK470App::HandOverToRunningInstance(StartupOptions& options,
                                          const std::filesystem::path& caller_folder) {
  CAutomationCommandLineInfo& info = AutomationInfo();
  if (options.instance != nullptr && options.instance->FindRunningInstance()) {
    if (!info.IsCommandComplete() && info.IsParseValid()) {
      const bool has_file = !GetCommandLine().empty() && GetGDTMode() == 0;
      options.instance->RaiseRunningInstance(has_file ? ResolveAgainstFolder(caller_folder, GetCommandLine())
                                                      : "");
      return true;
    }
    info.SetFirstInstance(0);
  }
  return false;
}

void CZK470App::LoadLanguage(StartupOptions& options) {
  // Profile, recent files and the language pack.
  LoadStdProfileSettings();
  if (!pack_source_) {
    InstallProgramResources();
    SetLanguagePackSource(FindLanguagePack);
  }
  LoadLanguageDll();
  UseLanguageResources();
  {
    platform::ScopedExeResources own;
    win::Windows().SetAppTitle(platform::LoadString(ids::kIdsAppTitle));
  }

  // The C-library locale the chosen language needs, if any.
  if (const std::string locale = SelectRuntimeLocale(); !locale.empty() && options.apply_locale) {
    options.apply_locale(locale);
  }
}

void CZK470App::CreateDocument(StartupOptions& options) {
  // The analysis run with its dialogs and services.
  if (options.analysis_dialogs == nullptr) {
    own_analysis_dialogs_ = std::make_unique<WindowAnalysisDialogs>();
    options.analysis_dialogs = own_analysis_dialogs_.get();
  }
  analysis::AnalysisRun::Services services;
  services.dialogs = options.analysis_dialogs;
  services.sample_source = std::move(options.analysis_sample_source);
  services.library_version_text = [this] { return GetAnalysisLibraryVersionText(); };
  services.set_analysis_aborted = [](int aborted) {
    SetAnalysisAborted(aborted);
    // A run that was cancelled or failed stops the batch it belongs to.
    if (aborted != 0) SetBatchFileResult(1);
  };
  services.is_analysis_aborted = [] { return IsAnalysisAborted(); };
  services.pacemaker_analysis = analysis::RunPacemakerAnalysis;
  services.st_analysis = [dialogs = options.analysis_dialogs](CZK470Doc& doc, int mode) {
    return analysis::RunSTAnalysisDialog(*dialogs, doc, mode);
  };
  analysis_run_ = std::make_unique<analysis::AnalysisRun>(std::move(services));
  doc_host_ = std::make_unique<DocumentHostImpl>(*this);
  session_ = std::make_unique<SessionImpl>(*this);
  views::SetApplicationSession(session_.get());
  doc_commands_ = std::make_unique<DocumentCommands>(*this);
  // A fresh profile's user name is the text of its string in the chosen language.
  if (options.settings_defaults.user_name.empty())
    options.settings_defaults.user_name = platform::LoadString(kDefaultUserNameStringId);
  // Every language's text of it, so that a default stored by a start in another language follows
  // this one.
  for (int language = 0; pack_source_ && LanguagePackName(language); ++language) {
    const platform::ResourcePack* pack = pack_source_(*LanguagePackName(language));
    if (pack == nullptr) continue;
    if (std::optional<std::string> text = pack->FindString(kDefaultUserNameStringId))
      options.settings_defaults.user_name_in_languages.push_back(std::move(*text));
  }
  doc_ = std::make_unique<CZK470Doc>(profile_, *clock_, options.settings_defaults);
  doc_->SetHost(doc_host_.get());
}

void CZK470App::AddAppCommands() {
  win::Windows().SetAppCommandTarget(this);
  AddCommand(cmd::kAppAbout, [this] { OnAppAbout(); });
  AddCommand(cmd::kFileNew, [this] { OnFileNew(); });
  AddUpdate(cmd::kFileNew, [](win::CmdUI& ui) { ui.Enable(!AutomationInfo().IsCommandComplete()); });
  AddCommandRange(cmd::kFileMruFirst, cmd::kFileMruLast,
                  [this](int id) { OpenRecentFile(id - cmd::kFileMruFirst); });
  AddUpdateRange(cmd::kFileMruFirst, cmd::kFileMruLast, [this](win::CmdUI& ui) {
    ui.Enable(!GetRecentFileName(ui.Id() - cmd::kFileMruFirst).empty());
  });
  AddCommand(cmd::kAppExit, [] {
    if (win::Window* main = win::Windows().MainWindow()) main->PostMessage(win::kWmClose);
  });
  AutomationInfo().SetEndRequestHandler([](int exit_code) { win::Windows().PostQuitMessage(exit_code); });
}

void CZK470App::WarnOfTestBuild() {
  std::string build;
  {
    platform::ScopedExeResources own;
    build = platform::LoadString(ids::kIdsBuild);
  }
  if (!build.empty() && build[0] == '9' && win::Windows().MainWindow() != nullptr &&
      !AutomationCommandPresent()) {
    win::CurrentPrompt().MessageBox(document::FormatText(CoreText(ids::kIdsBetaVersion), build),
                                    win::Windows().AppTitle(), win::kMbOk | win::kMbIconExclamation);
  }
}

bool CZK470App::InitInstance(StartupOptions options) {
  core::Context().app = this;
  clock_ = options.clock;
  view_factory_ = std::move(options.view_factory);
  narrative_test_ = std::move(options.narrative_test);
  CAutomationCommandLineInfo& info = AutomationInfo();

  // The command line. Its paths count from the caller's working folder, which the document
  // replaces with its data directory below.
  std::error_code no_folder;
  const std::filesystem::path caller_folder = std::filesystem::current_path(no_folder);
  info.ParseCommandLine(options.args);
  info.ResolvePathParameters(caller_folder);
  SetCommandLine(options.args);

  // One instance: a plain second start brings the first one to the front and ends; its file
  // (a double-click in the file manager) goes to the first one, which may run in another folder.
  if (HandOverToRunningInstance(options, caller_folder)) return false;
  class_registered_ = true;

  LoadLanguage(options);

  // The splash, for starts a user watches.
  if (!AutomationCommandPresent()) CSplashWindow::EnableSplash(info.ShowSplash());
  input_filter_ = win::Windows().AddInputFilter(
      [](const win::InputMessage& input) { CSplashWindow::PreTranslateAppMessage(input.message); });

  CreateDocument(options);
  AddAppCommands();

  // The screen layouts with the program's area and window classes and the services their
  // windows reach, before the main frame and its view.
  InstallScreenServices();
  (void)CreateDefaultLayouts(ProgramNodeFactories());

  // The first document, part one: a new one unless a file waits, or as the GDT start mode asks.
  if (AutomationCommandPresent() || GetCommandLine().empty()) {
    OnFileNew();
  } else {
    SetGDTStartMode(GetGDTMode());
    if (GetGDTStartMode() != 0) OnFileNew();
  }

  // The library's version for the status bar: the program's binding, by the name the
  // profile gives, is loaded and freed again.
  if (!options.library_version) {
    options.library_version = [this] {
      CVRAInterface& library = CVRAInterface::Process();
      library.SetLibraryName(CVRAInterface::LibraryNameFromProfile(profile_));
      return library.ReadVersion();
    };
  }
  ReadAnalysisLibraryVersion(options.library_version);
  PostToMainWindow(msg::kStatusRefresh);

  WarnOfTestBuild();

  // The first document, part two: the automation command, or the file of the command line.
  if (AutomationCommandPresent()) {
    PostToMainWindow(msg::kStartupCommand);
  } else if (!GetCommandLine().empty()) {
    // The start mode was read in part one; reading it again changes nothing.
    // A file that cannot be opened (the user was told why) leaves the program open without a
    // recording: started by a double-click, it must not vanish with the message.
    if (GetGDTStartMode() == 0 && !OpenDocumentFile(ResolveAgainstFolder(caller_folder, GetCommandLine())) &&
        frame_ == nullptr)
      OnFileNew();
  }
  if (frame_ == nullptr) return false;
  // A frame that came with the command line's file takes dropped files too: how the program was
  // started should not decide whether a drop works.
  frame_->DragAcceptFiles(true);
  if (options.instance != nullptr && info.IsFirstInstance() != 0) {
    options.instance->Listen([this](const std::string& file) { OnRaiseRequest(file); });
  }
  return true;
}

int CZK470App::ExitInstance() {
  if (input_filter_ != 0) {
    win::Windows().RemoveInputFilter(input_filter_);
    input_filter_ = 0;
  }
  CSplashWindow::Reset();
  if (frame_ != nullptr) {
    frame_->DestroyWindow();
    frame_.reset();
  }
  doc_.reset();
  RemoveScreenServices();
  if (session_ != nullptr && &views::Session() == session_.get()) views::SetApplicationSession(nullptr);
  // Normally gone with the view; a run that never made one leaves them here.
  DeleteDefaultLayouts();
  if (win::Windows().AppCommandTarget() == this) win::Windows().SetAppCommandTarget(nullptr);
  if (core::Context().app == this) AutomationInfo().SetEndRequestHandler(nullptr);
  class_registered_ = false;
  return win::Windows().QuitRequested() ? win::Windows().QuitCode() : 0;
}

void CZK470App::InstallScreenServices() {
  ViewServices view_services;
  AddMailServices(view_services);
  view_services.gdt_link = MakeGdtLink;
  view_services.archive_copy = [](CZK470Doc& doc, int copy_mode) {
    ArchiveCopyResult copied;
    ArchiveCopyOutcome outcome = ArchiveCopyOutcome::kCopied;
    copied.result =
        RunArchiveCopy(doc, copy_mode, nullptr, win::Windows().MainWindow(), &copied.why, &outcome);
    copied.nothing_to_copy = outcome == ArchiveCopyOutcome::kNothingToCopy;
    return copied;
  };
  view_services.archive_copy_chosen = [](CZK470Doc& doc, int copy_mode,
                                         const std::vector<std::string>& chosen) {
    ArchiveCopyResult copied;
    ArchiveCopyOutcome outcome = ArchiveCopyOutcome::kCopied;
    copied.result =
        RunArchiveCopy(doc, copy_mode, &chosen, win::Windows().MainWindow(), &copied.why, &outcome);
    copied.nothing_to_copy = outcome == ArchiveCopyOutcome::kNothingToCopy;
    return copied;
  };
  view_services.validation_statistic = [](CZK470Doc& doc, int command) {
    if (command == cmd::kSTStatistic) {
      tools::TSTTStatistic(doc).Run();
    } else {
      tools::RunAnnotationStatisticCommand(doc, command == cmd::kAnnotationStatisticMIT);
    }
  };
  InstallViewServices(std::move(view_services));
}

void CZK470App::RemoveScreenServices() { InstallViewServices({}); }

bool CZK470App::CreateMainFrame() {
  // The screens exist before the view; a view that went with an earlier frame took them along.
  SetViewClosing(false);
  if (GetDefaultLayouts() == nullptr && !CreateDefaultLayouts(ProgramNodeFactories())) return false;
  std::unique_ptr<win::View> view =
      view_factory_ ? view_factory_(*doc_) : std::make_unique<CZK470View>(doc_.get());
  if (view != nullptr) view->SetDocument(doc_commands_.get());
  auto frame = std::make_unique<CMainFrame>(*this);
  if (!frame->LoadFrame(std::move(view))) return false;
  frame_ = std::move(frame);
  win::Windows().SetMainWindow(frame_.get());
  frame_->ShowWindow(win::kSwShowNormal);
  if (frame_->GetView() != nullptr) frame_->GetView()->SetFocus();
  frame_->UpdateWindow();
  return true;
}

void CZK470App::OnFileNew() {
  if (doc_ == nullptr) return;
  if (frame_ == nullptr) {
    if (!CreateMainFrame()) return;
  } else {
    views::PrepareSaveQuestion(*doc_);
    if (!doc_->SaveModified()) return;
  }
  if (StartNewRecording(*doc_, 0) != 0) doc_->SetTitle(document::DocString(document::strings::kUntitled));
  PostToMainWindow(msg::kStatusRefresh);
}

bool CZK470App::OpenDocumentFile(const std::string& path) {
  if (doc_ == nullptr) return false;
  bool made_frame = false;
  if (frame_ == nullptr) {
    if (!CreateMainFrame()) return false;
    made_frame = true;
  } else {
    views::PrepareSaveQuestion(*doc_);
    if (!doc_->SaveModified()) return false;
  }
  if (OpenIntoDocument(path)) return true;
  if (made_frame) {
    // The first document could not be opened: no frame without a document.
    frame_->DestroyWindow();
    frame_.reset();
    win::Windows().ClearQuit();
  }
  return false;
}

bool CZK470App::OpenIntoDocument(const std::string& path) {
  // The busy dialog stands while the recording's file is taken.
  const auto run_busy = [](const std::string&, const std::function<void()>& step) {
    TBusyDlg busy(0);
    busy.ShowBusy();
    step();
    busy.EndBusy();
  };
  bool opened = false;
  if (document::LastThreeUpper(path) == "KZT") {
    opened = tools::OpenKztFile(*doc_, path, run_busy);
  } else {
    const CZK470Doc::OpenOutcome outcome = doc_->OpenDocument(path, run_busy);
    opened = outcome == CZK470Doc::OpenOutcome::kOpened;
    // The run that asked for this recording goes on without it.
    if (outcome == CZK470Doc::OpenOutcome::kRefusedInBatch) SetBatchFileResult(2);
  }
  if (opened && !doc_->GetPathName().empty()) AddToRecentFileList(doc_->GetPathName());
  return opened;
}

bool CZK470App::OpenChosenFile(const std::string& path) {
  const bool opened = OpenDocumentFile(path);
  if (opened && doc_ != nullptr && !doc_->GetDocumentPath().empty()) {
    doc_->SetPathName(doc_->GetDocumentPath());
    AddToRecentFileList(doc_->GetPathName());
  }
  PostToMainWindow(msg::kStatusRefresh);
  return opened;
}

void CZK470App::OpenRecentFile(int index) {
  const std::string name = GetRecentFileName(index);
  if (name.empty()) return;
  // A recent file that cannot be opened any more leaves the list, as the framework does.
  if (!OpenDocumentFile(name)) RemoveRecentFile(index);
}

void CZK470App::OnAppAbout() {
  CAboutDlg about(doc_ != nullptr ? doc_->GetMainDirectory() : std::string(), win::Windows().MainWindow());
  about.DoModal();
}

void CZK470App::RunNarrativeTest() {
  if (!narrative_test_ || doc_ == nullptr) return;
  views::BringAnalysisUpToDate(*doc_);
  // The test letters are looked at, not printed: the preview of the narrative print kind.
  if (narrative_test_() != 1) return;
  if (CZK470View* view = GetActiveZK470View()) view->PrintPreview(cmd::kPrintNarrative);
}

void CZK470App::OnRaiseRequest(const std::string& file) {
  ++raise_requests_;
  win::Window* main = win::Windows().MainWindow();
  if (main == nullptr) return;
  if (main->IsMinimized()) main->ShowWindow(win::kSwRestore);
  // The last active pop-up: a dialog the user left open comes to the front with its frame.
  win::Window* front = win::Windows().GetActiveWindow();
  if (front == nullptr || (front != main && front->GetOwner() != main)) front = main;
  if (win::Host* host = win::Windows().HostOf(*front)) host->BringToForeground(*front);
  // The file opens as a dropped one does, but not under a dialog, an automation command or an
  // opening still asking about the last one: the recording they work on would go from under them.
  if (file.empty() || !main->IsWindowEnabled() || AutomationCommandPresent() || opening_handed_file_) return;
  opening_handed_file_ = true;
  (void)OpenChosenFile(file);
  opening_handed_file_ = false;
}
