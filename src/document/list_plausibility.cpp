/*
 * Checks the beats, then the event starts, then the event ends, and stops at the first entry out
 * of place, whose number and positions go into the message.
 */
#include "document/list_plausibility.h"

#include <cstdint>
#include <string>

#include "document/document_strings.h"
#include "document/event_list.h"
#include "document/qrs_list.h"

namespace document {

namespace {

// The number of an element as the user counts, from 1.
std::string Ordinal(int index) { return std::to_string(index + 1); }

// Why a list of elements with positions is not in ascending order from the recording's start.
template <class List>
std::optional<std::string> PositionsOutOfPlace(const List& list, int before_start_text,
                                               int out_of_order_text) {
  // Starts at 0, and a negative position is caught before the comparison, so the first element can
  // never count as out of order.
  int64_t previous = 0;
  for (int i = 0; i < list.GetSize(); ++i) {
    const int32_t position = list.GetAt(i).GetPosition();
    if (position < 0) return FormatText(DocString(before_start_text), Ordinal(i), std::to_string(position));
    // Equal positions pass. With 100, 250, 240 the third element fails, and the text gets 3, 240
    // and 250.
    if (position < previous)
      return FormatTexts(DocString(out_of_order_text),
                         {Ordinal(i), std::to_string(position), std::to_string(previous)});
    previous = position;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ImplausibleLists(const TQRSList& beats, const TEventList& events) {
  if (std::optional<std::string> beat =
          PositionsOutOfPlace(beats, strings::kListBeatBeforeStart, strings::kListBeatOutOfOrder))
    return beat;
  if (std::optional<std::string> event =
          PositionsOutOfPlace(events, strings::kListEventBeforeStart, strings::kListEventOutOfOrder))
    return event;
  for (int i = 0; i < events.GetSize(); ++i) {
    const TEvent event = events.GetAt(i);
    // An event of zero length passes. The starts are known to be 0 or more by now, so this also
    // rules out a negative end.
    if (event.GetEnd() < event.GetPosition())
      return FormatTexts(DocString(strings::kListEventEndsBeforeStart),
                         {Ordinal(i), std::to_string(event.GetEnd()), std::to_string(event.GetPosition())});
  }
  return std::nullopt;
}

}  // namespace document
