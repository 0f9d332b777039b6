// The few X11 calls Qt does not offer, straight on the xcb connection:
// window-manager states, WM_STATE, the initial iconic state, moves and
// sizes the window manager made.
#include "platform/linux/xwindow.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace xwindow {
namespace {

// Talks to the X server over the connection Qt already holds, which is null without an application
// or on another platform; the calls then do nothing or give an empty answer. Questions wait for
// the server's reply, while changes are queued and mostly flushed at once. Events take the other
// way: one filter, installed on first need, picks them from Qt's stream and hands them to the
// listeners kept by window and to the single compositor watcher. The tables are plain statics
// without a lock.
xcb_connection_t* Connection() {
  auto* app = qGuiApp;
  if (!app) return nullptr;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* c) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // The first screen's root, or none when the setup lists no screen.
  return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// Owns a reply, which xcb allocates with malloc and leaves to the caller to free. A failed request
// gives null, which free accepts, so test the wrapper before using the arrow.
template <typename Reply>
struct Freed {
  Reply* reply;
  ~Freed() { std::free(reply); }
  Reply* operator->() const { return reply; }
  explicit operator bool() const { return reply != nullptr; }
};

// Waits for the server the first time a name is asked for and answers from the map after that. A
// name the server does not know yet is created.
xcb_atom_t Atom(const char* name) {
  static std::map<std::string, xcb_atom_t> known;
  auto it = known.find(name);
  if (it != known.end()) return it->second;
  xcb_connection_t* c = Connection();
  if (!c) return XCB_ATOM_NONE;
  Freed<xcb_intern_atom_reply_t> reply{
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr)};
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  // A failure is not remembered, so the next call asks again.
  if (atom != XCB_ATOM_NONE) known[name] = atom;
  return atom;
}

// Gives an empty list when the property is missing, has another type or the request fails. At most
// 1024 atoms are read.
std::vector<xcb_atom_t> AtomList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
  std::vector<xcb_atom_t> atoms;
  Freed<xcb_get_property_reply_t> reply{
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr)};
  if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.reply));
    // The length is in bytes: 12 bytes are 3 atoms.
    atoms.assign(data, data + xcb_get_property_value_length(reply.reply) / 4);
  }
  return atoms;
}

// Asks the window manager to change the states of a window, as the EWMH convention has it for
// mapped windows: a message about the window, sent to the root. One message carries up to two
// states.
void SendState(xcb_connection_t* c, xcb_window_t window, bool on, xcb_atom_t first, xcb_atom_t second) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = Atom("_NET_WM_STATE");
  // 1 adds the states, 0 removes them.
  event.data.data32[0] = on ? 1 : 0;
  event.data.data32[1] = first;
  event.data.data32[2] = second;
  event.data.data32[3] = 1;  // a normal application
  // The window manager is the client that selected these events on the root, so this mask brings
  // the message to it.
  xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&event));
}

std::map<xcb_window_t, Listener>& Listeners() {
  static std::map<xcb_window_t, Listener> listeners;
  return listeners;
}

std::function<void(bool)>& CompositorWatcher() {
  static std::function<void(bool)> watcher;
  return watcher;
}

// The first event number of XFixes, once its selection events are asked
// for; 0 before.
int& FixesFirstEvent() {
  static int first = 0;
  return first;
}

// Passes events on to the listeners and the watcher. It returns false on every path, so Qt still
// handles each event itself.
class StructureFilter final : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit only marks an event sent by another client, so it is masked off before types are
    // compared.
    if (FixesFirstEvent() && (event->response_type & 0x7F) == FixesFirstEvent() + XCB_XFIXES_SELECTION_NOTIFY) {
      auto* e = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
      if (e->selection == Atom("_NET_WM_CM_S0") && CompositorWatcher()) {
        // Called through a copy, since the watcher may call WatchCompositor and so replace the
        // function that is running.
        const std::function<void(bool)> watcher = CompositorWatcher();
        watcher(e->owner != XCB_WINDOW_NONE);
      }
      return false;
    }
    if (Listeners().empty()) return false;
    const bool synthetic = event->response_type & 0x80;
    switch (event->response_type & 0x7F) {
      case XCB_CONFIGURE_NOTIFY: {
        auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        // The same notice can also arrive by way of the parent; only the one reported on the
        // window itself counts.
        if (e->event != e->window) return false;
        auto it = Listeners().find(e->window);
        if (it == Listeners().end() || !it->second.configured) return false;
        // A window manager's own notice is in root coordinates; the
        // server's is relative to the frame, so the root is asked.
        int x = e->x, y = e->y;
        if (!synthetic) {
          std::optional<std::pair<int, int>> place = RootPlace(e->window);
          // No place means that the window may be gone already, so nobody is told.
          if (!place) return false;
          x = place->first;
          y = place->second;
        }
        // A copy again: the callback may call Listen or StopListening for this window, which would
        // destroy it while it runs.
        Listener listener = it->second;
        listener.configured(x, y);
        return false;
      }
      case XCB_PROPERTY_NOTIFY: {
        auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
        auto it = Listeners().find(e->window);
        // Changes of other properties arrive here as well, and only WM_STATE is passed on.
        if (it == Listeners().end() || !it->second.wmState || e->atom != Atom("WM_STATE")) return false;
        Listener listener = it->second;
        listener.wmState();
        return false;
      }
      default:
        return false;
    }
  }
};

}  // namespace

