#include "support/datafolders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/files.h"
#include "support/paths.h"
#include "tests/common/testhome.h"
#include "tests/support/supporttest.h"

namespace fs = std::filesystem;

namespace {

struct TextRow {
  const char* name;
  std::string input;
  std::string expected;
};

class DataFolders : public ::testing::Test {
 protected:
  void SetUp() override { folder = DataPath("Tests\\" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())); }
  std::string folder;
};

}  // namespace

TEST(DataPathTest, SameFolderWithOrWithoutSeparatorAndCreated) {
  const std::string root = TestHome() + "/.local/share/applications/Orvak Enterprises/";
  std::string bare = DataPath("Accessories");
  EXPECT_EQ(bare, root + "Accessories/");
  EXPECT_EQ(DataPath("Accessories\\"), bare);
  EXPECT_TRUE(FolderExists(bare));
  EXPECT_TRUE(fs::is_directory(bare));

  std::string settings = DataPath("System\\Critical\\Settings\\");
  EXPECT_EQ(settings, root + "System/Critical/Settings/");
  EXPECT_TRUE(fs::is_directory(settings));
  EXPECT_EQ(DataPath("System\\Critical\\Language"), root + "System/Critical/Language/");
}

TEST(DataPathTest, SpecialFoldersEndInSeparator) {
  std::string path;
  ASSERT_TRUE(SpecialFolder(CSIDL_PROGRAMS, path));
  EXPECT_EQ(path, TestHome() + "/.local/share/applications/");
  EXPECT_EQ(StartupFolder(), TestHome() + "/.config/autostart/");
  EXPECT_EQ(WindowsFolder(), TestHome() + "/.config/");
  EXPECT_FALSE(SpecialFolder(12345, path));
  EXPECT_EQ(path, "");
  EXPECT_FALSE(SpecialSubFolder(12345, "Sub", true, path));
  EXPECT_EQ(path, "");
}

// Restores an environment variable at the end of a test.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) value_ = value;
    had_ = std::getenv(name) != nullptr;
  }
  ~SavedVariable() {
    if (had_) SetTestEnv(name_, value_);
    else UnsetTestEnv(name_);
  }

 private:
  const char* name_;
  std::string value_;
  bool had_ = false;
};

// Folders that came from the environment are names as they stand; the
// XDG rules choose among them.
TEST(DataPathTest, FoldersFromTheEnvironmentAreTakenAsTheyAre) {
  SavedVariable home("HOME"), data("XDG_DATA_HOME"), config("XDG_CONFIG_HOME");
  const std::string odd = TestHome() + "/a\\b";
  SetTestEnv("XDG_DATA_HOME", odd);
  const std::string settings = DataPath("System\\Critical\\Settings\\");
  EXPECT_EQ(settings, odd + "/applications/Orvak Enterprises/System/Critical/Settings/");
  EXPECT_TRUE(fs::is_directory(settings));
  EXPECT_TRUE(FolderExists(settings));
  std::string error;
  EXPECT_TRUE(SaveTextFile(settings + "Tocsal.INI", "x", error));
  EXPECT_TRUE(FileFound(settings + "Tocsal.INI"));
  EXPECT_FALSE(fs::exists(TestHome() + "/a/b")) << "the backslash was read as a separator";

  SetTestEnv("XDG_DATA_HOME", "relative/data");
  UnsetTestEnv("XDG_CONFIG_HOME");
  EXPECT_EQ(DataPath(""), TestHome() + "/.local/share/applications/Orvak Enterprises/") << "a relative path is ignored";
  EXPECT_EQ(StartupFolder(), TestHome() + "/.config/autostart/");

  // Without HOME the password database names the home.
  UnsetTestEnv("HOME");
  UnsetTestEnv("XDG_DATA_HOME");
  const std::string user = HomeFolderPath();
  EXPECT_FALSE(user.empty());
  EXPECT_NE(user, "/") << "needs a user with a home folder";
  EXPECT_EQ(StartupFolder(), user + "/.config/autostart/");
}

