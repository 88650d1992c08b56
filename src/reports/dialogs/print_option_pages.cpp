/*
 * Lays out the print option pages for templates, ECG samples, full disclosure and report contents
 * in English and German, and carries their values to and from the document. Constructors copy the
 * stored values into fields, DoDataExchange moves them between fields and controls, and the store
 * methods write the fields back, so nothing reaches the document until storing. TPrintOptionPages
 * owns a set of pages, with one full disclosure page for each day of a longer recording, up to
 * three. Several tables are walked by index from more than one method, so their order is part of
 * the contract.
 */
#include "reports/dialogs/print_option_pages.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <utility>

#include "common/number_formatter.h"
#include "common/time_formatter.h"
#include "document/document_context.h"
#include "document/document_strings.h"
#include "document/settings_store.h"
#include "document/zk470_doc.h"
#include "platform/language_locale.h"
#include "platform/resources.h"
#include "reports/print_part_table.h"
#include "win/data_exchange.h"
#include "win/dialog_template.h"

namespace {

using win::ControlKind;

using Templates = TPrintCfgTemplates;
using Samples = TPrintSamplesDlg;
using Full = TPrintFullDlg;
using User = TPrintUserDlg;

constexpr int kMinutesPerHalfHour = 30;
constexpr int kMinutesPerDay = 1440;

// The choices of the lists, in the order of the indices the printed parts look up.
constexpr const char* kSampleAmplitudes[] = {"5 mm/mV", "10 mm/mV"};
// The index of the chosen entry is what gets stored, so reordering or inserting entries would
// change the meaning of settings already saved.
constexpr const char* kSampleSpeeds[] = {"12.5 mm/s", "25 mm/s"};
constexpr const char* kFullAmplitudes[] = {"1 mm/mV", "1.5 mm/mV", "3 mm/mV"};

// Templates

constexpr win::DialogRow kTemplatesLayout{Templates::kTemplateId, "Templates", "Klassen", 220, 90, true};
constexpr win::ControlRow kTemplatesControls[] = {
    {-1, ControlKind::kGroupBox, "Print the templates of", "Klassen drucken von", 7, 7, 206, 76},
    {Templates::kNormalId, ControlKind::kCheckBox, "&Normal beats", "&Normalschlägen", 16, 22, 180, 10},
    {Templates::kVESId, ControlKind::kCheckBox, "&VES", "&VES", 16, 36, 180, 10},
    {Templates::kSVESId, ControlKind::kCheckBox, "&SVES", "&SVES", 16, 50, 180, 10},
    {Templates::kArtefactId, ControlKind::kCheckBox, "&Artefacts", "&Artefakten", 16, 64, 180, 10},
};

// Samples

constexpr win::DialogRow kSamplesLayout{Samples::kTemplateId, "ECG samples", "EKG-Beispiele", 260, 196, true};
// An event kind's check box at x, y of the page and the setting behind it.
constexpr Samples::EventBox SampleEventBox(int id, const char* english, const char* german, int x, int y,
                                           SettingKey key) {
  // The control row and its setting travel together, so the layout, the data exchange and the
  // storing all take an event from the same table row.
  return {{id, ControlKind::kCheckBox, english, german, x, y, 110, 10}, key};
}

// One row per event kind.
constexpr Samples::EventBox kSampleEvents[] = {
    SampleEventBox(1064, "&Bradycardia", "&Bradykardie", 16, 20, SettingKey::kSamplesBradycardia),
    SampleEventBox(1141, "&Tachycardia", "&Tachykardie", 16, 32, SettingKey::kSamplesTachycardia),
    SampleEventBox(1142, "&Pause", "&Pause", 16, 44, SettingKey::kSamplesPause),
    SampleEventBox(1176, "Absolute &arrhythmia", "&Absolute Arrhythmie", 16, 56,
                   SettingKey::kSamplesArrhythmia),
    SampleEventBox(1143, "SV&ES", "&SVES", 16, 68, SettingKey::kSamplesSVES),
    SampleEventBox(1144, "SV c&ouplet", "SV-C&ouplet", 16, 80, SettingKey::kSamplesSVCouplet),
    SampleEventBox(1145, "SV trip&let", "SV-Trip&let", 16, 92, SettingKey::kSamplesSVTriplet),
    SampleEventBox(1146, "SV tac&hycardia", "SV-Tach&ykardie", 16, 104, SettingKey::kSamplesSVTachycardia),
    SampleEventBox(1147, "SV bigemin&y", "SV-B&igeminus", 16, 116, SettingKey::kSamplesSVBigeminy),
    SampleEventBox(1148, "SV trigemi&ny", "SV-Trigemi&nus", 134, 20, SettingKey::kSamplesSVTrigeminy),
    SampleEventBox(1149, "&VES", "V&ES", 134, 32, SettingKey::kSamplesVES),
    SampleEventBox(1150, "V &couplet", "V-&Couplet", 134, 44, SettingKey::kSamplesVCouplet),
    SampleEventBox(1151, "V tr&iplet", "&V-Triplet", 134, 56, SettingKey::kSamplesVTriplet),
    SampleEventBox(1152, "V tachycar&dia", "V-Tac&hykardie", 134, 68, SettingKey::kSamplesVTachycardia),
    SampleEventBox(1153, "V bi&geminy", "V-Bigeminus", 134, 80, SettingKey::kSamplesVBigeminy),
    SampleEventBox(1154, "V trigeminy", "V-Trigeminus", 134, 92, SettingKey::kSamplesVTrigeminy),
    SampleEventBox(1177, "&R on T", "&R auf T", 134, 104, SettingKey::kSamplesRonT),
};
// The events array is indexed in step with this table. A row added without raising kEventCount
// would get a box on the page but no flag behind it, so the build stops here instead.
static_assert(std::size(kSampleEvents) == Samples::kEventCount);

// The frame spans y 7 to 131. The lowest event box, at y 116 and 10 high, ends at 126, so one more
// row at the 12-unit pitch would run past the frame.
constexpr win::ControlRow kSamplesFrame = {
    -1, ControlKind::kGroupBox, "Print ECG samples of", "EKG-Beispiele drucken von", 7, 7, 246, 124};
constexpr win::ControlRow kSamplesLists[] = {
    {-1, ControlKind::kStatic, "A&mplitude:", "A&mplitude:", 16, 142, 60, 8},
    {Samples::kAmplitudeId, ControlKind::kComboDropList, "", "", 80, 140, 70, 60},
    {Samples::kAutoAmplitudeId, ControlKind::kCheckBox, "A&utomatic", "A&utomatisch", 160, 141, 90, 10},
    {-1, ControlKind::kStatic, "&Speed:", "&Geschwindigkeit:", 16, 162, 60, 8},
    {Samples::kSpeedId, ControlKind::kComboDropList, "", "", 80, 160, 70, 60},
};

// The frame, the event boxes, then the lists below them.
constexpr auto MakeSamplesControls() {
  // The size is the sum of the three sources, here 1 + 17 + 5 = 23 rows, and the code below fills
  // exactly that many. An unfilled element would stay in the template as a zeroed control.
  std::array<win::ControlRow, 1 + std::size(kSampleEvents) + std::size(kSamplesLists)> c{};
  size_t n = 0;
  c[n++] = kSamplesFrame;
  for (const Samples::EventBox& event : kSampleEvents) c[n++] = event.control;
  for (const win::ControlRow& row : kSamplesLists) c[n++] = row;
  return c;
}
constexpr auto kSamplesControls = MakeSamplesControls();

// Full disclosure

// The radio buttons, the two lists with their labels, the frame and its hint; then the half hours.
constexpr size_t kFixedFullControls = 8;
// Five columns of ten: a 12-hour time with its designator ("08:00 AM") fits beside its mark, and
// the last column stays inside the group's frame.
constexpr int kHalfHourColumns = 5;
// Half hour i goes to column i % 5 and row i / 5, so the times read from left to right. Half hour
// 7 is in column 2, row 1, at x = 14 + 2 * 53 = 120 and y = 82 + 10 = 92.
constexpr int kHalfHourX = 14;
constexpr int kHalfHourY = 82;
constexpr int kHalfHourDx = 53;
constexpr int kHalfHourDy = 10;

// The fixed controls take the indices 0 to 7 and the half hours follow. A further fixed control
// needs kFixedFullControls raised as well, or the loop at the end overwrites it.
constexpr std::array<win::ControlRow, kFixedFullControls + Full::kHalfHours> MakeFullControls() {
  std::array<win::ControlRow, kFixedFullControls + Full::kHalfHours> c{};
  c[0] = {Full::kAllId,
          ControlKind::kRadioButton,
          "Print the &whole day",
          "Den &ganzen Tag drucken",
          12,
          8,
          200,
          10,
          0,
          win::kCtlGroup};
  // This button has no group flag, so it belongs to the group opened by the button above. The flag
  // on the amplitude label then ends the group, which leaves two radio buttons: index 0 for the
  // whole day and 1 for the chosen half hours.
  c[1] = {Full::kChosenId,
          ControlKind::kRadioButton,
          "Print the &chosen half hours",
          "&Die gewählten halben Stunden drucken",
          12,
          22,
          200,
          10};
  c[2] = {Full::kAmplitudeLabelId, ControlKind::kStatic, "A&mplitude:", "A&mplitude:", 12, 42, 50, 8, 0,
          win::kCtlGroup};
  c[3] = {Full::kAmplitudeId, ControlKind::kComboDropList, "", "", 64, 40, 70, 60};
  c[4] = {Full::kChannelsLabelId, ControlKind::kStatic, "C&hannels:", "&Kanäle:", 146, 42, 50, 8};
  c[5] = {Full::kChannelsId, ControlKind::kComboDropList, "", "", 198, 40, 80, 60};
  c[6] = {-1, ControlKind::kGroupBox, "Half hours", "Halbe Stunden", 7, 60, 276, 126};
  c[7] = {-1, ControlKind::kStatic, "Half hours beginning at:", "Halbe Stunden ab:", 16, 72, 200, 8};
  // The identifiers have to run on without gaps, because the page finds each box again as
  // kFirstHalfHourId + i. The texts stay empty here since the times depend on when the recording
  // started.
  for (int i = 0; i < Full::kHalfHours; ++i) {
    c[kFixedFullControls + static_cast<size_t>(i)] = {Full::kFirstHalfHourId + i,
                                                      ControlKind::kCheckBox,
                                                      "",
                                                      "",
                                                      kHalfHourX + (i % kHalfHourColumns) * kHalfHourDx,
                                                      kHalfHourY + (i / kHalfHourColumns) * kHalfHourDy,
                                                      kHalfHourDx - 2,
                                                      10};
  }
  return c;
}
constexpr auto kFullControls = MakeFullControls();
constexpr win::DialogRow kFullLayout{Full::kTemplateId, "Full disclosure", "Voll-EKG", 290, 194, true};

// Report contents

constexpr win::DialogRow kUserLayout{User::kTemplateId, "Report contents", "Berichtsinhalt", 260, 170, true};
constexpr win::ControlRow kUserFrame = {
    -1, ControlKind::kGroupBox, "The whole report contains", "Der ganze Bericht enthält", 7, 7, 246, 124};
constexpr win::ControlRow kUserNoGridBox = {User::kNoGridId,
                                            ControlKind::kCheckBox,
                                            "ECG strips without &grid",
                                            "EKG-Streifen ohne &Raster",
                                            16,
                                            140,
                                            150,
                                            10};
constexpr win::ControlRow kUserButtons[] = {
    {User::kAllId, ControlKind::kPushButton, "&All", "&Alle", 150, 152, 48, 14},
    {User::kNoneId, ControlKind::kPushButton, "&None", "&Keine", 204, 152, 48, 14},
};

// The frame, the page's boxes, then the buttons below them.
std::vector<win::ControlRow> UserControls() {
  // Unlike the other pages, this one is put together at run time, because its boxes come from the
  // table of printed parts through Options().
  std::vector<win::ControlRow> controls = {kUserFrame};
  for (const User::Option& option : User::Options()) controls.push_back(option.control);
  controls.insert(controls.end(), std::begin(kUserButtons), std::end(kUserButtons));
  return controls;
}

// Built once: the templates keep pointers to the entries and their texts.
std::span<const win::DialogEntry> PrintOptionDialogs() {
  // Has to be declared before the dialogs, whose last entry refers to it, and must not change
  // afterwards: a vector that grew could move its rows away from under the templates.
  static const std::vector<win::ControlRow> user_controls = UserControls();
  static const win::DialogEntry dialogs[] = {
      {kTemplatesLayout, kTemplatesControls},
      {kSamplesLayout, kSamplesControls},
      {kFullLayout, kFullControls},
      {kUserLayout, user_controls},
  };
  return dialogs;
}

// N is deduced from the table, so a list gets as many entries as its table has rows. A control
// that is missing from the page is passed over.
template <size_t N>
void FillCombo(win::Dialog& page, int id, const char* const (&entries)[N]) {
  auto* combo = page.Item<win::ComboBox>(id);
  if (combo == nullptr) return;
  // Emptying first keeps the entries from doubling, and the stored indices from shifting, if the
  // list is filled a second time.
  combo->ResetContent();
  // "12.5 mm/s" reads "12,5 mm/s" in German.
  const TNumberFormatter::Separators separators = TNumberFormatter::ForCurrentLanguage();
  for (const char* entry : entries) combo->AddString(TNumberFormatter::WithDecimalMark(entry, separators));
}

// 1-based channel number of display position i.
int DisplayChannelNumber(size_t i) { return document::Context().g_DisplayChannels.channels[i] + 1; }

}  // namespace

