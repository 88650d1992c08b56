/*
 * Checks which global state platform::ResetProcessState() puts back and which it must leave alone,
 * since tests in one process share that state. The first two tests change values, reset once and
 * compare with the state before or with a fresh start. The other three install a clock, pointers
 * to live objects and a letters folder, and expect them to survive the reset. Because of that they
 * clear up by hand at their end. Several tests install addresses of local objects, so the reset or
 * the clearing has to happen before those locals go out of scope.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/automation_command_line_info.h"
#include "core/automation_dispatcher.h"
#include "core/core_context.h"
#include "core/main_toolbars.h"
#include "core/splash_window.h"
#include "core/view_services.h"
#include "core/zk470_app.h"
#include "dialogs/busy_dlg.h"
#include "dialogs/date_time_text.h"
#include "dialogs/patient_sheet_flags.h"
#include "layouts/default_layouts.h"
#include "layouts/hr_navigator_area.h"
#include "layouts/layouts_context.h"
#include "layouts/st_trend_area.h"
#include "layouts/strip_header_area.h"
#include "platform/file_system.h"
#include "platform/locale.h"
#include "platform/platform_context.h"
#include "platform/process_context.h"
#include "platform/worker.h"
#include "recorder/recorder_clock.h"
#include "recorder/recorder_link.h"
#include "recorder/recorder_search.h"
#include "reports/narrative_letter.h"
#include "reports/narrative_test_data.h"
#include "reports/parts/print_narrative_letter.h"
#include "reports/pdf/pdf_context.h"
#include "reports/printer_base.h"
#include "reports/reports_context.h"
#include "trends/hrv_trend_window.h"
#include "trends/report_values.h"
#include "trends/trends_context.h"
#include "views/base_view.h"
#include "views/caliper.h"
#include "views/caption_areas.h"
#include "views/document_display.h"
#include "views/ecg_page_window.h"
#include "views/layout_tree.h"
#include "views/online_panel.h"
#include "views/views_context.h"
#include "win/clipboard.h"
#include "win/font_database.h"
#include "win/prompt.h"
#include "win/sound/null_audio_backend.h"

namespace {

// State that outlives a test unless the one reset of the process puts it back: each piece is
// changed as a test would leave it, and must be as at a fresh start afterwards.
TEST(ProcessState, OneResetReturnsWhatFixturesUsedToForget) {
  platform::FixedLocale locale(platform::FixedLocale::Kind::k12Hour);
  win::ScriptedPrompt prompt;
  // Taken while no prompt is set, so this is the address of the fallback that the reset has to
  // bring back.
  auto* const fallback = &win::CurrentPrompt();
  { TBusyDlg busy(2); }
  PatientSheetGlobals().patient_pacemaker = 1;
  PatientSheetGlobals().recorder_accepts_address_block = 1;
  dialogs::SetDialogLocale(&locale);
  // Asked before SetPrompt, so that the question lands in the log of the fallback; one line later
  // it would go to the local prompt, and the check for an emptied log would prove nothing.
  win::CurrentPrompt().MessageBox("asked while no prompt was set", "", win::kMbOk);
  win::SetPrompt(&prompt);
  sound::NullAudioBackend backend;
  sound::SetAudioBackend(&backend);

  platform::ResetProcessState();

  // The dialog was destroyed before the reset, but its mode outlives it, so only the reset can
  // bring the 0 back.
  EXPECT_EQ(TBusyDlg::CurrentMode(), 0);
  EXPECT_EQ(PatientSheetGlobals().patient_pacemaker, 0);
  EXPECT_EQ(PatientSheetGlobals().recorder_accepts_address_block, 0);
  // This shows only that the local locale is no longer in use; which one took its place is not
  // compared.
  EXPECT_NE(&dialogs::DialogLocale(), &locale);
  EXPECT_EQ(&win::CurrentPrompt(), fallback);
  // The fallback is the same object before and after, so its address says nothing about its log.
  // The cast reaches that log, and fails the test if the fallback is of another type.
  const auto* scripted = dynamic_cast<const win::ScriptedPrompt*>(&win::CurrentPrompt());
  ASSERT_NE(scripted, nullptr);
  EXPECT_TRUE(scripted->Log().empty()) << "the fallback prompt forgets what it was asked";
  EXPECT_NE(&sound::CurrentAudioBackend(), &backend);
}

// Holds no text and drops what it is given; the test needs it only for an address that differs
// from the clipboard of the fresh state.
class NoClipboard : public win::TextClipboard {
 public:
  std::optional<std::string> GetText() const override { return std::nullopt; }
  void SetText(std::string_view) override {}
};

// A plain function rather than a lambda, as the hook is compared by its address.
void NoStep() {}

// Turns a pointer into a number, so that addresses, counts and flags can be stored and compared in
// the same way.
intptr_t Address(const void* p) { return reinterpret_cast<intptr_t>(p); }

using PrintError = void (*)(int, const std::string&, const std::string&);
using Launch = int (*)(const std::string&);

// One value of each folder's context: read as a number (an address, a count, a flag), and changed
// the way a test or a run changes it.
struct ContextValue {
  const char* name;
  // Called three times for each entry: at the fresh state, after the change and after the reset.
  // It must therefore leave the state as it found it.
  std::function<intptr_t()> read;
  // Called once, and it must move the value away from the fresh one, or the test fails before it
  // gets to the reset.
  std::function<void()> change;
};

// What a test may leave behind in any folder's context, and that one reset must undo: the value
// after the reset equals the value the fresh state gave, and the change must have shown first.
TEST(ProcessState, OneResetReturnsEveryContextToItsFreshState) {
  // The entries below capture these locals by reference and install their addresses in the
  // contexts, so they must live until the second reset has run.
  platform::FixedLocale locale(platform::FixedLocale::Kind::k12Hour);
  NoClipboard clipboard;
  win::FixedFontDatabase fonts = win::FixedFontDatabase::Standard();
  // An entry for a new piece of context state needs a read that differs after its change. For a
  // locale or another installed object the address is enough; for a queue or a map the count is,
  // as one posted task raises the number pending by one.
  const std::vector<ContextValue> values = {
      {"platform: file step hook",
       [] { return Address(reinterpret_cast<const void*>(platform::Context().file_step_hook)); },
       [] { platform::SetFileStepHook(&NoStep); }},
      {"platform: posted messages", [] { return static_cast<intptr_t>(platform::UiThreadQueue().Pending()); },
       [] { platform::UiThreadQueue().PostTask([] {}); }},
      {"win: clipboard", [] { return Address(win::CurrentClipboard()); },
       [&] { win::SetClipboard(&clipboard); }},
      {"win: font database", [] { return Address(&win::CurrentFontDatabase()); },
       [&] { win::SetFontDatabase(&fonts); }},
      {"dialogs: busy mode", [] { return static_cast<intptr_t>(TBusyDlg::CurrentMode()); },
       [] { TBusyDlg busy(2); }},
      {"dialogs: date locale", [] { return Address(&dialogs::DialogLocale()); },
       [&] { dialogs::SetDialogLocale(&locale); }},
      {"views: closing", [] { return static_cast<intptr_t>(IsViewClosing()); }, [] { SetViewClosing(true); }},
      {"views: time axis locale", [] { return Address(&TimeAxisLocale()); },
       [&] { SetTimeAxisLocale(&locale); }},
      {"views: ECG page locale", [] { return Address(views::Context().ecg_page_locale); },
       [&] { SetECGPageLocale(&locale); }},
      {"trends: report values locale", [] { return Address(trends::Context().report_values_locale); },
       [&] { SetReportValuesLocale(&locale); }},
      {"views: caliper placement", [] { return static_cast<intptr_t>(CCaliper::SharedPlacementHeight()); },
       [] { views::Context().caliper_placement_height = 480; }},
      {"views: online recorder", [] { return static_cast<intptr_t>(GetOnlineRecorder().channel_count); },
       [] {
         // Two values are set but only channel_count is read back, so that is the one that has to
         // differ from the fresh state.
         SetOnlineRecorder({3, 4});
       }},
      {"views: document display",
       [] { return static_cast<intptr_t>(bool(views::Context().document_display_factory)); },
       [] { SetDocumentDisplayFactory([](win::Window&) { return nullptr; }); }},
      {"recorder: requested recorder", [] { return static_cast<intptr_t>(recorder::GetRequestedRecorder()); },
       [] { recorder::SetRequestedRecorder(2); }},
      {"layouts: default layouts", [] { return Address(GetDefaultLayouts()); },
       [] { layouts::Context().default_layouts = std::make_unique<CViewConfigurations>(); }},
      {"layouts: strip header locale", [] { return Address(&StripHeaderLocale()); },
       [&] { SetStripHeaderLocale(&locale); }},
      {"layouts: navigator end flags",
       [] { return static_cast<intptr_t>(CHRNavigatorArea::GetEndFlags().rateAtLowest); },
       [] { layouts::Context().navigator_end_flags.rateAtLowest = true; }},
      {"core: recorder link", [] { return static_cast<intptr_t>(GetRecorderLinkSelector()); },
       [] { SetRecorderLinkSelector(1); }},
      {"core: splash enabled", [] { return static_cast<intptr_t>(CSplashWindow::IsEnabled()); },
       [] { CSplashWindow::EnableSplash(true); }},
      {"core: view services", [] { return static_cast<intptr_t>(bool(GetViewServices().archive_copy)); },
       [] { InstallViewServices({.archive_copy = [](CZK470Doc&, int) { return ArchiveCopyResult{}; }}); }},
      {"core: automation command line",
       [] { return static_cast<intptr_t>(AutomationInfo().GetParserState()); },
       [] { AutomationInfo().ParseParam("Export", true, false); }},
      {"core: menu templates", [] { return static_cast<intptr_t>(core::Context().menu_templates.size()); },
       [] { core::Context().menu_templates["Test"][1] = nullptr; }},
      {"reports: page recording", [] { return static_cast<intptr_t>(IsEmfRecording()); },
       [] { BeginEmfRecording(); }},
      {"reports: print locale", [] { return Address(reports::Context().print_locale); },
       [&] { SetPrintLocale(&locale); }},
      {"reports: monochrome", [] { return static_cast<intptr_t>(IsMonochromePrinting()); },
       [] { SetMonochromePrinting(true); }},
      {"reports: PDF export under way", [] { return static_cast<intptr_t>(IsReportPdfExportUnderWay()); },
       [] { SetReportPdfExportUnderWay(true); }},
      {"reports: narrative test set", [] { return static_cast<intptr_t>(NarrativeTestData().beats); },
       [] { NarrativeTestData().beats = 1; }},
      {"reports: letter on the test set", [] { return static_cast<intptr_t>(IsNarrativeTestDataOn()); },
       [] { reports::Context().narrative_test_data_on = true; }},
      {"pdf: document", [] { return static_cast<intptr_t>(tvk_outputName().size()); },
       [] { tvk_setOutputName("left over.pdf"); }},
      {"pdf: error handler",
       [] {
         // A std::function cannot be compared with another, so the stored function pointer is
         // asked for. target() gives null when something of another type is stored, such as the
         // lambda set below. The value is thus 1 with tvk_printError in place, 0 after the change,
         // and 1 again after the reset.
         const auto* handler = pdf::Context().error_handler.target<PrintError>();
         return static_cast<intptr_t>(handler != nullptr && *handler == &tvk_printError);
       },
       [] { tvk_setErrorHandler([](int, const std::string&, const std::string&) {}); }},
      {"pdf: viewer launcher",
       [] {
         // Works as for the error handler: 1 while the desktop launcher is stored, 0 once the
         // lambda has replaced it. The type given to target() must be exactly that of the stored
         // pointer, or the result is null even for the right function.
         const auto* launch = pdf::Context().viewer_launcher.target<Launch>();
         return static_cast<intptr_t>(launch != nullptr && *launch == &tvk_launchWithDesktop);
       },
       [] { tvk_setViewerLauncher([](const std::string&) { return 0; }); }},
  };

  // Earlier tests in the same process may have left something behind, so the fresh values are read
  // only after a reset of their own.
  platform::ResetProcessState();
  std::vector<intptr_t> fresh;
  // Filled in the order of the entries, so fresh[i] belongs to values[i] in both loops below.
  for (const ContextValue& value : values) fresh.push_back(value.read());
  // The changes pile up and are undone together by the one reset. Each is checked right after it
  // is made, so a change must not alter what a later entry reads, or that entry would no longer
  // start from its fresh value.
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(values[i].name);
    values[i].change();
    // Guards against a change without effect: its value would equal the fresh one at the end too,
    // and the entry would pass without having tested the reset.
    EXPECT_NE(values[i].read(), fresh[i]) << "the change shows before the reset";
  }

  platform::ResetProcessState();

  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(values[i].name);
    // A failed expectation does not end the loop, so one run names every context that was not put
    // back.
    EXPECT_EQ(values[i].read(), fresh[i]);
  }
}

// The recorder's clock and the links' device environment are set by a test for its whole run, and
// a reset within it keeps them.
TEST(ProcessState, ResetKeepsTheRecorderClockAndLinkEnvironment) {
  // A local object whose address goes into a global, which is why the test has to take it out
  // again before it returns.
  recorder::ScaledRecorderClock clock(10);
  recorder::SetClock(&clock);
  recorder::Environment().baud_rate = 9600;
  platform::ResetProcessState();
  EXPECT_EQ(&recorder::Clock(), &clock);
  EXPECT_EQ(recorder::Environment().baud_rate, 9600);
  // The reset has just been shown to keep both, so they are cleared here; otherwise the next test
  // would find a pointer to a destroyed clock and a baud rate of 9600.
  recorder::SetClock(nullptr);
  recorder::Environment() = {};
}

// Live objects clear their own entries when they go; a reset that forgot them while they live
// would leave commands without their window and the application without itself.
TEST(ProcessState, ResetKeepsTheLiveObjectsThatClearThemselves) {
  // Stand-ins that are only compared, never reached.
  alignas(std::max_align_t) char object[1];
  // All four pointers share one address, which does no harm because each is stored in a place of
  // its own and read back through its own accessor. No object is ever constructed there, so
  // calling a member through them would be undefined behaviour.
  auto* const hrv = reinterpret_cast<CHRVTrendWnd*>(object);
  auto* const st = reinterpret_cast<CSTTrendWnd*>(object);
  auto* const bar = reinterpret_cast<CTimeSpanToolBar*>(object);
  auto* const app = reinterpret_cast<CZK470App*>(object);
  // The pointers are written straight into the contexts, since no real window or application
  // exists here that could enter itself.
  trends::Context().hrv_trend_window = hrv;
  layouts::Context().st_trend_window = st;
  core::Context().time_span_bar = bar;
  core::Context().app = app;

  platform::ResetProcessState();

  EXPECT_EQ(CHRVTrendWnd::Current(), hrv);
  EXPECT_EQ(CSTTrendWnd::Current(), st);
  EXPECT_EQ(CTimeSpanToolBar::Current(), bar);
  EXPECT_EQ(App(), app);
  // With no destructor to clear these entries, the test does it; left alone, they would point into
  // a stack frame that is gone, and the next user of App() or Current() would follow them.
  trends::Context().hrv_trend_window = nullptr;
  layouts::Context().st_trend_window = nullptr;
  core::Context().time_span_bar = nullptr;
  core::Context().app = nullptr;
}

// The letters' folder outlives a reset while a letter is in it: deleting the last letter
// afterwards still takes the folder along instead of leaving it on the disk.
TEST(ProcessState, ResetKeepsTheLettersFolderUntilItsLastLetterGoes) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's folder, and the removal
  // below clears what an aborted run with the same id may have left.
  const fs::path folder = fs::temp_directory_path() / ("process_state_letters_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path letter = folder / "ZK41.tmp";
  // The stream is a temporary and closes at the end of the statement, so the letter is complete on
  // the disk before the reset looks for it.
  std::ofstream(letter) << "letter";
  reports::Context().letter_folder = folder;

  platform::ResetProcessState();

  EXPECT_EQ(NarrativeLetterFolder(), folder);
  // This was the only letter, so its deletion must take the folder along and also make the context
  // forget the path, as the next two checks show.
  DeleteNarrativeLetterFile(letter.string());
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(NarrativeLetterFolder().empty());
  // Clears up if a check above failed and the folder is still there; when it is already gone,
  // remove_all simply removes nothing.
  fs::remove_all(folder);
  reports::Context().letter_folder.reset();
}

}  // namespace
