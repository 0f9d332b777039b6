// The window menu, the notification icons, the session's end and the word
// between two starts, over the system's own menus and windows. The cases
// that open a menu or need the backend's tray window want a display; they
// are skipped without one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/form.h"
#include "platform/instancechannel.h"
#include "platform/mainthread.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/session.h"
#include "platform/signals.h"
#include "platform/sysmenu.h"
#include "platform/trayicon.h"
#include "platform/win32/native.h"
#include "platform/win32/system/nativetray.h"
#include "platform/win32/system/winapi.h"
#include "platform/winconst.h"
#include "tests/win32/tray/nativeinput.h"
#include "tray/clockicon.h"
#include "tray/sysmenu.h"

namespace {

void PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done() && std::chrono::steady_clock::now() < end) win32::PumpMessages(10);
}

void Pump() {
  for (int i = 0; i < 5; ++i) win32::PumpMessages(5);
}

bool HaveDisplay() { return win32::TrayWindow() != nullptr; }

#define NEEDS_DISPLAY() \
  if (!HaveDisplay()) GTEST_SKIP() << "no display: the tray window cannot be made"

class Win32Tray : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Application()->Initialize(); }
  void SetUp() override {
    wnd = AllocateHWnd([this](TMessage& m) { seen.push_back(m); });
    menu = GetSystemMenu(wnd, false);
    ASSERT_NE(menu, nullptr);
  }
  void TearDown() override { DeallocateHWnd(wnd); }

  std::vector<std::uint32_t> Ids() {
    std::vector<std::uint32_t> ids;
    for (const TMenuEntry& e : MenuEntries(menu)) ids.push_back(e.Id);
    return ids;
  }
  std::vector<std::uint32_t> Commands() {
    std::vector<std::uint32_t> commands;
    for (const TMessage& m : seen)
      if (m.Msg == WM_COMMAND) commands.push_back(std::uint32_t(m.WParam));
    return commands;
  }
  void Clear() {
    while (GetMenuItemCount(menu) > 0) RemoveMenu(menu, 0, MF_BYPOSITION);
  }
  // Opens the menu, and once it is up presses the keys from a second thread.
  // Keys go to whatever window has the focus: should a window of another
  // test take it, the menu is closed after a while instead of waiting on.
  // whileOpen runs on that thread before the keys.
  bool PopupPressing(HMENU popup, const std::string& keys, const std::function<void()>& whileOpen = {}) {
    std::atomic<bool> closed{false};
    std::thread presser([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      if (whileOpen) whileOpen();
      for (char key : keys) {
        testinput::PressKey(key);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
      }
      for (int i = 0; i < 30 && !closed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!closed) testinput::CancelMenu(win32::TrayWindow());
    });
    bool shown = TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, 40, 40, wnd);
    closed = true;
    presser.join();
    Pump();
    return shown;
  }
  bool PopupPressing(const std::string& keys) { return PopupPressing(menu, keys); }

  HWND wnd = nullptr;
  HMENU menu = nullptr;
  std::vector<TMessage> seen;
};

TEST_F(Win32Tray, AMenuStartsPlainRevertsToPlainAndGoesWithItsWindow) {
  const std::vector<std::uint32_t> plain = {SC_RESTORE, SC_MINIMIZE, 0, SC_CLOSE};
  EXPECT_EQ(Ids(), plain);
  EXPECT_TRUE(MenuEntries(menu)[2].Separator);
  EXPECT_EQ(MenuEntries(menu)[3].Text, "Close    Alt+F4");
  AppendMenuA(menu, MF_STRING, 1025, "More");
  EXPECT_EQ(GetSystemMenu(wnd, false), menu);
  EXPECT_EQ(GetMenuItemCount(menu), 5);
  EXPECT_EQ(GetSystemMenu(wnd, true), nullptr);
  EXPECT_EQ(Ids(), plain);
  EXPECT_EQ(GetSystemMenu(nullptr, false), nullptr);

  HWND other = AllocateHWnd({});
  HMENU gone = GetSystemMenu(other, false);
  ASSERT_NE(gone, nullptr);
  EXPECT_NE(gone, menu);
  DeallocateHWnd(other);
  EXPECT_EQ(GetMenuItemCount(gone), -1);
  EXPECT_FALSE(AppendMenuA(gone, MF_STRING, 1, "x"));
}

