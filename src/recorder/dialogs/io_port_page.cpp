/*
 * Lets the user choose how the program reaches the recorder and try that choice out at once. The
 * page copies the settings into its public members when it is made, DoDataExchange moves them
 * between members and controls, and StoreIOPortPage writes them back to the document when the
 * owner calls it. The test reads the same members, so it runs with choices that are not stored
 * yet. Control ids, radio order and addresses form one scheme that the tables and the code share.
 */
#include "recorder/dialogs/io_port_page.h"

#include "dialogs/small_dlgs.h"
#include "document/document_strings.h"
#include "document/settings_store.h"
#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "recorder/recorder_search.h"
#include "win/data_exchange.h"
#include "win/dialog_template.h"
#include "win/prompt.h"
#include "win/window.h"

namespace {

using win::ControlKind;
using win::DialogTemplate;
using PortPage = TIOPortPage;

constexpr win::DialogRow kIOPort{
    PortPage::kTemplateId, "Recorder interface", "Rekorderschnittstelle", 250, 150, true};
// The radio rows must keep their order: DdxRadio works with the position in the group, so USB is 0
// and the card 1, and address button i stands for 0x300 + 8 * i. The group flag opens each group;
// on the check box it ends the address group.
constexpr win::ControlRow kIOPortControls[] = {
    {-1, ControlKind::kGroupBox, "Interface", "Schnittstelle", 7, 5, 115, 50},
    {PortPage::kUsbId, ControlKind::kRadioButton, "USB converter", "USB-Konverter", 15, 18, 100, 10, 0,
     win::kCtlGroup},
    {PortPage::kCardId, ControlKind::kRadioButton, "Interface card", "Interfacekarte", 15, 34, 100, 10},
    {-1, ControlKind::kGroupBox, "Base address", "Basisadresse", 128, 5, 115, 80},
    {PortPage::kFirstAddressId, ControlKind::kRadioButton, "0x300", "0x300", 136, 18, 60, 10, 0,
     win::kCtlGroup},
    {PortPage::kFirstAddressId + 1, ControlKind::kRadioButton, "0x308", "0x308", 136, 34, 60, 10},
    {PortPage::kFirstAddressId + 2, ControlKind::kRadioButton, "0x310", "0x310", 136, 50, 60, 10},
    {PortPage::kFirstAddressId + 3, ControlKind::kRadioButton, "0x318", "0x318", 136, 66, 60, 10},
    {PortPage::kAskPatientDataId, ControlKind::kCheckBox,
     "&Complete the patient data after reading a recorder",
     "&Patientendaten nach dem Auslesen vervollständigen", 7, 95, 236, 10, 0, win::kCtlGroup},
    {PortPage::kTestId, ControlKind::kPushButton, "Test...", "Testen...", 7, 120, 80, 14},
};

constexpr win::DialogRow kZK130{TZK130Settings::kTemplateId, "ZK-130", "ZK-130", 200, 40, true};
constexpr win::ControlRow kZK130Controls[] = {
    {TZK130Settings::kAutoDeleteId, ControlKind::kCheckBox, "&Delete the recorder's memory after reading",
     "&Rekorderspeicher nach dem Auslesen löschen", 10, 12, 180, 10},
};

constexpr win::DialogEntry kIoPortDialogs[] = {
    {kIOPort, kIOPortControls},
    {kZK130, kZK130Controls},
};

// The ZK-131 text begins with a space because it is appended to kFoundString. Both languages need
// the three %s in the same order, as the values are filled in by position.
constexpr platform::TextRow kIoPortTexts[] = {
    {PortPage::kFoundString, "Recorder found:", "Rekorder gefunden:"},
    {PortPage::kNotFoundString,
     "No recorder found.\nCheck the cable, the recorder and the interface settings.",
     "Kein Rekorder gefunden.\nBitte Kabel, Rekorder und Schnittstelleneinstellung prüfen."},
    {PortPage::kFoundZK131String, " ZK-131 !\nVersion: %s\nSerial: %s\n72 Hours: %s\n",
     " ZK-131 !\nVersion: %s\nSeriennummer: %s\n72 Stunden: %s\n"},
};

// The position of a stored address among the four buttons: 0x310 is 0x300 + 8 * 2 and gives 2,
// while 0x304 or 0x320 gives -1, so that no button stands for it.
int AddressIndex(int base_address) {
  for (int i = 0; i < PortPage::kAddressCount; ++i) {
    if (base_address == static_cast<int>(PortPage::kFirstBaseAddress) + 8 * i) return i;
  }
  return -1;
}

}  // namespace

// The initializers read the parameter doc, not doc_: doc_ is declared after the public values and
// is not bound yet when they are set.
TIOPortPage::TIOPortPage(CZK470Doc& doc)
    : win::PropertyPage(kTemplateId),
      interface_choice(doc.GetSettings().Int(SettingKey::kIOPortMode)),
      address_index(AddressIndex(doc.GetSettings().Int(SettingKey::kIOPortBaseAdr))),
      ask_patient_data(doc.GetSettings().Int(SettingKey::kIOPortDoAskPatData)),
      doc_(doc),
      search_([](CZK470Doc& d, int interface_kind, int base) {
        return recorder::FindRecorders(d, interface_kind, base);
      }) {
  // These two only switch the address buttons on or off; the choice itself reaches
  // interface_choice with the next data exchange.
  AddCommand(kUsbId, [this] { EnableAddresses(false); });
  AddCommand(kCardId, [this] { EnableAddresses(true); });
  AddCommand(kTestId, [this] { OnTest(); });
}

