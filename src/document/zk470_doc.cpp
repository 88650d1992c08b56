/*
 * Manages the life of the open recording: setting up the document, emptying it, asking about
 * unsaved changes and finalizing, and passing settings and commands between screens and stored
 * state. Leaving a recording settles the save question first, then DeleteContents may finalize it,
 * then ResetContents empties the lists; the path must survive until DeleteContents has run.
 * closed_ tells these steps whether the finalize question may appear and whether a file is still
 * to be released. Option-sheet values pass to and from the settings store through paired Get and
 * Apply methods.
 */
#include "document/zk470_doc.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "document/display_mode.h"
#include "document/document_command_ids.h"
#include "document/document_context.h"
#include "document/document_strings.h"
#include "document/profile_keys.h"
#include "document/raw_ecg_data.h"
#include "document/view_hints.h"
#include "platform/ids.h"
#include "platform/io_error.h"
#include "platform/profile_store.h"
#include "win/prompt.h"

namespace {

constexpr int kUserEventKind = kClassUser;

bool IsEmptyOrPdfMode(DisplayMode mode) { return mode == DisplayMode::kNone || mode == DisplayMode::kPdf; }

}  // namespace

// Each array has four slots, but only the first speed_count or gain_count are choices; the zeros
// after them are padding. The two counts can differ within a pair: the last one has three speeds
// and four gains. Pair 1 is index 0.
const std::array<CZK470Doc::ScalePair, 8> CZK470Doc::kDisplayScales = {{
    {{3.0, 4.0, 6.25, 12.5}, 4, {1.25, 2.5, 2.5, 5.0}, 4},
    {{12.5, 25, 50, 0}, 3, {5, 10, 20, 0}, 3},
    {{12.5, 25, 50, 0}, 3, {2.5, 5, 10, 0}, 3},
    {{25, 50, 0, 0}, 2, {5, 10, 0, 0}, 2},
    {{12.5, 25, 50, 100}, 4, {5, 10, 20, 0}, 3},
    {{6.25, 12.5, 25, 50}, 4, {1.25, 2.5, 5, 10}, 4},
    {{12.5, 25, 50, 100}, 4, {5, 10, 20, 0}, 3},
    {{12.5, 25, 50, 0}, 3, {2.5, 5, 10, 20}, 4},
}};

CZK470Doc::CZK470Doc(platform::ProfileStore& profile, const platform::Clock& clock, SettingsDefaults defaults)
    : CZK470Doc(true, profile, clock, std::move(defaults)) {}

CZK470Doc::CZK470Doc(NoUserInterface, platform::ProfileStore& profile, const platform::Clock& clock,
                     SettingsDefaults defaults)
    : CZK470Doc(false, profile, clock, std::move(defaults)) {}

// Without a user interface the settings get read-only access to the profile. no_ui_ has to be set
// in the initialiser list because Construct asks HasUserInterface, both directly and through
// LoadSettings.
CZK470Doc::CZK470Doc(bool user_interface, platform::ProfileStore& profile, const platform::Clock& clock,
                     SettingsDefaults defaults)
    : profile_(profile),
      clock_(clock),
      patient_(clock),
      recording_(clock),
      st_result_(clock),
      settings_(std::move(defaults), user_interface ? ProfileAccess::kReadWrite : ProfileAccess::kReadOnly),
      no_ui_(user_interface ? 0 : 1) {
  Construct();
}