TEST_F(Win32Tray, EntriesAreAddressedByPositionOrByCommandWithTheirStates) {
  Clear();
  ASSERT_TRUE(AppendMenuA(menu, MF_STRING, 10, "&a"));
  ASSERT_TRUE(AppendMenuA(menu, MF_SEPARATOR, 11, "ignored"));
  ASSERT_TRUE(AppendMenuA(menu, MF_STRING | MF_GRAYED | MF_CHECKED, 12, "c"));
  std::vector<TMenuEntry> entries = MenuEntries(menu);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Text, "&a");
  EXPECT_TRUE(entries[1].Separator);
  EXPECT_EQ(entries[1].Text, "");
  EXPECT_TRUE(entries[2].Grayed);
  EXPECT_FALSE(entries[2].Disabled);
  EXPECT_TRUE(entries[2].Checked);
  EXPECT_EQ(GetMenuItemID(menu, 0), 10u);
  EXPECT_EQ(GetMenuItemID(menu, 3), NoMenuItem);
  EXPECT_EQ(GetMenuItemID(menu, -1), NoMenuItem);

  // The previous state comes back; -1 for an entry that is not there.
  EXPECT_EQ(EnableMenuItem(menu, 12, MF_BYCOMMAND | MF_ENABLED), int(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(menu, 0, MF_BYPOSITION | MF_GRAYED | MF_DISABLED), int(MF_ENABLED));
  EXPECT_TRUE(MenuEntries(menu)[0].Grayed && MenuEntries(menu)[0].Disabled);
  EXPECT_EQ(EnableMenuItem(menu, 99, MF_BYCOMMAND), -1);
  EXPECT_EQ(EnableMenuItem(menu, 7, MF_BYPOSITION), -1);
  EXPECT_EQ(CheckMenuItem(menu, 2, MF_BYPOSITION | MF_UNCHECKED), int(MF_CHECKED));
  EXPECT_FALSE(MenuEntries(menu)[2].Checked);
  EXPECT_EQ(CheckMenuItem(menu, 99, MF_BYCOMMAND | MF_CHECKED), -1);

  EXPECT_TRUE(RemoveMenu(menu, 12, MF_BYCOMMAND));
  EXPECT_FALSE(RemoveMenu(menu, 12, MF_BYCOMMAND));
  EXPECT_TRUE(RemoveMenu(menu, 0, MF_BYPOSITION));
  EXPECT_FALSE(RemoveMenu(menu, 5, MF_BYPOSITION));
  ASSERT_EQ(MenuEntries(menu).size(), 1u);
  EXPECT_TRUE(MenuEntries(menu)[0].Separator);
}

TEST_F(Win32Tray, ThePopupTakesItsAcceleratorKeysAndRefusesGreyedEntries) {
  NEEDS_DISPLAY();
  Clear();
  AppendMenuA(menu, MF_STRING, 1025, "&Settings...");
  AppendMenuA(menu, MF_SEPARATOR, 1026, "");
  AppendMenuA(menu, MF_STRING | MF_GRAYED, 1027, "&Help");
  AppendMenuA(menu, MF_STRING, 1028, "E&xit");
  EXPECT_TRUE(PopupPressing("x"));
  EXPECT_EQ(Commands(), std::vector<std::uint32_t>{1028});
  seen.clear();
  // A greyed entry's key chooses nothing (and under Wine closes the menu;
  // Escape closes it on Windows).
  EXPECT_TRUE(PopupPressing(std::string("h") + char(27)));
  EXPECT_TRUE(Commands().empty());
  EXPECT_TRUE(PopupPressing("s"));
  EXPECT_EQ(Commands(), std::vector<std::uint32_t>{1025});
}

