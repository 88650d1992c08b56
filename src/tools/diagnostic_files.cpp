/*
 * Serves two diagnostic commands on the open recording: one writes list files beside it, the other
 * saves it in an older file format. Both first check that a suitable recording is open and report
 * through SayDiagnostic. The old format is chosen by a version number in the shared session, which
 * OldFormatScope changes just for the duration of the save.
 */
#include "tools/diagnostic_files.h"

#include <span>

#include "document/file_version.h"
#include "document/raw_ecg_data.h"
#include "document/zk470_doc.h"
#include "platform/atomic_file_writer.h"
#include "platform/io_error.h"
#include "tools/run_family.h"
#include "tools/tool_texts.h"
#include "views/application_session.h"
#include "win/prompt.h"
#include "win/window.h"

namespace tools {
namespace {

void SayDiagnostic(int id) {
  (void)win::CurrentPrompt().MessageBox(ToolText(id), win::Windows().AppTitle(), win::kMbOk);
}

// Whether the file was written; a list file that cannot be written is skipped silently.
bool WriteListFile(const std::string& path, const std::string& text) {
  try {
    // An error before Commit returns leaves through the handler as false. Empty text is valid and
    // gives an empty file.
    platform::AtomicFileWriter file(path);
    file.Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    file.Commit();
    return true;
  } catch (const platform::IoError&) {
    return false;
  }
}

// Puts the current version back however the save ends.
class OldFormatScope {
 public:
  explicit OldFormatScope(views::ApplicationSession& session) : session_(session) {
    session_.SetFileFormatVersion(document::kOldFormatFileVersion);
  }
  // Sets the current version rather than the one found at the start, so these scopes must not be
  // nested.
  ~OldFormatScope() { session_.SetFileFormatVersion(document::kCurrentFileVersion); }
  OldFormatScope(const OldFormatScope&) = delete;
  OldFormatScope& operator=(const OldFormatScope&) = delete;

 private:
  views::ApplicationSession& session_;
};

}  // namespace

std::string SampleStoreListText(const CZK470Doc& doc) {
  const TRawECGData& store = *doc.GetRawECGData();
  std::string list;
  list += "mDoc->mECGData->mStartTime:" + std::to_string(store.GetStartTime()) + "\n";
  list += "mDoc->mECGData->mEndTime:" + std::to_string(store.GetEndTime()) + "\n";
  // The cast drops any fraction of the rate.
  list += "mDoc->mECGData->mSampleRate:" + std::to_string(static_cast<int>(store.GetSampleRate())) + "\n";
  list += "mDoc->mECGData->mWholeMinutes:" + std::to_string(store.GetWholeMinutes()) + "\n";
  return list;
}

void DumpDocument(CZK470Doc& doc) {
  const std::string& path = doc.GetDocumentPath();
  const std::string& sample_file = doc.GetRawECGData()->GetFileName();
  // A document without a sample file (none open, or a PDF) has nothing to list.
  if (path.empty() || sample_file.empty()) {
    SayDiagnostic(kIdsNoFileOpen);
    return;
  }
  (void)WriteListFile(path + ".lst", {});
  // Only this second file decides whether "Finished" appears; the result of the empty one is
  // ignored.
  if (WriteListFile(sample_file + ".lst", SampleStoreListText(doc))) SayDiagnostic(kIdsDiagnosticFinished);
}

void SaveOldFormat(CZK470Doc& doc) {
  if (doc.GetDocumentPath().empty()) {
    SayDiagnostic(kIdsNoFileOpen);
    return;
  }
  if (doc.GetChannelCount() != 2) {
    SayDiagnostic(kIdsNotTwoChannels);
    return;
  }
  bool saved = false;
  {
    // The block ends the scope before the message below, so the session is back at the current
    // version while the box is open.
    const OldFormatScope old_format(views::Session());
    saved = views::SaveRecording(doc);
  }
  // A failed save has shown the document's own message.
  if (saved) SayDiagnostic(kIdsDiagnosticFinished);
}

}  // namespace tools
