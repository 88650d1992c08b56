/*
 * Turns toolbar, menu, mouse and key commands in the main strip's window into beat and event
 * edits, range marking, zoom changes and jumps to the template screens. A command usually asks the
 * strip area for its cursor, broadcasts a hit record for the areas to fill in, and then passes the
 * result to the edit target or changes the document itself. Update handlers repeat the same hit
 * tests to decide what is enabled, sharing hit_, not_free_ and cursor_x_. An edit or a click can
 * replace this window, so the handle is checked before the object is used again.
 */
#include "views/ecg_strip_edit_window.h"

#include <algorithm>
#include <string>
#include <utility>

#include "analysis/editing/template_class_edits.h"
#include "document/display_mode.h"
#include "document/document_context.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/ids.h"
#include "platform/resources.h"
#include "views/area_messages.h"
#include "views/context_menu_table.h"
#include "views/text_toolbar.h"
#include "views/view_resources.h"
#include "win/popup_menu.h"
#include "win/system_metrics.h"
#include "win/toolbar_window.h"

namespace {

constexpr int kSlotlessTake = CECGSampleWnd::kCmdTakeExample;
constexpr int kSlotlessNext = CECGSampleWnd::kCmdNextExample;
// Zoom settings are indices from 0 to this value into the speed and gain tables; the update
// handlers grey the zoom commands at both ends.
constexpr int kMaxScaleIndex = 2;
// The strip areas overlap neighbouring channel bands by this many centimetres.
constexpr double kBandOverlapCm = 1.5;
// Shift+F10 opens the context menu this far inside the client area's top-left corner.
constexpr int kKeyboardMenuInset = 5;
// How far before the cursor a marker goes when the cursor lies at or beyond the last sample, in
// seconds of signal.
constexpr int kUserMarkerLeadSeconds = 7;

// A stored setting may lie outside the tables, so it passes through here before it is used as an
// index: 5 becomes 2 and -1 becomes 0.
int ClampScaleIndex(int index) { return std::clamp(index, 0, kMaxScaleIndex); }

// Toolbar 1025 has no pictures of its own: each button shows a short text; 0 is a separator.
constexpr win::TextToolBarWindow::ButtonText kStripEditToolBarRows[] = {
    {CECGStripWnd::kCmdTakeCursor, "|<"}, {CECGStripWnd::kCmdUserMarker, "M"}, {0, ""},
    {CECGStripWnd::kCmdSlower, "S-"},     {CECGStripWnd::kCmdFaster, "S+"},    {0, ""},
    {CECGStripWnd::kCmdLarger, "A+"},     {CECGStripWnd::kCmdSmaller, "A-"},
};

// Sub-menu 0 of menu 184; every entry stays present, the update pass greys what does not apply.
// The texts go to the language packs; the n-th entry (separators not counted) is string
// kMenuTextFirst + n and its prompt is string id. The navigation window's commands have their
// prompts there.
constexpr ContextMenuRow kContextMenu[] = {
    {CECGStripWnd::kCmdNormal,
     "&Normal",
     "&Normal",
     {"Labels the beat at the cursor normal\nNormal",
      "Klassifiziert den Schlag am Cursor als normal\nNormal"}},
    {CECGStripWnd::kCmdSVES,
     "&SVES",
     "&SVES",
     {"Labels the beat at the cursor SVES\nSVES", "Klassifiziert den Schlag am Cursor als SVES\nSVES"}},
    {CECGStripWnd::kCmdVES,
     "&VES",
     "&VES",
     {"Labels the beat at the cursor VES\nVES", "Klassifiziert den Schlag am Cursor als VES\nVES"}},
    {CECGStripWnd::kCmdArtefact,
     "&Artefact",
     "&Artefakt",
     {"Labels the beat at the cursor artefact\nArtefact",
      "Klassifiziert den Schlag am Cursor als Artefakt\nArtefakt"}},
    {CECGStripWnd::kCmdClassChoice,
     "&Class...",
     "&Klasse...",
     {"Chooses the class of the beat at the cursor\nClass",
      "Wählt die Klasse des Schlags am Cursor\nKlasse"}},
    {0, nullptr, nullptr, {}},
    {CECGStripWnd::kCmdDeleteBeat,
     "&Delete beat",
     "Schlag &löschen",
     {"Deletes the beat at the cursor\nDelete beat", "Löscht den Schlag am Cursor\nSchlag löschen"}},
    {CECGStripWnd::kCmdDeleteEvent,
     "Delete &event",
     "&Ereignis löschen",
     {"Deletes the event at the cursor\nDelete event", "Löscht das Ereignis am Cursor\nEreignis löschen"}},
    {0, nullptr, nullptr, {}},
    {CECGStripWnd::kCmdMarkRangeStart,
     "&Mark range start",
     "&Bereichsanfang markieren",
     {"Marks the beat at the cursor as the start of a range\nMark range start",
      "Markiert den Schlag am Cursor als Anfang eines Bereichs\nBereichsanfang markieren"}},
    // The class words' letters belong to the entries above: the range entries go by number, the
    // same in every language.
    {CECGStripWnd::kCmdRangeNormal,
     "&1 Range: normal",
     "&1 Bereich: Normal",
     {"Labels every beat of the range normal\nRange: normal",
      "Klassifiziert alle Schläge des Bereichs als normal\nBereich: Normal"}},
    {CECGStripWnd::kCmdRangeSVES,
     "&2 Range: SVES",
     "&2 Bereich: SVES",
     {"Labels every beat of the range SVES\nRange: SVES",
      "Klassifiziert alle Schläge des Bereichs als SVES\nBereich: SVES"}},
    {CECGStripWnd::kCmdRangeVES,
     "&3 Range: VES",
     "&3 Bereich: VES",
     {"Labels every beat of the range VES\nRange: VES",
      "Klassifiziert alle Schläge des Bereichs als VES\nBereich: VES"}},
    {CECGStripWnd::kCmdRangeArtefact,
     "&4 Range: artefact",
     "&4 Bereich: Artefakt",
     {"Labels every beat of the range artefact\nRange: artefact",
      "Klassifiziert alle Schläge des Bereichs als Artefakt\nBereich: Artefakt"}},
    {CECGStripWnd::kCmdRangeUnlabel,
     "&5 Range: ectopic beats off",
     "&5 Bereich: Extrasystolen aufheben",
     {"Takes the VES and SVES labels off the beats of the range\nRange: ectopic beats off",
      "Hebt die VES- und SVES-Klassifikation der Schläge des Bereichs auf\nBereich: Extrasystolen aufheben"}},
    {CECGStripWnd::kCmdRangeFibrillation,
     "&6 Range: atrial fibrillation",
     "&6 Bereich: Vorhofflimmern",
     {"Marks the range as atrial fibrillation\nRange: atrial fibrillation",
      "Markiert den Bereich als Vorhofflimmern\nBereich: Vorhofflimmern"}},
    {CECGStripWnd::kCmdRangeFlutter,
     "&7 Range: atrial flutter",
     "&7 Bereich: Vorhofflattern",
     {"Marks the range as atrial flutter\nRange: atrial flutter",
      "Markiert den Bereich als Vorhofflattern\nBereich: Vorhofflattern"}},
    {0, nullptr, nullptr, {}},
    {CECGStripWnd::kCmdUserMarker,
     "&User marker",
     "Ben&utzermarke",
     {"Sets or removes a user marker at the cursor\nUser marker",
      "Setzt oder entfernt eine Benutzermarke am Cursor\nBenutzermarke"}},
    {CECGStripWnd::kCmdShowBeatTemplate,
     "Show &template class",
     "Schla&gklasse anzeigen",
     {"Shows the template class of the beat at the cursor\nShow template class",
      "Zeigt die Schlagklasse des Schlags am Cursor\nSchlagklasse anzeigen"}},
    {CECGStripWnd::kCmdShowPacemakerTemplate,
     "Show &pacemaker class",
     "Schritt&macherklasse anzeigen",
     {"Shows the pacemaker class of the event at the cursor\nShow pacemaker class",
      "Zeigt die Schrittmacherklasse des Ereignisses am Cursor\nSchrittmacherklasse anzeigen"}},
    {0, nullptr, nullptr, {}},
    {CECGStripWnd::kCmdTakeCursor,
     "Pos&ition to cursor",
     "&Position zum Cursor",
     {"Moves the current position to the strip cursor\nCurrent position to the cursor",
      "Setzt die aktuelle Position auf den Streifencursor\nAktuelle Position auf den Cursor"}},
    {CECGStripWnd::kCmdCaliper,
     "Ca&liper",
     "Z&irkel",
     {"Switches the measuring caliper on or off\nCaliper", "Schaltet den Messzirkel ein oder aus\nZirkel"}},
    {0, nullptr, nullptr, {}},
    {cmd::kSetMark, "Set mar&k", "Ma&rke setzen", {}},
    {cmd::kReturnToMark, "&Return to mark", "&Zurück zur Marke", {}},
    {cmd::kRemoveUserEvents, "Rem&ove user events", "Benutzerereignisse ent&fernen", {}},
};

// The marks of the kinds whose counts differ from those saved in the hint, with the kinds that
// stand for a group; the recording number stays as it is.
void MarkChangedKinds(const CZK470Doc& doc, TCountsHint& hint) {
  // The hint still holds the counters saved before the edit, while these are the current ones. The
  // function therefore has to run after the list has changed.
  const auto& events = doc.GetEventList().Counters();
  const auto& beats = doc.GetQRSList().Counters();
  for (size_t code = 0; code < hint.marks.size(); ++code) {
    if (events[code] != hint.event_counters[code] || beats[code] != hint.beat_counters[code])
      hint.marks[code] = 1;
  }
  // The group rules run after the loop because they read the marks it sets. A changed trigeminy
  // count also marks bigeminy, and flutter or fibrillation also marks arrhythmia.
  if (hint.marks[kClassSVTrigeminy] != 0) hint.marks[kClassSVBigeminy] = 1;
  if (hint.marks[kClassAtrialFibrillation] != 0 || hint.marks[kClassAtrialFlutter] != 0)
    hint.marks[kClassArrhythmia] = 1;
  if (hint.marks[kClassLeadOff] != 0) hint.marks[kClassRecorderMinute] = 1;
}

// Sets the manual-edit flag for the life of one user edit.
class ScopedManualEdit {
 public:
  // The previous value is saved even when on is false, so the destructor can restore it in either
  // case and nested edits give back the outer edit's setting.
  explicit ScopedManualEdit(bool on) : previous_(document::Context().edit_mode) {
    if (on) document::Context().edit_mode = 1;
  }
  ~ScopedManualEdit() { document::Context().edit_mode = previous_; }
  // A copy would restore the flag a second time, possibly in the middle of a later edit.
  ScopedManualEdit(const ScopedManualEdit&) = delete;
  ScopedManualEdit& operator=(const ScopedManualEdit&) = delete;

