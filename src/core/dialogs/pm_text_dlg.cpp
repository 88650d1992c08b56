/*
 * Moves the pacemaker names between the page's array and its edit fields, pairing text, control id
 * and setting key by index.
 */
#include "core/dialogs/pm_text_dlg.h"

#include "document/zk470_doc.h"
#include "win/data_exchange.h"

// The constructor indexes both tables with one counter, so their lengths must agree.
static_assert(kPacemakerNameKeys.size() == TPMTextDlg::kTextCount);

TPMTextDlg::TPMTextDlg() : win::PropertyPage(kTemplateId) {}

TPMTextDlg::TPMTextDlg(const CZK470Doc& document) : TPMTextDlg() {
  // Shown in the chosen language; OnPacemakerTexts stores a default back as the default.
  for (size_t i = 0; i < texts.size(); ++i)
    texts[i] = ShownPacemakerName(static_cast<int>(i), document.GetSettings().Text(kPacemakerNameKeys[i]));
}

void TPMTextDlg::DoDataExchange(win::DataExchange& dx) {
  for (size_t i = 0; i < texts.size(); ++i) {
    win::DdxText(dx, kTextIds[i], texts[i]);
    win::DdvMaxChars(dx, texts[i], kMaxChars);
  }
}

// An index outside the table throws; -1 becomes a huge size_t and throws too.
SettingKey PacemakerNameSetting(int index) { return kPacemakerNameKeys.at(static_cast<size_t>(index)); }
