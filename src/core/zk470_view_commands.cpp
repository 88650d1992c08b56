// The main view's own commands: screens, time spans, files, sheets on the document, archive copies,
// validation statistics, GDT and mail.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/editing/beat_editor.h"
#include "analysis/editing/template_class_edits.h"
#include "analysis/example_strips.h"
#include "core/core_command_ids.h"
#include "core/core_ids.h"
#include "core/dialogs/pm_text_dlg.h"
#include "core/dialogs/user_id_page.h"
#include "core/main_toolbars.h"
#include "core/new_recording_procedure.h"
#include "core/options_command.h"
#include "core/view_services.h"
#include "core/zk470_app.h"
#include "core/zk470_view.h"
#include "dialogs/busy_dlg.h"
#include "dialogs/patient_property_sheet.h"
#include "dialogs/recording_browser_dlg.h"
#include "dialogs/small_dlgs.h"
#include "document/display_mode.h"
#include "document/recording_data.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/clock.h"
#include "platform/resources.h"
#include "trends/statistics_grids.h"
#include "views/application_session.h"
#include "win/prompt.h"
#include "win/property_sheet.h"

namespace {

namespace ids = core_ids;

constexpr int kMsPerMinute = platform::kMsPerMinute;
// An entry no command of this program reaches; always disabled.
constexpr int kAlwaysDisabled = 10000;

// The message is posted, not sent, so the refresh runs after the current handler has returned to
// the message loop. Without a main window nothing happens.
void PostStatusRefresh() {
  if (win::Window* main = win::Windows().MainWindow()) main->PostMessage(msg::kStatusRefresh);
}

// Gives the handlers the same numbers that LayoutForDisplayMode switches on.
int ModeNumber(const CZK470Doc& doc) { return static_cast<int>(doc.GetDisplayMode()); }

// The busy dialog around a screen that takes a while to build.
class BusyScope {
 public:
  BusyScope() : busy_(1) { busy_.ShowBusy(); }
  // Runs on any way out of the scope, so a handler that returns early cannot leave the dialog
  // standing.
  ~BusyScope() { busy_.EndBusy(); }
  // A copy would end the busy state a second time when it is destroyed.
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  TBusyDlg busy_;
};

// The span lengths and steps in minutes by span code; any other code shows the whole recording.
struct SpanChoice {
  int length;
  int step;
};
// The span code is the index. In rows 1 to 4 the step is 60 minutes shorter than the length, so
// neighbouring spans overlap by an hour: 1440 - 1380 = 60 and 180 - 120 = 60. Row 0 only keeps the
// index aligned; OnSpanLength does not read it.
constexpr SpanChoice kSpanChoices[] = {{0, 0}, {1440, 1380}, {720, 660}, {360, 300}, {180, 120}};

}  // namespace

// Screens

void CZK470View::ShowScreen(DisplayMode mode, int layout) {
  // The layout is selected last, after the analysis has caught up with pending edits, so that its
  // windows come up on current results.
  Doc().SetDisplayMode(mode);
  views::BringAnalysisUpToDate(Doc());
  (void)SelectLayout(layout);
}