// An entry opens a menu of the program's own: its key opens it, its
// entries post their commands, and it outlives the entry until freed.
TEST_F(Win32Tray, ASubmenuOpensByItsKeyAndItsEntriesPostTheirCommands) {
  NEEDS_DISPLAY();
  Clear();
  HMENU sub = CreatePopupMenu();
  ASSERT_NE(sub, nullptr);
  AppendMenuA(sub, MF_STRING, 1280, "&Next Chime");
  AppendMenuA(sub, MF_STRING | MF_GRAYED, 1282, "&Until Quiet Hours End");
  AppendMenuA(menu, MF_STRING, 1025, "&Settings...");
  ASSERT_TRUE(AppendMenuA(menu, MF_POPUP, reinterpret_cast<std::uintptr_t>(sub), "Si&lence"));
  const std::vector<TMenuEntry> entries = MenuEntries(menu);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].Submenu, sub);
  EXPECT_EQ(entries[1].Id, NoMenuItem);
  EXPECT_EQ(entries[1].Text, "Si&lence");
  ASSERT_EQ(MenuEntries(sub).size(), 2u);
  EXPECT_TRUE(MenuEntries(sub)[1].Grayed);
  EXPECT_TRUE(PopupPressing("ln"));
  EXPECT_EQ(Commands(), std::vector<std::uint32_t>{1280});
  EXPECT_TRUE(RemoveMenu(menu, 1, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemCount(sub), 2);
  EXPECT_TRUE(DestroyMenu(sub));
  EXPECT_FALSE(DestroyMenu(sub));
}

// Texts reach the system as the letters they are in every language: the
// open menu's entries and a window's caption read back from the system.
TEST_F(Win32Tray, TextsReachTheSystemAsTheirLettersInEveryLanguage) {
  NEEDS_DISPLAY();
  const struct {
    const char* utf8;
    std::wstring system;
  } texts[] = {
      {"\xC3\x9C" "ber Tocsal", L"\u00DC" L"ber Tocsal"},
      {"S&chlie\xC3\x9F" "en    Alt+F4", L"S&chlie\u00DF" L"en    Alt+F4"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", L"\u65E5\u672C"},
      // Beyond the first plane: a pair of UTF-16 halves.
      {"\xF0\x9F\x94\x94 Glocke", L"\xD83D\xDD14 Glocke"},
  };
  Clear();
  std::vector<std::wstring> wanted;
  for (const auto& t : texts) {
    ASSERT_TRUE(AppendMenuA(menu, MF_STRING, 1025 + wanted.size(), t.utf8));
    wanted.push_back(t.system);
  }
  std::vector<std::wstring> shown;
  EXPECT_TRUE(PopupPressing(menu, std::string(1, char(27)), [&] { shown = testinput::OpenMenuTexts(); }));
  EXPECT_EQ(shown, wanted);
  for (std::size_t i = 0; i < wanted.size(); ++i) EXPECT_EQ(MenuEntries(menu)[i].Text, texts[i].utf8);

  TForm form;
  for (const auto& t : texts) {
    form.SetCaption(t.utf8);
    EXPECT_EQ(testinput::WindowText(win32::NativeWindowOf(&form)), t.system);
  }
}

// The application window's menu is its system menu, which the system would
// grey by the owner's styles as it opens (Restore for a window that is not
// minimised): what the program set is what shows.
TEST_F(Win32Tray, TheApplicationWindowsMenuShowsTheProgramsOwnStates) {
  NEEDS_DISPLAY();
  HMENU appMenu = GetSystemMenu(Application()->Handle(), false);
  ASSERT_NE(appMenu, nullptr);
  while (GetMenuItemCount(appMenu) > 0) RemoveMenu(appMenu, 0, MF_BYPOSITION);
  AppendMenuA(appMenu, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenuA(appMenu, MF_STRING, SC_MINIMIZE, "&Minimize");
  EXPECT_TRUE(PopupPressing(appMenu, "r"));
  EXPECT_EQ(Commands(), std::vector<std::uint32_t>{SC_RESTORE});
  GetSystemMenu(Application()->Handle(), true);
}

TEST_F(Win32Tray, HandOversFromWorkersAreServedWhileThePopupIsOpen) {
  NEEDS_DISPLAY();
  std::atomic<bool> served{false};
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    RunOnMainThread([&] { served = true; });
  });
  PopupPressing(std::string(1, char(27)));
  worker.join();
  EXPECT_TRUE(served);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(Win32Tray, AnEmptyMenuShowsNothing) {
  Clear();
  EXPECT_FALSE(TrackPopupMenu(menu, 0, 10, 10, wnd));
  EXPECT_FALSE(TrackPopupMenu(nullptr, 0, 10, 10, wnd));
}

NOTIFYICONDATA IconData(HWND wnd, std::uint32_t id, const std::string& tip) {
  NOTIFYICONDATA data;
  data.cbSize = NotifyIconDataSize;
  data.hWnd = wnd;
  data.uID = id;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = WM_USER + 1;
  data.hIcon = MakeClockIcon();
  std::snprintf(data.szTip, sizeof data.szTip, "%s", tip.c_str());
  return data;
}

TEST_F(Win32Tray, IconsAreAddedOnceChangedAndDeletedOnceAndGoWithTheirWindow) {
  NEEDS_DISPLAY();
  NOTIFYICONDATA data = IconData(wnd, 7, "Tocsal");
  EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &data)) << "the shell's notification area took no icon";
  EXPECT_TRUE(NotifyIconAdded(wnd, 7));
  EXPECT_TRUE(NotifyIconShown());
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &data));
  std::snprintf(data.szTip, sizeof data.szTip, "%s", "Changed");
  data.uFlags = NIF_TIP;
  EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &data));
  EXPECT_EQ(NotifyIconTip(wnd, 7), "Changed");
  EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &data));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &data));
  EXPECT_FALSE(NotifyIconAdded(wnd, 7));

  NOTIFYICONDATA wrongSize = IconData(wnd, 8, "x");
  wrongSize.cbSize = 504;
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &wrongSize));

  HWND other = AllocateHWnd({});
  NOTIFYICONDATA its = IconData(other, 1, "gone");
  EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &its));
  DeallocateHWnd(other);
  EXPECT_FALSE(NotifyIconAdded(other, 1));
}

