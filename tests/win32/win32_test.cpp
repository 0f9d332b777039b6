// What the Windows backend adds to the platform layer's contract: the rules
// of the system itself, checked under Wine (or on Windows).
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <thread>

#include "platform/application.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/mainthread.h"
#include "platform/messages.h"
#include "platform/streams.h"
#include "platform/ticks.h"
#include "platform/win32/specialfolders.h"
#include "platform/win32/system/winapi.h"
#include "platform/winconst.h"
#include "support/datafolders.h"
#include "support/general.h"
#include "tests/common/testfiles.h"
#include "tests/support/supporttest.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower((unsigned char)c));
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class Win32Files : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = TestHome() + "/files-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    fs::create_directories(folder_);
    name_ = folder_ + "held.txt";
    WriteFile(name_, "content");
  }
  void TearDown() override {
    SetFileReadOnly(name_, false);
    fs::remove_all(folder_);
  }
  bool Opens(int mode, int share = fmShareDenyNone) {
    try {
      TFileStream stream(name_, mode, share);
      return true;
    } catch (const EFOpenError&) {
      return false;
    }
  }
  std::string folder_;
  std::string name_;
};

// The sharing mode of an open is its lock: what a second open, of this
// process or another, may then do with the file.
TEST_F(Win32Files, SharingModesDecideWhatOtherOpensMayDo) {
  const struct {
    const char* name;
    int share;
    bool read, write, remove, lockedElsewhere;
  } cases[] = {
      {"exclusive", fmShareExclusive, false, false, false, true},
      {"deny write", fmShareDenyWrite, true, false, false, true},
      {"deny none", fmShareDenyNone, true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(name_, "content");
    {
      TFileStream holder(name_, fmOpenRead, c.share);
      EXPECT_EQ(Opens(fmOpenRead), c.read);
      EXPECT_EQ(Opens(fmOpenReadWrite), c.write);
      EXPECT_EQ(FileLockedElsewhere(name_), c.lockedElsewhere);
      EXPECT_EQ(DeleteFileAt(name_), c.remove);
    }
    EXPECT_EQ(fs::exists(name_), !c.remove) << "a refused delete leaves the file";
  }
}

// Even a create that asks for no lock of its own is refused by the holder's.
TEST_F(Win32Files, CreatingOverAFileHeldExclusivelyLeavesItIntact) {
  {
    TFileStream holder(name_, fmOpenRead, fmShareExclusive);
    EXPECT_FALSE(Opens(fmCreate));
  }
  EXPECT_EQ(ReadFile(name_), "content");
}

TEST_F(Win32Files, ReadOnlyAttributeRefusesWritesAndDeletes) {
  ASSERT_TRUE(SetFileReadOnly(name_, true));
  TFileInfo info;
  ASSERT_TRUE(GetFileInfo(name_, info));
  EXPECT_TRUE(info.ReadOnly);
  EXPECT_EQ(info.Size, 7);
  EXPECT_FALSE(DeleteFileAt(name_));
  EXPECT_TRUE(Opens(fmOpenRead));
  ASSERT_TRUE(SetFileReadOnly(name_, false));
  ASSERT_TRUE(GetFileInfo(name_, info));
  EXPECT_FALSE(info.ReadOnly);
  EXPECT_TRUE(DeleteFileAt(name_));
}

// The profile file is replaced by moving a new file over it, which the
// system refuses while another open holds the old one.
TEST_F(Win32Files, AProfileFileHeldOpenIsNotReplaced) {
  const std::string ini = folder_ + "Tocsal.INI";
  WriteFile(ini, "[Settings]\r\nsize=80\r\nDial=Gem\r\n");
  TIniFile file(ini);
  file.WriteString("Settings", "Size", "90");
  {
    TFileStream holder(ini, fmOpenRead, fmShareDenyWrite);
    EXPECT_FALSE(file.UpdateFile()) << "held open, the old file cannot be replaced";
  }
  EXPECT_EQ(ReadFile(ini), "[Settings]\r\nsize=80\r\nDial=Gem\r\n");
  EXPECT_FALSE(fs::exists(ini + ".new")) << "no stray file";
  EXPECT_TRUE(file.UpdateFile());
  EXPECT_EQ(TIniFile(ini).ReadString("settings", "SIZE", ""), "90");
}

// The real shell folders, without the tests' substitute.
TEST(Win32Shell, SpecialFoldersAreTheShellsOwn) {
  SetSpecialFolderRoot("");
  const std::string programs = SpecialFolderPath(CSIDL_PROGRAMS);
  const std::string startup = SpecialFolderPath(CSIDL_STARTUP);
  SetSpecialFolderRoot(TestHome());
  EXPECT_TRUE(EndsWith(Lower(programs), "\\start menu\\programs")) << programs;
  // Wine spells it "StartUp".
  EXPECT_EQ(Lower(startup), Lower(programs) + "\\startup");
  EXPECT_TRUE(fs::is_directory(programs));
  EXPECT_EQ(SpecialFolderPath(99), "");
  EXPECT_FALSE(WindowsFolderPath().empty());
  EXPECT_TRUE(EndsWith(Lower(ProgramFilePath()), "test_win32.exe"));
}

TEST(Win32Shell, ShortcutsKeepTheirTarget) {
  const std::string folder = TestHome() + "/links";
  fs::create_directories(folder);
  const std::string link = NativePath(folder + "/Tocsal.lnk");
  const std::string target = NativePath(ProgramFilePath());
  ASSERT_TRUE(win32::CreateShortcut(link, target, "", NativePath(folder), "Tocsal"));
  EXPECT_EQ(Lower(win32::ShortcutTarget(link)), Lower(target));
  EXPECT_EQ(win32::ShortcutTarget(NativePath(folder + "/none.lnk")), "");
}

// The instance lock is a lock file opened with no sharing at all: the
// system lets it go however its holder ends.
TEST(Win32Instance, SecondInstanceSeesTheFirstUntilItIsKilled) {
  HelperProcess first({"running", "Tocsal"});
  ASSERT_EQ(first.FirstLine(), "0");
  {
    HelperProcess second({"running", "Tocsal"});
    EXPECT_EQ(second.FirstLine(), "1");
  }
  EXPECT_TRUE(General()->AlreadyRunning("Tocsal")) << "this process is a second instance too";
  HelperProcess other({"running", "Other"});
  EXPECT_EQ(other.FirstLine(), "0") << "another name is another lock";
  first.Kill();
  HelperProcess after({"running", "Tocsal"});
  EXPECT_EQ(after.FirstLine(), "0") << "a killed holder leaves no lock behind";
}

// The system's PostMessage may be called from any thread: a message a
// worker posts before the main thread ever did still reaches the main
// thread's loop.
TEST(Win32Threads, AMessageAWorkerPostsReachesTheMainThread) {
  Application()->Initialize();
  std::atomic<bool> onMain{false};
  std::atomic<int> delivered{0};
  HWND wnd = AllocateHWnd([&](TMessage& m) {
    if (m.Msg == WM_USER + 7) {
      onMain = IsMainThread();
      ++delivered;
    }
  });
  std::thread worker([&] { PostMessage(wnd, WM_USER + 7, 0, 0); });
  worker.join();
  for (int i = 0; i < 200 && delivered == 0; ++i) {
    Application()->ProcessMessages();
    Sleep(5);
  }
  EXPECT_EQ(delivered, 1);
  EXPECT_TRUE(onMain);
  DeallocateHWnd(wnd);
}

}  // namespace