// Check marks and enabling are worked out from the document whenever an update handler runs, not
// stored here, so they stay right when something other than these commands changes the mode.
void CZK470View::AddDisplayModeCommands() {
  // Builds an update handler for one mode number. The inner lambda holds its own copy of the
  // number, so it stays valid after this function has returned.
  const auto check_mode = [this](int mode) {
    return [this, mode](win::CmdUI& ui) {
      ui.SetCheck(ModeNumber(Doc()) == mode ? 1 : 0);
      ui.Enable(UsualRule());
    };
  };
  AddCommand(cmd::kNavigation, [this] { OnNavigation(); });
  AddUpdate(cmd::kNavigation, check_mode(1));
  AddCommand(cmd::kChannelView, [this] { OnECGPage(); });
  AddUpdate(cmd::kChannelView, check_mode(2));

  const auto pane_update = [this](int sub_mode) {
    return [this, sub_mode](win::CmdUI& ui) {
      // The sub-mode holds a single pane number, so at most one of the two pane entries is
      // checked.
      ui.SetCheck(Doc().GetDisplaySubMode() == sub_mode ? 1 : 0);
      const int mode = ModeNumber(Doc());
      ui.Enable(mode == 1 || mode == 2 || mode == 3 || mode == 16);
    };
  };
  // The arguments are the pane, its layout under the navigation and its layout under the ECG page.
  // The numbers must agree with LayoutForDisplayMode: 2 and 3 for the trend, 0 and 1 for the
  // strip.
  AddCommand(cmd::kTrendBelow, [this] { ToggleLowerPane(2, 2, 3); });
  AddUpdate(cmd::kTrendBelow, pane_update(2));
  AddCommand(cmd::kStripBelow, [this] { ToggleLowerPane(1, 0, 1); });
  AddUpdate(cmd::kStripBelow, pane_update(1));

  AddCommand(cmd::kHourlyBarGraphs, [this] { ShowScreen(DisplayMode::kHourlyBarGraphs, 4); });
  AddUpdate(cmd::kHourlyBarGraphs, check_mode(4));
  AddCommand(cmd::kSTTrend, [this] {
    // Lives until the lambda returns, so the dialog stays up while the analysis is updated and the
    // layout is built.
    BusyScope busy;
    ShowScreen(DisplayMode::kStTrend, 7);
  });
  AddUpdate(cmd::kSTTrend, check_mode(6));
  AddCommand(cmd::kTemplateBrowser, [this] { OnTemplateBrowser(); });
  AddUpdate(cmd::kTemplateBrowser, [this](win::CmdUI& ui) {
    const int mode = ModeNumber(Doc());
    // Modes 7 and 8 both belong to the template browser, so the entry stays checked while the user
    // moves between them.
    ui.SetCheck(mode == 7 || mode == 8 ? 1 : 0);
    ui.Enable(UsualRule());
  });
  AddCommand(cmd::kSampleWindows, [this] {
    views::BringAnalysisUpToDate(Doc());
    // The strips are checked after the analysis update and before the switch of screen. ShowScreen
    // has no place for a step between the two, hence the steps are written out here.
    analysis::CheckExampleStrips(Doc());
    Doc().SetDisplayMode(DisplayMode::kSampleWindows);
    (void)SelectLayout(12);
  });
  AddUpdate(cmd::kSampleWindows, check_mode(9));
  AddCommand(cmd::kHeartRateVariability, [this] { OnHeartRateVariability(); });
  AddUpdate(cmd::kHeartRateVariability, [this](win::CmdUI& ui) {
    const int mode = ModeNumber(Doc());
    // The variability command leads to one of three screens, and the entry is checked on each of
    // them.
    ui.SetCheck(mode >= 10 && mode <= 12 ? 1 : 0);
    ui.Enable(UsualRule());
  });
  AddCommand(cmd::kPacemakerTemplates, [this] { OnPacemakerTemplates(); });
  AddUpdate(cmd::kPacemakerTemplates, check_mode(13));
  AddCommand(cmd::kStatistics, [this] { ShowScreen(DisplayMode::kStatistics, 17); });
  AddUpdate(cmd::kStatistics, check_mode(14));
  AddCommand(cmd::kHeartRateNavigator, [this] { ShowScreen(DisplayMode::kHeartRateNavigator, 21); });
  AddUpdate(cmd::kHeartRateNavigator, check_mode(17));
}

void CZK470View::OnNavigation() {
  CZK470Doc& doc = Doc();
  // The navigation has no layout without a lower pane, so a page shown without one gets the strip.
  if (doc.GetDisplaySubMode() == 0) doc.SetDisplaySubMode(1);
  doc.SetDisplayMode(DisplayMode::kNavigation);
  // The mode is already stored at this point, so the document keeps the choice even when there is
  // no selector to show it.
  if (GetSelector() == nullptr) return;
  views::BringAnalysisUpToDate(doc);
  (void)SelectLayout(doc.GetDisplaySubMode() == 1 ? 0 : 2);
}

