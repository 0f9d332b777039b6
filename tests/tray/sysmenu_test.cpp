#include "tray/sysmenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/form.h"
#include "platform/linux/native.h"
#include "platform/menu.h"
#include "tray/clockicon.h"

namespace {

void PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Lets every posted message and the messages they post run.
void Pump() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct Click {
  std::string item;
  TObject* sender;
};

// What the open popup showed: its texts, "-" for a separator, "[grey]" for
// a disabled entry.
struct PopupSeen {
  bool opened = false;
  std::vector<std::string> texts;
};

// Waits for the next popup menu, notes what it shows and then either closes
// it or chooses the entry with the given text.
class PopupWatcher {
 public:
  explicit PopupWatcher(std::string choose = {}) : choose_(std::move(choose)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
  }
  PopupSeen seen;

 private:
  void Look() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    timer_.stop();
    seen.opened = true;
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      std::string text = action->isSeparator() ? "-" : action->text().toStdString();
      if (!action->isSeparator() && !action->isEnabled()) text += " [grey]";
      seen.texts.push_back(text);
      if (!action->isSeparator() && action->text().toStdString() == choose_) chosen = action;
    }
    if (!chosen) {
      menu->close();
      return;
    }
    menu->setActiveAction(chosen);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &enter);
  }
  std::string choose_;
  QTimer timer_;
};

class TrayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Application()->Initialize("offscreen"); }

  void SetUp() override {
    // The program's popup menu: fourteen items, the first a separator.
    const char* captions[] = {"-", "&Settings...", "-", "&Help", "Plain Text H&elp", "&About...", "&Other Tools",
                              "-", "&Tocsal Homepage", "&Lookabout - Internet Search Engine",
                              "&Free Software Homepage", "Visit &Orvak Enterprises", "-", "E&xit"};
    for (const char* caption : captions) AddItem(caption);
  }

  void TearDown() override {
    if (sys) sys->Release();
    sys = nullptr;
    Application()->MainForm = nullptr;
    form.reset();
    Application()->Restore();
    Pump();
  }

  void AddItem(const std::string& caption) {
    TMenuItem* item = popup.Items.Add(caption);
    if (caption != "-") item->OnClick = [this, caption](TObject* sender) { clicks.push_back({caption, sender}); };
  }

  // The start of the program, with the settings file's tray choice applied
  // at the end and the clock shown.
  void Start(bool trayIcon) {
    sys = SysMenu();
    ASSERT_NE(sys, nullptr);
    sys->Minimise();
    sys->SetTrayIcon(true);
    sys->FShowClose = false;
    form = std::make_unique<TForm>();
    form->SetBounds(0, 0, 120, 120);
    Application()->MainForm = form.get();
    sys->FOnExit = [this](TObject* sender) {
      events.push_back("exit");
      exitSender = sender;
    };
    sys->SetTrayIcon(false);
    sys->SetTrayIcon(true);
    sys->HideTaskbarButton();
    clockMenu.OnPopup = [this](TObject* sender) { sys->PopupAtCursor(sender); };
    form->PopupMenu = &clockMenu;
    sys->PrimeMainForm();
    sys->HookMenu(&popup.Items);
    sys->SetTrayIcon(true);
    sys->SetTrayIcon(trayIcon);
    sys->Restore();
  }

  std::vector<TMenuEntry> Entries() { return MenuEntries(sys->SystemMenu()); }

  TMenuEntry EntryWithId(std::uint32_t id) {
    for (const TMenuEntry& e : Entries())
      if (e.Id == id) return e;
    ADD_FAILURE() << "no entry " << id;
    return {};
  }

  void ClickTray(std::intptr_t mouse) { PostMessage(sys->FTrayWindow, TrayMessage, TrayIconId, mouse); }

  TPopupMenu popup;
  TPopupMenu clockMenu;
  std::unique_ptr<TForm> form;
  TSysMenu* sys = nullptr;
  std::vector<Click> clicks;
  std::vector<std::string> events;
  TObject* exitSender = nullptr;
};