void CZK470Doc::Construct() {
  raw_data_ = std::make_unique<TRawECGData>(&info_list_);
  ResetExtremes();
  ReloadKindNames();
  LoadSettings();
  if (HasUserInterface()) {
    // A folder that cannot be made shows up later, when a file in it cannot be written. The
    // 24-hour export folder belongs to another of the maker's systems: nothing here writes into
    // it, so a start does not leave an empty one behind.
    std::error_code ec;
    // LoadSettings has to come before this loop, as the folders belong to the user's settings and
    // not to the program. An empty folder name means none is set and is skipped.
    for (const std::string& folder : {GetDataDirectory(), GetExportDirectory(), GetGDTDirectory()}) {
      if (!folder.empty()) (void)platform::MakeDirectories(folder);
    }
    // The error_code form keeps a missing folder from throwing out of the constructor; the program
    // then goes on in the directory it was started from.
    if (!GetDataDirectory().empty()) std::filesystem::current_path(GetDataDirectory(), ec);
  }
  ClearWorkFileNames();
  document::DocumentContext& context = document::Context();
  // These sets belong to the whole process, not to this object: constructing a second document,
  // even one without user interface, puts them back to the defaults for the first one too.
  context.g_DisplayChannels = {3, 2, {0, 1, 2}};
  context.g_RecordingChannels = {3, 2, {0, 1, 2}};
  context.g_AnalysisChannels = {2, 2, {0, 1, 0}};
  context.g_STChannels = {2, 2, {0, 1, 0}};
  channel_count_ = 2;
}

CZK470Doc::~CZK470Doc() {
  // SaveSettings turns an IoError into a message, so a profile that cannot be written does not
  // throw out of the destructor.
  if (HasUserInterface()) SaveSettings();
  FreeChannelMinuteArrays();
  pending_relabels_.clear();
  DeleteWorkFiles();
}

// Falling back to default_host_ keeps host_ from ever being null, which is why the other methods
// call it without a check.
void CZK470Doc::SetHost(document::DocumentHost* host) { host_ = host != nullptr ? host : &default_host_; }

// Views

void CZK470Doc::AddView(document::DocumentView* view) {
  // A view registered twice would get every hint twice, so a repeated call changes nothing.
  if (view != nullptr && std::find(views_.begin(), views_.end(), view) == views_.end())
    views_.push_back(view);
}

void CZK470Doc::RemoveView(document::DocumentView* view) { std::erase(views_, view); }

void CZK470Doc::UpdateAllViews(document::DocumentView* sender, int hint, THintObject* object) {
  // Without an open edit the change came from an analysis (or a load): its beats stand, and the
  // navigator's lists are built with it. After an edit they wait for the first view that asks.
  if (hint == hint::kDocumentChanged && !beats_.IsUndoLogEnabled()) navigator_lists_.Get(*this);
  // A view may register or unregister views while it updates.
  const std::vector<document::DocumentView*> views = views_;
  for (document::DocumentView* view : views) {
    if (view == sender) continue;
    // The live list is asked again before each call: a view that an earlier OnUpdate unregistered
    // may be gone, and its pointer in the copy must not be used. A view registered during the
    // round is first reached by the next hint.
    if (std::find(views_.begin(), views_.end(), view) != views_.end()) view->OnUpdate(sender, hint, object);
  }
}

void CZK470Doc::SetPathName(const std::string& path) {
  path_name_ = path;
  title_ = std::filesystem::path(path).filename().string();
}

void CZK470Doc::ShowMessage(std::string_view text, unsigned style) const {
  win::CurrentPrompt().MessageBox(text, "ZK-470", style);
}

// Resets

void CZK470Doc::ResetExtremes() {
  // Six values make up a group: two positions, two beat indexes, then two values. Index 8 gives 8
  // % 6 = 2, a beat index, and becomes -1 for none; index 10 gives 4, a value, and becomes 0.
  for (size_t i = 0; i < extremes_.size(); ++i) extremes_[i] = (i % 6) < 4 ? -1 : 0;
  // The recording record carries its own copy of the extremes, which has to follow each change
  // here.
  recording_.extremes = extremes_;
  extremes_valid_ = 0;
}

