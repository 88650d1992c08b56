#pragma once

#include <optional>
#include <string>

class TEventList;
class TQRSList;

namespace document {

// Why the beat and event lists read from a ".QRS" cannot be what a save wrote, in the user's
// words, or nullopt. Every writer keeps both lists in ascending position from the recording's
// start, and an event ends where it starts or after: a list that breaks this was damaged after it
// was written (a flipped bit, a number written over an entry) and must not be shown or become the
// backup. Positions past the sample file's end are judged where the sample file is known.
std::optional<std::string> ImplausibleLists(const TQRSList& beats, const TEventList& events);

}  // namespace document