// TPrintCfgTemplates

TPrintCfgTemplates::TPrintCfgTemplates() : win::PropertyPage(kTemplateId) {}

// Delegates to the default constructor for the page itself, then takes the four flags as they
// stand in the settings. Later changes to the settings do not reach this page.
TPrintCfgTemplates::TPrintCfgTemplates(const CZK470Doc& document) : TPrintCfgTemplates() {
  const SettingsStore& settings = document.GetSettings();
  artefact = settings.Int(SettingKey::kPrintTemplatesArtefact);
  normal = settings.Int(SettingKey::kPrintTemplatesNormal);
  sves = settings.Int(SettingKey::kPrintTemplatesSVES);
  ves = settings.Int(SettingKey::kPrintTemplatesVES);
}

// Writes the same four keys the constructor reads; a flag added to one has to be added to the
// other and to DoDataExchange.
void TPrintCfgTemplates::StoreSettings(SettingsStore& settings) const {
  settings.SetInt(SettingKey::kPrintTemplatesArtefact, artefact);
  settings.SetInt(SettingKey::kPrintTemplatesNormal, normal);
  settings.SetInt(SettingKey::kPrintTemplatesSVES, sves);
  settings.SetInt(SettingKey::kPrintTemplatesVES, ves);
}

void TPrintCfgTemplates::DoDataExchange(win::DataExchange& dx) {
  win::DdxCheck(dx, kArtefactId, artefact);
  win::DdxCheck(dx, kNormalId, normal);
  win::DdxCheck(dx, kSVESId, sves);
  win::DdxCheck(dx, kVESId, ves);
}