// ResetContents passes true, as the old span means nothing in another recording.
// ResetAnalysisResults passes false, so the span on screen outlasts a new analysis of the same
// samples.
void CZK470Doc::ResetPositionsAndRanges(bool clear_span_ms) {
  SetCurrentPosition(Millis(0), 0);
  for (int32_t& position : view_.positions) position = 0;
  if (clear_span_ms) {
    span_start_ms_ = 0;
    span_end_ms_ = 0;
  }
  strip_start_ms_ = 0;
  strip_end_ms_ = 0;
  navigation_flags_.fill(0);
  view_.range_start_beat = -1;
  view_.range_end_beat = -1;
  // The page and the example strips place themselves anew on the next recording.
  view_.page_start_ms = 0;
  view_.page_end_ms = 0;
  view_.sample_start_ms.fill(-1);
  view_.sample_end_ms.fill(-1);
  if (view_.caliper != 0) {
    // The hint goes out while the caliper field is still nonzero, so a view that reads the field
    // during OnUpdate finds the caliper as it was shown.
    UpdateAllViews(nullptr, hint::kCaliperOff);
    view_.caliper = 0;
  }
  view_.position_mark = -1;
}

void CZK470Doc::ResetContents() {
  // An empty store, never none: views read the store on every hint.
  raw_data_ = std::make_unique<TRawECGData>(&info_list_);
  patient_ = TPatientData(clock_);
  recording_ = TRecordingData(clock_);
  FreeChannelMinutes(minute_blocks_, 1);
  beats_.RemoveAll();
  navigator_lists_.Clear();
  heart_rate_trend_.Clear();
  events_.RemoveAll();
  info_list_.RemoveAll();
  // This has to come after recording_ is replaced, because it also writes the reset extremes into
  // that record.
  ResetExtremes();
  // Empty lists have no stale results, so the flag starts as valid; ApplyHeartRatePage is one
  // place that clears it.
  derived_valid_ = 1;
  pending_relabels_.clear();
  // clear keeps the capacity, so this asks for the memory of a long relabel list to be given back.
  pending_relabels_.shrink_to_fit();
  ResetPositionsAndRanges(true);
}

void CZK470Doc::ResetAnalysisResults() {
  // Only the fields copied back below survive a new analysis; everything else in the record
  // returns to its default. A field that is entered by the user or comes from the recorder must be
  // added to this list, or each analysis run loses it. The patient record and the sample store are
  // not touched.
  const TRecordingData kept = recording_;
  recording_ = TRecordingData(clock_);
  recording_.start_date = kept.start_date;
  recording_.start_time = kept.start_time;
  recording_.pacemaker_recording = kept.pacemaker_recording;
  recording_.identity_text = kept.identity_text;
  recording_.diagnosis = kept.diagnosis;
  recording_.recording_text2 = kept.recording_text2;
  recording_.assignment_heading = kept.assignment_heading;
  recording_.assignment_text = kept.assignment_text;
  recording_.medication = kept.medication;
  beats_.RemoveAll();
  events_.RemoveAll();
  info_list_.RemoveAll();
  ResetExtremes();
  derived_valid_ = 1;
  pending_relabels_.clear();
  pending_relabels_.shrink_to_fit();
  ResetPositionsAndRanges(false);
}

bool CZK470Doc::ResetToUntitled() {
  const int32_t was_closed = closed_;
  // Cancel must keep the unsaved changes: the question comes before anything is let go.
  if (was_closed == 0 && !SaveModified()) return false;
  display_mode_ = DisplayMode::kNone;
  display_sub_mode_ = 0;
  // The views are told to leave their screens while the old lists and samples still exist, so none
  // of them draws from contents that are being taken away.
  UpdateAllViews(nullptr, hint::kDocumentChanged);
  if (was_closed != 0) {
    closed_ = 0;
  } else {
    CloseRecordingFile(0);
  }
  new_document_ = 1;
  // This must run before path_name_ is cleared: the finalize question depends on the path and
  // names the recording by it.
  DeleteContents();
  path_name_.clear();
  modified_ = false;
  new_document_ = 0;
  document_path_.clear();
  recording_number_ = "-----";
  raw_data_ = std::make_unique<TRawECGData>(&info_list_);
  // The empty store has no channels: nothing may still speak of the closed recording's.
  channel_count_ = 0;
  host_->StatusChanged();
  patient_ = TPatientData(clock_);
  recording_ = TRecordingData(clock_);
  // The fresh record takes over the reset extremes, so that record and document agree again.
  recording_.extremes = extremes_;
  title_ = document::DocString(document::strings::kUntitled);
  return true;
}

