#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "document/sample_time.h"
#include "views/layout_tree.h"
#include "views/view_area.h"
#include "win/toolbar_window.h"
#include "win/window.h"

class CAreaFrameWnd;
class CAreaWnd;

// Where a window node docks a toolbar in its frame.
inline constexpr uint32_t kDockAlignAny = 0xF000;
inline constexpr int kDockBarTop = 0xE81C;
inline constexpr int kDockBarLeft = 0xE81D;
// The control id of every hosted window inside its frame.
inline constexpr int kHostedWindowId = 37;
// The mark of the window that holds the keys, as a toolbar's button with the keys shows it.
inline constexpr gfx::Color kKeyFocusMarkColour = win::kKeyMarkColour;
// How wide the mark is: a frame of this width, or its border and the window's own edge.
inline constexpr int kKeyFocusMarkWidth = 3;

// A jump to one of the document's stored extremes, as the menu, the navigation band and the
// statistics send it: the document's jump, the stored sample position (-1: none) and beat index,
// whether it is a heart-rate extreme (else an RR or NN interval), whether an NN interval, and
// whether the extreme's beat is marked after the jump (hint kExtremeShown).
struct ExtremeJump {
  int command;
  bool (CZK470Doc::*go)();
  SamplePos (CZK470Doc::*position)() const;
  int32_t (CZK470Doc::*beat)() const;
  bool heart_rate;
  bool nn_interval;
  bool marks_beat;
};
// The eight go-to-extreme commands in menu order.
std::span<const ExtremeJump> ExtremeJumps();
// nullptr for any other command.
const ExtremeJump* FindExtremeJump(int command);

// A layout node that hosts a child window (with up to two docked toolbars) instead of drawing.
// Its children belong to the hosted window, which creates, lays out and paints them. Owns the
// bars of its last creation. User-interface thread only.
class CWindowAreaConfig : public CViewAreaConfig {
 public:
  // Focusable and clip set.
  CWindowAreaConfig();
  // Always sets clip.
  CWindowAreaConfig(const CPosition& position, gfx::Size min_size, gfx::Size per_mille, bool focusable);
  ~CWindowAreaConfig() override;

  std::string_view GetClassName() const override { return "CWindowAreaConfig"; }
  bool CreateAreas(CZK470Doc* doc) override;
  win::Window* GetParentWindow() const override;
  std::unique_ptr<CViewArea> CreateArea(CZK470Doc* doc) override;
  // The hosted window object, not yet created as a window; the node creates it. Base: CAreaWnd.
  virtual std::unique_ptr<CAreaWnd> CreateWindow(CZK470Doc* document);

  bool IsFocusable() const { return focusable_; }
  win::Window* GetToolBar() const { return tool_bar_.get(); }
  win::Window* GetSecondToolBar() const { return second_tool_bar_.get(); }

 private:
  bool focusable_ = true;
  std::unique_ptr<win::Window> tool_bar_;
  std::unique_ptr<win::Window> second_tool_bar_;
};

// The area of a window node: owns the frame and the hosted window.
class CWindowArea : public CViewArea {
 public:
  // Creates the frame inside the node's parent window; frame stays nullptr when that fails.
  CWindowArea(CWindowAreaConfig* config, CZK470Doc* document);
  ~CWindowArea() override;

  int OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) override;
  void OnNotify(document::DocumentView* sender, int hint, THintObject* object) override;
  bool HasWindow() const override;
  win::Window* GetWindow() const override;
  // Stores the rectangle and moves the frame onto it.
  void SetRect(const gfx::Rect& rect) override;
  // (0, 0, width, height).
  gfx::Rect GetRect() const override;
  void Attach(CBaseView* view) override;

  CAreaFrameWnd* GetFrame() const { return frame_.get(); }
  CAreaWnd* GetHostedWindow() const { return window_.get(); }
  void SetHostedWindow(std::unique_ptr<CAreaWnd> window);
  bool HasFocus() const { return has_focus_; }
  void SetHasFocus(bool focus) { has_focus_ = focus; }

 private:
  bool has_focus_ = false;
  std::unique_ptr<CAreaFrameWnd> frame_;
  std::unique_ptr<CAreaWnd> window_;
};