// TPrintSamplesDlg

std::span<const TPrintSamplesDlg::EventBox, TPrintSamplesDlg::kEventCount> TPrintSamplesDlg::EventBoxes() {
  return kSampleEvents;
}

// The command handler captures this, so the page has to stay at its address for as long as the
// handler can run.
TPrintSamplesDlg::TPrintSamplesDlg(const std::array<int, kEventCount>& event_flags, int amplitude_index,
                                   int speed_index, int automatic)
    : win::PropertyPage(kTemplateId),
      events(event_flags),
      amplitude(amplitude_index),
      speed(speed_index),
      auto_amplitude(automatic) {
  AddCommand(kAutoAmplitudeId, [this] { OnAutoAmplitude(); });
}

// The event flags are passed on as zeros and filled in the body, which runs once the other
// constructor has finished.
TPrintSamplesDlg::TPrintSamplesDlg(const CZK470Doc& document)
    : TPrintSamplesDlg({}, document.GetSettings().Int(SettingKey::kSamplesAmplitude),
                       document.GetSettings().Int(SettingKey::kSamplesSpeed),
                       document.GetSettings().Int(SettingKey::kSamplesAutoAmplitude)) {
  for (size_t i = 0; i < kEventCount; ++i) events[i] = document.GetSettings().Int(kSampleEvents[i].key);
}