bool CZK470Doc::FinalizeConditionsHold() const {
  // A finalized recording is one whose report is done: without a report of it (none exported, or
  // an export that failed) finalizing would mark it done with nothing to show for it.
  return recording_.pause_threshold >= 0 && (recording_number_.empty() || recording_number_[0] != 'V') &&
         !path_name_.empty() && ReportPdfOf(path_name_).has_value();
}

// The question shows the file name without folder and extension. A path that leaves no such name
// counts as a No and shows nothing.
bool CZK470Doc::AskFinalize(const std::string& path_name) const {
  const std::string name = std::filesystem::path(path_name).stem().string();
  if (name.empty()) return false;
  const std::string text =
      document::FormatText(document::DocString(document::strings::kFinalizeQuestion), name);
  return win::CurrentPrompt().MessageBox(text, "ZK-470", win::kMbYesNo | win::kMbIconQuestion) == win::kIdYes;
}

void CZK470Doc::DeleteContents() {
  // CanCloseFrame asks the finalize question itself and then sets closed_, so closing the frame
  // does not ask a second time here. Batch and automation runs have to go on without a question.
  if (closing_ == 0 && closed_ == 0 && FinalizeConditionsHold() && !host_->IsBatchRunning() &&
      !host_->IsAutomationCommandComplete() && AskFinalize(path_name_)) {
    // Finalizing has to come before ResetContents, while the recording's records and number are
    // still there to work from.
    MarkRecordingNumber(0);
  }
  ResetContents();
}

// Passing 0 skips the save question, so the caller must have settled unsaved changes before this
// call.
bool CZK470Doc::OnNewDocument() { return NewRecording(0) != NewRecordingStep::kRefused; }

CZK470Doc::NewRecordingStep CZK470Doc::NewRecording(int ask_save) {
  return NewRecording(ask_save, TPatientData(clock_), TRecordingData(clock_));
}

CZK470Doc::NewRecordingStep CZK470Doc::NewRecording(int ask_save, const TPatientData& patient,
                                                    const TRecordingData& recording) {
  if (ask_save != 0 && !SaveModified()) return NewRecordingStep::kRefused;
  new_document_ = 1;
  // As in ResetToUntitled, the path has to be still set here for the finalize question.
  DeleteContents();
  path_name_.clear();
  modified_ = false;
  new_document_ = 0;
  raw_data_ = std::make_unique<TRawECGData>(&info_list_);
  // The records passed in must not be references to the document's own patient_ and recording_:
  // DeleteContents has reset those by now, and the copy would bring over empty records.
  patient_ = patient;
  recording_ = recording;
  recording_.extremes = extremes_;
  recorder_id_.recorder_kind = 0;
  channel_count_ = 0;
  host_->StatusChanged();
  display_mode_ = DisplayMode::kNone;
  display_sub_mode_ = 0;
  UpdateAllViews(nullptr, hint::kDocumentChanged);
  // closed_ starts as 1, so the first call on a fresh document only empties it and gives kDone; a
  // second call finds 0 and gives kReadOut.
  if (closed_ != 0) {
    closed_ = 0;
    return NewRecordingStep::kDone;
  }
  CloseRecordingFile(0);
  return NewRecordingStep::kReadOut;
}

bool CZK470Doc::CanCloseFrame() {
  // Finalizing renames the recording's files, so it is settled before SaveModified, whose save
  // goes to path_name_. Cancelling the save question afterwards keeps the frame open but does not
  // undo the finalizing.
  if (FinalizeConditionsHold() && AskFinalize(path_name_)) MarkRecordingNumber(1);
  const bool can_close = SaveModified();
  if (can_close) closed_ = 1;
  return can_close;
}

