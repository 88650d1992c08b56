#pragma once

#include "win/property_sheet.h"

class TRX3Transfer;

// The RX-3 port settings page: speed (1241) and port (1242) as indices, -1 without a document.
class TRX3PortDlg : public win::PropertyPage {
 public:
  static constexpr int kTemplateId = 30738;
  static constexpr int kSpeedId = 1241;
  static constexpr int kPortId = 1242;

  TRX3PortDlg();
  explicit TRX3PortDlg(const TRX3Transfer& transfer);

  int speed_index = -1;
  int port_index = -1;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(win::DataExchange& dx) override;
};
