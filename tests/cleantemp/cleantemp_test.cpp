#include <gtest/gtest.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "itembox/zfile.h"
#include "tests/common/testhome.h"

namespace fs = std::filesystem;

namespace {

// A private data root whose temp folder the clean-up works on.
class CleanTempTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = StartWithTestHome("cleantemp");
    temp_ = home_ / ".local/share/applications/Orvak Enterprises/System/Critical/Temp";
    fs::create_directories(temp_);
  }
  void TearDown() override {
    ReleaseZFile();
    RemoveTestHome(home_.string());
  }

  // A file in the temp folder last written secondsFromNow from now.
  fs::path Write(const std::string& name, long secondsFromNow) {
    const fs::path path = temp_ / name;
    std::ofstream(path) << "package";
    Touch(path, secondsFromNow);
    return path;
  }
  static void Touch(const fs::path& path, long secondsFromNow) {
    const std::time_t when = std::time(nullptr) + secondsFromNow;
    utimbuf times{when, when};
    ASSERT_EQ(::utime(path.string().c_str(), &times), 0);
  }
  std::set<std::string> Left() const {
    std::set<std::string> names;
    for (auto& entry : fs::directory_iterator(temp_)) names.insert(entry.path().filename().string());
    return names;
  }

  fs::path home_;
  fs::path temp_;
};

TEST_F(CleanTempTest, StaleFilesGoFreshOnesStay) {
  const struct {
    const char* name;
    long age;
    bool stays;
  } cases[] = {
      {"written a minute ago", -60, true},
      {"written eight minutes ago", -480, true},
      {"written nine minutes ago", -540, false},
      {"written ten minutes ago", -600, false},
      {"dated ten minutes ahead", 600, false},
      {"dated a minute ahead", 60, true},
      {"written a year ago", -365L * 86400, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = Write("package.ZMP", c.age);
    ZFile()->CleanTemp();
    EXPECT_EQ(fs::exists(file), c.stays);
    fs::remove(file);
  }
}

TEST_F(CleanTempTest, AtMostFourGoPerCleanUp) {
  for (int i = 0; i < 6; ++i) Write("stale" + std::to_string(i) + ".ZMP", -600);
  ZFile()->CleanTemp();
  EXPECT_EQ(Left().size(), 2u);
  ZFile()->CleanTemp();
  EXPECT_TRUE(Left().empty());
}

TEST_F(CleanTempTest, OnlyZmpFilesOfTheFolderItselfAreTouched) {
  Write("notes.txt", -600);
  Write("package.ZMPX", -600);
  Write("ZMP", -600);
  Write("lower.zmp", -600);
  const fs::path readOnly = Write("readonly.ZMP", -600);
  fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::remove);
  fs::create_directory(temp_ / "folder.ZMP");
  Touch(temp_ / "folder.ZMP", -600);
  fs::create_directory(temp_ / "sub");
  std::ofstream(temp_ / "sub" / "inner.ZMP") << "package";
  Touch(temp_ / "sub" / "inner.ZMP", -600);

  ZFile()->CleanTemp();
  EXPECT_EQ(Left(), (std::set<std::string>{"notes.txt", "package.ZMPX", "ZMP", "folder.ZMP", "sub"}));
  EXPECT_TRUE(fs::exists(temp_ / "sub" / "inner.ZMP"));
}

TEST_F(CleanTempTest, MissingTempFolderIsMadeAndNothingElseHappens) {
  fs::remove_all(temp_);
  ZFile()->CleanTemp();
  ASSERT_TRUE(fs::is_directory(temp_));
  EXPECT_TRUE(Left().empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(CleanTempTest, TempFolderThatCannotBeMadeLeavesEverythingAlone) {
  fs::remove_all(temp_);
  std::ofstream(temp_) << "a file where the folder belongs";
  ZFile()->CleanTemp();
  EXPECT_TRUE(fs::is_regular_file(temp_));
}

TEST(FileTimeToLocalDays, DosResolutionAndRange) {
  SetTestEnv("TZ", "UTC");
  ::tzset();
  const std::time_t morning = 1797588001;  // 2026-12-18 10:00:01 UTC
  double days = 0;
  ASSERT_TRUE(FileTimeToLocalDays(morning, days));
  // The odd second is lost to the 2-second resolution.
  EXPECT_DOUBLE_EQ(days, 46374 + 10.0 / 24);

  SetTestEnv("TZ", "CET-1");
  ::tzset();
  ASSERT_TRUE(FileTimeToLocalDays(morning, days));
  EXPECT_DOUBLE_EQ(days, 46374 + 11.0 / 24);

  const std::time_t before1980 = 315532799;   // 1979-12-31 23:59:59 UTC
  const std::time_t after2107 = 4354819200;   // 2108-01-01 00:00:00 UTC
  EXPECT_FALSE(FileTimeToLocalDays(before1980, days));
  EXPECT_FALSE(FileTimeToLocalDays(after2107, days));
  UnsetTestEnv("TZ");
  ::tzset();
}

}  // namespace
