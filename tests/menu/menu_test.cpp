/*
 * Clicks through the popup menu of one started main form and checks what the commands do, while a
 * hook records the pages and folders they would open. StartedProgram builds that form under a test
 * home and a fixed time before the first test runs. Form1 and Clock are shared, so a test that
 * changes the clock sets it back. The About picture is checked pixel by pixel, and the two tests
 * of the program's end run probe programs in processes of their own.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "clock/tocsal.h"
#include "dialogs/compactsplash.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/form.h"
#include "platform/linux/native.h"
#include "platform/ticks.h"
#include "shell/mainform.h"
#include "support/datafolders.h"
#include "support/general.h"
#include "support/help.h"
#include "tests/common/testhome.h"
#include "tray/sysmenu.h"

namespace fs = std::filesystem;

namespace {

// Set by the environment below and removed in its TearDown; the tests use it to find the folders
// that the commands write to.
fs::path home;

// One started main form for the whole program: the start-up takes the
// instance lock, so it runs once per process.
class StartedProgram : public ::testing::Environment {
 public:
  // The test home and the fixed time are set before SupportStartup and the form, so that both
  // already start with them.
  void SetUp() override {
    home = StartWithTestHome("menu");
    // A quiet minute: nothing chimes while the tests run.
    SetLocalTimeSource([] { return TLocalTime{2026, 12, 18, 10, 8, 37, 0}; });
    SupportStartup();
    Form1 = new TForm1;
    Form1->FormCreate(Form1);
  }
  void TearDown() override {
    // The clock goes first, while its time source and folders still exist, and the pointer is
    // cleared so that nothing reaches a released clock.
    if (Clock) Clock->Release();
    Clock = nullptr;
    SetLocalTimeSource({});
    RemoveTestHome(home);
  }
};

// Registers the environment while statics are initialised, before the tests run. The test
// framework takes ownership and deletes it, so nothing here does.
[[maybe_unused]] ::testing::Environment* const started = ::testing::AddGlobalTestEnvironment(new StartedProgram);

class MenuTest : public ::testing::Test {
 protected:
  // Whether a target exists is noted at the moment of opening, because a check after the click
  // could not tell if it was made before or after. The two vectors grow together, so equal indices
  // belong to one opening.
  void SetUp() override {
    SetOpenDocumentHook([this](const std::string& target) {
      opened.push_back(target);
      existedWhenOpened.push_back(fs::exists(target));
    });
  }
  // The hook holds a pointer to this fixture, so it has to go before the fixture does.
  void TearDown() override { SetOpenDocumentHook({}); }

  // Finds an entry of the top level by its Name; submenus are not searched. If there is none, the
  // test is marked as failed and an empty item is returned, so that callers can use the pointer
  // without a null check.
  static TMenuItem* Item(const std::string& name) {
    TMenuItem& root = Form1->PopupMenu1.Items;
    for (int i = 0; i < root.Count(); ++i)
      if (root.Items(i)->Name == name) return root.Items(i);
    ADD_FAILURE() << "no item " << name;
    static TMenuItem none;
    return &none;
  }

  std::vector<std::string> opened;
  std::vector<bool> existedWhenOpened;
};

TEST_F(MenuTest, ItemsInOrderWithTheirCaptions) {
  // A fresh form shows the captions as stored, before translation.
  TForm* mainForm = Application()->MainForm;
  // MainForm is saved before this second form is built and put back after it, so the shared form
  // stays the main one.
  TForm1 fresh;
  Application()->MainForm = mainForm;
  const struct {
    const char* name;
    const char* caption;
  } expected[] = {
      {"N3", "-"},
      {"Settings1", "&Settings..."},
      {"Silence1", "Si&lence"},
      {"N1", "-"},
      {"Help1", "&Help"},
      {"PlainTextHelp1", "Plain Text H&elp"},
      {"About1", "&About..."},
      {"OtherTools1", "&Other Tools"},
      {"N4", "-"},
      {"TocsalHomepage1", "&Tocsal Homepage"},
      {"SearchEngine1", "&Ringwise - Internet Search Engine"},
      {"FreeSoftwareHomepage1", "&Free Software Homepage"},
      {"VisitOrvakEnterprises1", "Visit &Orvak Enterprises"},
      {"N2", "-"},
      {"Exit1", "E&xit"},
  };
  const TMenuItem& root = fresh.PopupMenu1.Items;
  // The loop below reads expected by the menu's index, so a longer menu has to stop the test here.
  ASSERT_EQ(root.Count(), int(std::size(expected)));
  for (int i = 0; i < root.Count(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(root.Items(i)->Name, expected[i].name);
    EXPECT_EQ(root.Items(i)->Caption, expected[i].caption);
    // A handler is expected where an entry is neither a separator nor the opener of a submenu.
    // "Silence1" has entries of its own, so it must have none.
    const bool opensSubmenu = root.Items(i)->Count() > 0;
    EXPECT_EQ(bool(root.Items(i)->OnClick), std::strcmp(expected[i].caption, "-") != 0 && !opensSubmenu);
  }
}

TEST_F(MenuTest, WebPagesOpenTheirAddresses) {
  const struct {
    const char* item;
    const char* address;
  } cases[] = {
      {"TocsalHomepage1", "https://www.example.org/tocsal.html"},
      {"SearchEngine1", "https://search.example.org/"},
      {"FreeSoftwareHomepage1", "https://free.example.org/"},
      {"VisitOrvakEnterprises1", "https://www.example.org/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // The hook only appends, so each row starts empty; comparing with a list of one also rules out
    // a second opening.
    opened.clear();
    Item(c.item)->Click();
    EXPECT_EQ(opened, std::vector<std::string>{c.address});
  }
}

TEST_F(MenuTest, OtherToolsMakesTheAccessoriesFolderBeforeOpeningIt) {
  const fs::path accessories = home / ".local/share/applications/Orvak Enterprises/Accessories";
  // Without this, a folder left from earlier would hide a command that fails to make it.
  fs::remove_all(accessories);
  Item("OtherTools1")->Click();
  ASSERT_EQ(opened.size(), 1u);
  // Joining with an empty path adds a trailing separator. Paths with and without one compare as
  // different, so the opened name must end in one too.
  EXPECT_EQ(fs::path(opened[0]).lexically_normal(), (accessories / "").lexically_normal());
  EXPECT_TRUE(existedWhenOpened[0]);
  EXPECT_TRUE(fs::is_directory(accessories));
}

TEST_F(MenuTest, HelpCommandsWriteAndOpenTheirPages) {
  const fs::path help = home / ".local/share/applications/Orvak Enterprises/System/Help";
  Item("Help1")->Click();
  Item("PlainTextHelp1")->Click();
  EXPECT_EQ(opened, (std::vector<std::string>{(help / "Tocsal.html").string(), (help / "Tocsal.txt").string()}));
  EXPECT_EQ(existedWhenOpened, (std::vector<bool>{true, true}));
  std::ifstream page(help / "Tocsal.html");
  std::string first;
  std::getline(page, first);
  // getline stops at the LF and leaves the CR, so this also shows that the page is written with CR
  // LF.
  EXPECT_EQ(first, "<html>\r");
}

TEST_F(MenuTest, AboutShowsTheBoxUntilItIsClosed) {
  ASSERT_NE(Form1->FAbout, nullptr);
  EXPECT_TRUE(Form1->FAbout->FOnShow);
  bool shown = false;
  std::string caption;
  // The click on "About1" returns only when the box is closed. The checks and the Escape key are
  // therefore queued first and run from the event loop while the box is up.
  QTimer::singleShot(0, [&] {
    shown = Form1->FAbout->FForm->Visible();
    caption = Form1->FAbout->FForm->Caption();
    QTest::keyClick(NativeWidgetOf(Form1->FAbout->FForm), Qt::Key_Escape);
  });
  Item("About1")->Click();
  EXPECT_TRUE(shown);
  EXPECT_EQ(caption, "About Tocsal");
  EXPECT_FALSE(Form1->FAbout->FForm->Visible());
  // The form holds these texts scrambled; ScrambleText with 0 gives back the readable form.
  EXPECT_EQ(ScrambleText(Form1->FAbout->FVersionText, 0), "2.00.290");
  EXPECT_EQ(ScrambleText(Form1->FAbout->FNoteText, 0), "(Free chiming clock)");
  EXPECT_EQ(ScrambleText(Form1->FAbout->FProductName, 0), "Tocsal");
  EXPECT_EQ(Form1->FAbout->FLeftMargin, 10);
  EXPECT_EQ(Form1->FAbout->FBottomMargin, 10);
}

// Sizes are compared first, since the row comparison would otherwise read past the smaller
// picture. A pixel takes three bytes, and bytes beyond the width times 3 are left out.
bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), std::size_t(a.Width()) * 3) != 0) return false;
  return true;
}

TEST_F(MenuTest, AboutPictureIsTheClockAsDrawnAtStartUp) {
  TBitmap startClock;
  startClock.Assign(*Clock->Picture());
  TBitmap expected;
  expected.Assign(startClock);
  // Turns the copy of the clock's picture into the finished card in place, so the original in
  // startClock is still there for the size checks.
  Form1->FrameAboutPicture(&expected);
  const TBitmap& card = Form1->FAbout->Picture();
  ASSERT_TRUE(SamePixels(card, expected));
  EXPECT_EQ(card.Width(), 400);
  EXPECT_EQ(card.Height(), startClock.Height() + 90);

  // Later changes of the clock do not reach the box.
  Clock->SetSize(50);
  EXPECT_NE(Clock->Picture()->Width(), startClock.Width());
  EXPECT_TRUE(SamePixels(Form1->FAbout->Picture(), expected));
  // The clock is shared, so it must not stay at 50 for the tests that follow.
  Clock->SetSize(100);
}

TEST(FrameAboutPicture, WhiteCardWithTheClockAtTop12AndABlackFrame) {
  // The clock is centred on a card 400 wide, rounded down: (400 - 10) / 2 = 195, and (400 - 11) /
  // 2 = 194.5 gives 194.
  const struct {
    int width;
    int height;
    int left;
  } cases[] = {{10, 8, 195}, {11, 5, 194}, {232, 232, 84}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    TBitmap bitmap(c.width, c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) bitmap.SetPixel(x, y, clRed);
    Form1->FrameAboutPicture(&bitmap);
    ASSERT_EQ(bitmap.Width(), 400);
    ASSERT_EQ(bitmap.Height(), c.height + 90);
    for (int y = 0; y < bitmap.Height(); ++y) {
      for (int x = 0; x < bitmap.Width(); ++x) {
        const bool frame = x == 0 || y == 0 || x == 399 || y == bitmap.Height() - 1;
        // A clock 8 high fills rows 12 to 19 of a card 98 high. The frame is asked for first, so
        // it wins where the two would meet.
        const bool clock = x >= c.left && x < c.left + c.width && y >= 12 && y < 12 + c.height;
        const TColor want = frame ? clBlack : clock ? clRed : clWhite;
        if (bitmap.Pixel(x, y) != want) {
          ADD_FAILURE() << "pixel " << x << "," << y;
          // Ends the whole test at the first wrong pixel, as a misplaced clock would otherwise
          // report thousands.
          return;
        }
      }
    }
  }
}

// The end asked for from inside the clock's tick (a termination signal
// served by a failed chime's message loop) waits for the tick and then ends
// in order, instead of releasing the clock under its own tick.
TEST(ProgramEnd, AskedInsideTheTickEndsInOrder) {
  // mkdtemp replaces the six X in place, so pattern holds the real folder name afterwards.
  std::string pattern = (fs::temp_directory_path() / "tocsal-tickend-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  // The variables point the probe at its own empty folders, away from this process's home, and the
  // offscreen platform needs no display. If the probe hangs, timeout ends it after 30 seconds and
  // returns 124.
  const std::string command = "HOME='" + pattern + "' XDG_DATA_HOME='" + pattern + "/data' XDG_CONFIG_HOME='" +
                              pattern + "/config' QT_QPA_PLATFORM=offscreen timeout 30 " EXIT_IN_TICK_PROBE
                              " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // system returns a wait status and not the exit code, which can be read only after a normal
  // exit.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "124: it hung";
  // The folder started empty, so this file must come from the probe.
  EXPECT_TRUE(fs::exists(fs::path(pattern) / "data/applications/Orvak Enterprises/System/Critical/Settings/Tocsal.INI"))
      << "the settings were saved";
  fs::remove_all(pattern);
}

// The support library's end, in a process of its own.
TEST(SupportEnd, CleansTheTempFolderAndRemovesTheGeneratedFiles) {
  std::string pattern = (fs::temp_directory_path() / "tocsal-end-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  // The place where the probe will look for its data, given the XDG_DATA_HOME passed to it below.
  const fs::path root = fs::path(pattern) / "data/applications/Orvak Enterprises/System";
  fs::create_directories(root / "Critical/Temp");
  fs::create_directories(root / "Help");
  for (const char* name : {"Critical/Temp/imageprinter.bmp", "Critical/Temp/Test-Midi.mid", "Critical/Temp/keep.txt",
                           "Help/Tocsal.html", "Help/Tocsal.txt"})
    std::ofstream(root / name) << "x";
  // Writing a file gives it the present time, so each is dated back 20 minutes afterwards to make
  // it stale.
  for (int i = 0; i < 6; ++i) {
    const fs::path stale = root / "Critical/Temp" / ("p" + std::to_string(i) + ".ZMP");
    std::ofstream(stale) << "x";
    fs::last_write_time(stale, fs::last_write_time(stale) - std::chrono::minutes(20));
  }

  const std::string command = "HOME='" + pattern + "' XDG_DATA_HOME='" + pattern + "/data' XDG_CONFIG_HOME='" +
                              pattern + "/config' QT_QPA_PLATFORM=offscreen " SHUTDOWN_PROBE " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);

  // Four of the six stale packages go; the test tune and the printer file
  // go; other files stay.
  int packages = 0;
  std::vector<std::string> others;
  for (auto& entry : fs::directory_iterator(root / "Critical/Temp")) {
    const std::string name = entry.path().filename();
    if (name.ends_with(".ZMP")) ++packages;
    else others.push_back(name);
  }
  EXPECT_EQ(packages, 2);
  // With a single name expected, the unspecified order of the directory listing does not matter.
  EXPECT_EQ(others, std::vector<std::string>{"keep.txt"});
  EXPECT_FALSE(fs::exists(root / "Help/Tocsal.html"));
  EXPECT_FALSE(fs::exists(root / "Help/Tocsal.txt"));
  // With an error code the removal does not throw, so a failed clean-up does not fail the test.
  std::error_code ignored;
  fs::remove_all(pattern, ignored);
}

}  // namespace

// The "Silence" entries follow the clock, and the tray icon's tip tells
// what keeps it quiet.
TEST_F(MenuTest, SilenceEntriesFollowTheClockAndTheTrayTipTellsOfIt) {
  TMenuItem* silence = Item("Silence1");
  ASSERT_EQ(silence->Count(), 4);
  // Updates the submenu and writes it as one line. Hidden entries are left out, and "(grey)" marks
  // a disabled entry or, in front, the whole submenu.
  auto states = [&] {
    Form1->UpdateSilenceMenu(nullptr);
    std::string text;
    for (int i = 0; i < silence->Count(); ++i) {
      const TMenuItem* e = silence->Items(i);
      if (!e->Visible) continue;
      text += std::string(text.empty() ? "" : ", ") + e->Caption + (e->Enabled ? "" : " (grey)");
    }
    return (silence->Enabled ? "" : "(grey) ") + text;
  };
  // The icon has to be shown before its tip can be read; with nothing silenced the tip is the
  // program's title.
  SysMenu()->SetTrayIcon(true);
  EXPECT_EQ(states(), "&Next Chime, &For One Hour, &Until Quiet Hours End (grey)");
  EXPECT_EQ(NotifyIconTip(SysMenu()->FTrayWindow, TrayIconId), Application()->Title);

  // Quiet hours are minutes since midnight, here 1320 to 420, so they run past midnight. Setting
  // them enables the third entry, though 10:08 lies outside them.
  Clock->FQuietFrom = 22 * 60;
  Clock->FQuietTo = 7 * 60;
  silence->Items(1)->Click();  // at 10:08:37
  EXPECT_EQ(states(), "&Next Chime, &For One Hour, &Until Quiet Hours End, Sound &Again");
  // One hour from 10:08:37 is 11:08:37, shown as the next full minute.
  EXPECT_EQ(NotifyIconTip(SysMenu()->FTrayWindow, TrayIconId), "Silenced until 11:09");
  // The new choice takes the place of the hour that was still running.
  silence->Items(0)->Click();
  EXPECT_EQ(NotifyIconTip(SysMenu()->FTrayWindow, TrayIconId), "Silenced for the next chime");

  // Muting greys the three ways to silence the clock, but "Sound &Again" stays, since a silence is
  // still set.
  Clock->FMute = true;
  EXPECT_EQ(states(), "&Next Chime (grey), &For One Hour (grey), &Until Quiet Hours End (grey), Sound &Again");
  // This lifts the silence. With the clock muted nothing is left to choose, so the entry
  // disappears and the whole submenu turns grey.
  silence->Items(3)->Click();
  EXPECT_EQ(states(), "(grey) &Next Chime (grey), &For One Hour (grey), &Until Quiet Hours End (grey)");
  EXPECT_FALSE(Clock->Silenced());
  EXPECT_EQ(NotifyIconTip(SysMenu()->FTrayWindow, TrayIconId), Application()->Title);

  Clock->FMute = false;
  // 23:08 lies within 22:00 to 07:00. The fields and the time are changed directly, so HushChanged
  // is called to bring the tip up to date.
  SetLocalTimeSource([] { return TLocalTime{2026, 12, 18, 23, 8, 37, 0}; });
  Clock->HushChanged();
  EXPECT_EQ(NotifyIconTip(SysMenu()->FTrayWindow, TrayIconId), "Quiet hours until 07:00");
  // -1 at both ends means no quiet hours; this and the lines below restore the shared clock, time
  // and tray.
  Clock->FQuietFrom = Clock->FQuietTo = -1;
  Clock->HushChanged();
  SetLocalTimeSource([] { return TLocalTime{2026, 12, 18, 10, 8, 37, 0}; });
  SysMenu()->SetTrayIcon(false);
}
