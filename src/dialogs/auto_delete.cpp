/*
 * Deletes old recordings when the setting asks for it, with a modal wait dialog around the work,
 * and then reports the failures.
 */
#include "dialogs/auto_delete.h"

#include <string>
#include <vector>

#include "common/dialogs/text_view_dlg.h"
#include "dialogs/wait_dlgs.h"
#include "document/document_strings.h"
#include "document/zk470_doc.h"

void RunAutoDelete(CZK470Doc& doc, win::Window* parent) {
  if (!doc.IsAutoDeleteOn()) return;
  std::vector<std::string> failures;
  // The work fills failures by reference, so the list may be read only after DoModal has returned.
  TWorkWaitDlg wait([&] { failures = doc.AutoDeleteOldRecordings(); }, parent);
  (void)wait.DoModal();
  // Shown here, on the user-interface thread, once the worker has ended.
  if (failures.empty()) return;
  TTextViewDlg view(failures, document::DocString(document::strings::kUndeletedFilesTitle), false, parent);
  (void)view.DoModal();
}
