// The window menu and notification-icon layer under the tray object.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/application.h"
#include "platform/mainthread.h"
#include "platform/sysmenu.h"
#include "platform/trayicon.h"
#include "platform/winconst.h"

namespace {

// The record of icon id of window wnd, in the size the call knows.
NOTIFYICONDATA IconData(HWND wnd, std::uint32_t id) {
  NOTIFYICONDATA data;
  data.cbSize = NotifyIconDataSize;
  data.hWnd = wnd;
  data.uID = id;
  return data;
}

class WindowMenuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Application()->Initialize("offscreen"); }
  void SetUp() override {
    wnd = AllocateHWnd([this](TMessage& m) {
      if (m.Msg == WM_COMMAND) commands.push_back(std::uint32_t(m.WParam));
    });
    menu = GetSystemMenu(wnd, false);
    ASSERT_NE(menu, nullptr);
  }
  void TearDown() override { DeallocateHWnd(wnd); }

  std::vector<std::uint32_t> Ids() {
    std::vector<std::uint32_t> ids;
    for (const TMenuEntry& e : MenuEntries(menu)) ids.push_back(e.Id);
    return ids;
  }

  HWND wnd = nullptr;
  HMENU menu = nullptr;
  std::vector<std::uint32_t> commands;
};

TEST_F(WindowMenuTest, StartsPlainAndRevertsToPlain) {
  const std::vector<std::uint32_t> plain = {SC_RESTORE, SC_MINIMIZE, 0, SC_CLOSE};
  EXPECT_EQ(Ids(), plain);
  EXPECT_TRUE(MenuEntries(menu)[2].Separator);
  AppendMenuA(menu, MF_STRING, 1025, "More");
  EXPECT_EQ(GetSystemMenu(wnd, false), menu);
  EXPECT_EQ(GetMenuItemCount(menu), 5);
  EXPECT_EQ(GetSystemMenu(wnd, true), nullptr);
  EXPECT_EQ(Ids(), plain);
  EXPECT_EQ(GetSystemMenu(nullptr, false), nullptr);
}

TEST_F(WindowMenuTest, EntriesAreAddressedByPositionOrByCommand) {
  while (GetMenuItemCount(menu) > 0) RemoveMenu(menu, 0, MF_BYPOSITION);
  AppendMenuA(menu, MF_STRING, 10, "a");
  AppendMenuA(menu, MF_SEPARATOR, 11, "ignored");
  AppendMenuA(menu, MF_STRING | MF_GRAYED | MF_CHECKED, 12, "c");
  EXPECT_EQ(MenuEntries(menu)[1].Text, "");
  EXPECT_TRUE(MenuEntries(menu)[2].Grayed);
  EXPECT_TRUE(MenuEntries(menu)[2].Checked);

  EXPECT_EQ(GetMenuItemID(menu, 1), 11u);
  EXPECT_EQ(GetMenuItemID(menu, 3), NoMenuItem);
  EXPECT_EQ(GetMenuItemID(menu, -1), NoMenuItem);

  // Position 12 does not exist; command 12 does.
  EXPECT_EQ(EnableMenuItem(menu, 12, MF_BYPOSITION | MF_GRAYED), -1);
  EXPECT_EQ(EnableMenuItem(menu, 12, MF_BYCOMMAND | MF_ENABLED), int(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(menu, 0, MF_BYPOSITION | MF_GRAYED | MF_DISABLED), int(MF_ENABLED));
  EXPECT_EQ(EnableMenuItem(menu, 10, MF_BYCOMMAND | MF_ENABLED), int(MF_GRAYED | MF_DISABLED));
  EXPECT_EQ(CheckMenuItem(menu, 2, MF_BYPOSITION | MF_UNCHECKED), int(MF_CHECKED));
  EXPECT_EQ(CheckMenuItem(menu, 99, MF_BYCOMMAND | MF_CHECKED), -1);
  EXPECT_FALSE(MenuEntries(menu)[2].Checked);

  EXPECT_FALSE(RemoveMenu(menu, 99, MF_BYCOMMAND));
  EXPECT_TRUE(RemoveMenu(menu, 10, MF_BYCOMMAND));
  EXPECT_TRUE(RemoveMenu(menu, 1, MF_BYPOSITION));
  EXPECT_EQ(Ids(), std::vector<std::uint32_t>{11});
}

TEST_F(WindowMenuTest, PopupIsPlacedByItsAlignmentAndPostsTheChosenCommand) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    int halfWidthsLeft;  // how far the left edge lies left of x, in half widths
  };
  const Case cases[] = {{"left", TPM_LEFTALIGN, 0}, {"right", TPM_RIGHTALIGN, 2}, {"centre", TPM_CENTERALIGN, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QRect shown;
    QTimer::singleShot(20, [&] {
      auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(popup, nullptr);
      shown = popup->geometry();
      popup->close();
    });
    EXPECT_TRUE(TrackPopupMenu(menu, c.flags | TPM_RIGHTBUTTON, 400, 300, wnd));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.top(), 300);
    EXPECT_NEAR(shown.left(), 400 - c.halfWidthsLeft * shown.width() / 2, 1);
  }
  EXPECT_TRUE(commands.empty());

  QTimer::singleShot(20, [] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    popup->setActiveAction(popup->actions().at(1));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(popup, &enter);
  });
  TrackPopupMenu(menu, 0, 10, 10, wnd);
  QElapsedTimer clock;
  clock.start();
  while (commands.empty() && clock.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(commands, std::vector<std::uint32_t>{SC_MINIMIZE});
}

