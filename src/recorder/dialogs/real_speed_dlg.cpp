/*
 * Exchanges the amplitude step with the radio group that starts at kAmplitudeId.
 */
#include "recorder/dialogs/real_speed_dlg.h"

#include "win/data_exchange.h"

void TRealSpeedDlg::DoDataExchange(win::DataExchange& dx) { win::DdxRadio(dx, kAmplitudeId, amplitude); }