TEST_F(DataFolders, MakeFoldersCreatesEveryMissingLevel) {
  MakeFolders(folder + "One\\Two\\Three\\");
  EXPECT_TRUE(fs::is_directory(folder + "One/Two/Three"));
  MakeFolders(folder + "Four/Five");
  EXPECT_TRUE(fs::is_directory(folder + "Four/Five"));
  // Two characters are a bare drive there; nothing is made.
  MakeFolders("Q:");
  EXPECT_FALSE(Exists("Q:"));
}

TEST_F(DataFolders, FileFoundOnlyForFiles) {
  WriteFile(folder + "Mixed.TXT", "x");
  fs::create_directory(folder + "Sub");
  EXPECT_TRUE(FileFound(folder + "Mixed.TXT"));
  EXPECT_TRUE(FileFound(folder + "mixed.txt")) << "letter case is ignored";
  EXPECT_FALSE(FileFound(folder + "Sub"));
  EXPECT_FALSE(FileFound(folder + "Sub/"));
  EXPECT_FALSE(FileFound(folder + "missing.txt"));
  EXPECT_FALSE(FileFound(""));

  // A date that a DOS time cannot hold counts as missing.
  WriteFile(folder + "old.txt", "x");
  fs::last_write_time(folder + "old.txt", std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::sys_days{std::chrono::year{1975} / 6 / 1}}));
  EXPECT_FALSE(FileFound(folder + "old.txt"));
}

TEST_F(DataFolders, NameDifferingInLetterCaseIsRemoved) {
  WriteFile(folder + "Tocsal.TXT", "x");
  EXPECT_TRUE(Paths()->RemoveFile(folder + "tocsal.txt"));
  EXPECT_FALSE(Exists(folder + "Tocsal.TXT"));
}

TEST(PathTextTest, WithBackslash) {
  const TextRow rows[] = {
      {"empty gives the separator", "", "/"},
      {"appended", "abc", "abc/"},
      {"backslash kept", "abc\\", "abc\\"},
      {"slash kept", "abc/", "abc/"},
  };
  for (const auto& row : rows) EXPECT_EQ(WithBackslash(row.input), row.expected) << row.name;
}