 private:
  int previous_;
};

}  // namespace

// CECGStripWindowConfig

CECGStripWindowConfig::CECGStripWindowConfig(const CPosition& position, gfx::Size min_size,
                                             gfx::Size per_mille, bool focusable)
    : CECGSampleWindowConfig(position, min_size, per_mille, focusable, -1) {}

// Lets the layout tree build the right window for this node without knowing its type; the caller
// owns the result.
std::unique_ptr<CAreaWnd> CECGStripWindowConfig::CreateWindow(CZK470Doc* document) {
  return std::make_unique<CECGStripWnd>(this, document);
}

// CECGStripWnd

CECGStripWnd::CECGStripWnd(CECGStripWindowConfig* config, CZK470Doc* document)
    : CECGSampleWnd(config, document) {
  // The base constructor could only run its own scale.
  UpdateScale();
  // Runs after the base constructor, so registrations here come later than those of the base. The
  // slot commands rely on this order to be taken away.
  RegisterCommands();
  // Most editing happens here: once clicked, Shift+F10 and the Menu key open its menu.
  TakeKeysOnClick();
}

CECGStripWnd::~CECGStripWnd() = default;

// Gives the frame a toolbar whose buttons send their commands to this window.
std::unique_ptr<win::Window> CECGStripWnd::CreateToolBar(CAreaFrameWnd& frame, uint32_t* style,
                                                         int* dock_bar) {
  std::string title;
  {
    // The inner block ends this resource scope as soon as the title is loaded, so that it no
    // longer applies while the toolbar is created.
    const platform::ScopedExeResources own_resources;
    title = platform::LoadString(kToolBarTitleString);
  }
  return CreateTextToolBar(frame, *this, {kStripEditToolBarRows, kToolBarId, std::move(title), true},
                           dock_bar);
}

