#pragma once
// The few window-manager conversations that the toolkit does not hold the
// way a form needs them, spoken over the toolkit's own X connection: the
// state atoms of a window before its first map and on the mapped window,
// the window manager's answer (WM_STATE), the window's place on the root,
// and the structure events of the program's own windows. Every function is
// a no-op (or answers "unknown") off X. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace xwindow {

using Window = std::uint32_t;

// Whether the application runs on X.
bool Available();

// The state atoms this layer keeps on a window: set on an unmapped window
// by writing its _NET_WM_STATE (the toolkit keeps foreign atoms when it
// maps), and on a mapped one by the EWMH client messages.
struct States {
  bool skipTaskbar = false;  // _SKIP_TASKBAR and _SKIP_PAGER
  bool above = false;        // _ABOVE
  bool operator==(const States&) const = default;
};
void WriteStates(Window window, const States& states);
States ReadStates(Window window);
void SendStates(Window window, const States& from, const States& to);

// WM_HINTS' initial state, which the window manager reads at the map:
// iconic, or normal.
void WriteInitialState(Window window, bool iconic);

// WM_STATE as the window manager set it.
enum class WmState { None, Normal, Iconic };
WmState StateOf(Window window);
// Whether the server shows the window now (mapped and all its parents too).
bool Viewable(Window window);
// The window's top left corner on the root window.
std::optional<std::pair<int, int>> RootPlace(Window window);
// Asks for the window's size without the toolkit taking it as done.
void RequestSize(Window window, int width, int height);
// Whether a window manager runs and supports _NET_WM_MOVERESIZE.
bool WindowManagerMoves();

// Whether a compositing manager runs (_NET_WM_CM_S0 has an owner): windows
// with an alpha channel then show what lies behind them.
bool CompositorRuns();
// Called on the main thread whenever a compositing manager starts or stops.
void WatchCompositor(std::function<void(bool runs)> changed);
// A box in the server's pixels.
struct Box {
  int x, y, width, height;
};
// Only these boxes of the window take the pointer; clicks elsewhere reach
// the window below. No boxes: the whole window (its bounding shape) again.
void SetInputShape(Window window, const std::vector<Box>& boxes);

// Structure events of a window of ours, before the toolkit handles them.
struct Listener {
  // A configure of the window: where it stands on the root now.
  std::function<void(int x, int y)> configured;
  // Its WM_STATE changed.
  std::function<void()> wmState;
};
void Listen(Window window, Listener listener);
void StopListening(Window window);

}  // namespace xwindow