TEST_F(TrayTest, HookedMenuIsRestoreMinimizeAndThePopupItemsInOrder) {
  Start(true);
  struct Row {
    std::uint32_t id;
    const char* text;  // "-" for a separator
  };
  const Row expected[] = {
      {SC_RESTORE, "Restore"},
      {SC_MINIMIZE, "Minimize"},
      {1025, "-"},
      {1026, "&Settings..."},
      {1027, "-"},
      {1028, "&Help"},
      {1029, "Plain Text H&elp"},
      {1030, "&About..."},
      {1031, "&Other Tools"},
      {1032, "-"},
      {1033, "&Tocsal Homepage"},
      {1034, "&Lookabout - Internet Search Engine"},
      {1035, "&Free Software Homepage"},
      {1036, "Visit &Orvak Enterprises"},
      {1037, "-"},
      {1038, "E&xit"},
  };
  std::vector<TMenuEntry> entries = Entries();
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(entries[i].Id, expected[i].id);
    EXPECT_EQ(entries[i].Separator, std::string(expected[i].text) == "-");
    if (!entries[i].Separator) {
      EXPECT_EQ(entries[i].Text, expected[i].text);
    }
  }
}

// The clock on screen: shown and not iconified.
bool OnScreen(const TForm& form) { return form.Visible() && !form.Minimized(); }

TEST_F(TrayTest, RestoreAndMinimizeAreGreyedByWhatIsOnScreen) {
  Start(true);
  QWidget* window = NativeWidgetOf(form.get());
  struct Case {
    const char* name;
    std::function<void()> act;
    bool onScreen;
    std::vector<std::string> head;
  };
  const Case cases[] = {
      {"restored", [this] { sys->Restore(); }, true, {"Restore [grey]", "Minimize"}},
      {"minimised", [this] { sys->Minimise(); }, false, {"Restore", "Minimize [grey]"}},
      {"restored again", [this] { sys->Restore(); }, true, {"Restore [grey]", "Minimize"}},
      // A taskbar or a key iconifies the window without asking the program.
      {"iconified by the window manager", [window] { window->setWindowState(Qt::WindowMinimized); }, false,
       {"Restore", "Minimize [grey]"}},
      {"restored by the window manager", [window] { window->setWindowState(Qt::WindowNoState); }, true,
       {"Restore [grey]", "Minimize"}},
      // Hidden by other means (the end's first step) is not on screen either.
      {"hidden", [this] { form->Hide(); }, false, {"Restore", "Minimize [grey]"}},
      {"restored from hidden", [this] { sys->Restore(); }, true, {"Restore [grey]", "Minimize"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    Pump();
    ASSERT_EQ(OnScreen(*form), c.onScreen);
    EXPECT_EQ(sys->IsMinimised(), !c.onScreen);
    PopupWatcher watcher;
    sys->PopupAt(5, 5);
    ASSERT_GE(watcher.seen.texts.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(watcher.seen.texts.begin(), watcher.seen.texts.begin() + 2), c.head);
  }
}

TEST_F(TrayTest, ItemStatesFollowTheItemsAfterTheOwnerUpdatedThem) {
  Start(true);
  // The owner's update handler runs first on every rebuild.
  popup.Items.OnClick = [this](TObject* sender) {
    EXPECT_EQ(sender, &popup.Items);
    popup.Items.Items(5)->Enabled = false;
    popup.Items.Items(6)->Checked = true;
  };
  sys->RebuildMenu();
  std::vector<TMenuEntry> entries = Entries();
  ASSERT_EQ(entries.size(), 16u);
  EXPECT_EQ(entries[2 + 5].Text, "&About...");
  EXPECT_TRUE(entries[2 + 5].Grayed);
  EXPECT_TRUE(entries[2 + 5].Disabled);
  EXPECT_TRUE(entries[2 + 6].Checked);
  EXPECT_FALSE(entries[2 + 4].Grayed);
  EXPECT_FALSE(entries[2 + 4].Checked);
}

TEST_F(TrayTest, APopupOfMoreThanTwentyItemsShowsTheFirstTwentyButDispatchesTwentyThree) {
  for (int i = 14; i < 25; ++i) AddItem("Item " + std::to_string(i));
  Start(true);
  std::vector<TMenuEntry> entries = Entries();
  ASSERT_EQ(entries.size(), 22u);
  EXPECT_EQ(entries.back().Id, FirstItemCommand + 19);
  EXPECT_EQ(entries.back().Text, "Item 19");

  for (int index : {22, 23}) PostMessage(sys->FTrayWindow, WM_COMMAND, FirstItemCommand + index, 0);
  Pump();
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].item, "Item 22");
}

