/*
 * Moves values between a dialog's controls and the program's variables, in the direction the
 * DataExchange is set to, and checks what the user entered. The value exchanges return at once
 * unless dx.Active(), and look their control up through PrepareCtrl or PrepareEditCtrl, which
 * remember it. Fail puts the focus on that remembered control, and DdvMaxChars sets its limit
 * there, so a check belongs directly after the exchange of its own field. Input that cannot be
 * parsed leaves the variable as it was.
 */
#include "win/data_exchange.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/resources.h"
#include "win/dialog.h"

namespace win {
namespace {

// Returns a view into the caller's text, which must outlive it. Line breaks are not blanks here,
// so a number followed by one is refused.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A whole integer with blanks around it and nothing else; none otherwise or when it overflows.
std::optional<long long> ParseInteger(std::string_view text) {
  text = Trim(text);
  // from_chars takes a minus sign but no plus, so one plus is dropped first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses trailing characters: "12a" stops at the "a". Overflow arrives as an error
  // code.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Takes the same blanks and plus as ParseInteger, and exponents: "1e3" is 1000. The decimal sign
// is a point in any locale, so "1,5" is refused. from_chars also reads "inf" and "nan", which the
// isfinite test turns away.
std::optional<double> ParseReal(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "%.<digits>g" with a point whatever the process locale: ParseReal reads it back.
std::string FormatReal(double value, int digits) {
  char text[64];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
  // to_chars writes no terminating zero, so end marks the length.
  return error == std::errc() ? std::string(text, end) : std::string();
}

// Reads or writes an integer field of type T; message is the parse message of T.
template <typename T>
void ExchangeInteger(DataExchange& dx, int id, T& value, int message) {
  if (!dx.Active()) return;
  Window* control = dx.PrepareEditCtrl(id);
  if (control == nullptr) return;
  if (!dx.Saving()) {
    control->SetWindowText(std::to_string(static_cast<long long>(value)));
    return;
  }
  const std::optional<long long> parsed = ParseInteger(control->GetWindowText());
  // The range is compared in long long, before the cast narrows: for uint8_t "300" fails instead
  // of wrapping to 44, and "-1" fails for unsigned. A new T must fit in long long for this to
  // hold.
  if (!parsed || *parsed < static_cast<long long>(std::numeric_limits<T>::min()) ||
      *parsed > static_cast<long long>(std::numeric_limits<T>::max())) {
    dx.Fail(FormatStandardMessage(message, ""));
    return;
  }
  value = static_cast<T>(*parsed);
}

// Null when the id has no control or its window is no Control; the lookup is remembered either
// way.
Control* ControlOf(DataExchange& dx, int id) { return dynamic_cast<Control*>(dx.PrepareCtrl(id)); }

}  // namespace

Window* DataExchange::PrepareCtrl(int id) {
  // A missing control is stored as null, so a later failure cannot put the focus on the field of
  // an earlier exchange.
  last_control_ = dialog_.GetDlgItem(id);
  last_is_edit_ = false;
  return last_control_;
}

Window* DataExchange::PrepareEditCtrl(int id) {
  Window* control = PrepareCtrl(id);
  // Must come after PrepareCtrl, which clears the flag.
  last_is_edit_ = true;
  return control;
}

// Only the first failure is reported; later calls return at once, so one pass shows at most one
// message. The focus moves after the message box has returned.
void DataExchange::Fail(std::string_view message) {
  if (failed_) return;
  failed_ = true;
  CurrentPrompt().MessageBox(message, Windows().AppTitle(), kMbOk | kMbIconExclamation);
  if (last_control_ != nullptr && last_control_->IsWindow()) {
    last_control_->SetFocus();
    // Selects the whole text (-1 is its end), so that typing replaces the refused input.
    if (auto* edit = dynamic_cast<Edit*>(last_control_); edit != nullptr && last_is_edit_)
      edit->SetSel(0, -1);
  }
}

std::string FormatStandardMessage(int id, std::string_view first, std::string_view second) {
  std::string text = platform::LoadString(id);
  const auto replace = [&text](std::string_view mark, std::string_view with) {
    // The search goes on behind the inserted text. Otherwise an insertion that itself contains the
    // mark would be replaced without end.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size())) {
      text.replace(at, mark.size(), with);
    }
  };
  replace("%1", first);
  replace("%2", second);
  return text;
}

void DdxText(DataExchange& dx, int id, std::string& value) {
  if (!dx.Active()) return;
  Window* control = dx.PrepareEditCtrl(id);
  if (control == nullptr) return;
  if (dx.Saving()) {
    value = control->GetWindowText();
  } else {
    control->SetWindowText(value);
  }
}

void DdxText(DataExchange& dx, int id, int& value) { ExchangeInteger(dx, id, value, kIdsParseInt); }

void DdxText(DataExchange& dx, int id, unsigned& value) { ExchangeInteger(dx, id, value, kIdsParseUInt); }

// Shares the message of int, but the range is that of int16_t: "40000" is refused.
void DdxText(DataExchange& dx, int id, int16_t& value) { ExchangeInteger(dx, id, value, kIdsParseInt); }

void DdxText(DataExchange& dx, int id, uint8_t& value) { ExchangeInteger(dx, id, value, kIdsParseByte); }

void DdxText(DataExchange& dx, int id, double& value) {
  if (!dx.Active()) return;
  Window* control = dx.PrepareEditCtrl(id);
  if (control == nullptr) return;
  if (!dx.Saving()) {
    // 15 significant digits show 0.1 as "0.1". One third becomes 0.333333333333333, and saving
    // reads back that shorter number.
    control->SetWindowText(FormatReal(value, DBL_DIG));
    return;
  }
  const std::optional<double> parsed = ParseReal(control->GetWindowText());
  if (!parsed) {
    dx.Fail(FormatStandardMessage(kIdsParseReal, ""));
    return;
  }
  value = *parsed;
}

void DdxText(DataExchange& dx, int id, float& value) {
  if (!dx.Active()) return;
  Window* control = dx.PrepareEditCtrl(id);
  if (control == nullptr) return;
  if (!dx.Saving()) {
    // Six digits hide the noise of widening: 0.1f is about 0.10000000149 as a double and shows as
    // "0.1".
    control->SetWindowText(FormatReal(value, FLT_DIG));
    return;
  }
  const std::optional<double> parsed = ParseReal(control->GetWindowText());
  // Checked before the cast, since 1e39 is a finite double but too large for a float. Tiny numbers
  // pass and round towards 0.
  if (!parsed || std::fabs(*parsed) > std::numeric_limits<float>::max()) {
    dx.Fail(FormatStandardMessage(kIdsParseReal, ""));
    return;
  }
  value = static_cast<float>(*parsed);
}

void DdxCheck(DataExchange& dx, int id, int& value) {
  if (!dx.Active()) return;
  Window* control = dx.PrepareCtrl(id);
  if (control == nullptr) return;
  if (dx.Saving()) {
    value = static_cast<int>(control->SendMessage(kBmGetCheck));
  } else {
    // Only 0, 1 and 2 are passed on; another value, such as -1 or 5, loads as 0.
    control->SendMessage(kBmSetCheck, static_cast<WParam>(value < 0 || value > 2 ? 0 : value));
  }
}

// The value is the position of the checked button among the radio buttons of the group, from 0.
// With the second of three checked, saving gives 1; with none checked, -1. Loading -1 clears them
// all.
void DdxRadio(DataExchange& dx, int first_id, int& value) {
  if (!dx.Active()) return;
  Window* first = dx.PrepareCtrl(first_id);
  if (first == nullptr) return;
  const std::vector<Window*>& siblings = dx.Dlg().Children();
  auto it = std::find(siblings.begin(), siblings.end(), first);
  if (dx.Saving()) value = -1;
  int index = 0;
  for (; it != siblings.end(); ++it) {
    // The next control with the group bit ends the group. The first is exempt, as it normally
    // carries that bit itself and would end the walk at once.
    if (it != siblings.begin() && *it != first && ((*it)->GetStyle() & kWsGroup) != 0) break;
    const auto* radio = dynamic_cast<Button*>(*it);
    // Other controls between the radio buttons are passed over without taking a number.
    if (radio == nullptr || radio->Kind() != ControlKind::kRadioButton) continue;
    if (dx.Saving()) {
      if (radio->GetCheck() == kBstChecked) value = index;
    } else {
      (*it)->SendMessage(kBmSetCheck, index == value ? kBstChecked : kBstUnchecked);
    }
    ++index;
  }
}

void DdxCBIndex(DataExchange& dx, int id, int& index) {
  if (!dx.Active()) return;
  auto* combo = dynamic_cast<ComboBox*>(ControlOf(dx, id));
  if (combo == nullptr) return;
  if (dx.Saving()) {
    // -1 stands for no choice in both directions.
    index = combo->GetCurSel();
  } else {
    combo->SetCurSel(index);
  }
}

void DdxCBString(DataExchange& dx, int id, std::string& value) {
  if (!dx.Active()) return;
  auto* combo = dynamic_cast<ComboBox*>(ControlOf(dx, id));
  if (combo == nullptr) return;
  if (dx.Saving()) {
    // A box with an edit field yields its text, which may match no entry. A list-only box yields
    // the chosen entry, or an empty text without a choice.
    value = combo->Kind() == ControlKind::kComboBox ? combo->GetWindowText()
                                                    : combo->GetLBText(combo->GetCurSel());
  } else if (combo->SelectString(-1, value) < 0) {
    combo->SetCurSel(-1);
    if (combo->Kind() == ControlKind::kComboBox) combo->SetWindowText(value);
  }
}

void DdxCBStringExact(DataExchange& dx, int id, std::string& value) {
  if (!dx.Active()) return;
  auto* combo = dynamic_cast<ComboBox*>(ControlOf(dx, id));
  if (combo == nullptr) return;
  if (dx.Saving()) {
    value = combo->Kind() == ControlKind::kComboBox ? combo->GetWindowText()
                                                    : combo->GetLBText(combo->GetCurSel());
    return;
  }
  // The whole entry must match, without regard to case. The -1 of a failed search goes on to
  // SetCurSel, which clears the choice.
  const int found = combo->FindStringExact(-1, value);
  combo->SetCurSel(found);
  if (found < 0 && combo->Kind() == ControlKind::kComboBox) combo->SetWindowText(value);
}

void DdxLBIndex(DataExchange& dx, int id, int& index) {
  if (!dx.Active()) return;
  auto* list = dynamic_cast<ListBox*>(ControlOf(dx, id));
  if (list == nullptr) return;
  if (dx.Saving()) {
    index = list->GetCurSel();
  } else {
    list->SetCurSel(index);
  }
}

void DdxLBString(DataExchange& dx, int id, std::string& value) {
  if (!dx.Active()) return;
  auto* list = dynamic_cast<ListBox*>(ControlOf(dx, id));
  if (list == nullptr) return;
  if (dx.Saving()) {
    value = list->GetText(list->GetCurSel());
    return;
  }
  int found = -1;
  for (int i = 0; i < list->GetCount() && found < 0; ++i) {
    // The first entry beginning with value wins, and case counts here, unlike in FindStringExact.
    // With no match, -1 clears the choice.
    if (list->GetText(i).starts_with(value)) found = i;
  }
  list->SetCurSel(found);
}

void DdxSlider(DataExchange& dx, int id, int& pos) {
  if (!dx.Active()) return;
  auto* slider = dynamic_cast<Slider*>(ControlOf(dx, id));
  if (slider == nullptr) return;
  if (dx.Saving()) {
    pos = slider->GetPos();
  } else {
    // SetPos rather than SetPosFromUser, which stands for a move by the user.
    slider->SetPos(pos);
  }
}

void DdxDateTimeCtrl(DataExchange& dx, int id, std::optional<platform::LocalDateTime>& value) {
  if (!dx.Active()) return;
  Window* window = dx.PrepareCtrl(id);
  if (auto* picker = dynamic_cast<DateTimePicker*>(window)) {
    if (dx.Saving()) {
      value = picker->GetTime();
    } else {
      picker->SetTime(value);
    }
    return;
  }
  // An edit field holding the date as text ("dd.mm.yyyy hh:mm:ss" or "dd.mm.yyyy").
  if (window == nullptr) return;
  if (!dx.Saving()) {
    // A picker that never becomes a window, used only to format the text as a real one would show
    // it.
    DateTimePicker format;
    format.SetTime(value);
    window->SetWindowText(format.Text());
    return;
  }
  const std::string text(Trim(window->GetWindowText()));
  // An empty field means no time and is not a failure.
  if (text.empty()) {
    value.reset();
    return;
  }
  platform::LocalDateTime parsed;
  int consumed = 0;
  // %n is not counted in fields and is stored only when all six numbers matched. "1.2.2020" gives
  // 3 fields and leaves consumed at 0, so the second scan has to set it.
  const int fields = std::sscanf(text.c_str(), "%d.%d.%d %d:%d:%d%n", &parsed.day, &parsed.month,
                                 &parsed.year, &parsed.hour, &parsed.minute, &parsed.second, &consumed);
  const bool date_only = fields == 3;
  if (date_only) {
    parsed.hour = parsed.minute = parsed.second = 0;
    std::sscanf(text.c_str(), "%d.%d.%d%n", &parsed.day, &parsed.month, &parsed.year, &consumed);
  }
  // The whole text must be used up: "1.2.2020x" consumes 8 of 9 characters and fails. A time
  // without seconds gives 5 fields and fails too. The lower bound of the year keeps out two-digit
  // years.
  const bool ok = (fields == 6 || date_only) && consumed == static_cast<int>(text.size()) &&
                  parsed.month >= 1 && parsed.month <= 12 && parsed.day >= 1 && parsed.day <= 31 &&
                  parsed.year >= 100 && parsed.year <= 9999 && parsed.hour >= 0 && parsed.hour < 24 &&
                  parsed.minute >= 0 && parsed.minute < 60 && parsed.second >= 0 && parsed.second < 60;
  if (!ok) {
    dx.Fail(FormatStandardMessage(kIdsParseDateTime, ""));
    return;
  }
  value = parsed;
}

void DdxControl(DataExchange& dx, int id, Control& control) {
  // Acts in the bind pass only; loading and saving pass through without effect.
  if (dx.GetMode() == DataExchange::Mode::kBind) dx.Dlg().AttachControl(id, control);
}

void DdvMinMaxInt(DataExchange& dx, int value, int min, int max) {
  // After a failed parse the variable still holds its old value, which must not be judged.
  if (!dx.Saving() || dx.Failed()) return;
  // Both bounds are allowed. The exchange has already stored the value, so the variable keeps it
  // even when it is refused here.
  if (value < min || value > max) {
    dx.Fail(FormatStandardMessage(kIdsParseIntRange, std::to_string(min), std::to_string(max)));
  }
}

void DdvMinMaxUInt(DataExchange& dx, unsigned value, unsigned min, unsigned max) {
  if (!dx.Saving() || dx.Failed()) return;
  if (value < min || value > max) {
    dx.Fail(FormatStandardMessage(kIdsParseIntRange, std::to_string(min), std::to_string(max)));
  }
}

void DdvMinMaxDouble(DataExchange& dx, double value, double min, double max) {
  if (!dx.Saving() || dx.Failed()) return;
  if (value < min || value > max) {
    // FormatReal writes a bound of 0.5 as "0.5", where std::to_string would give "0.500000".
    dx.Fail(FormatStandardMessage(kIdsParseRealRange, FormatReal(min, DBL_DIG), FormatReal(max, DBL_DIG)));
  }
}

// Works in both directions: loading limits what can be typed, saving checks the length.
void DdvMaxChars(DataExchange& dx, const std::string& value, int max_chars) {
  if (dx.Failed() || dx.GetMode() == DataExchange::Mode::kBind) return;
  if (dx.Loading()) {
    // The limit goes to the field the exchange before this check worked on.
    if (auto* edit = dynamic_cast<Edit*>(dx.LastControl())) edit->SetLimitText(max_chars);
    return;
  }
  // Counts characters, not bytes: three umlauts are 3, though they take 6 bytes in UTF-8.
  if (static_cast<int>(Utf8Length(value)) > max_chars) {
    dx.Fail(FormatStandardMessage(kIdsParseStringSize, std::to_string(max_chars)));
  }
}

}  // namespace win