// The system calls the tray window back with its own identifier of the
// icon; the program hears its window, identifier and message, with the
// mouse event, and a new start of the shell brings every icon back.
TEST_F(Win32Tray, ClicksOnAnIconReachItsWindowAndTheShellsNewStartAddsItAgain) {
  NEEDS_DISPLAY();
  HWND first = AllocateHWnd({});
  NOTIFYICONDATA a = IconData(first, 3, "a");
  NOTIFYICONDATA b = IconData(wnd, 100, "b");
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &a));
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &b));
  // The system's identifiers are handed out from the lowest free one, so
  // a's was 1 and b's 2.
  DeallocateHWnd(first);
  testinput::SendNative(win32::TrayWindow(), win32::NotifyCallbackMessage, 2, WM_RBUTTONDOWN);
  testinput::SendNative(win32::TrayWindow(), win32::NotifyCallbackMessage, 2, WM_LBUTTONDOWN);
  testinput::SendNative(win32::TrayWindow(), win32::NotifyCallbackMessage, 1, WM_LBUTTONDOWN);
  Pump();
  // The pointer, where an earlier test left it, may rest on the icon: its
  // moves come too, and only the clicks sent here are looked at.
  std::erase_if(seen, [](const TMessage& m) { return m.LParam == std::intptr_t(WM_MOUSEMOVE); });
  ASSERT_EQ(seen.size(), 2u);
  for (const TMessage& m : seen) {
    EXPECT_EQ(m.Msg, WM_USER + 1);
    EXPECT_EQ(m.WParam, 100u);
  }
  EXPECT_EQ(seen[0].LParam, std::intptr_t(WM_RBUTTONDOWN));
  EXPECT_EQ(seen[1].LParam, std::intptr_t(WM_LBUTTONDOWN));

  int changes = 0;
  WatchNotifyArea([&] { ++changes; });
  testinput::SendNative(win32::TrayWindow(), win32::TaskbarCreatedMessage(), 0, 0);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(NotifyIconAdded(wnd, 100));
  // Added again, the shell has it: a change is taken.
  b.uFlags = NIF_TIP;
  EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &b));
  WatchNotifyArea({});
  EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &b));
}

// The tray object as the program wires it: the logon's end reaches it
// through the system's WM_QUERYENDSESSION and WM_ENDSESSION to the tray
// window, and the program would end once, through its exit event.
TEST_F(Win32Tray, TheLogonsEndReachesTheTrayObjectsExitEventOnce) {
  NEEDS_DISPLAY();
  TSysMenu* sys = SysMenu();
  ASSERT_NE(sys, nullptr);
  int exits = 0;
  std::vector<bool> asked;
  sys->FOnExit = [&](TObject*) { ++exits; };
  RouteSessionEndToTray();
  const struct {
    bool refuse;
    std::intptr_t answer;
  } queries[] = {{false, 1}, {true, 0}};
  for (const auto& q : queries) {
    sys->FOnQueryShutdown = [&](TObject*, bool& mayEnd) {
      asked.push_back(true);
      if (q.refuse) mayEnd = false;
    };
    EXPECT_EQ(testinput::SendNative(win32::TrayWindow(), WM_QUERYENDSESSION, 0, 0), q.answer);
  }
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(exits, 0);
  testinput::SendNative(win32::TrayWindow(), WM_ENDSESSION, 1, 0);
  testinput::SendNative(win32::TrayWindow(), WM_ENDSESSION, 1, 0);
  EXPECT_EQ(exits, 1);
  sys->Release();
}

