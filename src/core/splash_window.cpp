/*
 * Draws the start-up picture in code and manages the one window that shows it. The core context
 * owns the window object and the two flags that decide whether it may appear. ShowSplash creates
 * and paints it; the timer or an input message destroys the window, and a posted task then frees
 * the object. The object can therefore outlive its window for a short time, which is why Current
 * also asks IsWindow.
 */
#include "core/splash_window.h"

#include <array>
#include <cmath>
#include <memory>

#include "core/core_context.h"
#include "core/core_ids.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "platform/worker.h"

namespace {

// Serves both as the window size and as the base of the drawing coordinates, so the two stay in
// step.
constexpr gfx::Size kSplashSize{440, 260};

// The product picture: the name over a strip of ECG on recorder paper.
void DrawSplashPicture(gfx::Canvas& canvas) {
  const gfx::Rect all{0, 0, kSplashSize.cx, kSplashSize.cy};
  canvas.FillSolidRect(all, gfx::Rgb(16, 48, 96));
  const gfx::Rect paper{20, 120, kSplashSize.cx - 20, 220};
  canvas.FillSolidRect(paper, gfx::Rgb(255, 245, 240));
  const gfx::Pen old_pen = canvas.SelectPen({gfx::PenStyle::kSolid, 0, gfx::Rgb(245, 200, 195)});
  // The paper is 400 by 100 pixels, so a step of 10 gives 40 vertical and 10 horizontal lines,
  // with none on the right or bottom edge.
  for (int x = paper.left; x < paper.right; x += 10) {
    canvas.MoveTo(x, paper.top);
    canvas.LineTo(x, paper.bottom);
  }
  for (int y = paper.top; y < paper.bottom; y += 10) {
    canvas.MoveTo(paper.left, y);
    canvas.LineTo(paper.right, y);
  }
  canvas.SelectPen({gfx::PenStyle::kSolid, 2, gfx::Rgb(20, 20, 20)});
  std::vector<gfx::Point> trace;
  const int baseline = 180;
  for (int x = paper.left; x < paper.right; ++x) {
    // Each beat is 80 pixels wide, so the strip shows five. Smaller y is higher: at phase 28 the R
    // wave rises 12 * 4 = 48 above the baseline of 180, to y = 132, which is still inside the
    // paper that begins at 120.
    const int phase = (x - paper.left) % 80;
    int y = baseline;
    if (phase >= 10 && phase < 18) y -= static_cast<int>(6 * std::sin((phase - 10) * 3.14159 / 8));  // P
    if (phase == 24) y += 6;                                                                         // Q
    if (phase >= 25 && phase < 29) y -= 12 * (phase - 24);                                           // R up
    if (phase >= 29 && phase < 33) y -= 12 * (33 - phase) - 8;                                       // R down
    if (phase >= 45 && phase < 61) y -= static_cast<int>(10 * std::sin((phase - 45) * 3.14159 / 16));  // T
    trace.push_back({x, y});
  }
  canvas.Polyline(trace);
  canvas.SelectPen(old_pen);
  const gfx::BkMode old_mode = canvas.SetBkMode(gfx::BkMode::kTransparent);
  const gfx::Color old_color = canvas.SetTextColor(gfx::Rgb(255, 255, 255));
  const gfx::Font old_font =
      canvas.SelectFont(gfx::Font{-24, 0, 0, gfx::kFwBold, false, false, false, "Arial"});
  gfx::Rect title{20, 24, kSplashSize.cx - 20, 64};
  std::string name;
  {
    // The name comes from the program's own resources. The scope must end before the subtitle is
    // loaded, because that line follows the chosen language.
    platform::ScopedExeResources own;
    name = platform::LoadString(core_ids::kIdsAppTitle);
  }
  canvas.DrawText(name, title, gfx::kDtSingleLine | gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtNoPrefix);
  canvas.SelectFont(gfx::Font{-14, 0, 0, gfx::kFwNormal, false, false, false, "Arial"});
  gfx::Rect line{20, 70, kSplashSize.cx - 20, 96};
  canvas.DrawText(platform::LoadString(CSplashWindow::kSubtitleString), line,
                  gfx::kDtSingleLine | gfx::kDtCenter | gfx::kDtVCenter);
  canvas.SelectFont(old_font);
  canvas.SetTextColor(old_color);
  canvas.SetBkMode(old_mode);
}

}  // namespace