void CZK470Doc::OnCloseDocument() {
  CloseRecordingFile(0);
  DeleteContents();
}

// Yes passes on the result of the save, so a failed save stops the caller just as Cancel does. No
// lets the caller go on but leaves modified_ set; the caller clears it once the contents are gone.
bool CZK470Doc::SaveModified() {
  if (path_name_.empty() || !modified_) return true;
  const std::string text = document::FormatText(document::DocString(document::strings::kSaveChangesQuestion),
                                                title_.empty() ? path_name_ : title_);
  switch (win::CurrentPrompt().MessageBox(text, "ZK-470", win::kMbYesNoCancel | win::kMbIconExclamation)) {
    case win::kIdYes:
      return DoFileSave();
    case win::kIdNo:
      return true;
    default:
      return false;
  }
}

bool CZK470Doc::DoFileSave() {
  if (path_name_.empty()) return false;
  return OnSaveDocument(path_name_);
}

// Settings and channel helpers

void CZK470Doc::LoadSettings() {
  try {
    settings_.LoadSettings(profile_);
  } catch (const platform::IoError& error) {
    // The values are loaded; only their write-back failed.
    if (HasUserInterface())
      ShowMessage(
          document::FormatText(document::DocString(document::strings::kSettingsNotStored), error.what()),
          win::kMbIconExclamation);
  }
  // The template classes screen first opens as large as its paging counts.
  large_template_view_ = settings_.Int(SettingKey::kTemplatesView) != 0;
}

void CZK470Doc::SaveSettings() {
  // The check is repeated here so that the Apply methods can call this for a document of either
  // sort.
  if (!HasUserInterface()) return;
  try {
    settings_.SaveSettings(profile_);
  } catch (const platform::IoError& error) {
    ShowMessage(
        document::FormatText(document::DocString(document::strings::kSettingsNotStored), error.what()),
        win::kMbIconExclamation);
  }
}

int CZK470Doc::GetAbsArrhythmiaSwitch() const { return settings_.Int(SettingKey::kAnalyzeAbsArrhythmiaOn); }

bool CZK470Doc::IsAnalysedChannel(int channel) { return GetAnalysedChannelIndex(channel) >= 0; }

// The last matching slot wins, and -1 means not analysed. Slots from count on must stay out of the
// search: with the default set of count 2 and channels {0, 1, 0}, channel 0 gives index 0, but
// reading the third slot would give 2.
int CZK470Doc::GetAnalysedChannelIndex(int channel) {
  const document::ChannelSet& set = document::Context().g_AnalysisChannels;
  int index = -1;
  for (int i = 0; i < set.count; ++i)
    if (set.channels[static_cast<size_t>(i)] == channel) index = i;
  return index;
}

bool CZK470Doc::IsSTTrendOn(int channel) const {
  static constexpr SettingKey kKeys[] = {SettingKey::kSTTrendOn0, SettingKey::kSTTrendOn1,
                                         SettingKey::kSTTrendOn2};
  // The range test protects the index into kKeys below. A channel outside the analysis set counts
  // as off whatever its stored switch says.
  if (channel < 0 || channel > 2 || !IsAnalysedChannel(channel)) return false;
  return settings_.Int(kKeys[channel]) == 1;
}

std::string CZK470Doc::GetSTChannelLabel(int index) const {
  const document::ChannelSet& set = document::Context().g_STChannels;
  if (index < 0 || index >= set.count) return {};
  // Channels count from 0 inside the program and from 1 on the screen, so channel 2 is shown with
  // the number 3.
  return document::DocString(document::strings::kChannelLabel) +
         std::to_string(set.channels[static_cast<size_t>(index)] + 1);
}

