/*
 * Checks the caliper readout windows and the dialog for choosing channels. Readouts exist as
 * windows as soon as they are constructed: values are set on them and become visible only after an
 * UpdateData call, either on the dialog itself or through the CCaliperReadout interface that
 * CreateCaliperReadout returns. The channel choice is modal, so its steps are queued with
 * DriveModal before DoModal, and the chosen code is read from the dialog object afterwards.
 * Channel labels depend on the shared document context, which the label test fills before it
 * creates a readout.
 */
#include "dialogs/caliper_dlgs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/channel_combo_dlg.h"
#include "dialogs/small_value_dlgs.h"
#include "dialogs/st_dlgs.h"
#include "document/document_context.h"
#include "platform/resources.h"
#include "views/caliper_readout.h"
#include "win/win_fixture.h"

namespace {

using win::testing_support::WinTest;

// The resources of three dialog groups are registered before a test creates a window. The main
// window serves as the owner passed to the readouts and is destroyed before the base teardown.
class CaliperDialogsTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    AddCaliperDialogResources(platform::Resources().ExePack());
    AddSTDialogResources(platform::Resources().ExePack());
    AddSmallValueDialogResources(platform::Resources().ExePack());
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
  }
  void TearDown() override {
    main_.DestroyWindow();
    WinTest::TearDown();
  }

  win::Window main_;
};

TEST_F(CaliperDialogsTest, ReadoutsAreMadeAtOnceAndShowWhatTheCaliperWrites) {
  TCaliperStripTimeDlg time(&main_);
  EXPECT_TRUE(time.IsWindow());
  EXPECT_EQ(time.GetOwner(), &main_);
  EXPECT_EQ(time.GetDlgItemText(TCaliperStripTimeDlg::kTextId), "");
  time.text = "10:35:00";
  // Passing false copies from the members to the controls. Setting the member alone leaves the
  // control unchanged, so this call has to follow each change that should be seen.
  time.UpdateData(false);
  EXPECT_EQ(time.GetDlgItemText(TCaliperStripTimeDlg::kTextId), "10:35:00");

  const int32_t measured[] = {0, 2, 1};
  TCaliperAmplitude3Dlg amplitude(&main_, measured);
  ASSERT_TRUE(amplitude.IsWindow());
  EXPECT_EQ(amplitude.GetDlgItemText(TCaliperAmplitude3Dlg::kFirstValueId), "");
  amplitude.first_value = "1.25";
  amplitude.second_value = "-0.40";
  amplitude.third_value = "40.00";
  amplitude.time = "-120";
  amplitude.UpdateData(false);
  EXPECT_EQ(amplitude.GetDlgItemText(TCaliperAmplitude3Dlg::kFirstValueId), "1.25");
  EXPECT_EQ(amplitude.GetDlgItemText(TCaliperAmplitude3Dlg::kSecondValueId), "-0.40");
  EXPECT_EQ(amplitude.GetDlgItemText(TCaliperAmplitude3Dlg::kThirdValueId), "40.00");
  EXPECT_EQ(amplitude.GetDlgItemText(TCaliperAmplitude3Dlg::kTimeId), "-120");
}