std::optional<gfx::Size> PictureSize(int picture_id) {
  if (picture_id == core_ids::kSplashBitmap) return kSplashSize;
  return std::nullopt;
}

void DrawPicture(gfx::Canvas& canvas, int picture_id) {
  if (picture_id == core_ids::kSplashBitmap) DrawSplashPicture(canvas);
}

void CSplashWindow::EnableSplash(bool enable) { core::Context().splash_enabled = enable; }
bool CSplashWindow::IsEnabled() { return core::Context().splash_enabled; }
CSplashWindow* CSplashWindow::Current() {
  const std::unique_ptr<CSplashWindow>& splash = core::Context().splash;
  return splash != nullptr && splash->IsWindow() ? splash.get() : nullptr;
}

void CSplashWindow::ShowSplash(win::Window* frame) {
  core::CoreContext& context = core::Context();
  if (!context.splash_enabled || context.splash_shown || context.splash != nullptr) return;
  // Set before the window is made, so a failed creation is not tried again. The object is also
  // handed to the context first, because PostNcDestroy looks for it there.
  context.splash_shown = true;
  auto splash = std::make_unique<CSplashWindow>();
  CSplashWindow* raw = splash.get();
  context.splash = std::move(splash);
  if (!raw->Create(frame, core_ids::kSplashBitmap)) {
    context.splash.reset();
    return;
  }
  // Paints at once, without waiting for the message loop, which may not be running yet.
  raw->UpdateWindow();
}

void CSplashWindow::PreTranslateAppMessage(uint32_t message) {
  CSplashWindow* splash = Current();
  if (splash == nullptr) return;
  switch (message) {
    case win::kWmKeyDown:
    case win::kWmSysKeyDown:
    case win::kWmLButtonDown:
    case win::kWmRButtonDown:
    case win::kWmMButtonDown:
      splash->DestroyWindow();
      if (win::Window* main = win::Windows().MainWindow()) main->UpdateWindow();
      return;
    default:
      return;
  }
}

void CSplashWindow::Reset() {
  core::CoreContext& context = core::Context();
  // The window is destroyed while its object still exists. The task that PostNcDestroy may have
  // queued copes with finding no splash later.
  if (context.splash != nullptr) context.splash->DestroyWindow();
  context.splash.reset();
  context.splash_enabled = false;
  context.splash_shown = false;
}

bool CSplashWindow::Create(win::Window* parent, int picture_id) {
  const std::optional<gfx::Size> size = PictureSize(picture_id);
  if (!size) return false;
  // Must be set before the window is created, because OnPaint uses it to choose the picture.
  picture_id_ = picture_id;
  return Window::Create(parent, {0, 0, size->cx, size->cy}, win::kWsPopup | win::kWsVisible, 0);
}

int CSplashWindow::OnCreate() {
  CenterWindow();
  // The message waits in the queue until the loop runs; WindowProc then starts the timer.
  PostMessage(kMsgArmTimer);
  return 0;
}

win::LResult CSplashWindow::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (message == kMsgArmTimer) {
    SetTimer(kTimerId, kShowMs);
    return 0;
  }
  return Window::WindowProc(message, wparam, lparam);
}

void CSplashWindow::OnPaint(gfx::Canvas& canvas, const gfx::Rect&) { DrawPicture(canvas, picture_id_); }

void CSplashWindow::OnTimer(uintptr_t id) {
  if (id != kTimerId) return;
  DestroyWindow();
  if (win::Window* main = win::Windows().MainWindow()) main->UpdateWindow();
}

void CSplashWindow::PostNcDestroy() {
  // The object goes once the window system is done with it.
  if (core::Context().splash.get() == this)
    platform::UiThreadQueue().PostTask([] {
      // Freeing is posted because PostNcDestroy still runs inside the object. The pointer is
      // fetched and tested again, since Reset may have cleared it in the meantime or a splash with
      // a live window may be stored there.
      std::unique_ptr<CSplashWindow>& splash = core::Context().splash;
      if (splash != nullptr && !splash->IsWindow()) splash.reset();
    });
}