// The class follows the recorder channel in the slot, not the index itself: with channels {0, 2},
// index 1 leads to channel 2 and gives kClassSTEpisode3. The method is static, so it goes to the
// prompt directly instead of through ShowMessage.
int CZK470Doc::STAnalyzeChIndex2EQRSType(int index) {
  const document::ChannelSet& set = document::Context().g_STChannels;
  if (index < 0 || index >= set.count) {
    win::CurrentPrompt().MessageBox(document::DocString(document::strings::kSTChannelIndexFault), "ZK-470",
                                    win::kMbOk);
    return kClassSTEpisode1;
  }
  switch (set.channels[static_cast<size_t>(index)]) {
    case 1:
      return kClassSTEpisode2;
    case 2:
      return kClassSTEpisode3;
    default:
      return kClassSTEpisode1;
  }
}

std::string CZK470Doc::GetUnitLabelA() const {
  switch (settings_.Int(SettingKey::kUnits)) {
    case 0:
      return document::DocString(document::strings::kUnitLabelA0);
    case 1:
      return document::DocString(document::strings::kUnitLabelA1);
    default:
      // A stored unit other than 0 or 1 gives an empty label rather than a wrong one.
      return {};
  }
}

std::string CZK470Doc::GetUnitLabelB() const {
  switch (settings_.Int(SettingKey::kUnits)) {
    case 0:
      return document::DocString(document::strings::kUnitLabelB0);
    case 1:
      return document::DocString(document::strings::kUnitLabelB1);
    default:
      return {};
  }
}

// The name strings must stand in the resources without gaps, in the order of the class codes,
// because each id is the first one plus the code.
void CZK470Doc::ReloadKindNames() {
  for (int code = 0; code < kClassCount; ++code)
    kind_names_[static_cast<size_t>(code)] = document::DocString(document::strings::kKindNameFirst + code);
}

const std::string& CZK470Doc::GetKindName(int code) const {
  // The method returns a reference, so the empty name for an invalid code needs an object that
  // outlives the call.
  static const std::string kNone;
  return IsValidClassCode(code) ? kind_names_[static_cast<size_t>(code)] : kNone;
}

// Commands

void CZK470Doc::RemoveEventsOfKind(int kind) {
  // Going from the end keeps the indexes still to be visited right, since a removal moves only the
  // entries behind it. Going forward would skip the second of two neighbouring events of the kind.
  for (int i = events_.GetSize() - 1; i >= 0; --i)
    if (events_.ElementAt(i)->GetClass() == kind) events_.RemoveAt(i);
}

bool CZK470Doc::OnCommand(int id) {
  switch (id) {
    case cmd::kGoToStart:
      SetCurrentPosition(Millis(0), 0);
      view_.positions.fill(0);
      strip_start_ms_ = 0;
      strip_end_ms_ = 0;
      UpdateAllViews(nullptr, hint::kDocumentChanged);
      return true;
    case cmd::kRemoveUserEvents:
      RemoveEventsOfKind(kUserEventKind);
      // The flag is set even when no event was found; OnUpdateCommand disables the entry in that
      // case.
      SetModifiedFlag(true);
      UpdateAllViews(nullptr, hint::kDocumentChanged);
      return true;
    case cmd::kNothing:
      return true;
    default:
      return false;
  }
}

CZK470Doc::CommandUpdate CZK470Doc::OnUpdateCommand(int id) const {
  switch (id) {
    case cmd::kChannels:
      return {true, !IsEmptyOrPdfMode(display_mode_)};
    case cmd::kDisplaySpeed:
    case cmd::kPreviousEvent:
    case cmd::kNextEvent:
      // The entry is claimed, but its enabled state is left as it is, unlike the default case
      // below, which reports the command as not handled.
      return {true, std::nullopt};
    case cmd::kReturnToMark:
      // The mark is compared with -1 and not with 0, as 0 ms is a valid place to return to.
      return {true, !IsEmptyOrPdfMode(display_mode_) && view_.position_mark != -1};
    case cmd::kRemoveUserEvents:
      return {true, display_mode_ != DisplayMode::kPdf && events_.GetCounter(kUserEventKind) > 0};
    case cmd::kGoToStart: {
      static constexpr DisplayMode kDisabled[] = {DisplayMode::kNone, DisplayMode::kHourlyBarGraphs,
                                                  DisplayMode::kOnlineEcg, DisplayMode::kTemplateClasses,
                                                  DisplayMode::kPdf};
      return {true,
              std::find(std::begin(kDisabled), std::end(kDisabled), display_mode_) == std::end(kDisabled)};
    }
    default:
      return {};
  }
}