// The values are the strip's channels; the labels must name them, whatever the display choice.
TEST_F(CaliperDialogsTest, AmplitudeLabelsNameTheChannelsMeasured) {
  // The display choice deliberately disagrees with the measured channels. In the first case,
  // channels 0 and 2 must give "Ch.1" and "Ch.3", the index plus one; labels taken from the
  // display list {1, 0} would read "Ch.2" and "Ch.1".
  document::Context().g_DisplayChannels.count = 2;
  document::Context().g_DisplayChannels.channels = {1, 0, 2};
  document::Context().g_RecordingChannels.count = 3;
  document::Context().g_RecordingChannels.channels = {0, 2, 1};

  struct Case {
    const char* name;
    CaliperReadoutKind kind;
    std::vector<int32_t> channels;
    std::vector<int> labels;
    std::vector<std::string> want;
  };
  const Case kCases[] = {
      {"two channels 0 and 2",
       CaliperReadoutKind::kAmplitude2,
       {0, 2},
       {TCaliperAmplitude2Dlg::kFirstLabelId, TCaliperAmplitude2Dlg::kSecondLabelId},
       {"Ch.1", "Ch.3"}},
      {"three channels",
       CaliperReadoutKind::kAmplitude3,
       {0, 2, 1},
       {TCaliperAmplitude3Dlg::kFirstLabelId, TCaliperAmplitude3Dlg::kSecondLabelId,
        TCaliperAmplitude3Dlg::kThirdLabelId},
       {"Ch.1", "Ch.3", "Ch.2"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CCaliperReadout> readout = CreateCaliperReadout(c.kind, &main_, c.channels);
    ASSERT_NE(readout, nullptr);
    // Casting to a reference throws if the readout's window is not a dialog, so the test fails
    // here rather than going on with a null pointer.
    auto& dialog = dynamic_cast<win::Dialog&>(readout->GetWindow());
    EXPECT_EQ(dialog.TemplateId(), c.kind == CaliperReadoutKind::kAmplitude2 ? 273 : 30747);
    for (size_t i = 0; i < c.labels.size(); ++i) EXPECT_EQ(dialog.GetDlgItemText(c.labels[i]), c.want[i]);
  }

  // Without a list the three-channel readout names the recording's channels.
  TCaliperAmplitude3Dlg recording(&main_);
  // The recording list is {0, 2, 1}, so its second entry, channel 2, gives "Ch.3". The display
  // list has channel 0 in that place and would give "Ch.1".
  EXPECT_EQ(recording.GetDlgItemText(TCaliperAmplitude3Dlg::kSecondLabelId), "Ch.3");
}

TEST_F(CaliperDialogsTest, ReadoutWritesTheValuesInTheKindsOrder) {
  struct Case {
    const char* name;
    CaliperReadoutKind kind;
    std::vector<int> ids;
  };
  const Case kCases[] = {
      {"amplitude 2",
       CaliperReadoutKind::kAmplitude2,
       {TCaliperAmplitude2Dlg::kFirstValueId, TCaliperAmplitude2Dlg::kSecondValueId,
        TCaliperAmplitude2Dlg::kTimeId}},
      {"amplitude 3",
       CaliperReadoutKind::kAmplitude3,
       {TCaliperAmplitude3Dlg::kFirstValueId, TCaliperAmplitude3Dlg::kSecondValueId,
        TCaliperAmplitude3Dlg::kThirdValueId, TCaliperAmplitude3Dlg::kTimeId}},
      {"strip time", CaliperReadoutKind::kStripTime, {TCaliperStripTimeDlg::kTextId}},
      {"heart rate: mean, minimum, maximum",
       CaliperReadoutKind::kHRValues,
       {TCaliperHRValuesDlg::kFirstId, TCaliperHRValuesDlg::kSecondId, TCaliperHRValuesDlg::kThirdId}},
      {"clock time", CaliperReadoutKind::kTime, {TCaliperTimeDlg::kTextId}},
      {"ST: the trend's rows level 1, level 2, slope 1, slope 2",
       CaliperReadoutKind::kSTValues,
       {TSTValuesDlg::kLevel0Id, TSTValuesDlg::kLevel1Id, TSTValuesDlg::kSlope0Id, TSTValuesDlg::kSlope1Id}},
  };
  // There are enough values for the kinds with four controls. Kinds with fewer show the leading
  // ones: strip time gets just "a", the heart rate readout "a", "b" and "c". The distinct letters
  // reveal any swapped controls.
  const std::vector<std::string> values = {"a", "b", "c", "d"};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CCaliperReadout> readout = CreateCaliperReadout(c.kind, &main_, {});
    ASSERT_NE(readout, nullptr);
    readout->SetValues(values);
    readout->UpdateData();
    auto& dialog = dynamic_cast<win::Dialog&>(readout->GetWindow());
    for (size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(dialog.GetDlgItemText(c.ids[i]), values[i]);
  }
}

TEST_F(CaliperDialogsTest, ChannelChoiceListsTheCodesTheChannelCountAllows) {
  struct Case {
    const char* name;
    int code;
    int channels;
    bool allow_all;
    std::vector<std::string> entries;
    int want_selection;
    int want_code;  // after OK without a change
  };
  // With three channels, list position and code differ: "3" stands at index 2 but has code 3,
  // while "1+2" stands at index 3 and has code 2. A code the list does not offer is replaced:
  // without the "1+2+3" entry, 6 becomes 5, the last entry "1+3", and with two channels 6 becomes
  // 2, "1+2".
  const Case kCases[] = {
      {"two channels", 1, 2, false, {"1", "2", "1+2"}, 1, 1},
      {"code 6 with two channels selects 1+2", 6, 2, true, {"1", "2", "1+2"}, 2, 2},
      {"channel 3 is the third entry", 3, 3, true, {"1", "2", "3", "1+2", "2+3", "1+3", "1+2+3"}, 2, 3},
      {"three without all: 6 becomes 5", 6, 3, false, {"1", "2", "3", "1+2", "2+3", "1+3"}, 5, 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TChannelComboDlg dialog(c.code, c.channels, c.allow_all, "View channels");
    std::vector<std::string> shown;
    int selection = -1;
    std::string caption;
    DriveModal({[&](win::Window* modal) {
      auto* combo = dialog.Item<win::ComboBox>(TChannelComboDlg::kComboId);
      ASSERT_NE(combo, nullptr);
      for (int i = 0; i < combo->GetCount(); ++i) shown.push_back(combo->GetLBText(i));
      selection = combo->GetCurSel();
      caption = modal->GetWindowText();
      // OK is pressed without touching the list, so channel_code afterwards shows that a replaced
      // code is written back, not merely displayed.
      modal->SendMessage(win::kWmCommand, win::kIdOk);
    }});
    EXPECT_EQ(dialog.DoModal(), win::kIdOk);
    EXPECT_EQ(shown, c.entries);
    EXPECT_EQ(selection, c.want_selection);
    EXPECT_EQ(caption, "View channels");
    EXPECT_EQ(dialog.channel_code, c.want_code);
  }
}

TEST_F(CaliperDialogsTest, ChannelChoiceTakesTheChosenEntryOnOkOnly) {
  // The result of the dialog and the code it holds afterwards.
  const auto choose = [&](int entry, int button) {
    // Starts from code 0 with all seven entries on offer, so any other code afterwards must come
    // from the selection made in the step.
    TChannelComboDlg dialog(0, 3, true, "Channels");
    dialog.SetParentWindow(&main_);
    DriveModal({[&, entry, button](win::Window* modal) {
      auto* combo = dynamic_cast<win::ComboBox*>(modal->GetDlgItem(TChannelComboDlg::kComboId));
      ASSERT_NE(combo, nullptr);
      combo->SelectFromUser(entry);
      modal->SendMessage(win::kWmCommand, static_cast<win::WParam>(button));
    }});
    const int result = dialog.DoModal();
    // The dialog ends with this lambda, so its result and code are returned together by value.
    return std::pair{result, dialog.channel_code};
  };
  EXPECT_EQ(choose(4, win::kIdOk), std::pair(win::kIdOk, 4)) << "\"2+3\"";
  EXPECT_EQ(choose(3, win::kIdOk), std::pair(win::kIdOk, 2)) << "\"1+2\"";
  // Entry 4 would give code 4 on OK; the 0 shows that Cancel drops the selection.
  EXPECT_EQ(choose(4, win::kIdCancel), std::pair(win::kIdCancel, 0));

  // The one-window constructor: code 0 of two channels.
  TChannelComboDlg plain(&main_);
  EXPECT_EQ(plain.channel_code, 0);
}

}  // namespace