void CZK470View::OnECGPage() {
  CZK470Doc& doc = Doc();
  doc.SetDisplayMode(DisplayMode::kEcgPage);
  if (GetSelector() == nullptr) return;
  views::BringAnalysisUpToDate(doc);
  // The flag, not the sub-mode, tells whether a pane belongs below the page, because OnNavigation
  // may have turned sub-mode 0 into 1. With the flag off and sub-mode 1, the sub-mode goes back to
  // 0 and layout 11 appears.
  if (!doc.GetLowerPaneFlag()) {
    doc.SetDisplaySubMode(0);
    (void)SelectLayout(11);
    return;
  }
  switch (doc.GetDisplaySubMode()) {
    case 0:
      (void)SelectLayout(11);
      break;
    case 1:
      (void)SelectLayout(1);
      break;
    case 2:
      (void)SelectLayout(3);
      break;
    default:
      break;
  }
}

// Under the navigation the command can only exchange one pane for the other; on the ECG page it
// can also open and close the pane. In other modes it does nothing.
void CZK470View::ToggleLowerPane(int pane, int navigation_layout, int page_layout) {
  CZK470Doc& doc = Doc();
  const int sub_mode = doc.GetDisplaySubMode();
  // Sub-mode 1 is the strip below, 2 the heart-rate trend below.
  const int other_pane = 3 - pane;
  switch (ModeNumber(doc)) {
    case 1:
      // Choosing the pane that is already shown changes nothing. With pane 2 and sub-mode 1, the
      // sub-mode becomes 2 and the navigation layout for the trend is selected.
      if (sub_mode == other_pane) {
        doc.SetDisplaySubMode(static_cast<int16_t>(pane));
        (void)SelectLayout(navigation_layout);
      }
      break;
    case 2:
      // Covers both opening a pane and exchanging it. From sub-mode 0, pane 2 raises the flag,
      // sets sub-mode 2 and selects layout 3; the same command again takes the branch below and
      // returns to layout 11.
      if (sub_mode == 0 || sub_mode == other_pane) {
        doc.SetLowerPaneFlag(true);
        doc.SetDisplaySubMode(static_cast<int16_t>(pane));
        (void)SelectLayout(page_layout);
      } else if (sub_mode == pane) {
        // The flag has to fall together with the sub-mode, as OnECGPage reads it to decide whether
        // the pane comes back on a later visit.
        doc.SetLowerPaneFlag(false);
        doc.SetDisplaySubMode(0);
        (void)SelectLayout(11);
      }
      break;
    default:
      break;
  }
}

void CZK470View::OnTemplateBrowser() {
  CZK470Doc& doc = Doc();
  const int mode = ModeNumber(doc);
  // The classes are sorted and their list rebuilt only on arrival from another screen. Within the
  // browser the existing list stays, and with it the order the user is looking at.
  if (mode != 7 && mode != 8) {
    {
      // The inner block ends the editor's life before the list is cleared and rebuilt from the
      // classes it has sorted.
      TBeatEditor editor(doc, 1);
      editor.CompactAndSortTemplateClasses();
    }
    doc.ClearTemplateClassList();
    doc.BuildTemplateClassList();
  }
  // The mode was read before the switch, so it names the screen being left. Relabels still pending
  // on the beat screen are committed before the class screen is selected.
  if (mode == 8) {
    analysis::CommitPendingRelabels(doc);
    doc.ScrollTemplateClassIntoView();
  }
  doc.SetDisplayMode(DisplayMode::kTemplateClasses);
  (void)SelectLayout(doc.GetLargeTemplateViewFlag() ? 10 : 8);
}