// screen_scale is in pixels per centimetre and the factor 0.1 takes the table values from
// millimetres to centimetres. With 40 pixels per centimetre, a speed entry of 25 gives 40 * 25 *
// 0.1 = 100 pixels per second.
void CECGStripWnd::UpdateScale() {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  const double scale = doc->GetViewFields().screen_scale;
  const SettingsStore& settings = doc->GetSettings();
  SetPixelsPerSecond(scale * kZoomSpeeds[ClampScaleIndex(settings.Int(SettingKey::kResZoomSpeed))] * 0.1);
  SetPixelsPerMV(scale * kZoomGains[ClampScaleIndex(settings.Int(SettingKey::kResZoomAmplitude))] * 0.1);
}

// Lets tall complexes reach into the neighbouring channel. With 40 pixels per centimetre w is 60,
// so bands 0-100, 100-200 and 200-300 become 0-160, 40-260 and 140-300. The bands are changed in
// place, so a second call on the same bands would widen them again.
void CECGStripWnd::WidenChannelBands() {
  const CZK470Doc* doc = GetDocument();
  std::vector<gfx::Rect>& bands = ChannelBands();
  // This test also guards the loop: with fewer than two bands there is no shared edge to move.
  if (doc == nullptr || bands.size() < 2) return;
  const int w = static_cast<int>(doc->GetViewFields().screen_scale * kBandOverlapCm);
  for (size_t i = 0; i + 1 < bands.size(); ++i) {
    // Only inner edges move; the top of the first band and the bottom of the last stay where they
    // were.
    bands[i].bottom += w;
    bands[i + 1].top -= w;
  }
}

// Catches the keyboard request for the context menu before normal dispatch. Returning true marks
// the message as handled, so it is not dispatched as well.
bool CECGStripWnd::PreTranslateMessage(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (!win::IsContextMenuRequest(message, wparam))
    return CECGSampleWnd::PreTranslateMessage(message, wparam, lparam);
  const gfx::Point corner = ClientToScreen(gfx::Point{kKeyboardMenuInset, kKeyboardMenuInset});
  // Must stay alive until OnContextMenu returns, because the menu is opened inside that call.
  const win::MenuByKeysScope by_keys;
  OnContextMenu(this, corner);
  return true;
}

// Hit tests

int CECGStripWnd::AskCursorX() {
  // The strip area's answer comes back through the parameter, not as a return value, which is why
  // cursor_x_ is read only after the broadcast.
  GetConfig()->BroadcastUntilHandled(areamsg::kStripCursorX, 0, CursorParam());
  return cursor_x_;
}

bool CECGStripWnd::HitTestBeatAtCursor() {
  // A fresh record clears the last answer. If no area fills it in, its position decides below
  // whether anything was hit.
  hit_ = CHitRecord{AskCursorX(), kCursorHitY};
  GetConfig()->BroadcastUntilHandled(areamsg::kBeatAtPoint, 0, reinterpret_cast<win::LParam>(&hit_));
  // True both for a beat and for no hit at all (position -1). Only a valid position without a beat
  // counts as free.
  not_free_ = hit_.position == SamplePos(-1) || hit_.kind == CHitRecord::kBeat;
  return not_free_;
}

bool CECGStripWnd::HitTestEventAtCursor() {
  // Overwrites the same hit_ that the beat test uses, so a caller needing both answers has to copy
  // the first before asking for the second.
  hit_ = CHitRecord{AskCursorX(), kCursorHitY};
  GetConfig()->BroadcastUntilHandled(areamsg::kEventAtPoint, 0, reinterpret_cast<win::LParam>(&hit_));
  not_free_ = hit_.position == SamplePos(-1) || hit_.kind == CHitRecord::kBeat;
  return not_free_;
}

