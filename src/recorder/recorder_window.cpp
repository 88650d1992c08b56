/*
 * Links the menu, the amplitude toolbar and the timer to the areas below the recorder window. The
 * constructor registers a handler and an enable rule for each command, and the handlers send their
 * work down through the window's config node. The amplitude step is not held in the window but in
 * the document's settings, so the buttons' enabled state and the handlers read the same value.
 */
#include "recorder/recorder_window.h"

#include "document/profile_keys.h"
#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "views/text_toolbar.h"
#include "win/toolbar_window.h"

namespace {

// The monitor's commands of the menu, passed down unchanged.
constexpr int kRecorderCommands[] = {32772, 32793, 32794, 32795, 32796, 32797,
                                     32798, 32799, 32800, 32811, 32812, 32813};

// The ids must be ones the constructor registers with AddCommand, since the buttons act through
// those handlers.
constexpr win::TextToolBarWindow::ButtonText kToolBarTexts[] = {
    {CRecorderWnd::kAmplitudeUp, "A+"},
    {CRecorderWnd::kAmplitudeDown, "A-"},
};

}  // namespace

std::unique_ptr<CAreaWnd> CRecorderWindowConfig::CreateWindow(CZK470Doc* document) {
  return std::make_unique<CRecorderWnd>(this, document);
}

CRecorderWnd::CRecorderWnd(CWindowAreaConfig* config, CZK470Doc* document) : CAreaWnd(config, document) {
  // The id is captured by value, so each handler keeps its own number after the loop moves on.
  for (const int id : kRecorderCommands) {
    AddCommand(id, [this, id] {
      if (GetConfig() != nullptr) GetConfig()->BroadcastAll(static_cast<uint32_t>(id), 0, 0);
    });
    AddUpdate(id, [](win::CmdUI& ui) { ui.Enable(true); });
  }
  // The handler repeats the test of the enable rule, so a command arriving while its button is
  // disabled cannot push the step past 1. From step 0, A+ stores 1; a second A+ does nothing.
  AddCommand(kAmplitudeUp, [this] {
    if (GetAmplitudeStep() <= 0) StepAmplitude(1);
  });
  AddUpdate(kAmplitudeUp, [this](win::CmdUI& ui) { ui.Enable(GetAmplitudeStep() <= 0); });
  // Mirror of A+: from step 1 it stores 0, and at 0 it does nothing.
  AddCommand(kAmplitudeDown, [this] {
    if (GetAmplitudeStep() > 0) StepAmplitude(-1);
  });
  AddUpdate(kAmplitudeDown, [this](win::CmdUI& ui) { ui.Enable(GetAmplitudeStep() > 0); });
}

int CRecorderWnd::GetAmplitudeStep() const {
  // Without a document the step reads as 1, which keeps A+ disabled.
  return GetDocument() != nullptr ? GetDocument()->GetSettings().Int(SettingKey::kResRealTimeAmplitude) : 1;
}

void CRecorderWnd::StepAmplitude(int delta) {
  if (GetDocument() == nullptr) return;
  // Stored before the broadcast, so an area that reads the setting on receiving the message finds
  // the new step.
  GetDocument()->GetSettings().SetInt(SettingKey::kResRealTimeAmplitude, GetAmplitudeStep() + delta);
  if (GetConfig() != nullptr)
    GetConfig()->BroadcastAll(static_cast<uint32_t>(delta > 0 ? kAmplitudeUp : kAmplitudeDown), 0, 0);
}

void CRecorderWnd::OnTimer(uintptr_t id) {
  CAreaWnd::OnTimer(id);
  // Unlike the menu commands, which go to all areas, a tick stops at the first one that handles
  // it; the timer id travels as the first parameter.
  if (GetConfig() != nullptr) GetConfig()->BroadcastUntilHandled(kAreaTimerMessage, id, 0);
}

std::unique_ptr<win::Window> CRecorderWnd::CreateToolBar(CAreaFrameWnd& frame, uint32_t*, int* dock_bar) {
  // The bar's tips and caption are the program's own resources, each tip the string of its command.
  const platform::ScopedExeResources own_resources;
  // The caption is loaded here, while the tips are passed as a function that turns a command id
  // into its string.
  return CreateTextToolBar(frame, *this,
                           {.rows = kToolBarTexts,
                            .bar_id = kToolBarResource,
                            .title = platform::LoadString(kToolBarCaptionString),
                            .tip_of = platform::LoadString},
                           dock_bar);
}