// An entry opens a menu of its own; its entries' commands reach the owner
// as the others' do, and the menu is the caller's to free.
TEST_F(WindowMenuTest, ASubmenuOpensFromItsEntryAndPostsItsCommands) {
  HMENU sub = CreatePopupMenu();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(GetSystemMenu(nullptr, false), nullptr);
  AppendMenuA(sub, MF_STRING, 1280, "One");
  AppendMenuA(sub, MF_STRING | MF_GRAYED | MF_DISABLED, 1281, "Two");
  ASSERT_TRUE(AppendMenuA(menu, MF_POPUP, reinterpret_cast<std::uintptr_t>(sub), "More"));
  EXPECT_FALSE(AppendMenuA(menu, MF_POPUP, 1234, "no menu there"));
  const TMenuEntry entry = MenuEntries(menu).back();
  EXPECT_EQ(entry.Text, "More");
  EXPECT_EQ(entry.Submenu, sub);
  EXPECT_EQ(entry.Id, NoMenuItem);
  EXPECT_EQ(GetMenuItemCount(sub), 2);

  std::vector<std::string> shown;
  QTimer::singleShot(20, [&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    QMenu* more = popup->actions().back()->menu();
    ASSERT_NE(more, nullptr);
    for (QAction* a : more->actions()) shown.push_back(a->text().toStdString() + (a->isEnabled() ? "" : " (grey)"));
    // As the user opens it: to its entry, the right arrow, then Enter.
    popup->setActiveAction(popup->actions().back());
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(popup, &right);
    QTimer::singleShot(20, [more] {
      more->setActiveAction(more->actions().at(0));
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(more, &enter);
    });
    // Never left open, whatever happened.
    QTimer::singleShot(3000, popup, &QMenu::close);
  });
  TrackPopupMenu(menu, 0, 10, 10, wnd);
  QElapsedTimer clock;
  clock.start();
  while (commands.empty() && clock.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(shown, (std::vector<std::string>{"One", "Two (grey)"}));
  EXPECT_EQ(commands, std::vector<std::uint32_t>{1280});

  RemoveMenu(menu, std::uint32_t(GetMenuItemCount(menu) - 1), MF_BYPOSITION);
  EXPECT_TRUE(DestroyMenu(sub));
  EXPECT_FALSE(DestroyMenu(sub));
  EXPECT_FALSE(DestroyMenu(menu)) << "a window's menu goes with its window";
}

TEST_F(WindowMenuTest, HandOversFromWorkersAreServedWhileThePopupIsOpen) {
  std::atomic<bool> served{false};
  bool servedWhileOpen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) return;
    if (served) servedWhileOpen = true;
    if (served || poll.property("ticks").toInt() > 200) popup->close();
    poll.setProperty("ticks", poll.property("ticks").toInt() + 1);
  });
  poll.start(10);
  std::thread worker([&] { RunOnMainThread([&] { served = true; }); });
  TrackPopupMenu(menu, 0, 10, 10, wnd);
  // Had the popup not served it, the hand-over would still wait.
  WaitServingMainThreadCalls([&] { return served.load(); });
  worker.join();
  EXPECT_TRUE(servedWhileOpen);
}