void CZK470View::OnHeartRateVariability() {
  // Declared first, so that the dialog covers the analysis update as well as the change of screen.
  BusyScope busy;
  CZK470Doc& doc = Doc();
  views::BringAnalysisUpToDate(doc);
  // The document remembers which variability screen is wanted: sub-modes 0, 1 and 2 lead to
  // layouts 13, 14 and 15.
  switch (doc.GetHRVSubMode()) {
    case 0:
      doc.SetDisplayMode(DisplayMode::kHrvIntervals);
      (void)SelectLayout(13);
      break;
    case 1:
      doc.SetDisplayMode(DisplayMode::kHrvSegments);
      (void)SelectLayout(14);
      break;
    case 2:
      doc.SetDisplayMode(DisplayMode::kHrvHistogram);
      (void)SelectLayout(15);
      break;
    default:
      (void)SelectLayout(13);
      break;
  }
}

void CZK470View::OnPacemakerTemplates() {
  CZK470Doc& doc = Doc();
  // Choosing the entry again while its screen is up keeps the present list; it is rebuilt only on
  // arrival from another mode.
  if (doc.GetDisplayMode() != DisplayMode::kPacemakerTemplates) {
    doc.ClearPMTemplateClassList();
    doc.BuildPMTemplateClassList();
  }
  ShowScreen(DisplayMode::kPacemakerTemplates, 16);
}

// Time spans

bool CZK470View::IsSpanNavigationPossible() const {
  // Tells whether the span commands apply to the current screen. The ECG page counts only with the
  // trend below it, which is sub-mode 2.
  switch (ModeNumber(Doc())) {
    case 1:
    case 6:
    case 9:
    case 17:
      return true;
    case 2:
      return Doc().GetDisplaySubMode() == 2;
    default:
      return false;
  }
}

// Takes the new start in minutes and keeps the length. It does not check the range, so callers
// must pass a start that keeps the span inside the recording.
void CZK470View::MoveSpan(int new_start) {
  CZK470Doc& doc = Doc();
  const int32_t length = doc.GetSpanLength();
  (void)doc.TimeSpanChanging(new_start, length);
  // Start minute, start time and end time describe the same span and must all be set before the
  // views hear of it. A start of 60 with a length of 1440 gives 3,600,000 ms and 90,000,000 ms.
  doc.SetSpanStartMinute(new_start);
  // The product is formed in int. With 60,000 ms to the minute it fits 32 bits up to minute
  // 35,791.
  doc.SetSpanStartMs(Millis{new_start * kMsPerMinute});
  doc.SetSpanEndMs(Millis{(new_start + length) * kMsPerMinute});
  doc.UpdateAllViews(nullptr, hint::kSpanMoved);
}

void CZK470View::AddSpanCommands() {
  AddCommand(cmd::kFirstSpan, [this] {
    if (Doc().GetSpanStartMinute() > 0) MoveSpan(0);
  });
  AddCommand(cmd::kPreviousSpan, [this] {
    const int32_t start = Doc().GetSpanStartMinute();
    // The step is cut to what lies before the span: from minute 500 with a step of 660 the move is
    // 500 and ends at 0. A step of 0, used for the whole recording, gives no move.
    const int32_t d = std::min(Doc().GetSpanStep(), start);
    if (d > 0) MoveSpan(start - d);
  });
  AddCommand(cmd::kNextSpan, [this] {
    const int32_t start = Doc().GetSpanStartMinute();
    // Minutes left behind the end of the span. In a recording of 1440 minutes, start 600 and
    // length 720 leave 120, so a step of 660 is cut to 120 and the span ends exactly at the end. A
    // recording shorter than the span gives a negative rest and no move.
    const int32_t rest = Doc().GetRecordingMinutes() - start - Doc().GetSpanLength();
    const int32_t step = Doc().GetSpanStep();
    const int32_t d = step < rest ? step : rest;
    if (d > 0) MoveSpan(start + d);
  });
  AddCommand(cmd::kLastSpan, [this] {
    // The latest start that still leaves a full span. It is negative when the recording is shorter
    // than the span, and then nothing moves.
    const int32_t last = Doc().GetRecordingMinutes() - Doc().GetSpanLength();
    if (Doc().GetSpanStartMinute() < last) MoveSpan(last);
  });
  const auto backward = [this](win::CmdUI& ui) {
    // Code 0 shows the whole recording, so there is no other span to go to.
    ui.Enable(IsSpanNavigationPossible() && span_code_ != 0 && Doc().GetSpanStartMinute() > 0);
  };
  const auto forward = [this](win::CmdUI& ui) {
    // Same limit as in the handler for the last span, so the forward entries go grey once that
    // start is reached.
    const int32_t last = Doc().GetRecordingMinutes() - Doc().GetSpanLength();
    ui.Enable(IsSpanNavigationPossible() && span_code_ != 0 && Doc().GetSpanStartMinute() < last);
  };
  AddUpdate(cmd::kFirstSpan, backward);
  AddUpdate(cmd::kPreviousSpan, backward);
  AddUpdate(cmd::kNextSpan, forward);
  AddUpdate(cmd::kLastSpan, forward);
  // The box of the main frame's time-span toolbar reports a new choice as a selection change.
  AddNotification(cmd::kTimeSpan, win::kCbnSelChange, [this] { OnSpanLength(); });
  AddUpdate(cmd::kTimeSpan, [this](win::CmdUI& ui) {
    ui.Enable(IsSpanNavigationPossible() && CTimeSpanToolBar::HasSpanChoice());
  });
}

