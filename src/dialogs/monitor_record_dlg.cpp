/*
 * Shows one monitor record as twenty texts, in a dialog whose layout is computed at compile time.
 * OnInitDialog reads the record and formats it into texts, and the data exchange pairs texts[i]
 * with kFieldIds[i], so both must keep the same order. The field numbers in the layout table must
 * match kFieldIds as well.
 */
#include "dialogs/monitor_record_dlg.h"

#include <span>
#include <utility>

#include "common/monitor_log.h"
#include "common/number_formatter.h"
#include "document/record_format.h"
#include "platform/resources.h"
#include "win/data_exchange.h"
#include "win/dialog_template.h"

namespace {

using win::ControlKind;

using Dlg = TMonitorRecordDlg;

// Two label and field pairs stand side by side: a label of width 62 at 8 ends at 70, just before
// its field at 72, and the second pair starts at 132, after the first field's end at 124.
constexpr int kLabelX = 8;
constexpr int kFieldX = 72;
constexpr int kSecondLabelX = 132;
constexpr int kSecondFieldX = 196;
constexpr int kRowY = 8;
constexpr int kRowDy = 14;

// The extra 2 lowers the 8 high label to the middle of its 12 high field: in row 9 the label is at
// 136 and the field at 134.
constexpr win::ControlRow Label(int column, int row, const char* english, const char* german) {
  return {-1,
          ControlKind::kStatic,
          english,
          german,
          column == 0 ? kLabelX : kSecondLabelX,
          kRowY + 2 + row * kRowDy,
          62,
          8};
}
constexpr win::ControlRow Field(int id, int column, int row) {
  return {id, ControlKind::kEdit, "", "", column == 0 ? kFieldX : kSecondFieldX, kRowY + row * kRowDy, 52,
          12, win::kEsReadOnly};
}

constexpr win::DialogRow kMonitorLayout{Dlg::kTemplateId, "Monitor record", "Monitor-Datensatz", 256, 178};
constexpr win::ControlRow kMonitorControls[] = {
    Label(0, 0, "Value 1:", "Wert 1:"),
    Field(1100, 0, 0),
    Label(0, 1, "Value 2:", "Wert 2:"),
    Field(1101, 0, 1),
    Label(0, 2, "Value 3:", "Wert 3:"),
    Field(1102, 0, 2),
    Label(0, 3, "Value 4:", "Wert 4:"),
    Field(1103, 0, 3),
    Label(0, 4, "Value 5:", "Wert 5:"),
    Field(1120, 0, 4),
    Label(0, 5, "Value 6:", "Wert 6:"),
    Field(1121, 0, 5),
    Label(0, 6, "Value 7:", "Wert 7:"),
    Field(1122, 0, 6),
    Label(0, 7, "Value 8:", "Wert 8:"),
    Field(1123, 0, 7),
    Label(0, 8, "Level A:", "Pegel A:"),
    Field(1104, 0, 8),
    Label(0, 9, "Level B:", "Pegel B:"),
    Field(1105, 0, 9),
    Label(1, 0, "Factor:", "Faktor:"),
    Field(1106, 1, 0),
    Label(1, 1, "Value 9:", "Wert 9:"),
    Field(1107, 1, 1),
    Label(1, 2, "Value 10:", "Wert 10:"),
    Field(1108, 1, 2),
    Label(1, 3, "Value 11:", "Wert 11:"),
    Field(1109, 1, 3),
    Label(1, 4, "Value 12:", "Wert 12:"),
    Field(1110, 1, 4),
    Label(1, 5, "Value 13:", "Wert 13:"),
    Field(1119, 1, 5),
    Label(1, 6, "Value 14:", "Wert 14:"),
    Field(1202, 1, 6),
    Label(1, 7, "Value 15:", "Wert 15:"),
    Field(1203, 1, 7),
    Label(1, 8, "Value 16:", "Wert 16:"),
    Field(1204, 1, 8),
    Label(1, 9, "Value 17:", "Wert 17:"),
    Field(1205, 1, 9),
    {win::kIdOk, ControlKind::kDefPushButton, "OK", "OK", 196, 156, 52, 14},
};

constexpr win::DialogEntry kMonitorRecordDialogs[] = {
    {kMonitorLayout, kMonitorControls},
};

}  // namespace

TMonitorRecordDlg::TMonitorRecordDlg(win::Window* parent, TMonitorLog* log, int32_t record_number)
    : win::Dialog(kTemplateId, parent), log_(log), record_number_(record_number) {}

std::string TMonitorRecordDlg::FormatDecimal(double value) {
  // FormatFixedNumber leaves out the sign, so it is put back below, but only if a nonzero digit
  // survives rounding: -1.5 becomes -1.50000, while -0.000001 shows as .00000 without a minus.
  std::string text = document::FormatFixedNumber(value, 5);
  // Dropping the sign would show a negative value as its opposite.
  if (value < 0 && text.find_first_of("123456789") != std::string::npos) text.insert(0, "-");
  return TNumberFormatter::WithDecimalMark(std::move(text), TNumberFormatter::ForCurrentLanguage());
}

bool TMonitorRecordDlg::OnInitDialog() {
  // Without a log the fields show a value-initialised record instead of failing.
  const TMonitorRecord record = log_ != nullptr ? log_->ReadRecord(record_number_) : TMonitorRecord{};
  size_t t = 0;
  for (size_t i = 0; i < 8; ++i) texts[t++] = std::to_string(record.first[i]);
  // Both levels are shown at five times their stored number, so 12 appears as 60.
  texts[t++] = std::to_string(record.value_a * 5);
  texts[t++] = std::to_string(record.value_b * 5);
  texts[t++] = FormatDecimal(record.value_c);
  for (size_t i = 0; i < 8; ++i) texts[t++] = std::to_string(record.second[i]);
  texts[t++] = std::to_string(record.last);
  // The base call comes last because it carries the texts into the fields. The index has then run
  // through 8 + 3 + 8 + 1 = 20 entries, exactly kFieldCount.
  return win::Dialog::OnInitDialog();
}

void TMonitorRecordDlg::DoDataExchange(win::DataExchange& dx) {
  for (size_t i = 0; i < kFieldCount; ++i) win::DdxText(dx, kFieldIds[i], texts[i]);
}

void AddMonitorRecordDlgResources(platform::ResourcePack& pack) {
  win::Templates().Add(pack, kMonitorRecordDialogs);
}