TEST_F(WindowMenuTest, AnEmptyMenuShowsNothing) {
  while (GetMenuItemCount(menu) > 0) RemoveMenu(menu, 0, MF_BYPOSITION);
  EXPECT_FALSE(TrackPopupMenu(menu, 0, 10, 10, wnd));
  EXPECT_FALSE(TrackPopupMenu(nullptr, 0, 10, 10, wnd));
}

TEST_F(WindowMenuTest, NotifyIconsAreAddedOnceAndDeletedOnce) {
  NOTIFYICONDATA data = IconData(wnd, 7);
  data.uFlags = NIF_TIP;
  std::snprintf(data.szTip, sizeof data.szTip, "first");
  EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &data));
  // No notification area here: the add says so, but the icon is kept.
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &data));
  EXPECT_TRUE(NotifyIconAdded(wnd, 7));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &data));
  std::snprintf(data.szTip, sizeof data.szTip, "second");
  EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &data));
  EXPECT_EQ(NotifyIconTip(wnd, 7), "second");
  EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &data));
  EXPECT_FALSE(NotifyIconAdded(wnd, 7));

  data.cbSize = 504;  // a later form of the record, which we do not know
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &data));
  EXPECT_FALSE(NotifyIconAdded(wnd, 7));
}

TEST_F(WindowMenuTest, AnIconGoesWithItsWindow) {
  NOTIFYICONDATA data = IconData(AllocateHWnd({}), 1);
  Shell_NotifyIconA(NIM_ADD, &data);
  ASSERT_TRUE(NotifyIconAdded(data.hWnd, 1));
  DeallocateHWnd(data.hWnd);
  EXPECT_FALSE(NotifyIconAdded(data.hWnd, 1));
}

TEST_F(WindowMenuTest, AMenuGoesWithItsWindow) {
  while (GetMenuItemCount(menu) > 0) RemoveMenu(menu, 0, MF_BYPOSITION);
  // Freed windows' handles come back: try until one does.
  for (int i = 0; i < 100; ++i) {
    HWND old = AllocateHWnd({});
    HMENU oldMenu = GetSystemMenu(old, false);
    RemoveMenu(oldMenu, 0, MF_BYPOSITION);
    DeallocateHWnd(old);
    HWND next = AllocateHWnd({});
    bool reused = next == old;
    EXPECT_EQ(GetMenuItemCount(GetSystemMenu(next, false)), 4);
    DeallocateHWnd(next);
    if (reused) return;
  }
}

// Without a session bus that could be reached or started, the first icon
// tells the toolkit the missing bus's address (so it forks no autolaunch);
// afterwards the environment is as it was, for the programs the clock
// starts. A bus address of the user's own is never touched.
TEST_F(WindowMenuTest, AnIconLeavesTheBusAddressAsItFoundIt) {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string savedAddress = address ? address : "";
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", "/nonexistent", 1);
  for (const char* given : {static_cast<const char*>(nullptr), "unix:path=/nonexistent/own-bus"}) {
    SCOPED_TRACE(given ? given : "no address");
    if (given) ::setenv("DBUS_SESSION_BUS_ADDRESS", given, 1);
    else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    NOTIFYICONDATA data = IconData(AllocateHWnd({}), 3);
    Shell_NotifyIconA(NIM_ADD, &data);
    EXPECT_TRUE(NotifyIconAdded(data.hWnd, 3));
    const char* after = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (given) EXPECT_STREQ(after, given);
    else EXPECT_EQ(after, nullptr);
    DeallocateHWnd(data.hWnd);
  }
  ::setenv("PATH", savedPath.c_str(), 1);
  if (address) ::setenv("DBUS_SESSION_BUS_ADDRESS", savedAddress.c_str(), 1);
  else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