// The small child frame around a hosted window: a 1-pixel border, or a 3-pixel focus frame for
// focusable nodes (the inactive caption's colour, the key focus mark's while the keys are there);
// docks the bars and gives the rest to the window.
// Erases the window's background except where a child area window (frame or hosted window) will
// erase its own right after in the same paint: a screen's windows lie on top of each other, and
// each erase is megabytes. A recorded paint erases all of it, as it is played alone. True, as the
// base erase.
bool EraseAroundAreaWindows(const win::Window& window, gfx::Canvas& canvas);

class CAreaFrameWnd : public win::Window {
 public:
  CAreaFrameWnd(CWindowAreaConfig* config, CWindowArea* area);
  ~CAreaFrameWnd() override;

  // Docks a bar created as a child of this frame at kDockBarTop or kDockBarLeft.
  void DockControlBar(win::Window* bar, int dock_bar);
  // The docked bars the keys visit after the window: shown, with a button that can be pressed.
  std::vector<win::ToolBarWindow*> KeyBars() const;
  // Positions the bars and the hosted window in the client rectangle.
  void RecalcLayout();
  // The hosted window's rectangle inside the frame, as the last RecalcLayout set it.
  gfx::Rect GetHostedRect() const;

  bool OnCmdMsg(win::CommandMessage& message) override;
  std::string_view ClassName() const override { return "AreaFrame"; }

 protected:
  void OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) override;
  bool OnEraseBackground(gfx::Canvas& canvas) override { return EraseAroundAreaWindows(*this, canvas); }
  void OnSize(int type, int cx, int cy) override;

 private:
  CWindowAreaConfig* config_ = nullptr;
  CWindowArea* area_ = nullptr;
  struct DockedBar {
    win::Window* bar = nullptr;
    int dock_bar = kDockBarTop;
    // The bar is reached through its handle: its object may go before this frame does.
    win::WindowHandle handle = 0;
  };
  std::vector<DockedBar> bars_;
};

// A window hosted by a window node: paints its own content, then the node's child areas over it;
// lays them out on every size change; passes the focus on with Tab among focusable siblings.
class CAreaWnd : public win::Window {
 public:
  CAreaWnd(CWindowAreaConfig* config, CZK470Doc* document);
  ~CAreaWnd() override;

  // Creates the window (child, visible, clip-children, id 37) on the area's rectangle inside the
  // area's frame; WM_CREATE then creates the node's child areas.
  bool CreateAreaWindow();