uint32_t TIOPortPage::BaseAddress() const {
  // The range check keeps -1 out of the unsigned arithmetic below. Index 3 gives 0x318; -1 falls
  // back to index 0, so a caller that stores the result must check address_index first.
  const int index = address_index >= 0 && address_index < kAddressCount ? address_index : 0;
  return kFirstBaseAddress + 8 * static_cast<uint32_t>(index);
}

void TIOPortPage::DoDataExchange(win::DataExchange& dx) {
  win::DdxRadio(dx, kUsbId, interface_choice);
  win::DdxRadio(dx, kFirstAddressId, address_index);
  win::DdxCheck(dx, kAskPatientDataId, ask_patient_data);
}

bool TIOPortPage::OnInitDialog() {
  const bool result = win::PropertyPage::OnInitDialog();
  // After the base call, because the buttons must exist before they can be switched. Only the
  // interface card, choice 1, uses a base address.
  EnableAddresses(interface_choice == 1);
  return result;
}

// Leaves the checked button and address_index alone, so going to USB and back keeps the chosen
// address.
void TIOPortPage::EnableAddresses(bool on) {
  for (int i = 0; i < kAddressCount; ++i) {
    if (win::Window* radio = GetDlgItem(kFirstAddressId + i)) radio->EnableWindow(on);
  }
}

void TIOPortPage::OnTest() {
  // Brings the members up to date with the user's clicks: the search below gets its arguments from
  // them, not from the controls.
  UpdateData(true);
  {
    // The inner block ends the prompt's life before the search starts; any answer but OK drops the
    // test.
    TInterfaceTestDlg prompt(this);
    if (prompt.DoModal() != win::kIdOk) return;
  }
  const int result = search_(doc_, interface_choice, static_cast<int>(BaseAddress()));
  recorder::CurrentRecorder current(doc_);
  const std::string text = InterfaceTestMessage(result, current.FirmwareVersion(), current.SerialNumber(),
                                                current.Has72HourCapability());
  // The same results that InterfaceTestMessage names. A new recorder kind has to be added in both
  // places, or its success text appears with the stop icon.
  const bool found = result == 2 || result == 3 || result == 4;
  win::CurrentPrompt().MessageBox(text, win::Windows().AppTitle(),
                                  win::kMbOk | (found ? win::kMbIconInformation : win::kMbIconStop));
}

// Version, serial and the 72-hour mark are used for result 4 only. With version "1.2", serial "77"
// and no 72-hour capability the English text reads "Recorder found: ZK-131 !", then "Version:
// 1.2", "Serial: 77" and "72 Hours: -" on lines of their own. Results outside 2 to 4 give the
// failure text.
std::string InterfaceTestMessage(int result, const std::string& version, const std::string& serial,
                                 bool has_72_hours) {
  const std::string found = platform::LoadString(TIOPortPage::kFoundString);
  switch (result) {
    case 2:
      return found + " ZK-130 !";
    case 3:
      return found + " ZK-130/3 !";
    case 4:
      return found + document::FormatTexts(platform::LoadString(PortPage::kFoundZK131String),
                                           {version, serial, has_72_hours ? "X" : "-"});
    default:
      return platform::LoadString(TIOPortPage::kNotFoundString);
  }
}

void StoreIOPortPage(const TIOPortPage& page, CZK470Doc& doc) {
  SettingsStore& settings = doc.GetSettings();
  settings.SetInt(SettingKey::kIOPortMode, page.interface_choice);
  // Without this check a stored 0x320, which no button shows, would be replaced by the fallback
  // 0x300 as soon as the user confirms the sheet.
  if (page.address_index >= 0 && page.address_index < TIOPortPage::kAddressCount)
    settings.SetInt(SettingKey::kIOPortBaseAdr, static_cast<int>(page.BaseAddress()));
  settings.SetInt(SettingKey::kIOPortDoAskPatData, page.ask_patient_data);
}

TZK130Settings::TZK130Settings() : win::PropertyPage(kTemplateId) {}

// Builds on the default constructor, then replaces the initial 0 with the stored setting.
TZK130Settings::TZK130Settings(const CZK470Doc& doc) : TZK130Settings() {
  auto_delete = doc.GetSettings().Int(SettingKey::kZK130AutoDelete);
}

void TZK130Settings::DoDataExchange(win::DataExchange& dx) { win::DdxCheck(dx, kAutoDeleteId, auto_delete); }

void AddIOPortPageResources(platform::ResourcePack& pack) {
  win::Templates().Add(pack, kIoPortDialogs);
  pack.AddTexts(kIoPortTexts);
}
