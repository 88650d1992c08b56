#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "document/profile_keys.h"
#include "reports/parts/print_full_disclosure.h"
#include "reports/print_composer.h"
#include "win/dialog_template.h"
#include "win/property_sheet.h"

class CZK470Doc;
class SettingsStore;
namespace platform {
class Locale;
class ResourcePack;
}  // namespace platform

// Which beat-template families the template pages print ("Print\Templates").
class TPrintCfgTemplates : public win::PropertyPage {
 public:
  static constexpr int kTemplateId = 30731;
  static constexpr int kArtefactId = 1225;
  static constexpr int kNormalId = 1224;
  static constexpr int kSVESId = 1074;
  static constexpr int kVESId = 1075;

  TPrintCfgTemplates();
  explicit TPrintCfgTemplates(const CZK470Doc& document);
  void StoreSettings(SettingsStore& settings) const;

  int artefact = 0;
  int normal = 0;
  int sves = 0;
  int ves = 0;

 protected:
  void DoDataExchange(win::DataExchange& dx) override;
};

// The event kinds that get ECG sample strips, and the strips' amplitude and speed
// ("Print\Samples"); the amplitude list is usable only while automatic amplitude is off.
class TPrintSamplesDlg : public win::PropertyPage {
 public:
  static constexpr int kTemplateId = 168;
  static constexpr int kEventCount = 17;
  static constexpr int kAmplitudeId = 1181;
  static constexpr int kSpeedId = 1182;
  static constexpr int kAutoAmplitudeId = 1183;

  TPrintSamplesDlg(const std::array<int, kEventCount>& events, int amplitude, int speed, int auto_amplitude);
  explicit TPrintSamplesDlg(const CZK470Doc& document);
  void StoreSettings(SettingsStore& settings) const;

  // One event kind's box: its control and the setting it reads and writes.
  struct EventBox {
    win::ControlRow control;
    SettingKey key;
  };
  // The boxes in the order of `events`, down the first column, then the second.
  static std::span<const EventBox, kEventCount> EventBoxes();

  std::array<int, kEventCount> events{};
  int amplitude = 0;
  int speed = 0;
  int auto_amplitude = 0;

  bool OnSetActive() override;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(win::DataExchange& dx) override;

 private:
  void OnAutoAmplitude();
};

// The full disclosure of one recording day: every half hour or the chosen ones, and (on the first
// day's page only) amplitude and channels. Reads the recording's length, start and channels for
// its labels and enabling; the owner stores the values back.
class TPrintFullDlg : public win::PropertyPage {
 public:
  static constexpr int kTemplateId = 169;
  static constexpr int kAllId = 1150;
  static constexpr int kChosenId = 1151;
  static constexpr int kAmplitudeId = 1181;
  static constexpr int kChannelsId = 1184;
  static constexpr int kAmplitudeLabelId = 1030;
  static constexpr int kChannelsLabelId = 1031;
  static constexpr int kFirstHalfHourId = 1064;
  static constexpr int kHalfHours = 48;
  static constexpr int kBothChannels = 2;

  // day: 0, 1 or 2 of a recording longer than a day, -1 for a one-day recording. locale: whether
  // the half-hour texts carry AM/PM (nullptr: the program language's).
  TPrintFullDlg(CZK470Doc& document, int day, const platform::Locale* locale = nullptr);

  // Mode and half hours into the recording record, marking the document modified when they
  // changed; on the first day's page also amplitude and channels into the settings.
  void StoreValues(CZK470Doc& document) const;
  int Day() const { return day_; }
  bool IsFirstDay() const { return day_ <= 0; }

  int mode = 0;
  int amplitude = 0;
  int channels = 0;
  std::array<int, kHalfHours> half_hours{};

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(win::DataExchange& dx) override;

 private:
  void EnableHalfHours(bool chosen, int channel_choice);
  void DisableHalfHours();
  int RecordDay() const { return day_ < 0 ? 0 : day_; }

  CZK470Doc& document_;
  int day_;
  const platform::Locale* locale_;
};

// The report contents: which parts the whole report prints ("Print\User"), and no grid. A part
// of the part table with a switch has its check box here, as its row places it; the no-grid box
// comes last.
class TPrintUserDlg : public win::PropertyPage {
 public:
  static constexpr int kTemplateId = 171;
  static constexpr int kNoGridId = 1257;
  static constexpr int kAllId = 1629;
  static constexpr int kNoneId = 1630;

  // One box of the page: its control and the setting it reads and writes.
  struct Option {
    win::ControlRow control;
    SettingKey key;
  };
  // The boxes in the order of `flags`: the parts' boxes in the order of the page, each with its
  // part row's setting, then the no-grid box, which the two buttons leave alone.
  static const std::vector<Option>& Options();

  // One value per box of Options().
  explicit TPrintUserDlg(std::vector<int> flags);
  explicit TPrintUserDlg(const CZK470Doc& document);
  void StoreSettings(SettingsStore& settings) const;

  std::vector<int> flags;

 protected:
  void DoDataExchange(win::DataExchange& dx) override;

 private:
  void CheckReportParts(bool check);
};

// The pages of the print options sheet for one run of it, built from the document.
class TPrintOptionPages : public PrintOptionPages {
 public:
  // The full-disclosure page's title text, whose last character (":") is dropped: the title of the
  // page printed at the position.
  static constexpr int kFullDisclosureTitleId = kIdsFullDisclosureAtPositionTitle;

  explicit TPrintOptionPages(CZK470Doc& document, const platform::Locale* locale = nullptr);

  win::PropertyPage& TemplatesPage() override { return templates_; }
  win::PropertyPage& SamplesPage() override { return samples_; }
  std::vector<win::PropertyPage*> FullDisclosurePages() override;
  win::PropertyPage& UserPage() override { return user_; }
  void StoreValues() override;

  TPrintCfgTemplates& Templates() { return templates_; }
  TPrintSamplesDlg& Samples() { return samples_; }
  TPrintFullDlg& FullDisclosure(size_t index) { return *days_.at(index); }
  TPrintUserDlg& User() { return user_; }

 private:
  CZK470Doc& document_;
  TPrintCfgTemplates templates_;
  TPrintSamplesDlg samples_;
  std::vector<std::unique_ptr<TPrintFullDlg>> days_;
  TPrintUserDlg user_;
};

// The pages the main view's print options command builds its sheet from.
std::unique_ptr<PrintOptionPages> MakePrintOptionPages(CZK470Doc& document);

// The templates of the pages; German to the German pack, English to every other one.
void AddPrintOptionPageResources(platform::ResourcePack& pack);