bool Available() { return Connection() != nullptr; }

// Writes the property directly, which by the EWMH convention a client does before its window is
// mapped; SendStates is the way afterwards.
void WriteStates(Window window, const States& states) {
  xcb_connection_t* c = Connection();
  if (!c || !window) return;
  const xcb_atom_t property = Atom("_NET_WM_STATE");
  const xcb_atom_t skipTaskbar = Atom("_NET_WM_STATE_SKIP_TASKBAR");
  const xcb_atom_t skipPager = Atom("_NET_WM_STATE_SKIP_PAGER");
  const xcb_atom_t above = Atom("_NET_WM_STATE_ABOVE");
  std::vector<xcb_atom_t> atoms = AtomList(c, window, property);
  // Takes out only the states managed here, then adds back those wanted. Others, such as a
  // maximized state, survive, and none is listed twice.
  std::erase_if(atoms, [&](xcb_atom_t a) { return a == skipTaskbar || a == skipPager || a == above; });
  if (states.skipTaskbar) {
    atoms.push_back(skipTaskbar);
    atoms.push_back(skipPager);
  }
  if (states.above) atoms.push_back(above);
  if (atoms.empty()) xcb_delete_property(c, window, property);
  else
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32, std::uint32_t(atoms.size()),
                        atoms.data());
  xcb_flush(c);
}

// Only the taskbar atom decides skipTaskbar; the pager atom that WriteStates adds beside it is not
// looked at.
States ReadStates(Window window) {
  States states;
  xcb_connection_t* c = Connection();
  if (!c) return states;
  for (xcb_atom_t a : AtomList(c, window, Atom("_NET_WM_STATE"))) {
    if (a == Atom("_NET_WM_STATE_SKIP_TASKBAR")) states.skipTaskbar = true;
    if (a == Atom("_NET_WM_STATE_ABOVE")) states.above = true;
  }
  return states;
}

// Sends only what differs. From skipTaskbar alone to skipTaskbar and above, one message goes out,
// adding the above state.
void SendStates(Window window, const States& from, const States& to) {
  xcb_connection_t* c = Connection();
  if (!c || !window) return;
  if (from.skipTaskbar != to.skipTaskbar)
    SendState(c, window, to.skipTaskbar, Atom("_NET_WM_STATE_SKIP_TASKBAR"), Atom("_NET_WM_STATE_SKIP_PAGER"));
  if (from.above != to.above) SendState(c, window, to.above, Atom("_NET_WM_STATE_ABOVE"), XCB_ATOM_NONE);
  xcb_flush(c);
}

void WriteInitialState(Window window, bool iconic) {
  xcb_connection_t* c = Connection();
  if (!c || !window) return;
  // flags, input, initial_state, icon pixmap, icon window, icon x and y,
  // icon mask, window group
  std::uint32_t hints[9] = {};
  // The present hints are read first so that the other fields, such as the icon and the window
  // group, are written back unchanged. A shorter property leaves the rest zero.
  Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr)};
  if (reply && reply->format == 32)
    std::memcpy(hints, xcb_get_property_value(reply.reply),
                std::min<std::size_t>(sizeof hints, std::size_t(xcb_get_property_value_length(reply.reply))));
  // This flag tells the window manager that the initial_state field counts.
  const std::uint32_t stateHint = 1u << 1;
  hints[0] |= stateHint;
  // In WM_HINTS 3 is iconic and 1 is normal, the same numbers StateOf reads from WM_STATE.
  hints[2] = iconic ? 3 : 1;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
}

WmState StateOf(Window window) {
  xcb_connection_t* c = Connection();
  if (!c || !window) return WmState::None;
  const xcb_atom_t property = Atom("WM_STATE");
  Freed<xcb_get_property_reply_t> reply{
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, property, 0, 2), nullptr)};
  // At least one 32-bit value must be there before it is read. The window manager sets WM_STATE,
  // so a window it has not taken up has none.
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.reply) < 4) return WmState::None;
  const std::uint32_t state = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.reply));
  if (state == 1) return WmState::Normal;
  if (state == 3) return WmState::Iconic;
  // A withdrawn window, state 0, counts as None too.
  return WmState::None;
}