void CZK470View::OnSpanLength() {
  CZK470Doc& doc = Doc();
  span_code_ = static_cast<int16_t>(CTimeSpanToolBar::GetSelectedSpan());
  // The range test also guards the table lookup. Code 3 gives a length of 360 and a step of 300
  // minutes; 0 and unknown codes take the other branch.
  if (span_code_ >= 1 && span_code_ <= 4) {
    const SpanChoice& choice = kSpanChoices[span_code_];
    doc.SetSpanLength(choice.length);
    doc.SetSpanStep(choice.step);
  } else {
    // The length is taken from the recording when the choice is made, and the step of 0 keeps the
    // previous and next commands from moving.
    doc.SetSpanLength(doc.GetRecordingMinutes());
    doc.SetSpanStep(0);
  }
  (void)doc.AdjustTimeSpanToPosition(false);
  // Sent whether or not the adjustment moved the start, because the length may have changed on its
  // own.
  doc.UpdateAllViews(nullptr, hint::kSpanMoved);
}

// Files and sheets

void CZK470View::AddFileAndSheetCommands() {
  AddCommand(cmd::kFileOpen, [this] { OnFileOpen(); });
  AddCommand(cmd::kFileClose, [this] { OnFileClose(); });
  AddUpdate(cmd::kFileClose, [this](win::CmdUI& ui) {
    ui.Enable(Doc().GetDisplayMode() != DisplayMode::kNone &&
              Doc().GetDisplayMode() != DisplayMode::kOnlineEcg);
  });
  AddCommand(cmd::kRefreshStatus, [] { PostStatusRefresh(); });

  // The patient sheet, at its diagnosis page for 33316. A new name renames and saves the
  // recording: the analysis follows up the edits before.
  const auto edit_patient = [this](bool at_diagnosis) {
    views::BringAnalysisUpToDate(Doc());
    (void)EditPatientData(Doc(), at_diagnosis);
  };
  AddCommand(cmd::kPatientData, [edit_patient] { edit_patient(false); });
  AddCommand(cmd::kPatientDataAlt, [edit_patient] { edit_patient(false); });
  AddCommand(cmd::kEditDiagnosis, [edit_patient] { edit_patient(true); });
  for (const int id : {cmd::kPatientData, cmd::kPatientDataAlt, cmd::kEditDiagnosis}) {
    AddUpdate(id, [this](win::CmdUI& ui) { ui.Enable(CanEditPatientData(Doc())); });
  }

  AddCommand(cmd::kThreeTexts, [this] {
    TThreeTextDlg texts(this, &Doc());
    texts.DoModal();
  });
  AddCommand(cmd::kUserId, [this] { OnUserId(); });
  AddCommand(cmd::kOptions, [this] { RunOptionsCommand(*this); });
  AddCommand(cmd::kPacemakerTexts, [this] { OnPacemakerTexts(); });
  AddCommand(cmd::kUndoEdits, [this] { Doc().UndoEdits(); });
  AddUpdate(cmd::kUndoEdits, [](win::CmdUI& ui) { ui.Enable(false); });

  // Entries without an action of their own.
  for (const int id : {cmd::kSparePrintEntry, cmd::kSpareStatisticsEntry, cmd::kSpareSendEntry})
    AddCommand(id, [] {});
  for (const int id : {cmd::kSpareStatisticsEntry, cmd::kSpareSendEntry, kAlwaysDisabled}) {
    AddUpdate(id, [](win::CmdUI& ui) { ui.Enable(false); });
  }
  AddUpdate(cmd::kSpareRecordingEntry, [this](win::CmdUI& ui) { ui.Enable(UsualRule()); });
}

