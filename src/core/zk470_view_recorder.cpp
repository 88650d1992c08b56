/*
 * Ties the view's recorder, tape and raw import commands to the free functions that carry them
 * out. The command handlers hand over the view itself, while the update handlers look at Doc() on
 * each call, so no enabled state is kept here that could go stale.
 */
#include "core/core_command_ids.h"
#include "core/raw_import_commands.h"
#include "core/read_recorder_command.h"
#include "core/read_tape_command.h"
#include "core/zk470_view.h"
#include "document/zk470_doc.h"
#include "platform/ids.h"

void CZK470View::AddRecorderCommands() {
  AddCommand(cmd::kReadRecorder, [this] { RunReadRecorderCommand(*this); });
  // This updater passes on the whole CmdUI instead of one flag, so the called function decides
  // what is set on the entry.
  AddUpdate(cmd::kReadRecorder, [this](win::CmdUI& ui) { UpdateReadRecorderCommand(Doc(), ui); });
  AddCommand(cmd::kReadTape, [this] { RunReadTapeCommand(*this); });
  AddUpdate(cmd::kReadTape, [this](win::CmdUI& ui) { ui.Enable(IsReadTapeEnabled(Doc())); });
  AddCommand(cmd::kImportRawFile, [this] { RunImportRawFileCommand(*this); });
  AddUpdate(cmd::kImportRawFile, [this](win::CmdUI& ui) { ui.Enable(IsRawImportEnabled(Doc())); });
  AddCommand(cmd::kImportRawFiles, [this] { RunImportRawFilesCommand(*this); });
  AddUpdate(cmd::kImportRawFiles, [this](win::CmdUI& ui) { ui.Enable(IsRawImportEnabled(Doc())); });
  // The image of the open recording (33044) is one of the main frame's tool commands.
  AddCommand(cmd::kSpareRecorderEntry, [] {});
  AddCommand(cmd::kSpareRawImportEntry, [] {});
  AddUpdate(cmd::kSpareRawImportEntry, [](win::CmdUI& ui) { ui.Enable(false); });
}