  virtual void Draw(gfx::Canvas& dc, const gfx::Rect& update) {}
  virtual int OnAreaMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) { return 0; }
  virtual void OnAreaNotify(document::DocumentView* sender, int hint, THintObject* object) {}
  virtual void OnRightButtonDown(gfx::Point point) {}
  // Bars are created as children of frame; *style and *dock_bar may be changed.
  virtual std::unique_ptr<win::Window> CreateToolBar(CAreaFrameWnd& frame, uint32_t* style, int* dock_bar) {
    return nullptr;
  }
  virtual std::unique_ptr<win::Window> CreateSecondToolBar(CAreaFrameWnd& frame, uint32_t* style,
                                                           int* dock_bar) {
    return nullptr;
  }
  virtual void Attach(CBaseView* view) {}
  // Every size change once the node is attached, with (0, 0, width, height).
  virtual void OnLayout(int left, int top, int right, int bottom) {}
  // The command that PageUp, PageDown, Home or End runs, as the window's page buttons do; 0 for
  // none. Base: the window's own page buttons, else the main toolbar's.
  virtual int PageKeyCommand(int virtual_key);
  // The window and its node's areas laid out again in the client as it stands, as a size change
  // would: for a layout pass that leaves the window's size as it was.
  void LayOutAreas();

  // Gives the window the keys, whether or not its node takes the focus on clicks: the keyboard's
  // way into every window of a screen. Its frame shows it while it has them.
  void TakeKeys();

  CWindowArea* GetArea() const { return area_; }
  CWindowAreaConfig* GetConfig() const { return config_; }
  CZK470Doc* GetDocument() const { return document_; }
  std::string_view ClassName() const override { return "AreaWnd"; }

 protected:
  int OnCreate() override;
  void OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) override;
  void OnSize(int type, int cx, int cy) override;
  void OnLButtonDown(unsigned flags, gfx::Point point) override;
  void OnRButtonDown(unsigned flags, gfx::Point point) override;
  void OnSetFocus(win::Window* old_focus) override;
  void OnKillFocus(win::Window* new_focus) override;
  // The mark stays while a box or list of the window holds the keys, and goes when they leave it.
  void OnFocusLeftInside(win::Window* new_focus) override;
  void OnChar(int character, unsigned repeat, unsigned flags) override;
  // Tab and Shift+Tab walk round the window and the check boxes and lists shown on it (a legend's,
  // the strip's RR boxes, the samples' event kind); a window without them passes Tab on as OnChar
  // does.
  bool PreTranslateMessage(uint32_t message, win::WParam wparam, win::LParam lparam) override;
  // The page keys run PageKeyCommand where it is enabled.
  void OnKeyDown(int virtual_key, unsigned repeat, unsigned flags) override;
  // The round Tab walks: the window, then its shown and enabled check boxes and drop-down lists,
  // top to bottom.
  virtual std::vector<win::Window*> BoxRound();

 public:
  // A window floating beside this one (a table over the screen) that F6 and Ctrl+Tab visit right
  // after it; nullptr: none.
  virtual win::Window* FloatingKeyStop() const { return nullptr; }

 protected:
  // The position jumps of the main view (stored heart-rate, RR and NN extremes, ST extremes, the
  // mark, the kind selection), as the navigation and statistics screens carry them: each travels
  // to the window's areas as an area message, enabled and checked from the document's stored
  // positions; stale extremes are computed again before a jump.
  void AddPositionJumpCommands();
  // A review window takes the keys once clicked (Shift+F10, its own keys), though its node
  // shows no focus frame.
  void TakeKeysOnClick() { keys_on_click_ = true; }

 private:
  // The rest of the focus mark while the window holds the keys (see CAreaFrameWnd::OnPaint).
  void DrawKeyFocusMark(gfx::Canvas& canvas) const;
  void InvalidateKeyFocusMark();
  // The keys left the window and what lies inside it: the mark goes.
  void LoseKeyMark();
  // Whether keys at focus are the window's: it, or a box or list of it.
  bool HoldsKeysOf(const win::Window* focus) const;
  // Whether keys going to new_focus go to a modal dialog over the screen, which hands them back.
  bool KeysLentToDialog(win::Window* new_focus);
  void AddExtremeJump(int id, SamplePos (CZK470Doc::*position)() const);
  void AddSTJump(int id, int channel);
  // A stored sample position converted to ms, truncated, as the document converts positions.
  bool IsAtStoredPosition(SamplePos stored) const;

  CWindowArea* area_ = nullptr;
  CWindowAreaConfig* config_ = nullptr;
  CZK470Doc* document_ = nullptr;
  bool keys_on_click_ = false;
  // Set while TakeKeys hands the window the focus, until the window loses it.
  bool keys_given_ = false;
  // The character of a Tab taken among the boxes must not walk the screen's windows after it.
  bool box_tab_char_pending_ = false;
};

// The hosted windows of a layout that the keys visit, in the tree's order: each visible window
// of a window node, nested ones after their host.
std::vector<CAreaWnd*> KeyStops(CViewAreaConfig* root);
// The stop that holds the keys (the deepest one the focus lies in); nullptr when none does.
CAreaWnd* KeyStopWithKeys(CViewAreaConfig* root);
// The round F6 and Ctrl+Tab walk: each stop, then the window floating beside it (FloatingKeyStop),
// then its frame's toolbars that have a button to press.
std::vector<win::Window*> KeyRound(CViewAreaConfig* root);
// Gives the keys to the window of the round after (or before) the one that holds them, round the
// end, or to the first when none holds them. The round is the given one, else the layout's.
// The window reached, nullptr for an empty round.
win::Window* MoveKeys(CViewAreaConfig* root, bool backward);
win::Window* MoveKeys(std::span<win::Window* const> round, bool backward);

// The window of the heart-rate trend group: a click reaches every area (513, 514), a mouse move
// stops at the first area that takes it (512).
class CHRTrendWindowConfig : public CWindowAreaConfig {
 public:
  using CWindowAreaConfig::CWindowAreaConfig;
  std::string_view GetClassName() const override { return "CHRTrendWindowConfig"; }
  std::unique_ptr<CAreaWnd> CreateWindow(CZK470Doc* document) override;
};

class CHRTrendWnd : public CAreaWnd {
 public:
  using CAreaWnd::CAreaWnd;

 protected:
  void OnLButtonDown(unsigned flags, gfx::Point point) override;
  void OnMouseMove(unsigned flags, gfx::Point point) override;
  void OnLButtonUp(unsigned flags, gfx::Point point) override;
};
