// The start-up link on Windows: a shell link in the shell's own Start-up
// folder, to the copy of the program.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "platform/files.h"
#include "platform/startuplink.h"
#include "platform/win32/specialfolders.h"
#include "platform/win32/winapi.h"
#include "support/datafolders.h"
#include "support/paths.h"
#include "tests/common/testfiles.h"
#include "tests/support/supporttest.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower((unsigned char)c));
  return text;
}

}  // namespace

TEST(Win32StartupLink, IsAShellLinkInTheStartupFolderToTheProgramCopyUntilRemoved) {
  SetSpecialFolderRoot("");
  const std::string startup = StartupFolder();
  SetSpecialFolderRoot(TestHome());
  ASSERT_FALSE(startup.empty());
  // A name of the test's own: the program's link may be there too.
  const std::string link = startup + StartupLinkFileName("Tocsal link test");
  EXPECT_EQ(Lower(link), Lower(startup) + "tocsal link test.lnk");
  EXPECT_EQ(Lower(NativePath(FolderOf(link))), Lower(win32::SpecialFolder(CSIDL_STARTUP)) + "\\");

  const std::string accessories = TestHome() + "/Accessories/";
  fs::create_directories(accessories);
  const std::string copy = accessories + ProgramFileName("Tocsal");
  EXPECT_EQ(FileNameOf(copy), "Tocsal.exe");
  ASSERT_TRUE(CopyFileTo(ProgramFilePath(), copy));
  ASSERT_TRUE(WriteStartupLink(link, "Tocsal", copy, accessories));
  EXPECT_EQ(ReadFile(link).substr(0, 4), std::string("L\0\0\0", 4)) << "the shell link header";
  EXPECT_EQ(Lower(win32::ShortcutTarget(link)), Lower(NativePath(copy)));

  const std::string program = NativePath(ProgramFilePath());
  ASSERT_TRUE(WriteStartupLink(link, "Tocsal", program, FolderOf(program))) << "over the first";
  EXPECT_EQ(Lower(win32::ShortcutTarget(link)), Lower(program));

  EXPECT_TRUE(Paths()->RemoveFile(link));
  EXPECT_FALSE(fs::exists(link));
}
