#pragma once

#include <atomic>

#include "win/clipboard.h"
#include "win/dialog_template.h"
#include "win/font_database.h"
#include "win/printing.h"
#include "win/prompt.h"
#include "win/sound/audio_backend.h"
#include "win/sound/null_audio_backend.h"
#include "win/window.h"

namespace win {

// The process-wide state of the window system layer: the windows, the dialog templates, and the
// services the host installs (prompt, printer, audio, clipboard, fonts; none owned, nullptr for
// none). User-interface thread, except the audio backend, which sound threads read. Reset, once
// registered with the process reset, gives the state of a fresh start.
struct WinContext {
  WinContext() = default;
  WinContext(const WinContext&) = delete;
  WinContext& operator=(const WinContext&) = delete;

  void Reset();

  Prompt* prompt = nullptr;
  // What answers while no prompt is set: the defaults, logged.
  ScriptedPrompt fallback_prompt;
  PrintService* print_service = nullptr;
  std::atomic<sound::AudioBackend*> audio_backend{nullptr};
  // Plays while no backend is installed. Reset keeps it: devices opened on it hold it by reference.
  sound::NullAudioBackend null_audio_backend;
  TextClipboard* clipboard = nullptr;
  FontDatabase* font_database = nullptr;
  DialogTemplates templates;
  // Last, so that it goes first at exit, while the services its windows may call still exist.
  WindowSystem windows;
};

WinContext& Context();

}  // namespace win