void CZK470Doc::ApplyChannelsPage(int check0, int check1) {
  view_.channel_page_switches = {check0, check1};
  UpdateAllViews(nullptr, hint::kDisplaySettings);
}

CZK470Doc::DisplaySpeedValues CZK470Doc::GetDisplaySpeedValues() const {
  DisplaySpeedValues v;
  v.sample_speed = settings_.Int(SettingKey::kResSampleSpeed);
  v.sample_amplitude = settings_.Int(SettingKey::kResSampleAmplitude);
  v.ecg_speed = settings_.Int(SettingKey::kResECGSpeed);
  const int ecg_amplitude = settings_.Int(SettingKey::kResECGAmplitude);
  // Undoes the shift made by ApplyDisplaySpeedValues: stored 3 shows as 1, and so does stored 1,
  // with ecg_speed telling the two apart. For the two slow speeds only amplitudes 0 and 1 come
  // back unchanged; a stored 2 would show as 0.
  v.ecg_amplitude = ecg_amplitude < 2 ? ecg_amplitude : ecg_amplitude - 2;
  v.zoom_speed = settings_.Int(SettingKey::kResZoomSpeed);
  v.zoom_amplitude = settings_.Int(SettingKey::kResZoomAmplitude);
  v.realtime_amplitude = settings_.Int(SettingKey::kResRealTimeAmplitude);
  return v;
}

int CZK470Doc::GetDisplaySpeedFirstPage() const {
  // The sheet opens on the page that fits the screen in use; the page order of the sheet must
  // match these numbers.
  if (display_mode_ == DisplayMode::kNavigation) return 1;
  if (display_mode_ == DisplayMode::kOnlineEcg) return 2;
  return 0;
}

void CZK470Doc::ApplyDisplaySpeedValues(const DisplaySpeedValues& v) {
  settings_.SetInt(SettingKey::kResSampleSpeed, v.sample_speed);
  settings_.SetInt(SettingKey::kResSampleAmplitude, v.sample_amplitude);
  settings_.SetInt(SettingKey::kResECGSpeed, v.ecg_speed);
  // The amplitude choices of the two slow ECG speeds sit two places further in the stored range.
  settings_.SetInt(SettingKey::kResECGAmplitude,
                   v.ecg_speed == 0 || v.ecg_speed == 1 ? v.ecg_amplitude : v.ecg_amplitude + 2);
  settings_.SetInt(SettingKey::kResZoomSpeed, v.zoom_speed);
  settings_.SetInt(SettingKey::kResZoomAmplitude, v.zoom_amplitude);
  settings_.SetInt(SettingKey::kResRealTimeAmplitude, v.realtime_amplitude);
  SaveSettings();
  UpdateAllViews(nullptr, hint::kDisplaySettings);
}