void CZK470View::OnFileOpen() {
  const std::vector<std::string> chosen = ChooseRecordingsToOpen(Doc());
  // The application's opening refreshes the status panes itself.
  if (!chosen.empty() && App() != nullptr) {
    (void)App()->OpenChosenFile(chosen.front());
    return;
  }
  // Reached when nothing was chosen or there is no application object, so no opening has refreshed
  // the panes.
  PostStatusRefresh();
}

void CZK470View::OnFileClose() {
  CZK470Doc& doc = Doc();
  // Cancel (or a failed save) leaves screen and recording alone.
  views::PrepareSaveQuestion(doc);
  if (!doc.ResetToUntitled()) return;
  PostStatusRefresh();
}

void CZK470View::OnUserId() {
  CZK470Doc& doc = Doc();
  // The sheet edits this page object and the text is read back from it after DoModal. Declared
  // before the sheet, it is also destroyed after it.
  TUserIDPage page(doc.GetSettings().Text(SettingKey::kUserName));
  win::PropertySheet sheet(cmd::kUserId, this);
  sheet.SetApplyButton(false);
  sheet.SetHelpButton(false);
  sheet.AddPage(page);
  // Any result other than OK leaves the setting and the stored settings untouched.
  if (sheet.DoModal() != win::kIdOk) return;
  doc.GetSettings().SetText(SettingKey::kUserName, page.user_id);
  doc.SaveSettings();
}

void CZK470View::OnPacemakerTexts() {
  CZK470Doc& doc = Doc();
  TPMTextDlg page(doc);
  win::PropertySheet sheet(ids::kIdsPacemakerTextsCaption, this);
  sheet.SetApplyButton(false);
  sheet.SetHelpButton(false);
  sheet.AddPage(page);
  if (sheet.DoModal() != win::kIdOk) return;
  // Setting and page text are matched by index alone, so both must keep the same order.
  for (int i = 0; i < TPMTextDlg::kTextCount; ++i) {
    doc.GetSettings().SetText(PacemakerNameSetting(i),
                              StoredPacemakerName(i, page.texts[static_cast<size_t>(i)]));
  }
  doc.SaveSettings();
  // Comes after the settings are written, so views that read the names on this hint find the new
  // ones.
  doc.UpdateAllViews(nullptr, hint::kPacemakerNamesChanged);
}

// Archive copies, statistics, GDT and mail

void CZK470View::AddEpisodeJumpCommands() {
  for (const EpisodeJump& jump : kEpisodeJumps) {
    // The message is copied into the handler because the loop variable is gone by the time the
    // command runs.
    AddCommand(jump.command, [this, message = jump.message] {
      CZK470Doc& doc = Doc();
      const std::optional<SamplePos> start = FindEpisodeStart(doc, message);
      // Without such an episode the user hears a beep, and position and span stay as they were.
      if (!start) {
        win::Windows().MessageBeep();
        return;
      }
      doc.SetCurrentPosition(doc.SamplesToMs(*start), 0);
      // The span hint goes out only if the new position really moved the span; the two hints after
      // it go out in either case.
      if (doc.AdjustTimeSpanToPosition(false)) doc.UpdateAllViews(nullptr, hint::kSpanMoved);
      doc.UpdateAllViews(nullptr, hint::kNavigationRebuild);
      doc.UpdateAllViews(nullptr, hint::kEditsChanged);
    });
    AddUpdate(jump.command, [this](win::CmdUI& ui) {
      const DisplayMode mode = Doc().GetDisplayMode();
      // A negative pause threshold in the recording data greys the jumps even when a recording is
      // shown.
      ui.Enable(mode != DisplayMode::kNone && mode != DisplayMode::kPdf &&
                Doc().GetRecordingData().pause_threshold >= 0);
    });
  }
}