// Stores the fields, not the controls: a change on the page counts once a data exchange has
// brought it into the fields.
void TPrintSamplesDlg::StoreSettings(SettingsStore& settings) const {
  for (size_t i = 0; i < kEventCount; ++i) settings.SetInt(kSampleEvents[i].key, events[i]);
  settings.SetInt(SettingKey::kSamplesAmplitude, amplitude);
  settings.SetInt(SettingKey::kSamplesSpeed, speed);
  settings.SetInt(SettingKey::kSamplesAutoAmplitude, auto_amplitude);
}

bool TPrintSamplesDlg::OnInitDialog() {
  // The lists must exist before the base loads the indices into them.
  FillCombo(*this, kAmplitudeId, kSampleAmplitudes);
  FillCombo(*this, kSpeedId, kSampleSpeeds);
  return win::PropertyPage::OnInitDialog();
}

void TPrintSamplesDlg::DoDataExchange(win::DataExchange& dx) {
  for (size_t i = 0; i < kEventCount; ++i) win::DdxCheck(dx, kSampleEvents[i].control.id, events[i]);
  win::DdxCBIndex(dx, kAmplitudeId, amplitude);
  win::DdxCBIndex(dx, kSpeedId, speed);
  win::DdxCheck(dx, kAutoAmplitudeId, auto_amplitude);
}

