/*
 * Provides the property pages on which the scales, heart-rate averaging and channels of the
 * display are chosen. A page is built with the current choices as list indices, DoDataExchange
 * carries them between members and controls, and the owner reads the members afterwards; nothing
 * here writes to a document. The indices have a meaning only together with the order of the
 * controls in the tables, so moving a button changes what a stored index stands for.
 * AddDisplayPageResources has to supply the templates and texts before a page is opened.
 */
#include "dialogs/display_pages.h"

#include <cstdio>
#include <span>
#include <string>

#include "platform/resources.h"
#include "win/controls.h"
#include "win/data_exchange.h"
#include "win/dialog_template.h"

namespace {

using win::ControlKind;

using Page = TSpeedAmplitudePage;
using Ecg = TECGSpeddDlg;
using Trend = TTrendHRDlg;
using Channels = TChannelsDlg;

// Sample and zoom pages share their controls; only the scales differ.
constexpr win::ControlRow kSampleControls[] = {
    {-1, ControlKind::kGroupBox, "Speed", "Geschwindigkeit", 7, 4, 100, 64},
    {Page::kSpeedId, ControlKind::kRadioButton, "12.5 mm/s", "12,5 mm/s", 14, 18, 80, 10, 0, win::kCtlGroup},
    {Page::kSpeedId + 1, ControlKind::kRadioButton, "25 mm/s", "25 mm/s", 14, 32, 80, 10},
    {Page::kSpeedId + 2, ControlKind::kRadioButton, "50 mm/s", "50 mm/s", 14, 46, 80, 10},
    {-1, ControlKind::kGroupBox, "Amplitude", "Amplitude", 115, 4, 100, 64},
    {Page::kAmplitudeId, ControlKind::kRadioButton, "2.5 mm/mV", "2,5 mm/mV", 122, 18, 80, 10, 0,
     win::kCtlGroup},
    {Page::kAmplitudeId + 1, ControlKind::kRadioButton, "5 mm/mV", "5 mm/mV", 122, 32, 80, 10},
    {Page::kAmplitudeId + 2, ControlKind::kRadioButton, "10 mm/mV", "10 mm/mV", 122, 46, 80, 10},
};
// The speeds equal those of the example page, but each amplitude is twice as large: index 0 is 5
// mm/mV here and 2.5 mm/mV there. An amplitude index must therefore not be carried from one page
// to the other.
constexpr win::ControlRow kZoomControls[] = {
    {-1, ControlKind::kGroupBox, "Speed", "Geschwindigkeit", 7, 4, 100, 64},
    {Page::kSpeedId, ControlKind::kRadioButton, "12.5 mm/s", "12,5 mm/s", 14, 18, 80, 10, 0, win::kCtlGroup},
    {Page::kSpeedId + 1, ControlKind::kRadioButton, "25 mm/s", "25 mm/s", 14, 32, 80, 10},
    {Page::kSpeedId + 2, ControlKind::kRadioButton, "50 mm/s", "50 mm/s", 14, 46, 80, 10},
    {-1, ControlKind::kGroupBox, "Amplitude", "Amplitude", 115, 4, 100, 64},
    {Page::kAmplitudeId, ControlKind::kRadioButton, "5 mm/mV", "5 mm/mV", 122, 18, 80, 10, 0, win::kCtlGroup},
    {Page::kAmplitudeId + 1, ControlKind::kRadioButton, "10 mm/mV", "10 mm/mV", 122, 32, 80, 10},
    {Page::kAmplitudeId + 2, ControlKind::kRadioButton, "20 mm/mV", "20 mm/mV", 122, 46, 80, 10},
};
// The closing true is set for the sheet pages in this table and the ones below, which appear
// inside a property sheet and not as windows of their own.
constexpr win::DialogRow kSampleLayout{TSampleSpeedDlg::kTemplateId, "Examples", "Beispiele", 222, 76, true};
constexpr win::DialogRow kZoomLayout{TZoomSpeedDlg::kTemplateId, "Zoom", "Zoom", 222, 76, true};

constexpr win::DialogRow kEcgLayout{Ecg::kTemplateId, "ECG", "EKG", 222, 90, true};
// The two amplitude labels have ids, unlike the group box, because EnableGroups greys them
// together with their buttons. kCtlGroup on the first button of each set separates the three radio
// groups; without it, choosing an amplitude would clear the speed. The same scale has different
// indices in the two sets: 2.5 mm/mV is slow index 1 but fast index 0.
constexpr win::ControlRow kEcgControls[] = {
    {-1, ControlKind::kGroupBox, "Speed", "Geschwindigkeit", 7, 4, 100, 78},
    {Ecg::kSpeedId, ControlKind::kRadioButton, "3 mm/s", "3 mm/s", 14, 18, 80, 10, 0, win::kCtlGroup},
    {Ecg::kSpeedId + 1, ControlKind::kRadioButton, "4 mm/s", "4 mm/s", 14, 32, 80, 10},
    {Ecg::kSpeedId + 2, ControlKind::kRadioButton, "6.25 mm/s", "6,25 mm/s", 14, 46, 80, 10},
    {Ecg::kSpeedId + 3, ControlKind::kRadioButton, "12.5 mm/s", "12,5 mm/s", 14, 60, 80, 10},
    {Ecg::kSlowLabelId, ControlKind::kStatic, "Amplitude (slow)", "Amplitude (langsam)", 115, 8, 100, 8},
    {Ecg::kSlowAmplitudeId, ControlKind::kRadioButton, "1.25 mm/mV", "1,25 mm/mV", 122, 20, 80, 10, 0,
     win::kCtlGroup},
    {Ecg::kSlowAmplitudeId + 1, ControlKind::kRadioButton, "2.5 mm/mV", "2,5 mm/mV", 122, 32, 80, 10},
    {Ecg::kFastLabelId, ControlKind::kStatic, "Amplitude (fast)", "Amplitude (schnell)", 115, 48, 100, 8},
    {Ecg::kFastAmplitudeId, ControlKind::kRadioButton, "2.5 mm/mV", "2,5 mm/mV", 122, 60, 80, 10, 0,
     win::kCtlGroup},
    {Ecg::kFastAmplitudeId + 1, ControlKind::kRadioButton, "5 mm/mV", "5 mm/mV", 122, 72, 80, 10},
};

constexpr win::DialogRow kTrendLayout{Trend::kTemplateId, "Heart rate", "Herzfrequenz", 222, 76, true};
// kCtlGroup on the list ends the radio group before it. The list's height of 80 includes its
// opened part, which is why it may reach past the page height of 76. Its entries are filled in by
// OnInitDialog.
constexpr win::ControlRow kTrendControls[] = {
    {-1, ControlKind::kGroupBox, "Heart rate over", "Herzfrequenz über", 7, 4, 100, 64},
    {Trend::kAverageId, ControlKind::kRadioButton, "4 beats", "4 Schläge", 14, 18, 80, 10, 0, win::kCtlGroup},
    {Trend::kAverageId + 1, ControlKind::kRadioButton, "8 beats", "8 Schläge", 14, 32, 80, 10},
    {Trend::kAverageId + 2, ControlKind::kRadioButton, "16 beats", "16 Schläge", 14, 46, 80, 10},
    {-1, ControlKind::kStatic, "&Mean heart rate over", "&Mittlere Frequenz über", 115, 8, 100, 8},
    {Trend::kMiddleAverageId, ControlKind::kComboDropList, "", "", 115, 20, 80, 80, 0, win::kCtlGroup},
};

constexpr win::DialogRow kChannelsLayout{Channels::kTemplateId, "Channels", "Kanäle", 222, 50, true};
// Two independent check boxes, so both channels can be on or off at once.
constexpr win::ControlRow kChannelsControls[] = {
    {Channels::kFirstId, ControlKind::kCheckBox, "Channel &1", "Kanal &1", 14, 12, 150, 10, 0,
     win::kCtlGroup},
    {Channels::kSecondId, ControlKind::kCheckBox, "Channel &2", "Kanal &2", 14, 28, 150, 10},
};

constexpr win::DialogEntry kDisplayDialogs[] = {
    {kSampleLayout, kSampleControls}, {kEcgLayout, kEcgControls},           {kZoomLayout, kZoomControls},
    {kTrendLayout, kTrendControls},   {kChannelsLayout, kChannelsControls},
};

// The last row is a printf format that receives one int; both languages must keep exactly one %d.
constexpr platform::TextRow kDisplayTexts[] = {
    {32773, "Channels", "Kanäle"},
    {32776, "Heart rate", "Herzfrequenz"},
    {32777, "Display speed", "Darstellung"},
    {23110, "%d beats", "%d Schläge"},
};
constexpr int kBeatsFormat = 23110;

// The middle averages: entries 3.. of the document's averaging table, in beats.
constexpr int kMiddleAverages[] = {60, 120, 300, 600};

// An id that the template lacks is skipped silently.
void EnableItem(win::Dialog& page, int id, bool on) {
  if (win::Window* control = page.GetDlgItem(id)) control->EnableWindow(on);
}

}  // namespace

