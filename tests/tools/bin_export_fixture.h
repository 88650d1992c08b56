#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/context_guard.h"
#include "document/document_host.h"
#include "document/file_version.h"
#include "document/qrs_complex.h"
#include "document/qrs_list.h"
#include "document/record_format.h"
#include "document/zk470_doc.h"
#include "platform/clock.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "support/cmp_writer.h"
#include "support/test_files.h"
#include "tools/run_family.h"
#include "tools/tool_dialog_answers.h"
#include "tools/tool_texts.h"
#include "views/application_session.h"
#include "win/win_fixture.h"

namespace toolstest {

struct Names {
  std::string first;
  std::string last;
};

struct Beat {
  int32_t position;
  uint8_t beat_class;
};

// A headless program around one document without user interface: its data directory in a temp
// folder, a main window for the progress windows, and the application session the commands use,
// with the picker ticking what the test sets and the result list kept for a look.
class ToolDocTest : public win::testing_support::WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    tools::AddToolTextResources(platform::Resources().ExePack());
    temp_ = std::make_unique<testsupport::TempFolder>("export_tools");
    data_ = temp_->Path() / "data";
    std::filesystem::create_directories(data_);
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
    doc_ = MakeDoc();
    doc_->SetHost(&host_);
    answers_.Install();
  }

  void TearDown() override {
    doc_.reset();
    main_.DestroyWindow();
    temp_.reset();
    WinTest::TearDown();
  }

  std::unique_ptr<CZK470Doc> MakeDoc() {
    SettingsDefaults defaults;
    defaults.home = temp_->Path().string();
    auto doc = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_, defaults);
    doc->SetDataDirectory(data_.string());
    return doc;
  }

  // Saves base.QRS in the data directory for the sample file already beside it, with these names,
  // start and beats; returns its path.
  std::string WriteQrs(const std::string& base, const Names& names, const platform::LocalDateTime& start,
                       const std::vector<Beat>& beats = {}, bool analysed = false) {
    const std::unique_ptr<CZK470Doc> writer = MakeDoc();
    // An analysed recording has its analysis settings; the first pause limit will do.
    if (analysed) writer->GetRecordingData().pause_threshold = 0;
    writer->GetPatientData().first_name = names.first;
    writer->GetPatientData().surname = names.last;
    writer->GetRecordingData().start_date = document::OleDateOnly(start);
    writer->GetRecordingData().start_time = document::OleTimeOnly(start);
    for (const Beat& beat : beats)
      writer->GetQRSList().Append(TQRSComplex(beat.position, beat.beat_class, '!'));
    const std::string qrs = (data_ / (base + ".QRS")).string();
    EXPECT_TRUE(writer->OnSaveDocument(qrs));
    return qrs;
  }

  // A two-channel recording of that many minutes in a sparse word-pair file (every sample 0), so
  // that a day costs no disk space and no decoding.
  std::string WriteSparseRecording(const std::string& base, int minutes, const Names& names = {},
                                   const platform::LocalDateTime& start = {2004, 5, 3, 9, 15, 0, 0},
                                   bool analysed = false) {
    const std::filesystem::path kzc = data_ / (base + ".KZC");
    { std::ofstream(kzc, std::ios::binary); }
    std::filesystem::resize_file(kzc, static_cast<uintmax_t>(minutes) * 30000);
    return WriteQrs(base, names, start, {}, analysed);
  }

  // A new-format compressed recording with a different signal on each channel.
  std::string WriteCmpRecording(const std::string& base, int minutes, int channels, const Names& names = {},
                                const platform::LocalDateTime& start = {2004, 5, 3, 9, 15, 0, 0}) {
    std::vector<std::vector<int16_t>> signal(static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c) {
      auto& samples = signal[static_cast<size_t>(c)];
      samples.resize(static_cast<size_t>(minutes) * testsupport::kSamplesPerMinute);
      for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(2 * ((i / (20 + 7 * c)) % 16) + 100 * c);
    }
    testsupport::WriteBytes(data_ / (base + ".CMP"),
                            testsupport::EncodeCmp(testsupport::CmpFormat::kNew, signal));
    return WriteQrs(base, names, start);
  }

  // A batch export run on a pick of nothing, or on a cancelled pick, ends with the fixed lines and
  // asks nothing (no overwrite-all question).
  void ExpectFixedLinesWhenNothingIsPicked(const std::function<void()>& run_export) {
    struct Case {
      const char* name;
      tools::PickResult pick;
      std::vector<std::string> lines;
    };
    const Case kCases[] = {
        {"OK with none ticked",
         {true, {}},
         {"No Files were selected !", " ", "Exported : 0        Errors : 0"}},
        {"Cancel",
         {false, {}},
         {"Exporting was canceled !", "No Files were selected !", " ", "Exported : 0        Errors : 0"}},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      pick_ = c.pick;
      prompt_.ClearLog();
      run_export();
      EXPECT_EQ(result_lines_, c.lines);
      EXPECT_TRUE(MessagesAsked().empty());
    }
  }

  static std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  ContextGuard context_;
  std::unique_ptr<testsupport::TempFolder> temp_;
  std::filesystem::path data_;
  win::Window main_;
  platform::MemoryProfileStore profile_;
  std::unique_ptr<CZK470Doc> doc_;

  // The application, as the document and the tools see it: opens a recording into the one
  // document, keeps the batch flags and the file-format version.
  class ToolHost : public document::DocumentHost, public views::ApplicationSession {
   public:
    explicit ToolHost(ToolDocTest& test) : test_(test) {}
    CZK470Doc* OpenDocumentFile(const std::string& path) override {
      test_.opened_.push_back(path);
      if (test_.on_open_) test_.on_open_(path);
      return test_.doc_->OnOpenDocument(path) ? test_.doc_.get() : nullptr;
    }
    bool IsBatchRunning() const override { return batch_running != 0; }
    void SetBatchRunning(int running) override {
      batch_running = running;
      batch_running_set.push_back(running);
    }
    int GetBatchFileResult() const override { return batch_file_result; }
    int GetFileFormatVersion() const override { return version; }
    void SetFileFormatVersion(int value) override {
      version = value;
      versions_set.push_back(value);
    }

    int batch_running = 0;
    std::vector<int> batch_running_set;
    int batch_file_result = 0;
    int version = document::kCurrentFileVersion;
    std::vector<int> versions_set;

   private:
    ToolDocTest& test_;
  };
  ToolHost host_{*this};
  views::ScopedApplicationSession installed_{host_};

  ToolDialogAnswers answers_;
  tools::PickResult& pick_ = answers_.pick;
  std::string& picker_title_ = answers_.picker_title;
  std::string& picker_folder_ = answers_.picker_folder;
  int& picker_kind_ = answers_.picker_kind;
  const std::string& result_caption_ = answers_.last.caption;
  const std::vector<std::string>& result_lines_ = answers_.last.lines;
  const bool& result_auto_scroll_ = answers_.last.auto_scroll;
  std::vector<std::string> opened_;
  std::function<void(const std::string&)> on_open_;
};

}  // namespace toolstest
