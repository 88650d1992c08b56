/*
 * Provides the small readout windows of the calipers, one for a time and one for up to three
 * channel amplitudes with a time, together with their templates. Both windows are created
 * modelessly by their own constructors, so they exist as soon as the object does. Values reach the
 * screen from the members through data exchange, whereas the channel labels are written once while
 * the window is being set up.
 */
#include "dialogs/caliper_dlgs.h"

#include <cstdio>

#include "dialogs/channel_combo_dlg.h"
#include "document/document_context.h"
#include "platform/resources.h"
#include "win/data_exchange.h"
#include "win/dialog_template.h"

namespace {

using win::ControlKind;
using win::ControlTemplate;

constexpr win::DialogRow kStripTimeLayout{TCaliperStripTimeDlg::kTemplateId, "", "", 72, 14};
constexpr win::ControlRow kStripTime[] = {
    {TCaliperStripTimeDlg::kTextId, ControlKind::kStatic, "", "", 4, 3, 64, 8, win::kSsCenter},
};

constexpr win::DialogRow kAmplitude3Layout{TCaliperAmplitude3Dlg::kTemplateId, "", "", 74, 44};
// The label and value fields start empty and are filled at run time through their ids. Only the
// "ms:" caption is fixed, so it needs no id of its own and takes -1.
constexpr win::ControlRow kAmplitude3[] = {
    {TCaliperAmplitude3Dlg::kFirstLabelId, ControlKind::kStatic, "", "", 4, 3, 24, 8},
    {TCaliperAmplitude3Dlg::kFirstValueId, ControlKind::kStatic, "", "", 30, 3, 40, 8, win::kSsRight},
    {TCaliperAmplitude3Dlg::kSecondLabelId, ControlKind::kStatic, "", "", 4, 13, 24, 8},
    {TCaliperAmplitude3Dlg::kSecondValueId, ControlKind::kStatic, "", "", 30, 13, 40, 8, win::kSsRight},
    {TCaliperAmplitude3Dlg::kThirdLabelId, ControlKind::kStatic, "", "", 4, 23, 24, 8},
    {TCaliperAmplitude3Dlg::kThirdValueId, ControlKind::kStatic, "", "", 30, 23, 40, 8, win::kSsRight},
    {-1, ControlKind::kStatic, "ms:", "ms:", 4, 33, 24, 8},
    {TCaliperAmplitude3Dlg::kTimeId, ControlKind::kStatic, "", "", 30, 33, 40, 8, win::kSsRight},
};

constexpr win::DialogRow kChannelComboLayout{TChannelComboDlg::kTemplateId, "Channels", "Kanäle", 120, 58};
constexpr win::ControlRow kChannelComboControls[] = {
    {-1, ControlKind::kStatic, "&Channel:", "&Kanal:", 7, 9, 40, 8},
    {TChannelComboDlg::kComboId, ControlKind::kComboDropList, "", "", 50, 7, 60, 90},
    {win::kIdOk, ControlKind::kDefPushButton, "OK", "OK", 7, 36, 50, 14},
    {win::kIdCancel, ControlKind::kPushButton, "Cancel", "Abbrechen", 63, 36, 50, 14},
};

// The template of TChannelComboDlg is registered here as well, along with those of the two
// readouts.
constexpr win::DialogEntry kCaliperDialogs[] = {
    {kStripTimeLayout, kStripTime},
    {kAmplitude3Layout, kAmplitude3},
    {kChannelComboLayout, kChannelComboControls},
};

// The units of the online sweep's calibration bars; its channel names are the strip labels'
// (14394 + channel) of the view texts.
constexpr platform::TextRow kCaliperTexts[] = {
    {16003, " s", " s"},
    {16004, " mV", " mV"},
};

}  // namespace

// The object must be given its parent at construction, because the window is created right here
// and not by a later call.
TCaliperStripTimeDlg::TCaliperStripTimeDlg(win::Window* parent) : win::Dialog(kTemplateId, parent) {
  CreateModeless(parent);
}

void TCaliperStripTimeDlg::DoDataExchange(win::DataExchange& dx) { win::DdxText(dx, kTextId, text); }

TCaliperAmplitude3Dlg::TCaliperAmplitude3Dlg(win::Window* parent, std::span<const int32_t> channels)
    : win::Dialog(kTemplateId, parent), channels_(channels.begin(), channels.end()) {
  // An empty list means the channels of the current recording. Either way the numbers are copied,
  // so the caller's span need not outlive this constructor.
  if (channels_.empty()) {
    const std::span<const int32_t> recording = document::Context().g_RecordingChannels.Channels();
    channels_.assign(recording.begin(), recording.end());
  }
  // Must stay after the channels are settled: creating the window runs OnInitDialog, which already
  // reads channels_ for the labels.
  CreateModeless(parent);
}

// The labels are left out because they do not change while the window is open; new values only
// need another exchange.
void TCaliperAmplitude3Dlg::DoDataExchange(win::DataExchange& dx) {
  win::DdxText(dx, kFirstValueId, first_value);
  win::DdxText(dx, kTimeId, time);
  win::DdxText(dx, kSecondValueId, second_value);
  win::DdxText(dx, kThirdValueId, third_value);
}

bool TCaliperAmplitude3Dlg::OnInitDialog() {
  win::Dialog::OnInitDialog();
  // The order matters, as labels and channels are paired by position.
  constexpr int kLabels[] = {kFirstLabelId, kSecondLabelId, kThirdLabelId};
  LabelMeasuredChannels(*this, kLabels, channels_);
  return true;
}

void LabelMeasuredChannels(win::Dialog& dialog, std::span<const int> label_ids,
                           std::span<const int32_t> channels) {
  // Stops at the shorter of the two lists. With two channels the third label stays as the template
  // left it, and channels beyond the last label are ignored.
  for (size_t i = 0; i < label_ids.size() && i < channels.size(); ++i) {
    char text[16];
    // Channels count from 0 but are shown from 1, so channel 0 reads "Ch.1". The longest int takes
    // 11 characters with its sign, which with the prefix and the closing null makes 15 of the 16
    // bytes.
    std::snprintf(text, sizeof text, "Ch.%d", static_cast<int>(channels[i]) + 1);
    dialog.SetDlgItemText(label_ids[i], text);
  }
}

void AddCaliperDialogResources(platform::ResourcePack& pack) {
  pack.AddTexts(kCaliperTexts);
  win::Templates().Add(pack, kCaliperDialogs);
}