// One function serves both directions: dx decides whether the members fill the buttons or the
// buttons fill the members. The ids name the first button of each group, and the index counts from
// there.
void TSpeedAmplitudePage::DoDataExchange(win::DataExchange& dx) {
  win::DdxRadio(dx, kAmplitudeId, amplitude);
  win::DdxRadio(dx, kSpeedId, speed);
}

TECGSpeddDlg::TECGSpeddDlg() : win::PropertyPage(kTemplateId) {
  // The speed buttons need consecutive ids for this loop. Each handler keeps its own copy of i and
  // does not read speed, which still holds the old value until the next data exchange. Buttons 0
  // and 1 select the slow amplitudes, 2 and 3 the fast ones.
  for (int i = 0; i < 4; ++i) AddCommand(kSpeedId + i, [this, i] { EnableGroups(i > 1); });
}

// Both amplitudes are exchanged, the greyed one too, so each group keeps its choice when the user
// switches between slow and fast. GetSelection picks the one that counts.
void TECGSpeddDlg::DoDataExchange(win::DataExchange& dx) {
  win::DdxRadio(dx, kSlowAmplitudeId, slow_amplitude);
  win::DdxRadio(dx, kFastAmplitudeId, fast_amplitude);
  win::DdxRadio(dx, kSpeedId, speed);
}