// Sorts the cursor position into three cases for the update handlers: nothing there (neither flag
// set), a free position, or a beat together with its class. Each call broadcasts a new hit test,
// so the answer follows the cursor.
CECGStripWnd::CursorState CECGStripWnd::StateAtCursor() {
  HitTestBeatAtCursor();
  CursorState state;
  if (hit_.position == SamplePos(-1)) return state;
  if (hit_.kind != CHitRecord::kBeat) {
    state.free = true;
    return state;
  }
  // An index the list no longer holds counts as nothing under the cursor.
  const TQRSList& beats = GetDocument()->GetQRSList();
  if (hit_.index < 0 || hit_.index >= beats.GetSize()) return state;
  state.beat = true;
  state.beat_class = beats.GetAt(hit_.index).GetClass();
  return state;
}

// Uses a local record, so hit_ keeps the result of an earlier beat test. The message chooses which
// kind of label is looked for, and -1 means there is no event at the cursor.
int CECGStripWnd::EventTypeAtCursor(uint32_t message) {
  CHitRecord hit{AskCursorX(), kCursorHitY};
  GetConfig()->BroadcastUntilHandled(message, 0, reinterpret_cast<win::LParam>(&hit));
  const TEventList& events = GetDocument()->GetEventList();
  // For event messages kBeat means that a label was hit. The index is checked against the list
  // before it is used.
  if (hit.position == SamplePos(-1) || hit.kind != CHitRecord::kBeat || hit.index < 0 ||
      hit.index >= events.GetSize())
    return -1;
  return events.GetAt(hit.index).GetClass();
}

bool CECGStripWnd::CaliperOn() const { return GetDocument()->GetViewFields().caliper != 0; }

// Edits need a target to carry them out, and caliper mode replaces the strip cursor they refer to.
bool CECGStripWnd::EditsOn() const { return edit_target_ != nullptr && !CaliperOn(); }

bool CECGStripWnd::DisplayMode17() const {
  return GetDocument()->GetDisplayMode() == DisplayMode::kHeartRateNavigator;
}

// The marked start is kept in the document as a beat index, with -1 for no mark.
bool CECGStripWnd::RangeMarked() const { return GetDocument()->GetViewFields().range_start_beat != -1; }

// Edits

void CECGStripWnd::ExecuteEditAtPoint(unsigned key_flags, int x, int y, int command_flag, int command_id) {
  // The common path of the beat edits: hit test at the point, fill in a request, hand it to the
  // edit target, then refresh what depends on the beat. Without a hit or a target nothing happens
  // and nothing is reported.
  CZK470Doc* doc = GetDocument();
  CHitRecord hit{x, y};
  GetConfig()->BroadcastUntilHandled(areamsg::kBeatAtPoint, key_flags, reinterpret_cast<win::LParam>(&hit));
  if (hit.position == SamplePos(-1)) return;
  CBeatEditTarget* target = edit_target_;
  if (target == nullptr) return;
  TBeatEditRequest request;
  request.window = static_cast<int32_t>(Handle());
  request.x = hit.x;
  request.y = hit.y;
  // Carries the kind of hit, so the target can tell a click on a beat from one on a free position.
  request.off_beat = hit.kind;
  request.position = hit.position;
  request.beat_index = hit.index;
  request.key_flags = static_cast<int32_t>(key_flags);
  // Set to 1 when command_id already names the edit. The class choice and the double click pass 0
  // for both values.
  request.direct = command_flag;
  request.command = command_id;
  // Stored inverted: 0 when the beat belongs to the selected template class, 1 when it does not.
  request.not_in_selected_class = doc->IsBeatInSelectedTemplateClass(hit.index) ? 0 : 1;
  request.beat_class = -1;
  // Taken before the command runs, since this object may no longer exist afterwards and its
  // members could not be read then.
  const win::WindowHandle handle = Handle();
  target->ExecuteCommand(*doc, request);
  // The engine may have changed the screen under this window (a dialog, a layout switch).
  if (win::Window::FromHandle(handle) != this) return;
  // Sent from the root, because the beat page lies outside this window's own part of the layout
  // tree.
  GetConfig()->GetRoot()->BroadcastUntilHandled(areamsg::kBeatPageRenewBeat,
                                                static_cast<win::WParam>(hit.index), 0);
  // An edit can remove or relabel a beat that an example strip shows, so the examples are checked
  // before the views are told to repaint.
  if (doc->GetDisplayMode() == DisplayMode::kSampleWindows) {
    target->CheckExampleStrips(*doc);
    doc->UpdateAllViews(nullptr, hint::kDocumentChanged);
  }
}

// Runs a command at the strip cursor instead of the mouse position. by_hand sets the manual-edit
// flag, which is restored when the call returns.
void CECGStripWnd::EditAtCursor(int command_id, bool by_hand) {
  const int x = AskCursorX();
  const ScopedManualEdit manual(by_hand);
  ExecuteEditAtPoint(0, x, kCursorHitY, 1, command_id);
}

