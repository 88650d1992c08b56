/*
 * Fills the speed and port combo boxes and exchanges their selected positions with speed_index and
 * port_index. The page works with positions, not with baud rates or port names.
 */
#include "recorder/dialogs/rx3_port_dlg.h"

#include <span>
#include <utility>

#include "recorder/rx3_transfer.h"
#include "win/controls.h"
#include "win/data_exchange.h"

namespace {

// The order carries meaning: speed_index 2 selects 9600, so an entry inserted before it would
// shift the setting.
constexpr const char* kSpeedTexts[] = {"2400", "4800", "9600", "14400", "19200", "38400"};
constexpr const char* kPortTexts[] = {"COM1", "COM2", "COM3", "COM4"};

}  // namespace

TRX3PortDlg::TRX3PortDlg() : win::PropertyPage(kTemplateId) {}

TRX3PortDlg::TRX3PortDlg(const TRX3Transfer& transfer) : TRX3PortDlg() {
  speed_index = transfer.speed_index;
  port_index = transfer.port_index;
}

bool TRX3PortDlg::OnInitDialog() {
  for (const auto& [id, texts] : {std::pair{kSpeedId, std::span<const char* const>(kSpeedTexts)},
                                  std::pair{kPortId, std::span<const char* const>(kPortTexts)}}) {
    if (auto* combo = Item<win::ComboBox>(id)) {
      for (const char* text : texts) combo->AddString(text);
    }
  }
  // Runs after the lists are filled, so that an index selected from here on finds its entry.
  return win::PropertyPage::OnInitDialog();
}

void TRX3PortDlg::DoDataExchange(win::DataExchange& dx) {
  win::DdxCBIndex(dx, kSpeedId, speed_index);
  win::DdxCBIndex(dx, kPortId, port_index);
}