TEST_F(TrayTest, MenuLayoutFollowsTheShowSwitches) {
  struct Case {
    const char* name;
    bool restore, minimize, close;
    std::vector<std::uint32_t> head;  // the entries before the items
  };
  const Case cases[] = {
      {"program", true, true, false, {SC_RESTORE, SC_MINIMIZE}},
      {"all", true, true, true, {SC_RESTORE, SC_MINIMIZE, CloseSeparatorCommand, SC_CLOSE}},
      {"close only", false, false, true, {SC_CLOSE}},
      {"minimize only", false, true, false, {SC_MINIMIZE}},
  };
  Start(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys->FShowRestore = c.restore;
    sys->FShowMinimize = c.minimize;
    sys->FShowClose = c.close;
    sys->RebuildMenu();
    std::vector<TMenuEntry> entries = Entries();
    ASSERT_EQ(entries.size(), c.head.size() + 14);
    for (std::size_t i = 0; i < c.head.size(); ++i) EXPECT_EQ(entries[i].Id, c.head[i]);
    EXPECT_EQ(entries[c.head.size()].Id, FirstItemCommand);
    // The clock is shown: Minimize is offered whatever comes before it.
    if (c.minimize) {
      EXPECT_FALSE(EntryWithId(SC_MINIMIZE).Grayed);
    }
    // The states of the items land on the items.
    popup.Items.Items(1)->Enabled = false;
    sys->RebuildMenu();
    EXPECT_TRUE(Entries()[c.head.size() + 1].Grayed);
    popup.Items.Items(1)->Enabled = true;
  }
}

TEST_F(TrayTest, RebuildsLeaveNoEntriesBehindWithCloseAndTwentyItems) {
  for (int i = 14; i < 25; ++i) AddItem("Item " + std::to_string(i));
  Start(true);
  sys->FShowClose = true;
  for (int i = 0; i < 3; ++i) sys->RebuildMenu();
  std::vector<TMenuEntry> entries = Entries();
  ASSERT_EQ(entries.size(), 24u);
  EXPECT_EQ(entries[0].Id, SC_RESTORE);
  EXPECT_EQ(entries.back().Id, FirstItemCommand + 19);
}

// No notification area here (the offscreen platform has none): the icon
// is added but shows nowhere, so the clock keeps its taskbar entry and
// minimising iconifies it instead of hiding it. With a tray, hiding is
// checked by tray_xvfb.
TEST_F(TrayTest, LeftButtonOnTheIconTogglesTheClockKeepingItFindableWithoutATray) {
  Start(true);
  ASSERT_FALSE(NotifyAreaAvailable());
  ASSERT_TRUE(OnScreen(*form));
  ClickTray(WM_LBUTTONDOWN);
  Pump();
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(form->Minimized());
  EXPECT_TRUE(sys->IsMinimised());
  EXPECT_FALSE(form->SkipTaskbar());

  for (std::intptr_t other : {WM_LBUTTONUP, WM_MOUSEMOVE, WM_LBUTTONDBLCLK, WM_RBUTTONUP}) ClickTray(other);
  Pump();
  EXPECT_FALSE(OnScreen(*form));

  ClickTray(WM_LBUTTONDOWN);
  Pump();
  EXPECT_TRUE(OnScreen(*form));
  EXPECT_FALSE(sys->IsMinimised());
  EXPECT_FALSE(form->SkipTaskbar());
}