// Brings the amplitude list into line with the automatic flag whenever the page comes to the
// front; an automatic amplitude leaves nothing to choose.
bool TPrintSamplesDlg::OnSetActive() {
  const bool shown = win::PropertyPage::OnSetActive();
  if (win::Window* combo = GetDlgItem(kAmplitudeId)) combo->EnableWindow(auto_amplitude == 0);
  return shown;
}

// Flips the field instead of asking the box, so the two have to agree before the click. From 1 it
// goes to 0 and the list can be used; from 0 it goes to 1 and the list is greyed.
void TPrintSamplesDlg::OnAutoAmplitude() {
  auto_amplitude = auto_amplitude == 0 ? 1 : 0;
  if (win::Window* combo = GetDlgItem(kAmplitudeId)) combo->EnableWindow(auto_amplitude == 0);
}

// TPrintFullDlg

TPrintFullDlg::TPrintFullDlg(CZK470Doc& document, int day, const platform::Locale* locale)
    : win::PropertyPage(kTemplateId), document_(document), day_(day), locale_(locale) {
  // Two sources meet here: the mode and the half hours belong to one day of the recording, while
  // amplitude and channels are settings shared by the pages of all days.
  const SettingsStore& settings = document.GetSettings();
  const TRecordingData& record = document.GetRecordingData();
  const auto d = static_cast<size_t>(RecordDay());
  mode = record.fd_day_switches[d];
  amplitude = settings.Int(SettingKey::kFullDisclosureAmplitude);
  channels = settings.Int(SettingKey::kFullDisclosureChannels);
  for (size_t i = 0; i < kHalfHours; ++i) half_hours[i] = record.fd_half_hours[d][i];
  AddCommand(kAllId, [this] { DisableHalfHours(); });
  // Asks the list for its current selection because the channels field is not updated until the
  // next data exchange; the field serves as the fallback when the list is missing.
  AddCommand(kChosenId, [this] {
    const auto* combo = Item<win::ComboBox>(kChannelsId);
    EnableHalfHours(true, combo != nullptr ? combo->GetCurSel() : channels);
  });
  AddNotification(kChannelsId, win::kCbnSelChange, [this] {
    const auto* combo = Item<win::ComboBox>(kChannelsId);
    EnableHalfHours(true, combo != nullptr ? combo->GetCurSel() : channels);
  });
}

