// The start-up link on Windows: a shell link in the shell's own Start-up
// folder, to the copy of the program.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/startuplink.h"
#include "platform/streams.h"
#include "platform/win32/specialfolders.h"
#include "platform/win32/system/winapi.h"
#include "support/datafolders.h"
#include "support/paths.h"
#include "tests/common/testfiles.h"
#include "tests/support/supporttest.h"

namespace fs = std::filesystem;

namespace {

// Folds case byte by byte. The cast matters because tolower is undefined for a negative char,
// which a byte above 0x7F may be.
std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower((unsigned char)c));
  return text;
}

}  // namespace

TEST(Win32StartupLink, IsAShellLinkInTheStartupFolderToTheProgramCopyUntilRemoved) {
  // The order matters: with an empty root StartupFolder gives the shell's own folder, and its path
  // is kept in a string before the root goes back to the test home. The root is set back ahead of
  // the first assertion, so a failure there cannot leave it empty.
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
  // The first field of a shell link is its header size, 0x4C, little-endian: the bytes 'L', 0, 0,
  // 0. The explicit length 4 is needed, as the literal would otherwise end at its first zero.
  EXPECT_EQ(ReadFile(link).substr(0, 4), std::string("L\0\0\0", 4)) << "the shell link header";
  EXPECT_EQ(Lower(win32::ShortcutTarget(link)), Lower(NativePath(copy)));

  const std::string program = NativePath(ProgramFilePath());
  // The same link is written again with another target, so a first link left in place would still
  // name the copy and fail the next check.
  ASSERT_TRUE(WriteStartupLink(link, "Tocsal", program, FolderOf(program))) << "over the first";
  EXPECT_EQ(Lower(win32::ShortcutTarget(link)), Lower(program));

  EXPECT_TRUE(Paths()->RemoveFile(link));
  EXPECT_FALSE(fs::exists(link));
}

// A user name of any letters: the data folder below it holds the settings,
// a chime file and the copy of the program, and the start-up link to that
// copy keeps its target, each as named in UTF-8.
TEST(Win32StartupLink, ADataFolderBelowAUserNameOfAnyLettersHoldsEverything) {
  const std::string user = TestHome() + "/J\xC3\xBCrgen \xE6\x97\xA5\xE6\x9C\xAC";
  ASSERT_TRUE(CreateFolder(user));
  SetSpecialFolderRoot(user);
  const std::string data = DataPath("System\\Critical\\");
  // rfind from position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(data.rfind(user, 0), 0u) << data;
  MakeFolders(data + "Settings\\");
  MakeFolders(data + "Temp\\");

  const std::string settings = data + "Settings\\Tocsal.INI";
  {
    // The block ends the writer's life, so the values below are read by a second object from what
    // UpdateFile stored.
    TIniFile ini(settings);
    ini.WriteString("Settings", "ChimeName", "Westminster");
    ASSERT_TRUE(ini.UpdateFile());
  }
  EXPECT_TRUE(fs::is_regular_file(SystemPath(NativePath(settings))));
  EXPECT_EQ(TIniFile(settings).ReadSectionValues("Settings"), std::vector<std::string>{"ChimeName=Westminster"});

  const std::string chime = data + "Temp\\TOCSAL.MID";
  {
    // The stream is opened exclusively and must be closed by the end of this block before the file
    // is looked at.
    TFileStream out(chime, fmCreate, fmShareExclusive);
    out.WriteBuffer("MThd", 4);
  }
  TFileInfo info;
  ASSERT_TRUE(GetFileInfo(chime, info));
  EXPECT_EQ(info.Size, 4);
  // The lower-case pattern has to find the upper-case name.
  EXPECT_EQ(FindFiles(data + "Temp", "*.mid"), std::vector<std::string>{"TOCSAL.MID"});
  EXPECT_EQ(FindFiles(user, "*"), std::vector<std::string>{}) << "folders only there";

  const std::string accessories = user + "/Accessories/";
  ASSERT_TRUE(CreateFolder(accessories));
  const std::string copy = accessories + ProgramFileName("Tocsal");
  ASSERT_TRUE(CopyFileTo(ProgramFilePath(), copy));
  // With the root set to the user's folder, the Start-up folder lies below it too, so the
  // program's plain link name can be used here.
  const std::string link = StartupFolder() + StartupLinkFileName("Tocsal");
  EXPECT_EQ(link.rfind(user, 0), 0u) << link;
  ASSERT_TRUE(WriteStartupLink(link, "Tocsal", copy, accessories));
  EXPECT_TRUE(fs::is_regular_file(SystemPath(NativePath(link))));
  // Compared without Lower: the target must come back letter for letter.
  EXPECT_EQ(win32::ShortcutTarget(NativePath(link)), NativePath(copy));
  EXPECT_TRUE(Paths()->RemoveFile(link));
  EXPECT_FALSE(fs::exists(SystemPath(NativePath(link))));
  // The root outlives the test, so it is put back for the tests that follow.
  SetSpecialFolderRoot(TestHome());
}
