// The tray icon table over whichever backend is built: a click the backend
// reports on one of its native icons reaches the window and identifier
// that added the icon, with the message the icon has now.
#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/application.h"
#include "platform/backend/trayarea.h"
#include "platform/messages.h"
#include "platform/trayicon.h"
#include "platform/winconst.h"

namespace {

// What a window was told: the message, the icon's identifier, the mouse.
using Heard = std::tuple<std::uint32_t, std::uintptr_t, std::intptr_t>;

bool Notify(std::uint32_t message, HWND wnd, std::uint32_t id, std::uint32_t callback = 0) {
  NOTIFYICONDATA data;
  data.cbSize = NotifyIconDataSize;
  data.hWnd = wnd;
  data.uID = id;
  data.uFlags = callback ? NIF_MESSAGE : 0;
  data.uCallbackMessage = callback;
  return Shell_NotifyIconA(message, &data);
}

TEST(TrayIconTable, AClickOnANativeIconReachesTheWindowAndIdentifierThatAddedIt) {
  Application()->Initialize("offscreen");
  std::vector<Heard> heard[3];
  HWND wnd[3];
  for (int i = 0; i < 3; ++i)
    wnd[i] = AllocateHWnd([&heard, i](TMessage& m) {
      // Only the test's own clicks: on a display the pointer may also pass
      // over a real native icon, and its moves are heard too.
      if (m.Msg >= WM_USER && m.LParam == WM_RBUTTONDOWN) heard[i].emplace_back(m.Msg, m.WParam, m.LParam);
    });
  Notify(NIM_ADD, wnd[0], 1, WM_USER + 1);
  Notify(NIM_ADD, wnd[1], 1, WM_USER + 2);
  Notify(NIM_ADD, wnd[0], 2);  // no message: its clicks go nowhere
  ASSERT_TRUE(Notify(NIM_DELETE, wnd[0], 1));
  Notify(NIM_ADD, wnd[2], 5, WM_USER + 3);  // may take the deleted icon's native number
  ASSERT_TRUE(Notify(NIM_MODIFY, wnd[1], 1, WM_USER + 4));
  // Whatever numbers the icons have natively, a click on each.
  const auto clickAll = [] {
    for (std::uint32_t native = 0; native < 8; ++native) TrayAreaClicked(native, WM_RBUTTONDOWN);
    for (int i = 0; i < 5; ++i) Application()->ProcessMessages();
  };
  clickAll();
  EXPECT_EQ(heard[0], std::vector<Heard>{});
  EXPECT_EQ(heard[1], std::vector<Heard>{Heard(WM_USER + 4, 1, WM_RBUTTONDOWN)});
  EXPECT_EQ(heard[2], std::vector<Heard>{Heard(WM_USER + 3, 5, WM_RBUTTONDOWN)});

  // An icon goes with its window, and its native one with it.
  DeallocateHWnd(wnd[2]);
  EXPECT_FALSE(NotifyIconAdded(wnd[2], 5));
  heard[1].clear();
  heard[2].clear();
  clickAll();
  EXPECT_EQ(heard[1].size(), 1u);
  EXPECT_EQ(heard[2], std::vector<Heard>{});

  EXPECT_TRUE(Notify(NIM_DELETE, wnd[1], 1));
  DeallocateHWnd(wnd[1]);
  DeallocateHWnd(wnd[0]);
  EXPECT_FALSE(NotifyIconAdded(wnd[0], 2));
}

}  // namespace
