/*
 * Builds the readout window for each kind of caliper and hides the dialog's type behind
 * CCaliperReadout. CreateCaliperReadout makes the dialog and pairs it with an ordered list of its
 * text members. SetValues fills those members by position and UpdateData then brings them to the
 * controls, so a caller must use both, in that order. If the dialog has no window, the caller gets
 * nullptr instead of a readout.
 */
#include "views/caliper_readout.h"

#include <utility>
#include <vector>

#include "dialogs/caliper_dlgs.h"
#include "dialogs/small_value_dlgs.h"
#include "dialogs/st_dlgs.h"
#include "views/window_area.h"

namespace {

// One readout dialog and the members its values go to, in the kind's order.
template <typename Dlg>
class CaliperReadoutDialog : public CCaliperReadout {
 public:
  using Members = std::vector<std::string Dlg::*>;

  // Takes over the dialog, so its window lives as long as this readout.
  CaliperReadoutDialog(std::unique_ptr<Dlg> dialog, Members members)
      : dialog_(std::move(dialog)), members_(std::move(members)) {}

  win::Window& GetWindow() override { return *dialog_; }
  // Surplus values are dropped, and members without a value keep their text: two values for a list
  // of three leave the third as it was.
  void SetValues(std::span<const std::string> values) override {
    for (size_t i = 0; i < values.size() && i < members_.size(); ++i) (*dialog_).*members_[i] = values[i];
  }
  // False is the direction from members to controls.
  void UpdateData() override { dialog_->UpdateData(false); }

 private:
  std::unique_ptr<Dlg> dialog_;
  Members members_;
};

template <typename Dlg>
std::unique_ptr<CCaliperReadout> MakeCaliperReadoutDialog(
    std::unique_ptr<Dlg> dialog, typename CaliperReadoutDialog<Dlg>::Members members) {
  // Checked before wrapping, so a finished readout starts with an existing window. A failed dialog
  // is destroyed on return.
  if (!dialog->IsWindow()) return nullptr;
  return std::make_unique<CaliperReadoutDialog<Dlg>>(std::move(dialog), std::move(members));
}

}  // namespace

std::unique_ptr<CCaliperReadout> CreateCaliperReadout(CaliperReadoutKind kind, win::Window* host,
                                                      std::span<const int32_t> channels) {
  switch (kind) {
    case CaliperReadoutKind::kAmplitude2: {
      auto dialog = std::make_unique<TCaliperAmplitude2Dlg>(host);
      // The values are those of the strip's channels: the labels name them, not the display choice.
      if (!channels.empty()) {
        constexpr int kLabels[] = {TCaliperAmplitude2Dlg::kFirstLabelId,
                                   TCaliperAmplitude2Dlg::kSecondLabelId};
        // Labels are controls of the dialog and can be set only once its window exists; without
        // one, the call below returns nullptr.
        if (dialog->IsWindow()) LabelMeasuredChannels(*dialog, kLabels, channels);
      }
      // The order of this list is the order in which the caliper must pass its values: both
      // amplitudes, then the time.
      return MakeCaliperReadoutDialog(
          std::move(dialog), {&TCaliperAmplitude2Dlg::first_value, &TCaliperAmplitude2Dlg::second_value,
                              &TCaliperAmplitude2Dlg::time});
    }
    case CaliperReadoutKind::kAmplitude3:
      return MakeCaliperReadoutDialog(
          std::make_unique<TCaliperAmplitude3Dlg>(host, channels),
          {&TCaliperAmplitude3Dlg::first_value, &TCaliperAmplitude3Dlg::second_value,
           &TCaliperAmplitude3Dlg::third_value, &TCaliperAmplitude3Dlg::time});
    case CaliperReadoutKind::kStripTime:
      return MakeCaliperReadoutDialog(std::make_unique<TCaliperStripTimeDlg>(host),
                                      {&TCaliperStripTimeDlg::text});
    case CaliperReadoutKind::kHRValues:
      return MakeCaliperReadoutDialog(
          std::make_unique<TCaliperHRValuesDlg>(host),
          {&TCaliperHRValuesDlg::first, &TCaliperHRValuesDlg::second, &TCaliperHRValuesDlg::third});
    case CaliperReadoutKind::kTime:
      return MakeCaliperReadoutDialog(std::make_unique<TCaliperTimeDlg>(host), {&TCaliperTimeDlg::text});
    case CaliperReadoutKind::kSTValues: {
      // The trend window's document greys the rows of ST channels not analysed.
      const auto* window = dynamic_cast<const CAreaWnd*>(host);
      return MakeCaliperReadoutDialog(
          std::make_unique<TSTValuesDlg>(host, window != nullptr ? window->GetDocument() : nullptr),
          {&TSTValuesDlg::level0, &TSTValuesDlg::level1, &TSTValuesDlg::slope0, &TSTValuesDlg::slope1});
    }
  }
  // Reached only for a value outside the listed kinds.
  return nullptr;
}
