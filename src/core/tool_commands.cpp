/*
 * Drives the tool commands from one table that says when an entry is enabled, whether the
 * recording is closed first and which resources are current while it runs. AddToolCommands
 * registers two closures for each entry. One fetches the document, looks up the handler and goes
 * through RunToolCommand; the other hands the document to UpdateToolCommand, which applies the
 * entry's rule.
 */
#include "core/tool_commands.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/core_command_ids.h"
#include "document/display_mode.h"
#include "document/raw_ecg_data.h"
#include "document/zk470_doc.h"
#include "platform/ids.h"
#include "platform/resources.h"
#include "tools/run_family.h"
#include "win/command_target.h"

namespace {

using enum ToolRule;

// The columns are id, rule, own_resources and resets_document; a row without the fourth gets
// false. FindToolCommand takes the first row with a matching id, so a second row with the same id
// would not be found.
constexpr ToolCommand kToolCommands[] = {
    {cmd::kValidationBatchAHA, kUnlessMonitorOrPdf, false},
    {cmd::kValidationBatchMIT, kUnlessMonitorOrPdf, false},
    {cmd::kValidationBatchESC, kUnlessMonitorOrPdf, false},
    {cmd::kBatchAnalysis, kUnlessMonitorOrPdf, false},
    {cmd::kRecorderTest, kUnlessMonitorOrPdf, true, true},
    {cmd::kZK131Test, kUnlessMonitorOrPdf, true, true},
    {cmd::kUsbTest, kUnlessMonitorOrPdf, true},
    {cmd::kDumpDocument, kRecordingShown, false},
    {cmd::kSpareDiagnosticTool, kNoRule, false},
    {cmd::kSaveOldFormat, kRecordingShown, false},
    {cmd::kExportBin, kRecordingShown, true},
    {cmd::kSpareExportTool, kUnlessMonitorOrPdf, false},
    {cmd::kSpareTestDataTool, kNoRule, false},
    {cmd::kRawDataTest, kUnlessMonitorOrPdf, true, true},
    {cmd::kWriteRecordingRawFile, kNewFormatRecording, true},
    {cmd::kSpareRawImageTool, kNoRule, false},
    {cmd::kSpareFileCheckTool, kNoRule, false},
    {cmd::kDiscardAnalysis, kRecordingShown, false},
    {cmd::kImportAhaFiles, kUnlessMonitorOrPdf, false},
    {cmd::kSpareImportTool, kNoRule, false},
    {cmd::kSpareBeatTool, kRecordingWithBeats, false},
    {cmd::kSpareRepairTool, kNoRule, false},
    {cmd::kRepairFiles, kUnlessMonitorOrPdf, false},
    {cmd::kImportKEKGFiles, kUnlessMonitorOrPdf, false},
    {cmd::kExportBinMultiple, kUnlessMonitorOrPdf, false},
    {cmd::kExportRRMultiple, kUnlessMonitorOrPdf, false},
    {cmd::kCheckRawFile, kUnlessMonitorOrPdf, false},
    {cmd::kCheckCmpFile, kUnlessMonitorOrPdf, false},
    {cmd::kConvertAhaSignalFile, kUnlessMonitorOrPdf, false},
    {cmd::kSpareSignalFileTool, kNoRule, false},
    {cmd::kSpareLastTool, kNoRule, false},
};

// The sample store's code of the new compressed format.
constexpr int kNewCompressedFormat = 2;

// Lists the modes that show no recording, so a display mode added later counts as a recording
// unless it is named here.
bool RecordingShown(DisplayMode mode) {
  return mode != DisplayMode::kNone && mode != DisplayMode::kOnlineEcg && mode != DisplayMode::kPdf;
}

}  // namespace

std::span<const ToolCommand> ToolCommands() { return kToolCommands; }

const ToolCommand* FindToolCommand(int id) {
  const auto* found = std::find_if(std::begin(kToolCommands), std::end(kToolCommands),
                                   [id](const ToolCommand& command) { return command.id == id; });
  return found != std::end(kToolCommands) ? found : nullptr;
}

void UpdateToolCommand(const ToolCommand& command, const CZK470Doc* doc, win::CmdUI& ui) {
  // No document counts as kNone, which disables the recording rules below.
  const DisplayMode mode = doc != nullptr ? doc->GetDisplayMode() : DisplayMode::kNone;
  switch (command.rule) {
    case kNoRule:
      return;
    case kUnlessMonitorOrPdf:
      // kNone passes this test, so these commands can be chosen on the start screen.
      ui.Enable(mode != DisplayMode::kOnlineEcg && mode != DisplayMode::kPdf);
      return;
    case kRecordingShown:
      ui.Enable(RecordingShown(mode));
      return;
    case kNewFormatRecording: {
      // A recording without sample data leaves the command disabled.
      const TRawECGData* samples = doc != nullptr ? doc->GetRawECGData() : nullptr;
      ui.Enable(RecordingShown(mode) && samples != nullptr &&
                samples->GetCompressedFormat() == kNewCompressedFormat);
      return;
    }
    case kRecordingWithBeats:
      // doc needs no test of its own: when it is nullptr, mode is kNone and the condition stops
      // before doc is used.
      ui.Enable(RecordingShown(mode) && doc->GetQRSList().GetSize() > 0);
      return;
  }
}

void RunToolCommand(const ToolCommand& command, CZK470Doc* doc, const std::function<void()>& handler) {
  // Tested before the reset, so that a command with nothing to do does not close the recording.
  if (!handler) return;
  // When ResetDocument returns false the command ends here. The handler was already bound to doc,
  // so the reset must keep that same document object alive.
  if (command.resets_document && doc != nullptr && !tools::ResetDocument(*doc)) return;
  // The optional lets the switch depend on the command and still last until the function ends. A
  // guard declared inside the if would be gone before handler() runs.
  std::optional<platform::ScopedExeResources> own_resources;
  if (command.own_resources) own_resources.emplace();
  handler();
}

void AddToolCommands(const ToolCommandRegistrar& registrar, win::Window* frame,
                     std::function<CZK470Doc*()> active_document, ToolHandlerLookup lookup) {
  for (const ToolCommand& command : kToolCommands) {
    // command refers to the table entry itself, which outlives the loop. With a loop variable held
    // by value, the captured reference would dangle.
    registrar.add_command(command.id, [&command, frame, active_document, lookup] {
      // Fetched once, so that the lookup and the reset work on the same document.
      CZK470Doc* doc = active_document();
      RunToolCommand(command, doc, lookup(command.id, frame, doc));
    });
    registrar.add_update(command.id, [&command, active_document](win::CmdUI& ui) {
      UpdateToolCommand(command, active_document(), ui);
    });
  }
}