// Adds a user marker at the cursor, or removes the one already at exactly that sample. It changes
// the event list directly, without the edit target.
void CECGStripWnd::OnToggleUserMarker() {
  CZK470Doc* doc = GetDocument();
  CHitRecord hit{AskCursorX(), kCursorHitY};
  GetConfig()->BroadcastUntilHandled(areamsg::kBeatAtPoint, kCmdUserMarker,
                                     reinterpret_cast<win::LParam>(&hit));
  if (hit.position == SamplePos(-1)) return;
  const double rate = doc->GetSampleRate();
  int32_t g = hit.position.value();
  // A marker on the recording's last sample would have nothing to show after it.
  if (static_cast<double>(doc->GetRecordingMinutes()) * 60.0 * rate <= static_cast<double>(g) + 1.0)
    g -= static_cast<int32_t>(kUserMarkerLeadSeconds * rate);
  // In a very short recording the step back could end before its start.
  g = std::max(g, 0);

  TEventList& events = doc->GetEventList();
  // Saves the counters before the list changes; MarkChangedKinds compares against them afterwards.
  TCountsHint counts(events.Counters(), doc->GetQRSList().Counters());
  // i serves twice: the entry before it is tested as an existing marker, and a new marker is
  // inserted at i. When i is 0 there is no entry before it, so a marker is always inserted.
  const int i = events.FindNextAfterPosition(g, 0);
  if (i > 0 && events.GetAt(i - 1).GetClass() == kClassUser && events.GetAt(i - 1).GetPosition() == g) {
    events.RemoveAt(i - 1);
  } else {
    events.InsertAt(i, TEvent(g, g, kClassUser));
  }
  MarkChangedKinds(*doc, counts);
  doc->UpdateAllViews(nullptr, hint::kCountsChanged, &counts);
  doc->SetModifiedFlag();
}

// Finds the list row and the member place of the beat at the cursor, then either switches to the
// template screen or, if that is already showing, opens the right page in it.
void CECGStripWnd::OnShowBeatTemplate() {
  CZK470Doc* doc = GetDocument();
  HitTestBeatAtCursor();
  const int beat = hit_.index;
  if (hit_.position == SamplePos(-1) || beat < 0) return;
  const std::vector<TTemplateClassEntry>& rows = doc->GetTemplateClassList();
  int row = -1;
  int member = -1;
  // The row < 0 condition ends the outer loop after a match; the break leaves only the inner one.
  for (size_t r = 0; r < rows.size() && row < 0; ++r) {
    const TTemplateClassEntry& entry = rows[r];
    // Entries that do not name a real family and class are skipped, since both values index the
    // recording's tables.
    if (entry.family < 0 || entry.family > 3 || entry.class_index < 0 ||
        entry.class_index >= TRecordingData::kTemplateClasses)
      continue;
    const TTemplateList& list =
        doc->GetRecordingData().TemplateClasses(entry.family)[static_cast<size_t>(entry.class_index)];
    const auto members = list.Elements();
    for (size_t j = 0; j < members.size(); ++j) {
      if (members[j].GetBeatIndex() == beat) {
        row = static_cast<int>(r);
        member = static_cast<int>(j);
        break;
      }
    }
  }
  if (row < 0) return;

  // Coming from another screen, the selection, the first visible row and the member are stored
  // before the mode changes, so the new screen finds them when it is built.
  if (doc->GetDisplayMode() != DisplayMode::kTemplateBeats) {
    doc->SetSelectedTemplateRow(row);
    doc->SetTemplateCursorRow(row);
    const int page =
        doc->GetSettings().Int(SettingKey::kTemplatesView) != 0 ? kLargeTemplatePageRows : kTemplatePageRows;
    // Steps in whole pages, so the row appears where paging by hand would show it: with 10 rows a
    // page, row 23 gives first = 20.
    int first = 0;
    while (row >= first + page) first += page;
    doc->SetFirstVisibleTemplateRow(first);
    doc->GetViewFields().pending_beat_in_class = member;
    doc->SetDisplayMode(DisplayMode::kTemplateBeats);
    doc->UpdateAllViews(nullptr, hint::kTemplateBeatsChosen);
    return;
  }

  // Pending relabels are committed while the old row is still selected, before the selection moves
  // on.
  analysis::CommitPendingRelabels(*doc);
  doc->SetSelectedTemplateRow(row);
  doc->SetTemplateCursorRow(row);
  CViewAreaConfig* root = GetConfig()->GetRoot();
  int page_rows = 0;
  int columns = 0;
  gfx::Rect page_rect;
  // The beat page answers through the pointers. The values stay 0 if nobody answers, which the
  // check below needs to avoid dividing by zero.
  root->BroadcastUntilHandled(areamsg::kBeatPageRows, 0, reinterpret_cast<win::LParam>(&page_rows));
  root->BroadcastUntilHandled(areamsg::kBeatPageColumns, 0, reinterpret_cast<win::LParam>(&columns));
  root->BroadcastUntilHandled(areamsg::kBeatPageRect, 0, reinterpret_cast<win::LParam>(&page_rect));
  // Without a beat page that answers there is no page to open.
  if (page_rows <= 0 || columns <= 0) return;
  const int per_page = page_rows * columns;
  // Multiplying after the integer division gives the first row of the page holding the member.
  // With 4 rows of 5 columns, member 33 gives 33 / 20 * 4 = row 4, then column 3 and cell row 13 /
  // 5 = 2.
  const int first_row = member / per_page * page_rows;
  const int column = member % columns;
  const int cell_row = member % per_page / columns;
  // Turns the cell into a pixel offset within the page: in a page of 500 by 400 pixels, column 3
  // and row 2 of the 4 by 5 grid give 300 and 200.
  COffsetParam offset(column * (page_rect.Width() / columns), cell_row * (page_rect.Height() / page_rows));
  root->BroadcastAll(areamsg::kBeatPageOpenAt, static_cast<win::WParam>(first_row),
                     reinterpret_cast<win::LParam>(&offset));
}