// Compares each value with the record before overwriting it, so that storing an unchanged page
// does not mark the document as modified.
void TPrintFullDlg::StoreValues(CZK470Doc& document) const {
  TRecordingData& record = document.GetRecordingData();
  const auto d = static_cast<size_t>(RecordDay());
  bool changed = record.fd_day_switches[d] != mode;
  record.fd_day_switches[d] = mode;
  for (size_t i = 0; i < kHalfHours; ++i) {
    changed = changed || record.fd_half_hours[d][i] != half_hours[i];
    record.fd_half_hours[d][i] = half_hours[i];
  }
  // The choice lives in the recording record: without this, closing the recording drops it.
  if (changed) document.SetModifiedFlag(true);
  // On the pages of later days these two lists are hidden and their fields still hold the values
  // from construction. Storing them too would undo a choice just made on the first day's page.
  if (IsFirstDay()) {
    SettingsStore& settings = document.GetSettings();
    settings.SetInt(SettingKey::kFullDisclosureAmplitude, amplitude);
    settings.SetInt(SettingKey::kFullDisclosureChannels, channels);
  }
}

bool TPrintFullDlg::OnInitDialog() {
  // A negative day stands for a recording of at most one day, whose button needs no day label.
  // Days count from 0 here but from 1 in GetDayLabel, hence the + 1.
  if (day_ >= 0) {
    if (auto* all = Item<win::Button>(kAllId))
      all->SetWindowText(all->GetWindowText() + " " + document_.GetDayLabel(day_ + 1));
    if (day_ > 0) {
      // Amplitude and channels are chosen on the first day's page only.
      for (const int id : {kChannelsId, kAmplitudeId, kAmplitudeLabelId, kChannelsLabelId}) {
        if (win::Window* control = GetDlgItem(id)) {
          control->EnableWindow(false);
          control->SendMessage(win::kBmSetCheck, win::kBstUnchecked);
          control->ShowWindow(win::kSwHide);
        }
      }
    }
  }
  FillCombo(*this, kAmplitudeId, kFullAmplitudes);
  // The order gives the stored index its meaning: first channel, second channel, both. If the
  // display positions hold the channels 0 and 2, the entries end in 1, 3 and 1+3.
  if (auto* combo = Item<win::ComboBox>(kChannelsId)) {
    combo->ResetContent();
    // "Channel " in the program's language, as on the printed pages.
    const std::string label = document::DocString(document::strings::kChannelLabel);
    const std::string first = std::to_string(DisplayChannelNumber(0));
    const std::string second = std::to_string(DisplayChannelNumber(1));
    combo->AddString(label + first);
    combo->AddString(label + second);
    combo->AddString(label + first + "+" + second);
  }

  // The clock time of each half hour. A 12-hour locale gets a 12-hour hour before its designator.
  const platform::Locale& locale = locale_ != nullptr ? *locale_ : platform::LanguageLocale();
  const bool am_pm = TTimeFormatter(locale).UsesAmPm();
  const TRecordingData& record = document_.GetRecordingData();
  const double fraction = record.start_time.days - std::floor(record.start_time.days);
  // Rounds to whole seconds before cutting down to minutes, since a day fraction is rarely exact:
  // 08:30 may come out as 30599.9999 seconds, which would otherwise give 08:29. The remainder
  // turns a value rounded up to 86400 back into midnight.
  const int start_minute = static_cast<int>(std::llround(fraction * 86400.0)) % 86400 / 60;
  for (int i = 0; i < kHalfHours; ++i) {
    auto* box = Item<win::Button>(kFirstHalfHourId + i);
    if (box == nullptr) continue;
    // Wraps past midnight: with a start at 22:45, minute 1365, the box with i = 3 gets (1365 + 90)
    // % 1440 = 15, shown as 00:15.
    const int minute_of_day = (start_minute + kMinutesPerHalfHour * i) % kMinutesPerDay;
    const int hour = minute_of_day / 60;
    char text[40];
    if (am_pm) {
      const std::string designator = hour < 12 ? locale.AmDesignator() : locale.PmDesignator();
      // Maps 0 to 12, 12 to 12 and 13 to 1, so neither midnight nor noon is written as hour 0.
      // snprintf cuts a designator too long for the buffer.
      std::snprintf(text, sizeof text, "%02d:%02d %s", (hour + 11) % 12 + 1, minute_of_day % 60,
                    designator.c_str());
    } else {
      std::snprintf(text, sizeof text, "%02d:%02d", hour, minute_of_day % 60);
    }
    box->SetWindowText(text);
  }

  // Works from the fields, as the controls have not been loaded yet at this point.
  if (mode == 1) {
    EnableHalfHours(true, channels);
  } else {
    DisableHalfHours();
  }
  // Comes last because the base loads the stored indices into the lists, which have to be filled
  // by then.
  return win::PropertyPage::OnInitDialog();
}