// What the tray menu shows follows what is on screen: Restore is greyed
// while the clock is shown, Minimize while it is hidden.
TEST_F(Win32Tray, TheTrayMenusGreyingFollowsMinimizeAndRestore) {
  TSysMenu* sys = SysMenu();
  ASSERT_NE(sys, nullptr);
  TForm form;
  Application()->MainForm = &form;
  TPopupMenu popup;
  for (const char* caption : {"-", "&Settings...", "E&xit"}) popup.Items.Add(caption);
  sys->FShowClose = false;
  sys->HookMenu(&popup.Items);
  sys->Restore();
  form.Show();
  // As the popup rebuilds the menu before it opens.
  auto grey = [&](std::uint32_t id) {
    sys->RebuildMenu();
    for (const TMenuEntry& e : MenuEntries(sys->SystemMenu()))
      if (e.Id == id) return e.Grayed;
    ADD_FAILURE() << "no entry " << id;
    return false;
  };
  EXPECT_TRUE(grey(SC_RESTORE));
  EXPECT_FALSE(grey(SC_MINIMIZE));
  PostMessage(sys->FTrayWindow, WM_COMMAND, SC_MINIMIZE, 0);
  Pump();
  EXPECT_TRUE(sys->IsMinimised());
  EXPECT_FALSE(grey(SC_RESTORE));
  EXPECT_TRUE(grey(SC_MINIMIZE));
  PostMessage(sys->FTrayWindow, WM_COMMAND, SC_RESTORE, 0);
  Pump();
  EXPECT_FALSE(sys->IsMinimised());
  EXPECT_TRUE(grey(SC_RESTORE));
  EXPECT_FALSE(grey(SC_MINIMIZE));
  std::vector<std::string> texts;
  for (const TMenuEntry& e : MenuEntries(sys->SystemMenu())) texts.push_back(e.Separator ? "-" : e.Text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Restore", "Minimize", "-", "&Settings...", "E&xit"}));
  sys->Release();
  Application()->MainForm = nullptr;
}

TEST(Win32LaterStart, AStartOfThisUserIsHeardByTheInstanceOfItsKeyOnly) {
  Application()->Initialize();
  int heard = 0;
  // No fallback folder: the Windows channel is a window of the session's.
  ASSERT_TRUE(ListenForLaterStarts("C:\\data\\Active\\Tocsal", "", [&] { ++heard; }));
  // The system ignores letter case and takes both separators in paths.
  EXPECT_EQ(LaterStartChannelName("C:\\data\\Active\\Tocsal"), LaterStartChannelName("c:/DATA/active/tocsal"));
  EXPECT_NE(LaterStartChannelName("C:\\data\\Active\\Tocsal"), LaterStartChannelName("C:\\other\\Active\\Tocsal"));
  EXPECT_FALSE(AskRunningInstanceToShow("C:\\other\\Active\\Tocsal", ""));
  EXPECT_TRUE(AskRunningInstanceToShow("c:/data/active/tocsal", ""));
  PumpUntil([&] { return heard == 1; });
  EXPECT_EQ(heard, 1);
  EXPECT_FALSE(win32::ProcessUser(win32::CurrentProcessId()).empty());
}

// Console control events: held during the start, then delivered on the
// main thread as the termination signal they stand for.
TEST(Win32Signals, ACtrlCWaitsWhileHeldAndArrivesAsSigint) {
  Application()->Initialize();
  std::vector<int> signals;
  InstallTerminationSignals([&](int signal) { signals.push_back(signal); });
  HoldTerminationSignals();
  if (!testinput::RaiseConsoleControl(0)) {
    ReleaseTerminationSignals();
    GTEST_SKIP() << "no console to raise Ctrl+C on";
  }
  PumpUntil([] { return false; }, 500);
  EXPECT_TRUE(signals.empty());
  ReleaseTerminationSignals();
  EXPECT_EQ(signals, std::vector<int>{SIGINT});
}

}  // namespace