// Archive, statistics, GDT and mail functions are looked up in the service table when a handler
// runs, not while registering. An empty entry greys its command, and the handlers test for it
// again before calling.
void CZK470View::AddServiceCommands() {
  AddCommand(cmd::kArchiveCopy, [this] { OnArchiveCopy(0); });
  AddCommand(cmd::kArchiveCopyAll, [this] { OnArchiveCopy(1); });
  AddUpdate(cmd::kArchiveCopy, [this](win::CmdUI& ui) {
    ui.Enable(static_cast<bool>(GetViewServices().archive_copy) && UsualRule());
  });
  // Wider than the rule for the single copy: it excludes only the online ECG, so the entry also
  // works with no recording or a PDF on screen.
  AddUpdate(cmd::kArchiveCopyAll, [this](win::CmdUI& ui) {
    ui.Enable(static_cast<bool>(GetViewServices().archive_copy) &&
              Doc().GetDisplayMode() != DisplayMode::kOnlineEcg);
  });

  for (const int id : {cmd::kAnnotationStatisticAHA, cmd::kAnnotationStatisticMIT, cmd::kSTStatistic}) {
    AddCommand(id, [this, id] {
      // The three commands share one service, which tells them apart by the command id passed to
      // it.
      if (const auto& statistic = GetViewServices().validation_statistic) statistic(Doc(), id);
    });
    AddUpdate(id,
              [](win::CmdUI& ui) { ui.Enable(static_cast<bool>(GetViewServices().validation_statistic)); });
  }

  // Both the link service and the setting are needed. The same setting decides in
  // HideToolBarButtons whether the GDT buttons stay on the toolbar.
  const auto gdt_on = [this] {
    return static_cast<bool>(GetViewServices().gdt_link) && Doc().GetSettings().Int(SettingKey::kGDTOn) != 0;
  };
  AddCommand(cmd::kGDTSendResult, [this] { OnGDTSendResult(); });
  AddUpdate(cmd::kGDTSendResult, [this, gdt_on](win::CmdUI& ui) { ui.Enable(gdt_on() && UsualRule()); });
  AddCommand(cmd::kGDTTakePatient, [this] { OnGDTTakePatient(); });
  // Taking a patient starts a new recording, so unlike sending a result it does not ask for one on
  // screen.
  AddUpdate(cmd::kGDTTakePatient, [gdt_on](win::CmdUI& ui) { ui.Enable(gdt_on()); });

  AddCommand(cmd::kSend, [this] { OnSend(); });
  AddCommand(cmd::kSendReportPdf, [this] {
    if (const auto& send = GetViewServices().send_report_pdf) send(Doc());
  });
  AddCommand(cmd::kSendRecording, [this] {
    if (const auto& send = GetViewServices().send_recording) send(Doc());
  });
  const auto mail_possible = [this] {
    const DisplayMode mode = Doc().GetDisplayMode();
    // The cheap mode tests come first, so the mail program is not looked for when the mode already
    // rules mail out.
    return mode != DisplayMode::kNone && mode != DisplayMode::kOnlineEcg && IsMailProgramAvailable();
  };
  AddUpdate(cmd::kSend, [mail_possible](win::CmdUI& ui) {
    const ViewServices& services = GetViewServices();
    // Asks for both services, because OnSend decides only when it runs which of the two it uses.
    ui.Enable(services.send_report_pdf && services.send_recording && mail_possible());
  });
  AddUpdate(cmd::kSendReportPdf, [mail_possible](win::CmdUI& ui) {
    ui.Enable(GetViewServices().send_report_pdf && mail_possible());
  });
  AddUpdate(cmd::kSendRecording, [this, mail_possible](win::CmdUI& ui) {
    // With a PDF on screen this entry is grey, and OnSend chooses the report command instead.
    ui.Enable(GetViewServices().send_recording && mail_possible() &&
              Doc().GetDisplayMode() != DisplayMode::kPdf);
  });
}

