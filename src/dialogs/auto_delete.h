#pragma once

class CZK470Doc;
namespace win {
class Window;
}

// The automatic deletion that follows a command which added a recording: when "Auto Delete" "On"
// is set, the oldest recordings of the data directory go under the wait dialog, and the text view
// lists what could not be deleted. User-interface thread only.
void RunAutoDelete(CZK470Doc& doc, win::Window* parent);