TEST_F(TrayTest, RightButtonOnTheIconOpensTheTrayMenu) {
  Start(true);
  PopupWatcher watcher;
  ClickTray(WM_RBUTTONDOWN);
  PumpUntil([&] { return watcher.seen.opened && !QApplication::activePopupWidget(); });
  ASSERT_TRUE(watcher.seen.opened);
  const std::vector<std::string> expected = {"Restore [grey]", "Minimize", "-", "&Settings...", "-", "&Help",
                                             "Plain Text H&elp", "&About...", "&Other Tools", "-",
                                             "&Tocsal Homepage", "&Lookabout - Internet Search Engine",
                                             "&Free Software Homepage", "Visit &Orvak Enterprises", "-", "E&xit"};
  EXPECT_EQ(watcher.seen.texts, expected);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(TrayTest, ChoosingFromTheMenuOnTheClockRunsTheItemWithTheTrayObjectAsSender) {
  Start(true);
  PopupWatcher watcher("&About...");
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10));
  QApplication::sendEvent(NativeWidgetOf(form.get()), &rightClick);
  PumpUntil([&] { return !clicks.empty(); });
  ASSERT_TRUE(watcher.seen.opened);
  EXPECT_EQ(watcher.seen.texts.size(), 16u);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].item, "&About...");
  EXPECT_EQ(clicks[0].sender, sys);
}

TEST_F(TrayTest, MinimizeChosenFromTheMenuIconifiesTheClockWithoutATray) {
  Start(false);
  PopupWatcher watcher("Minimize");
  sys->PopupAt(5, 5);
  PumpUntil([&] { return form->Minimized(); });
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(form->Minimized());
  EXPECT_TRUE(sys->IsMinimised());
  EXPECT_FALSE(form->SkipTaskbar());
}

TEST_F(TrayTest, ExitCommandReachesTheItemWithTheTrayObjectAsSender) {
  Start(true);
  PostMessage(sys->FTrayWindow, WM_COMMAND, FirstItemCommand + 13, 0);
  Pump();
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].item, "E&xit");
  EXPECT_EQ(clicks[0].sender, sys);
}

// An item with items of its own opens them as a submenu: hidden ones left
// out, greyed and checked ones so, each with its own command, which runs
// it with the tray object as sender.
TEST_F(TrayTest, AnItemWithItemsOpensThemAsASubmenu) {
  TMenuItem* more = popup.Items.Add("Mo&re");
  for (const char* caption : {"&One", "&Two", "T&hree", "&Four"}) {
    TMenuItem* sub = more->Add(caption);
    sub->OnClick = [this, caption](TObject* sender) { clicks.push_back({caption, sender}); };
  }
  more->Items(1)->Visible = false;
  more->Items(2)->Enabled = false;
  more->Items(3)->Checked = true;
  Start(true);
  for (int i = 0; i < 3; ++i) sys->RebuildMenu();
  const TMenuEntry entry = Entries().back();
  EXPECT_EQ(entry.Text, "Mo&re");
  ASSERT_NE(entry.Submenu, nullptr);
  struct Row {
    std::uint32_t id;
    const char* text;
    bool grayed, checked;
  } expected[] = {{FirstSubItemCommand + 14 * SubItemCommands, "&One", false, false},
                  {FirstSubItemCommand + 14 * SubItemCommands + 2, "T&hree", true, false},
                  {FirstSubItemCommand + 14 * SubItemCommands + 3, "&Four", false, true}};
  const std::vector<TMenuEntry> subEntries = MenuEntries(entry.Submenu);
  ASSERT_EQ(subEntries.size(), std::size(expected));
  for (std::size_t i = 0; i < subEntries.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(subEntries[i].Id, expected[i].id);
    EXPECT_EQ(subEntries[i].Text, expected[i].text);
    EXPECT_EQ(subEntries[i].Grayed, expected[i].grayed);
    EXPECT_EQ(subEntries[i].Checked, expected[i].checked);
  }

  more->Enabled = false;
  sys->RebuildMenu();
  EXPECT_TRUE(Entries().back().Grayed) << "the entry takes the item's state";

  PostMessage(sys->FTrayWindow, WM_COMMAND, FirstSubItemCommand + 14 * SubItemCommands + 3, 0);
  PostMessage(sys->FTrayWindow, WM_COMMAND, FirstSubItemCommand + 14 * SubItemCommands + 9, 0);
  Pump();
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].item, "&Four");
  EXPECT_EQ(clicks[0].sender, sys);
}