// Looks up the pacemaker event at the cursor in the pacemaker classes and opens their screen on
// it. If no class holds the event, the screen stays as it is.
void CECGStripWnd::OnShowPacemakerTemplate() {
  CZK470Doc* doc = GetDocument();
  CHitRecord hit{AskCursorX(), kCursorHitY};
  GetConfig()->BroadcastUntilHandled(areamsg::kPacemakerEventAtPoint, 0, reinterpret_cast<win::LParam>(&hit));
  if (hit.position == SamplePos(-1) || hit.kind != CHitRecord::kBeat) return;
  // The list is rebuilt before it is read, so that its row numbers match the current classes.
  doc->BuildPMTemplateClassList();
  const std::vector<TPMTemplateClassEntry>& rows = doc->GetPMTemplateClassList();
  TRecordingData& record = doc->GetRecordingData();
  for (size_t r = 0; r < rows.size(); ++r) {
    const int pm_class = rows[r].class_index;
    if (pm_class < 0 || pm_class >= TRecordingData::kPMClasses) continue;
    const auto members = record.pm_classes[static_cast<size_t>(pm_class)].Elements();
    for (size_t m = 0; m < members.size(); ++m) {
      // Members are matched by their sample position, not by the index from the hit record.
      if (members[m].GetPosition() != hit.position.value()) continue;
      // Row state: first visible row, selected row.
      std::array<int32_t, 3>& state = doc->GetPMRowState();
      const int row = static_cast<int>(r);
      int first = 0;
      while (row >= first + kPacemakerPageRows) first += kPacemakerPageRows;
      state[0] = first;
      state[1] = row;
      // Remembers the member within its class; like the row state it is set before the mode
      // changes.
      record.pm_current[static_cast<size_t>(pm_class)] = static_cast<int32_t>(m);
      doc->SetDisplayMode(DisplayMode::kPacemakerTemplates);
      doc->UpdateAllViews(nullptr, hint::kPacemakerTemplateChosen);
      return;
    }
  }
}

// Moves one zoom setting a single step, then brings this window, its areas and the example strips
// into line with it.
void CECGStripWnd::ChangeZoom(int command_id) {
  CZK470Doc* doc = GetDocument();
  SettingsStore& settings = doc->GetSettings();
  const bool speed = command_id == kCmdFaster || command_id == kCmdSlower;
  const SettingKey key = speed ? SettingKey::kResZoomSpeed : SettingKey::kResZoomAmplitude;
  const int step = command_id == kCmdFaster || command_id == kCmdLarger ? 1 : -1;
  const int before = ClampScaleIndex(settings.Int(key));
  const int after = ClampScaleIndex(before + step);
  // At the end of the range clamping gives the same index again, and the repaint is saved.
  if (after == before) return;
  settings.SetInt(key, after);
  // The scale is renewed before the broadcast, so the areas that react to the command already find
  // the new pixel values in their host window.
  UpdateScale();
  GetConfig()->BroadcastAll(static_cast<uint32_t>(command_id), 0, 0);
  // The example strips follow the main strip's scale.
  if (speed)
    settings.SetInt(SettingKey::kResSampleSpeed, after);
  else
    settings.SetInt(SettingKey::kResSampleAmplitude, after);
  doc->UpdateAllViews(nullptr, hint::kDisplaySettings);
}

// Commands

void CECGStripWnd::RegisterCommands() {
  RegisterEditCommands();
  RegisterDeleteCommands();
  RegisterRangeCommands();
  RegisterMarkerCommands();
  RegisterStripCommands();
}

// Class-changing edits at a beat or a free position.
void CECGStripWnd::RegisterEditCommands() {
  // Passes no command of its own (both values 0), unlike EditAtCursor, so the target is not told
  // which class to set.
  AddCommand(kCmdClassChoice, [this] {
    const int x = AskCursorX();
    const ScopedManualEdit manual(true);
    ExecuteEditAtPoint(0, x, kCursorHitY, 0, 0);
  });
  AddUpdate(kCmdClassChoice, [this](win::CmdUI& ui) {
    // A paced beat keeps its class, so the choice is greyed on one. A free position is allowed,
    // because a beat can be added there.
    const CursorState at = StateAtCursor();
    ui.Enable(at.beat ? EditsOn() && at.beat_class != kClassPacedBeat : at.free && EditsOn());
  });
  for (const auto& [command, beat_class] :
       {std::pair{kCmdNormal, kClassNormal}, std::pair{kCmdVES, kClassVES}, std::pair{kCmdSVES, kClassSVES},
        std::pair{kCmdArtefact, kClassArtefact}}) {
    // The captures copy the command and the class. The bindings refer to a list that is gone after
    // the loop, while the handlers run much later.
    AddCommand(command, [this, command = command] { EditAtCursor(command, true); });
    AddUpdate(command, [this, beat_class = beat_class](win::CmdUI& ui) {
      const CursorState at = StateAtCursor();
      // The radio mark shows the present class of the beat, even where the entry is greyed.
      if (at.beat) ui.SetRadio(at.beat_class == beat_class);
      if (DisplayMode17()) {
        ui.Enable(false);
      } else {
        ui.Enable(at.beat ? EditsOn() && at.beat_class != kClassPacedBeat : at.free && EditsOn());
      }
    });
  }
}