bool Viewable(Window window) {
  xcb_connection_t* c = Connection();
  if (!c || !window) return false;
  Freed<xcb_get_window_attributes_reply_t> reply{
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr)};
  // Viewable asks more than mapped: the window's ancestors must be mapped as well.
  return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Lets the server translate the window's own corner to the root, so any frames in between are
// accounted for. Waits for the answer.
std::optional<std::pair<int, int>> RootPlace(Window window) {
  xcb_connection_t* c = Connection();
  if (!c || !window) return std::nullopt;
  Freed<xcb_translate_coordinates_reply_t> reply{
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, Root(c), 0, 0), nullptr)};
  if (!reply) return std::nullopt;
  return std::make_pair(int(reply->dst_x), int(reply->dst_y));
}

void RequestSize(Window window, int width, int height) {
  xcb_connection_t* c = Connection();
  // X refuses a width or height of zero, and a negative one would turn into a huge unsigned
  // number.
  if (!c || !window || width <= 0 || height <= 0) return;
  const std::uint32_t values[] = {std::uint32_t(width), std::uint32_t(height)};
  // Only the size is named, so the request leaves the position alone. A window manager may grant
  // another size.
  xcb_configure_window(c, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
  xcb_flush(c);
}

// Looks for the move-and-resize request among the features the window manager lists on the root.
// Asked anew each time, as another window manager may have taken over.
bool WindowManagerMoves() {
  xcb_connection_t* c = Connection();
  if (!c) return false;
  const xcb_atom_t moveResize = Atom("_NET_WM_MOVERESIZE");
  for (xcb_atom_t atom : AtomList(c, Root(c), Atom("_NET_SUPPORTED")))
    if (atom == moveResize) return true;
  return false;
}

// Needs the application to exist; both callers have found a connection before they come here. The
// filter is installed once and kept for good.
void InstallFilter() {
  static StructureFilter* filter = nullptr;
  if (!filter) {
    filter = new StructureFilter;
    qGuiApp->installNativeEventFilter(filter);
  }
}

// A second listener for the same window replaces the first. Entries stay until StopListening, even
// when the window goes.
void Listen(Window window, Listener listener) {
  if (!Available() || !window) return;
  InstallFilter();
  Listeners()[window] = std::move(listener);
}

// A running compositor owns this selection for screen 0, so having an owner is the answer.
bool CompositorRuns() {
  xcb_connection_t* c = Connection();
  if (!c) return false;
  const xcb_atom_t selection = Atom("_NET_WM_CM_S0");
  if (selection == XCB_ATOM_NONE) return false;
  Freed<xcb_get_selection_owner_reply_t> reply{
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr)};
  return reply && reply->owner != XCB_WINDOW_NONE;
}

void WatchCompositor(std::function<void(bool runs)> changed) {
  xcb_connection_t* c = Connection();
  if (!c) return;
  // Replaces the watcher on every call; the event request below it is made only once. Without
  // XFixes the watcher is kept but not called.
  CompositorWatcher() = std::move(changed);
  if (FixesFirstEvent()) return;
  const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
  if (!fixes || !fixes->present) return;
  // The server answers selection requests only of a client that told it
  // which version it speaks.
  Freed<xcb_xfixes_query_version_reply_t> version{
      xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr)};
  if (!version) return;
  InstallFilter();
  // Set only when everything before has succeeded, so that a failed attempt is tried again on the
  // next call.
  FixesFirstEvent() = fixes->first_event;
  // Asks for the owner's disappearance too, since a compositor that ends abruptly does not give
  // the selection up itself.
  xcb_xfixes_select_selection_input(c, Root(c), Atom("_NET_WM_CM_S0"),
                                    XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
  xcb_flush(c);
}

void SetInputShape(Window window, const std::vector<Box>& boxes) {
  xcb_connection_t* c = Connection();
  if (!c || !window) return;
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
  if (!shape || !shape->present) return;
  if (boxes.empty()) {
    // No mask puts back the default shape, so an empty list means that the whole window takes
    // input, not that none of it does.
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window, 0, 0, XCB_NONE);
  } else {
    std::vector<xcb_rectangle_t> rects;
    for (const Box& b : boxes)
      rects.push_back({std::int16_t(b.x), std::int16_t(b.y), std::uint16_t(b.width), std::uint16_t(b.height)});
    // Clicks outside the boxes fall through to whatever lies below. Unsorted promises the server
    // nothing about order, so the boxes may come in any.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                         std::uint32_t(rects.size()), rects.data());
  }
  xcb_flush(c);
}

// Does nothing for a window without a listener.
void StopListening(Window window) { Listeners().erase(window); }

}  // namespace xwindow