void TPrintFullDlg::DoDataExchange(win::DataExchange& dx) {
  // The mode is the position of the checked button in the group that starts at kAllId, which is
  // why the whole day is 0 and the chosen half hours are 1.
  win::DdxRadio(dx, kAllId, mode);
  win::DdxCBIndex(dx, kAmplitudeId, amplitude);
  win::DdxCBIndex(dx, kChannelsId, channels);
  for (size_t i = 0; i < kHalfHours; ++i)
    win::DdxCheck(dx, kFirstHalfHourId + static_cast<int>(i), half_hours[i]);
}

// Opens the boxes the recording reaches on this day and greys the rest. The channel choice is
// passed in because the list may be ahead of the channels field.
void TPrintFullDlg::EnableHalfHours(bool chosen, int channel_choice) {
  if (!chosen) {
    DisableHalfHours();
    return;
  }
  // Minutes recorded from the start of this day on. A recording of 1500 minutes leaves 60 for
  // record day 1.
  const int minutes = document_.GetRecordingMinutes() - kMinutesPerDay * RecordDay();
  for (int i = 0; i < kHalfHours; ++i) {
    win::Window* box = GetDlgItem(kFirstHalfHourId + i);
    if (box == nullptr) continue;
    // One channel prints a whole hour per page: only the full hours can be chosen.
    const bool single_channel = channel_choice != kBothChannels && i % 2 == 1;
    // A half hour counts as soon as it has begun: with 60 minutes left the boxes 0 and 1 qualify,
    // while box 2 gets 60 - 60 = 0 and stays grey. With a single channel box 1 drops out as well.
    box->EnableWindow(minutes - kMinutesPerHalfHour * i > 0 && !single_channel);
  }
}

// The check marks are left as they are, so an earlier selection is still there when the user
// returns to the chosen half hours.
void TPrintFullDlg::DisableHalfHours() {
  for (int i = 0; i < kHalfHours; ++i) {
    if (win::Window* box = GetDlgItem(kFirstHalfHourId + i)) box->EnableWindow(false);
  }
}

// TPrintUserDlg

const std::vector<TPrintUserDlg::Option>& TPrintUserDlg::Options() {
  // Built on first use and then kept, so positions are stable: the constructor, the storing and
  // the data exchange all pair flags[i] with the option at i.
  static const std::vector<Option> options = [] {
    std::vector<Option> rows;
    // The switch is dereferenced without a test, so PrintPartSwitchRows() may return only rows
    // that have one.
    for (const TPrintPartRow* part : PrintPartSwitchRows()) {
      const TPrintPartBox& box = part->box;
      rows.push_back({{box.id, ControlKind::kCheckBox, box.english, box.german, box.x, box.y, box.cx, box.cy},
                      *part->user_switch});
    }
    // The grid box goes last, after the boxes of the parts. It changes how strips look and is no
    // part of the report, so CheckReportParts leaves it out.
    rows.push_back({kUserNoGridBox, SettingKey::kPrintNoGrid});
    return rows;
  }();
  return options;
}

