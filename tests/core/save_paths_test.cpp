// Every way a command writes the open recording first lets the analysis follow up the edits: a
// relabel still pending reaches the saved template classes, whichever path saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

#include "core/app_fixture.h"
#include "core/core_command_ids.h"
#include "core/mail_program.h"
#include "dialogs/auto_close_notice_dlg.h"
#include "document/beat_class.h"
#include "document/coded_list.h"
#include "document/event_list.h"
#include "document/patient_data.h"
#include "document/qrs_list.h"
#include "document/recording_data.h"
#include "document/template_class_entry.h"
#include "document/template_list.h"
#include "document/zk470_doc.h"
#include "support/test_recordings.h"
#include "tools/run_family.h"
#include "views/application_session.h"
#include "win/command_target.h"
#include "win/messages.h"
#include "win/prompt.h"
#include "win/window.h"

namespace coretest {
namespace {

namespace fs = std::filesystem;

// A mail program that takes every mail.
class TakingMail : public MailProgram {
 public:
  MailResult Send(const MailMessage&) override { return {MailOutcome::kHandedOver, {}}; }
};

class SavePathsTest : public AppTest {
 protected:
  // A filed normal beat relabelled VES by hand, its template class left for the analysis; the
  // beat's index.
  int RelabelFiledNormalBeat() {
    CZK470Doc& doc = Doc();
    const TTemplateList& filed =
        doc.GetRecordingData().TemplateClasses(TTemplateClassEntry::kFamilyNormal)[0];
    EXPECT_GT(filed.GetSize(), 0);
    const int beat = filed.GetAt(0).GetBeatIndex();
    TQRSList& beats = doc.GetQRSList();
    doc.GetPendingRelabels().push_back({beats.GetAt(beat), beat, document::kUndoChanged});
    beats.SetClass(beat, kClassVES);
    doc.SetModifiedFlag(true);
    return beat;
  }

  // The family whose saved template classes hold the beat; -1 when none does.
  int SavedFamilyOf(const fs::path& qrs, int beat) {
    TPatientData patient(clock_);
    TRecordingData recording(clock_);
    TQRSList beats;
    TEventList events;
    CZK470Doc::ReadRecordingFile(qrs.string(), patient, recording, beats, events);
    for (int family : TTemplateClassEntry::kFamilies)
      for (const TTemplateList& list : recording.TemplateClasses(family))
        for (const TTemplate& member : list.Elements())
          if (member.GetBeatIndex() == beat) return family;
    return -1;
  }
};

TEST_F(SavePathsTest, EverySaveWritesTheRelabelsTheAnalysisCarriedOut) {
  struct Case {
    const char* name;
    std::function<void()> save;
  };
  const fs::path other = MakeSyntheticRecording(Folder("other") / "00009", 2);
  // Yes to the save question. The recording has no report, so closing it asks nothing about
  // finalizing it and the file keeps its name.
  const auto answer = [this](std::initializer_list<int> answers) {
    for (int a : answers) prompt_.QueueAnswer(a);
  };
  const Case cases[] = {
      {"File Save", [this] { (void)win::ExecuteCommand(Frame(), cmd::kFileSave); }},
      {"File Close, Yes",
       [&] {
         answer({win::kIdYes});
         (void)win::ExecuteCommand(Frame(), cmd::kFileClose);
       }},
      {"another recording opened, Yes",
       [&] {
         answer({win::kIdYes});
         (void)views::Session().OpenDocumentFile(other.string());
       }},
      {"a tool that empties the document, Yes",
       [&] {
         answer({win::kIdYes});
         (void)tools::ResetDocument(Doc());
       }},
      {"the recording mailed",
       [this] {
         TakingMail mail;
         SendRecordingByMail(Doc(), mail);
       }},
      {"the main window closed, Yes",
       [&] {
         answer({win::kIdYes});
         Frame().SendMessage(win::kWmClose, 0, 0);
       }},
  };
  // The notice that the recording was saved goes at once.
  on_idle_ = [](win::Window* modal) {
    auto* notice = dynamic_cast<TAutoCloseNoticeDlg*>(modal);
    if (notice == nullptr) return false;
    notice->EndDialog(win::kIdOk);
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path qrs = MakeAnalysedRecording(Folder(std::string("rec ") + c.name) / "00001", 2, 2);
    ASSERT_TRUE(Start({qrs.string()}));
    Pump();
    const int beat = RelabelFiledNormalBeat();
    ASSERT_EQ(SavedFamilyOf(qrs, beat), TTemplateClassEntry::kFamilyNormal);

    c.save();
    Pump();
    ASSERT_TRUE(fs::exists(qrs));
    EXPECT_EQ(SavedFamilyOf(qrs, beat), TTemplateClassEntry::kFamilyVES);
    app_.reset();
    ResetProcessState();
    win::Windows().SetClock(&clock_);
    win::Windows().SetModalIdleHandler([this](win::Window* modal) { return Idle(modal); });
  }
}

}  // namespace
}  // namespace coretest