bool TECGSpeddDlg::OnSetActive() {
  const bool shown = win::PropertyPage::OnSetActive();
  // No button has been clicked when the page appears, so the groups are set from the stored speed,
  // by the same limit as in the click handlers.
  EnableGroups(speed > 1);
  return shown;
}

// Exactly one group is enabled after each call. With fast true, 1024, 1025 and label 1029 are
// greyed, and 1026, 1027 and label 1030 can be used.
void TECGSpeddDlg::EnableGroups(bool fast) {
  for (const int id : {kSlowAmplitudeId, kSlowAmplitudeId + 1, kSlowLabelId}) EnableItem(*this, id, !fast);
  for (const int id : {kFastAmplitudeId, kFastAmplitudeId + 1, kFastLabelId}) EnableItem(*this, id, fast);
}

// Fills the list before the base class handler runs, because the stored choice is an index and can
// only be selected once the entries exist.
bool TTrendHRDlg::OnInitDialog() {
  if (auto* combo = Item<win::ComboBox>(kMiddleAverageId)) {
    const std::string format = platform::Resources().LoadString(kBeatsFormat);
    // The order of adding gives the index: 0 is 60 beats and 3 is 600. For 120 the English format
    // yields "120 beats"; a text longer than the buffer would be cut, not overrun.
    for (const int n : kMiddleAverages) {
      char text[64];
      std::snprintf(text, sizeof text, format.c_str(), n);
      combo->AddString(text);
    }
  }
  return win::PropertyPage::OnInitDialog();
}

// trend_average is 0 to 2 for 4, 8 or 16 beats; trend_middle_average is the position in
// kMiddleAverages.
void TTrendHRDlg::DoDataExchange(win::DataExchange& dx) {
  win::DdxRadio(dx, kAverageId, trend_average);
  win::DdxCBIndex(dx, kMiddleAverageId, trend_middle_average);
}

void TChannelsDlg::DoDataExchange(win::DataExchange& dx) {
  win::DdxCheck(dx, kFirstId, first);
  win::DdxCheck(dx, kSecondId, second);
}

// The texts go along with the templates because the trend page loads its list format from them.
void AddDisplayPageResources(platform::ResourcePack& pack) {
  win::Templates().Add(pack, kDisplayDialogs);
  pack.AddTexts(kDisplayTexts);
}