// Expects one value per option, in the order of Options(). The assertion checks this in debug
// builds; the other methods loop over the flags and rely on it.
TPrintUserDlg::TPrintUserDlg(std::vector<int> values)
    : win::PropertyPage(kTemplateId), flags(std::move(values)) {
  assert(flags.size() == Options().size());
  AddCommand(kAllId, [this] { CheckReportParts(true); });
  AddCommand(kNoneId, [this] { CheckReportParts(false); });
}

// Starts with a zero for each option to satisfy the size check of the other constructor, then
// reads the stored values over them.
TPrintUserDlg::TPrintUserDlg(const CZK470Doc& document) : TPrintUserDlg(std::vector<int>(Options().size())) {
  for (size_t i = 0; i < flags.size(); ++i) flags[i] = document.GetSettings().Int(Options()[i].key);
}

void TPrintUserDlg::StoreSettings(SettingsStore& settings) const {
  for (size_t i = 0; i < flags.size(); ++i) settings.SetInt(Options()[i].key, flags[i]);
}

void TPrintUserDlg::DoDataExchange(win::DataExchange& dx) {
  for (size_t i = 0; i < flags.size(); ++i) win::DdxCheck(dx, Options()[i].control.id, flags[i]);
}

// Sets the boxes and not the flags, which follow with the next data exchange.
void TPrintUserDlg::CheckReportParts(bool check) {
  for (const Option& option : Options()) {
    if (option.key == SettingKey::kPrintNoGrid) continue;
    if (auto* box = Item<win::Button>(option.control.id))
      box->SetCheck(check ? win::kBstChecked : win::kBstUnchecked);
  }
}

// TPrintOptionPages

TPrintOptionPages::TPrintOptionPages(CZK470Doc& document, const platform::Locale* locale)
    : document_(document), templates_(document), samples_(document), user_(document) {
  const int minutes = document.GetRecordingMinutes();
  // A recording of exactly 1440 minutes still counts as one day. Its page gets -1 for the day and
  // keeps the caption of its template.
  if (minutes <= kMinutesPerDay) {
    days_.push_back(std::make_unique<TPrintFullDlg>(document, -1, locale));
    return;
  }
  // 1441 to 2880 minutes make two pages and anything longer makes three.
  const int day_count = minutes > 2 * kMinutesPerDay ? 3 : 2;
  std::string title = platform::LoadString(kFullDisclosureTitleId);
  // Drops the last character of the loaded title before the day label is added. The test is needed
  // because pop_back on an empty string is undefined.
  if (!title.empty()) title.pop_back();
  for (int day = 0; day < day_count; ++day) {
    // Each page is allocated on its own, so it keeps its address when the vector grows; the
    // handlers that captured this depend on that.
    auto page = std::make_unique<TPrintFullDlg>(document, day, locale);
    page->SetCaption(title + document.GetDayLabel(day + 1));
    days_.push_back(std::move(page));
  }
}

// The pointers are borrowed: the pages stay owned by days_ and must not be used after this object
// is gone.
std::vector<win::PropertyPage*> TPrintOptionPages::FullDisclosurePages() {
  std::vector<win::PropertyPage*> pages;
  for (const auto& page : days_) pages.push_back(page.get());
  return pages;
}

// Controls are not read here, so the data exchange has to come first. Among the day pages, the
// first one alone writes amplitude and channels.
void TPrintOptionPages::StoreValues() {
  SettingsStore& settings = document_.GetSettings();
  templates_.StoreSettings(settings);
  samples_.StoreSettings(settings);
  for (const auto& page : days_) page->StoreValues(document_);
  user_.StoreSettings(settings);
}

// The caller owns the returned set. The document has to outlive it, as StoreValues writes back to
// it.
std::unique_ptr<PrintOptionPages> MakePrintOptionPages(CZK470Doc& document) {
  return std::make_unique<TPrintOptionPages>(document);
}

// The entries handed over have static storage, so the pointers kept by the templates stay valid
// after this call.
void AddPrintOptionPageResources(platform::ResourcePack& pack) {
  win::Templates().Add(pack, PrintOptionDialogs());
}