TEST_F(TrayTest, SessionAndCloseRequestsToTheTrayWindow) {
  Start(true);
  sys->FOnShutdown = [this](TObject*) { events.push_back("shutdown"); };
  sys->FOnClose = [this](TObject*) { events.push_back("close"); };

  EXPECT_EQ(SendMessage(sys->FTrayWindow, WM_QUERYENDSESSION, 0, 0), 1);
  EXPECT_TRUE(events.empty());

  EXPECT_EQ(SendMessage(sys->FTrayWindow, WM_ENDSESSION, 1, 0), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"shutdown", "exit"}));
  EXPECT_EQ(exitSender, sys);

  events.clear();
  PostMessage(sys->FTrayWindow, WM_CLOSE, 0, 0);
  Pump();
  EXPECT_EQ(events, (std::vector<std::string>{"close", "exit"}));

  sys->FOnQueryShutdown = [](TObject*, bool& mayEnd) { mayEnd = false; };
  EXPECT_EQ(SendMessage(sys->FTrayWindow, WM_QUERYENDSESSION, 0, 0), 0);
}

// The taskbar entry goes only for an icon that a notification area shows;
// there is none here, so it stays (tray_xvfb checks that it goes).
TEST_F(TrayTest, TaskbarEntryStaysWhileNoNotificationAreaShowsTheIcon) {
  Start(false);
  EXPECT_FALSE(form->SkipTaskbar());
  EXPECT_FALSE(NotifyIconAdded(sys->FTrayWindow, TrayIconId));

  sys->Minimise();
  sys->Restore();
  EXPECT_FALSE(form->SkipTaskbar());

  sys->SetTrayIcon(true);
  EXPECT_TRUE(sys->FIconShown);
  EXPECT_FALSE(form->SkipTaskbar());
  EXPECT_TRUE(NotifyIconAdded(sys->FTrayWindow, TrayIconId));
  EXPECT_EQ(NotifyIconTip(sys->FTrayWindow, TrayIconId), Application()->Title);
  EXPECT_EQ(sys->FIconData.cbSize, 88u);
  EXPECT_EQ(sys->FIconData.uFlags, 7u);
  ASSERT_NE(Application()->Icon, nullptr);
  EXPECT_EQ(sys->FIconData.hIcon, Application()->Icon);

  SendMessage(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(form->SkipTaskbar());
  sys->Minimise();
  EXPECT_TRUE(form->Minimized());
  EXPECT_FALSE(form->SkipTaskbar());

  sys->SetTrayIcon(false);
  EXPECT_FALSE(form->SkipTaskbar());
  EXPECT_FALSE(NotifyIconAdded(sys->FTrayWindow, TrayIconId));
}

TEST_F(TrayTest, TheTipIsTheTitleCutToSixtyThreeCharacters) {
  const std::string title = Application()->Title;
  Application()->Title = std::string(70, 'T');
  Start(true);
  sys->SetTrayIcon(false);
  sys->SetTrayIcon(true);
  EXPECT_EQ(NotifyIconTip(sys->FTrayWindow, TrayIconId), std::string(63, 'T'));
  EXPECT_EQ(sys->FIconData.szTip[63], '\0');
  Application()->Title = title;
}

TEST_F(TrayTest, DetachGivesEverythingBackAndLeavesThePlainMenu) {
  std::vector<std::string> seen;
  Application()->OnMessage = [&](TMessage& m, bool&) {
    if (m.Msg == WM_USER + 7) seen.push_back("app hook");
  };
  Start(true);
  sys->Unhook(false);
  SetWindowProc(form->Handle(), [&](TMessage& m) {
    if (m.Msg == WM_USER + 7) seen.push_back("form proc");
  });
  sys->HookMenu(&popup.Items);
  // While hooked the form's own procedure and the earlier hook still run.
  SendMessage(form->Handle(), WM_USER + 7, 0, 0);
  PostMessage(sys->AppHandle(), WM_USER + 7, 0, 0);
  Pump();
  EXPECT_EQ(seen, (std::vector<std::string>{"form proc", "app hook"}));

  sys->Detach();
  EXPECT_FALSE(sys->FHooked);
  EXPECT_EQ(sys->FItems, nullptr);
  EXPECT_FALSE(NotifyIconAdded(sys->FTrayWindow, TrayIconId));
  EXPECT_FALSE(form->SkipTaskbar());
  std::vector<TMenuEntry> entries = Entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].Id, SC_RESTORE);
  EXPECT_EQ(entries[1].Id, SC_MINIMIZE);
  EXPECT_TRUE(entries[2].Separator);
  EXPECT_EQ(entries[3].Id, SC_CLOSE);
  EXPECT_EQ(entries[3].Text, "Close    Alt+F4");

  // Commands are no longer ours: the earlier hook sees them.
  seen.clear();
  PostMessage(sys->AppHandle(), WM_USER + 7, 0, 0);
  SendMessage(form->Handle(), WM_USER + 7, 0, 0);
  Pump();
  EXPECT_EQ(seen, (std::vector<std::string>{"form proc", "app hook"}));
  EXPECT_TRUE(sys->FOldOnMessage == nullptr);
  Application()->OnMessage = nullptr;
}