TEST(PathTextTest, FolderOfAndFileNameOf) {
  struct Row {
    const char* name;
    std::string path, folder, file;
  } rows[] = {
      {"drive letter", "C:file.txt", "C:", "file.txt"},
      {"bare name", "file.txt", "", "file.txt"},
      {"backslashes", "C:\\a\\b.txt", "C:\\a\\", "b.txt"},
      {"slashes", "/home/u/b.txt", "/home/u/", "b.txt"},
      {"mixed, last wins", "a\\b/c", "a\\b/", "c"},
      {"folder", "/home/u/", "/home/u/", ""},
      {"empty", "", "", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(FolderOf(row.path), row.folder) << row.name;
    EXPECT_EQ(FileNameOf(row.path), row.file) << row.name;
  }
}

TEST(PathTextTest, StripExtension) {
  const TextRow rows[] = {
      {"two full stops, last goes", "archive.tar.gz", "archive.tar"},
      {"no full stop", "Tocsal", "Tocsal"},
      {"one", "Tocsal.EXE", "Tocsal"},
      {"separators are not looked at", "dir.d\\file", "dir"},
      {"only a full stop", ".", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(Paths()->StripExtension(row.input), row.expected) << row.name;
}

TEST_F(DataFolders, SaveAndLoadRoundTrip) {
  struct Row {
    const char* name;
    std::string content;
  };
  std::string big(100000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 256);
  const Row rows[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"one block exactly", std::string(32768, 'b')},
      {"several blocks with zero bytes", big},
  };
  for (const auto& row : rows) {
    std::string name = folder + "file.bin", error, loaded;
    ASSERT_TRUE(SaveTextFile(name, row.content, error)) << row.name << ": " << error;
    EXPECT_EQ(fs::file_size(name), row.content.size()) << row.name;
    ASSERT_TRUE(LoadTextFile(name, loaded, error)) << row.name << ": " << error;
    EXPECT_EQ(loaded, row.content) << row.name;
  }
}

TEST_F(DataFolders, SaveReplacesReadOnlyFileAndShorterContent) {
  std::string name = folder + "old.txt", error;
  WriteFile(name, "a much longer old content");
  fs::permissions(name, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
  ASSERT_TRUE(SaveTextFile(name, "new", error)) << error;
  EXPECT_EQ(ReadFile(name), "new");
}

TEST_F(DataFolders, SaveFailsWhenOldFileIsHeldElsewhere) {
  std::string name = folder + "held.txt", error;
  WriteFile(name, "old content");
  HelperProcess holder({"lock", name});
  ASSERT_EQ(holder.FirstLine(), "held");
  EXPECT_FALSE(SaveTextFile(name, "new content", error));
  EXPECT_EQ(error, "File in use");
  EXPECT_EQ(ReadFile(name), "old content");
}

TEST_F(DataFolders, SaveFailsWhereNoFileCanBeMade) {
  std::string error;
  WriteFile(folder + "plain", "not a folder");
  EXPECT_FALSE(SaveTextFile(folder + "plain/inner.txt", "x", error));
  EXPECT_EQ(error, "File in use");
  EXPECT_EQ(ReadFile(folder + "plain"), "not a folder");
}

TEST_F(DataFolders, SaveFailsInReadOnlyFolder) {
  if (RunningAsRoot()) GTEST_SKIP() << "permission bits do not stop root";
  std::string locked = folder + "locked/", error;
  fs::create_directory(locked);
  WriteFile(locked + "old.txt", "old content");
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(SaveTextFile(locked + "old.txt", "new", error));
  EXPECT_EQ(error, "File in use");
  EXPECT_FALSE(SaveTextFile(locked + "fresh.txt", "new", error));
  EXPECT_EQ(error, "File in use");
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(ReadFile(locked + "old.txt"), "old content");
  EXPECT_FALSE(Exists(locked + "fresh.txt"));
}

TEST_F(DataFolders, LoadFailures) {
  std::string content = "stale", error;
  EXPECT_FALSE(LoadTextFile(folder + "missing.txt", content, error));
  EXPECT_EQ(error, "File not found");
  EXPECT_EQ(content, "");

  fs::create_directory(folder + "sub");
  content = "stale";
  EXPECT_FALSE(LoadTextFile(folder + "sub", content, error));
  EXPECT_EQ(error, "File not found");
  EXPECT_EQ(content, "");

  WriteFile(folder + "Case.Txt", "found");
  ASSERT_TRUE(LoadTextFile(folder + "CASE.TXT", content, error)) << error;
  EXPECT_EQ(content, "found");
}

TEST_F(DataFolders, TransferMovesOnlyIntoAFreeName) {
  std::string source = folder + "source.ini", target = folder + "target.ini";

  WriteFile(source, "settings");
  WriteFile(target, "existing");
  TransferFile(source, target, true);
  EXPECT_EQ(ReadFile(target), "existing") << "an existing target is left alone";
  EXPECT_EQ(ReadFile(source), "settings");

  TransferFile(source, folder + "SOURCE.INI", true);
  EXPECT_EQ(ReadFile(source), "settings") << "a name differing in case is the same file";

  fs::remove(target);
  TransferFile(source, target, false);
  EXPECT_EQ(ReadFile(target), "settings");
  EXPECT_TRUE(Exists(source)) << "kept without deleteSource";

  fs::remove(target);
  TransferFile(source, target, true);
  EXPECT_EQ(ReadFile(target), "settings");
  EXPECT_FALSE(Exists(source));
}

TEST_F(DataFolders, TransferKeepsSourceWhenTargetCannotBeWritten) {
  std::string source = folder + "source.ini";
  WriteFile(source, "settings");
  WriteFile(folder + "plain", "not a folder");
  TransferFile(source, folder + "plain/target.ini", true);
  EXPECT_EQ(ReadFile(source), "settings");

  TransferFile("", folder + "x", true);
  TransferFile(source, "", true);
  EXPECT_EQ(ReadFile(source), "settings");
}

TEST(ShutdownCleanupTest, RemovesImagePrinterFile) {
  std::string temp = DataPath("System\\Critical\\Temp\\");
  WriteFile(temp + "imageprinter.bmp", "BM");
  WriteFile(temp + "TOCSAL.MID", "MThd");
  RemoveImagePrinterFile();
  EXPECT_FALSE(Exists(temp + "imageprinter.bmp"));
  EXPECT_TRUE(Exists(temp + "TOCSAL.MID"));
}