void CECGStripWnd::RegisterDeleteCommands() {
  // Deleting does not set the manual-edit flag; the class edits do.
  AddCommand(kCmdDeleteBeat, [this] { EditAtCursor(kCmdDeleteBeat, false); });
  AddUpdate(kCmdDeleteBeat, [this](win::CmdUI& ui) {
    const CursorState at = StateAtCursor();
    // A free position leaves the entry as the framework has it; only caliper mode takes it away.
    ui.Enable(at.beat ? !DisplayMode17() && EditsOn() : at.free && EditsOn());
  });
  AddCommand(kCmdDeleteEvent, [this] { EditAtCursor(kCmdDeleteEvent, false); });
  AddUpdate(kCmdDeleteEvent, [this](win::CmdUI& ui) {
    // Leaves before the hit tests, so their broadcasts are not made when the entry is greyed
    // anyway.
    if (DisplayMode17() || !EditsOn()) {
      ui.Enable(false);
      return;
    }
    const CursorState at = StateAtCursor();
    const bool beat = at.beat && at.beat_class != kClassPacedBeat;
    const int event_type = EventTypeAtCursor(areamsg::kEventAtPoint);
    // One entry serves both cases: a beat that is not paced, or an event other than a pacemaker
    // event.
    ui.Enable(beat || (event_type != -1 && event_type != kClassPaceMaker));
  });
}

// The marked range.
void CECGStripWnd::RegisterRangeCommands() {
  AddCommand(kCmdMarkRangeStart, [this] {
    // The cursor time is stored before the edit runs, so the target can already read it from the
    // document. It stays 0 if no area answers.
    int ms = 0;
    GetConfig()->BroadcastUntilHandled(areamsg::kStripCursorTimeMs, 0, reinterpret_cast<win::LParam>(&ms));
    GetDocument()->GetViewFields().range_position = ms;
    EditAtCursor(kCmdMarkRangeStart, false);
  });
  AddUpdate(kCmdMarkRangeStart, [this](win::CmdUI& ui) {
    ui.Enable(!DisplayMode17() && EditsOn());
    // The check mark shows that a range start is set somewhere, not that it lies at the cursor.
    ui.SetCheck(RangeMarked() ? 1 : 0);
  });
  AddCommand(kCmdRangeUnlabel, [this] { EditAtCursor(kCmdRangeUnlabel, true); });
  AddUpdate(kCmdRangeUnlabel,
            [this](win::CmdUI& ui) { ui.Enable(!DisplayMode17() && RangeMarked() && EditsOn()); });
  for (const int command : {kCmdRangeVES, kCmdRangeSVES, kCmdRangeNormal, kCmdRangeArtefact,
                            kCmdRangeFibrillation, kCmdRangeFlutter}) {
    AddCommand(command, [this, command] { EditAtCursor(command, true); });
    // A range command needs a marked start; the cursor gives the other end.
    AddUpdate(command, [this](win::CmdUI& ui) { ui.Enable(RangeMarked() && EditsOn()); });
  }
}

// Markers and the ways to the template screens.
void CECGStripWnd::RegisterMarkerCommands() {
  AddCommand(kCmdUserMarker, [this] { OnToggleUserMarker(); });
  AddUpdate(kCmdUserMarker, [this](win::CmdUI& ui) { ui.Enable(!CaliperOn()); });
  AddCommand(kCmdShowBeatTemplate, [this] { OnShowBeatTemplate(); });
  AddUpdate(kCmdShowBeatTemplate, [this](win::CmdUI& ui) {
    const CursorState at = StateAtCursor();
    ui.Enable(at.beat ? at.beat_class != kClassPacedBeat && !CaliperOn() : at.free && !CaliperOn());
  });
  AddCommand(kCmdShowPacemakerTemplate, [this] { OnShowPacemakerTemplate(); });
  AddUpdate(kCmdShowPacemakerTemplate, [this](win::CmdUI& ui) {
    // Both values come from the same state the command depends on: the cursor must exist, and the
    // event under it must be a pacemaker event.
    ui.Enable(!CaliperOn() && EventTypeAtCursor(areamsg::kEventAtPoint) == kClassPaceMaker);
  });
}