void CZK470View::OnArchiveCopy(int copy_mode) {
  const auto& copy = GetViewServices().archive_copy;
  // Tested again here because a command can arrive without its update handler having run first.
  if (!copy) return;
  // The copy dialog shows no result of its own: a run that did not go through is said here, with
  // what stopped it.
  const ArchiveCopyResult copied = copy(Doc(), copy_mode);
  // A result of 0 means the copy went through and needs no message.
  if (copied.result != 0) SayArchiveCopyEnd(copied, ids::kIdsArchiveCopyFailed, win::Windows().AppTitle());
}

void CZK470View::OnGDTSendResult() {
  const auto& make_link = GetViewServices().gdt_link;
  if (!make_link) return;
  std::unique_ptr<GdtLink> link = make_link(Doc());
  // The factory may decline as well; the command then ends without a message, just as with no
  // factory at all.
  if (link == nullptr) return;
  // The practice software waits for the result: the user hears whether it went.
  if (link->SendResult()) {
    win::CurrentPrompt().MessageBox(platform::LoadString(ids::kIdsGdtSent), win::Windows().AppTitle(),
                                    win::kMbOk | win::kMbIconInformation);
  } else {
    win::CurrentPrompt().MessageBox(platform::LoadString(ids::kIdsGdtNotSent), win::Windows().AppTitle(),
                                    win::kMbOk | win::kMbIconExclamation);
  }
}

void CZK470View::OnGDTTakePatient() {
  const auto& make_link = GetViewServices().gdt_link;
  if (!make_link) return;
  std::unique_ptr<GdtLink> link = make_link(Doc());
  if (link == nullptr) return;
  CZK470Doc& doc = Doc();
  // The link fills these two local objects, so the document's recording stays untouched until
  // StartNewRecording receives them.
  TPatientData patient(doc.GetClock());
  TRecordingData recording(doc.GetClock());
  const std::string caption = win::Windows().AppTitle();
  bool read = false;
  // Without an application object the mode counts as 0 and the request path is taken.
  const int gdt_mode = App() != nullptr ? App()->GetGDTMode() : 0;
  // Mode 1 reads an examination straight away. Other modes write a request, wait for the user to
  // confirm that the answer is there, and then read it.
  if (gdt_mode == 1) {
    read = link->ReadNewExamination(patient, recording);
  } else {
    // A failed request, or No, leaves the recording as it is without a word.
    if (!link->WriteRequest()) return;
    // The question holds the handler until the other program has had time to answer; ReadAnswer
    // runs only after Yes.
    if (win::CurrentPrompt().MessageBox(platform::LoadString(ids::kIdsGdtAskAnswer), caption,
                                        win::kMbYesNo | win::kMbIconQuestion) != win::kIdYes) {
      return;
    }
    read = link->ReadAnswer(patient, recording);
  }
  // Both paths meet here, so a failed read gives the same message whichever way the data was to
  // come.
  if (read) {
    (void)StartNewRecording(doc, 1, patient, recording);
  } else {
    win::CurrentPrompt().MessageBox(platform::LoadString(ids::kIdsGdtNoAnswer), caption,
                                    win::kMbOk | win::kMbIconStop);
  }
}

void CZK470View::OnSend() {
  // A shown PDF goes as the report; otherwise the recording goes.
  const int id = Doc().GetDisplayMode() == DisplayMode::kPdf ? cmd::kSendReportPdf : cmd::kSendRecording;
  // Passed on as one of the two specific commands, so the sending itself stays in their handlers
  // and their test for a missing service applies here too.
  win::CommandMessage message{id};
  (void)HandleOwnCommand(message);
}