TEST_F(TrayTest, ReleaseRemovesTheIconAndTheTrayWindow) {
  Start(true);
  HWND tray = sys->FTrayWindow;
  ASSERT_TRUE(NotifyIconAdded(tray, TrayIconId));
  sys->Release();
  sys = nullptr;
  EXPECT_FALSE(IsWindow(tray));
  EXPECT_FALSE(NotifyIconAdded(tray, TrayIconId));
  EXPECT_FALSE(form->SkipTaskbar());
  EXPECT_FALSE(bool(Application()->OnMessage));
  sys = SysMenu();
  EXPECT_NE(sys->FTrayWindow, nullptr);
}

TEST_F(TrayTest, TerminationSignalAndQuitRequestEndThroughTheExitEvent) {
  Start(true);
  sys->FOnShutdown = [this](TObject*) { events.push_back("shutdown"); };
  RouteSessionEndToTray();
  std::raise(SIGTERM);
  PumpUntil([&] { return !events.empty(); });
  EXPECT_EQ(events, (std::vector<std::string>{"shutdown", "exit"}));

  // The session manager's quit arrives as the toolkit's quit request.
  events.clear();
  QEvent quit(QEvent::Quit);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
  Pump();
  EXPECT_EQ(events, (std::vector<std::string>{"shutdown", "exit"}));
}

TEST(ClockIcon, IsARoundClockOnASeeThroughSquare) {
  std::shared_ptr<TBitmap> icon = MakeClockIcon();
  ASSERT_EQ(icon->Width(), ClockIconSize);
  ASSERT_EQ(icon->Height(), ClockIconSize);
  ASSERT_TRUE(icon->Transparent);
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) EXPECT_EQ(icon->Pixel(x, y), icon->TransparentColor);
  EXPECT_NE(icon->Pixel(16, 1), icon->TransparentColor);
  EXPECT_NE(icon->Pixel(16, 16), icon->Pixel(16, 8));
}

}  // namespace