// Commands the strip area carries out.
void CECGStripWnd::RegisterStripCommands() {
  AddCommand(kCmdTakeCursor, [this] { GetConfig()->BroadcastAll(kCmdTakeCursor, 0, 0); });
  AddUpdate(kCmdTakeCursor, [this](win::CmdUI& ui) { ui.Enable(!CaliperOn()); });
  for (const int command : {kCmdNextPage, kCmdPreviousPage}) {
    // Stops at the first area that handles it, so one command turns one page.
    AddCommand(command, [this, command] { GetConfig()->BroadcastUntilHandled(command, 0, 0); });
    AddUpdate(command, [](win::CmdUI& ui) { ui.Enable(true); });
  }
  AddCommand(kCmdFaster, [this] { ChangeZoom(kCmdFaster); });
  AddCommand(kCmdSlower, [this] { ChangeZoom(kCmdSlower); });
  AddCommand(kCmdLarger, [this] { ChangeZoom(kCmdLarger); });
  AddCommand(kCmdSmaller, [this] { ChangeZoom(kCmdSmaller); });
  AddUpdate(kCmdFaster, [this](win::CmdUI& ui) {
    ui.Enable(ClampScaleIndex(GetDocument()->GetSettings().Int(SettingKey::kResZoomSpeed)) < kMaxScaleIndex);
  });
  AddUpdate(kCmdSlower, [this](win::CmdUI& ui) {
    ui.Enable(ClampScaleIndex(GetDocument()->GetSettings().Int(SettingKey::kResZoomSpeed)) > 0);
  });
  AddUpdate(kCmdLarger, [this](win::CmdUI& ui) {
    ui.Enable(ClampScaleIndex(GetDocument()->GetSettings().Int(SettingKey::kResZoomAmplitude)) <
              kMaxScaleIndex);
  });
  AddUpdate(kCmdSmaller, [this](win::CmdUI& ui) {
    ui.Enable(ClampScaleIndex(GetDocument()->GetSettings().Int(SettingKey::kResZoomAmplitude)) > 0);
  });
  // Sends the wanted state, not a toggle: 1 switches the caliper on when it is off, and 0 switches
  // it off.
  AddCommand(kCmdCaliper, [this] { GetConfig()->BroadcastAll(kCmdCaliper, CaliperOn() ? 0 : 1, 0); });
  AddUpdate(kCmdCaliper, [](win::CmdUI& ui) { ui.Enable(true); });
  // The RR mode messages go to the whole layout tree from its root, not just to the areas of this
  // window.
  AddCommand(kCmdRRMode, [this] { GetConfig()->GetRoot()->BroadcastAll(areamsg::kRRMode, 0, 0); });
  AddUpdate(kCmdRRMode, [](win::CmdUI& ui) { ui.Enable(true); });
  AddCommand(kCmdRRModeMin, [this] { GetConfig()->GetRoot()->BroadcastAll(areamsg::kRRModeMin, 0, 0); });
  AddUpdate(kCmdRRModeMin, [](win::CmdUI& ui) { ui.Enable(true); });
  AddCommand(kCmdNothing, [] {});
  AddUpdate(kCmdNothing, [](win::CmdUI& ui) { ui.Enable(true); });

  // The window has no example slot: the slot commands of the base are taken away.
  for (const int command : {kSlotlessTake, kSlotlessNext}) {
    AddCommand(command, [] {});
    AddUpdate(command, [](win::CmdUI& ui) { ui.Enable(false); });
  }
}

// Mouse and menu

void CECGStripWnd::OnLButtonDown(unsigned flags, gfx::Point point) {
  // An area may react to the click by replacing the screen, so the base class is called only if
  // the handle still belongs to this window.
  const win::WindowHandle handle = Handle();
  GetConfig()->BroadcastAll(areamsg::kLeftButtonDown, flags, reinterpret_cast<win::LParam>(&point));
  if (win::Window::FromHandle(handle) == this) CECGSampleWnd::OnLButtonDown(flags, point);
}

void CECGStripWnd::OnLButtonUp(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kLeftButtonUp, flags, reinterpret_cast<win::LParam>(&point));
}

void CECGStripWnd::OnMouseMove(unsigned flags, gfx::Point point) {
  // Moves go to the first area that takes them, while button presses and releases reach the areas
  // without stopping at one.
  GetConfig()->BroadcastUntilHandled(areamsg::kMouseMove, flags, reinterpret_cast<win::LParam>(&point));
}

void CECGStripWnd::OnRButtonDown(unsigned flags, gfx::Point point) {
  // The right button places the strip cursor too, so that the context menu acts where it opens.
  const win::WindowHandle handle = Handle();
  GetConfig()->BroadcastAll(areamsg::kLeftButtonDown, flags, reinterpret_cast<win::LParam>(&point));
  if (win::Window::FromHandle(handle) == this) CECGSampleWnd::OnRButtonDown(flags, point);
}

void CECGStripWnd::OnRButtonUp(unsigned flags, gfx::Point point) {
  const win::WindowHandle handle = Handle();
  // The release is passed on as a left one, matching the press sent by OnRButtonDown, so the strip
  // can end what that press began.
  GetConfig()->BroadcastAll(areamsg::kLeftButtonUp, flags, reinterpret_cast<win::LParam>(&point));
  // The platform's default answer to a released right button: the context menu at the pointer.
  if (win::Window::FromHandle(handle) == this)
    SendMessage(win::kWmContextMenu, handle,
                win::MakeLParam(ClientToScreen(point).x, ClientToScreen(point).y));
}

// The state is read at the strip cursor but the edit uses the pointer position; the first click of
// the pair has already moved the cursor there. The class is left open, as with the class choice
// command.
void CECGStripWnd::OnLButtonDblClk(unsigned flags, gfx::Point point) {
  const CursorState at = StateAtCursor();
  if (!EditsOn()) return;
  if (at.beat && at.beat_class == kClassPacedBeat) return;
  const ScopedManualEdit manual(true);
  ExecuteEditAtPoint(flags, point.x, point.y, 0, 0);
}

win::Menu CECGStripWnd::BuildContextMenu() { return BuildTableMenu(kContextMenu, kMenuTextFirst); }

std::span<const platform::TextRow> CECGStripWnd::ContextMenuTexts() {
  // Built on the first call and kept, so the returned span stays valid.
  static const std::vector<platform::TextRow> kRows = TableMenuTexts(kContextMenu, kMenuTextFirst);
  return kRows;
}

void CECGStripWnd::OnContextMenu(win::Window* window, gfx::Point screen_point) {
  // Owned by the top-level window, so that the chosen command takes the main command route.
  win::Window* owner = GetTopLevel();
  if (owner == nullptr) return;
  // Held in a local variable because the menu has to exist for as long as it is being tracked.
  const win::Menu menu = BuildContextMenu();
  win::TrackPopupMenu(menu, win::kTpmLeftAlign | win::kTpmRightButton, screen_point.x, screen_point.y,
                      *owner);
}