// Each field here has its counterpart in ApplyAnalysisOptionValues. A new option must be added to
// both, or pressing OK would drop it or store the default of the struct.
CZK470Doc::AnalysisOptionValues CZK470Doc::GetAnalysisOptionValues() const {
  AnalysisOptionValues v;
  v.tachycardia = settings_.Int(SettingKey::kAnalyzeTachycardia);
  v.sves_prematurity = settings_.Int(SettingKey::kAnalyzeSVESPrematurity);
  v.pause = settings_.Int(SettingKey::kAnalyzePauseA);
  v.bradycardia = settings_.Int(SettingKey::kAnalyzeBradycardia);
  v.arrhythmia_prematurity = settings_.Int(SettingKey::kAnalyzeArrhyPrematurity);
  v.sv_analysis_on = settings_.Int(SettingKey::kAnalyzeSVAnalysisOn);
  v.abs_arrhythmia_on = settings_.Int(SettingKey::kAnalyzeAbsArrhythmiaOn);
  v.arrhythmia_duration = settings_.Int(SettingKey::kAnalyzeArrhyDuration);
  v.st_trend_on = {settings_.Int(SettingKey::kSTTrendOn0), settings_.Int(SettingKey::kSTTrendOn1),
                   settings_.Int(SettingKey::kSTTrendOn2)};
  v.st_limit = {settings_.Int(SettingKey::kSTLimit0), settings_.Int(SettingKey::kSTLimit1),
                settings_.Int(SettingKey::kSTLimit2)};
  v.st_point = settings_.Int(SettingKey::kSTPoint);
  v.ves_templates = settings_.Int(SettingKey::kTemplatesVESTemplates);
  v.analysis_mode = settings_.Int(SettingKey::kUserAnalyzeModus);
  return v;
}

void CZK470Doc::ApplyAnalysisOptionValues(const AnalysisOptionValues& v) {
  settings_.SetInt(SettingKey::kAnalyzeTachycardia, v.tachycardia);
  settings_.SetInt(SettingKey::kAnalyzeSVESPrematurity, v.sves_prematurity);
  settings_.SetInt(SettingKey::kAnalyzePauseA, v.pause);
  settings_.SetInt(SettingKey::kAnalyzeBradycardia, v.bradycardia);
  settings_.SetInt(SettingKey::kAnalyzeArrhyPrematurity, v.arrhythmia_prematurity);
  settings_.SetInt(SettingKey::kAnalyzeSVAnalysisOn, v.sv_analysis_on);
  settings_.SetInt(SettingKey::kAnalyzeAbsArrhythmiaOn, v.abs_arrhythmia_on);
  settings_.SetInt(SettingKey::kAnalyzeArrhyDuration, v.arrhythmia_duration);
  settings_.SetInt(SettingKey::kSTTrendOn0, v.st_trend_on[0]);
  settings_.SetInt(SettingKey::kSTTrendOn1, v.st_trend_on[1]);
  settings_.SetInt(SettingKey::kSTTrendOn2, v.st_trend_on[2]);
  settings_.SetInt(SettingKey::kSTLimit0, v.st_limit[0]);
  settings_.SetInt(SettingKey::kSTLimit1, v.st_limit[1]);
  settings_.SetInt(SettingKey::kSTLimit2, v.st_limit[2]);
  settings_.SetInt(SettingKey::kSTPoint, v.st_point);
  settings_.SetInt(SettingKey::kTemplatesVESTemplates, v.ves_templates);
  settings_.SetInt(SettingKey::kUserAnalyzeModus, v.analysis_mode);
  SaveSettings();
  // Only the host is told. No view hint goes out and derived_valid_ stays as it is, unlike in
  // ApplyHeartRatePage.
  host_->StatusChanged();
}

bool CZK470Doc::ApplyHeartRatePage(int trend_average, int trend_middle_average) {
  // The comparison has to be made before the two SetInt calls, since afterwards the stored values
  // would always equal the new ones.
  const bool changed = trend_average != settings_.Int(SettingKey::kHeartrateTrendAverage) ||
                       trend_middle_average != settings_.Int(SettingKey::kHeartrateTrendMiddleAverage);
  settings_.SetInt(SettingKey::kHeartrateTrendAverage, trend_average);
  settings_.SetInt(SettingKey::kHeartrateTrendMiddleAverage, trend_middle_average);
  if (!changed) return false;
  // Trends and extremes computed with the old averaging no longer fit, so the flag is cleared
  // before the caller learns of the change. Unchanged values have returned above, without a
  // profile write or a needless recomputation.
  derived_valid_ = 0;
  SaveSettings();
  return true;
}
