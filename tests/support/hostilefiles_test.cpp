// Names in the program's folders that are not what the program left there:
// a symbolic link to a file elsewhere, a dangling link, a pipe. Whatever
// writes, replaces or removes such a name handles the name itself, never
// the file a link points at; whatever reads one takes a pipe or a dangling
// link for a missing file and never waits on it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/streams.h"
#include "support/datafolders.h"
#include "support/paths.h"
#include "tests/support/supporttest.h"

namespace fs = std::filesystem;

namespace {

enum class TKind { LinkToFile, DanglingLink, Pipe };

const char* KindName(TKind kind) {
  switch (kind) {
    case TKind::LinkToFile: return "link_to_file";
    case TKind::DanglingLink: return "dangling_link";
    case TKind::Pipe: return "pipe";
  }
  return "";
}

// A file outside the program's folders and a name inside them.
class HostileName : public ::testing::Test {
 protected:
  void SetUp() override {
    // A call that waits on a pipe ends the test instead of hanging it.
    ::alarm(20);
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder = DataPath("Tests\\Hostile\\" + test + "\\");
    outside = TestHome() + "/outside-" + test;
    fs::remove_all(outside);
    fs::create_directories(outside);
    target = outside + "/target";
  }
  void TearDown() override { ::alarm(0); }

  // Puts the kind at name; a link's target holds "outside", read-only.
  void Make(TKind kind, const std::string& name) {
    fs::remove(name);
    fs::remove(target);
    if (kind == TKind::LinkToFile) {
      WriteFile(target, "outside");
      fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    if (kind == TKind::Pipe)
      ASSERT_EQ(0, ::mkfifo(name.c_str(), 0644));
    else
      fs::create_symlink(target, name);
  }
  // The file a link pointed at is as it was; a dangling link's target was
  // not made.
  void ExpectOutsideUntouched(TKind kind, const std::string& what) {
    if (kind == TKind::LinkToFile) {
      EXPECT_EQ(ReadFile(target), "outside") << what;
      EXPECT_EQ(fs::status(target).permissions() & fs::perms::owner_write, fs::perms::none) << what << ": made writable";
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << what << ": made the link's target";
    }
  }
  bool IsRegularFile(const std::string& name) { return fs::is_regular_file(fs::symlink_status(name)); }

  std::string folder, outside, target;
};

const TKind kKinds[] = {TKind::LinkToFile, TKind::DanglingLink, TKind::Pipe};

struct TWriter {
  const char* name;
  // The name the kind is put at, below the folder, and the write.
  const char* entry;
  std::function<bool(const std::string& folder)> write;
  // The name that holds the written file afterwards.
  const char* result;
};

bool SaveIni(const std::string& name) {
  TIniFile ini(name);
  ini.WriteString("Settings", "Size", "60");
  return ini.UpdateFile();
}

// The program's ways of writing a file: the help pages, the autostart entry
// and the test tune (SaveTextFile), the chime file (removed, then saved
// from a stream), the program copy (CopyFileOver, through a part file), the
// settings file (through a new file renamed over it).
const TWriter kWriters[] = {
    {"save_text_file", "Tocsal.html", [](const std::string& f) { std::string e; return SaveTextFile(f + "Tocsal.html", "page", e); },
     "Tocsal.html"},
    {"chime_file", "TOCSAL.MID",
     [](const std::string& f) {
       return Paths()->RemoveFile(f + "TOCSAL.MID") && TMemoryStream("MThd").SaveToFile(f + "TOCSAL.MID");
     },
     "TOCSAL.MID"},
    {"copy_over", "Tocsal", [](const std::string& f) { return Paths()->CopyFileOver(f + "source", f + "Tocsal"); }, "Tocsal"},
    {"copy_over_part_file", "Tocsal.part", [](const std::string& f) { return Paths()->CopyFileOver(f + "source", f + "Tocsal"); },
     "Tocsal"},
    {"settings", "Tocsal.INI", [](const std::string& f) { return SaveIni(f + "Tocsal.INI"); }, "Tocsal.INI"},
    {"settings_new_file", "Tocsal.INI.new", [](const std::string& f) { return SaveIni(f + "Tocsal.INI"); }, "Tocsal.INI"},
};

TEST_F(HostileName, WritesReplaceTheNameAndNeverReachALinksTarget) {
  for (const TWriter& writer : kWriters) {
    for (TKind kind : kKinds) {
      const std::string what = std::string(writer.name) + " over a " + KindName(kind);
      WriteFile(folder + "source", "program");
      fs::remove(folder + writer.result);
      Make(kind, folder + writer.entry);
      EXPECT_TRUE(writer.write(folder)) << what;
      ExpectOutsideUntouched(kind, what);
      EXPECT_TRUE(IsRegularFile(folder + writer.result)) << what;
      fs::remove(folder + writer.entry);
    }
  }
}

TEST_F(HostileName, RemovalTakesTheLinkAwayAndLeavesItsTarget) {
  for (TKind kind : kKinds) {
    Make(kind, folder + "imageprinter.bmp");
    EXPECT_TRUE(Paths()->RemoveFile(folder + "imageprinter.bmp")) << KindName(kind);
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "imageprinter.bmp"))) << KindName(kind);
    ExpectOutsideUntouched(kind, KindName(kind));
  }
  // The 1980 rule looks at the link, which is new, not at its target.
  Make(TKind::LinkToFile, folder + "TOCSAL.MID");
  fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
  fs::last_write_time(target, std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::sys_days{std::chrono::year{1975} / 6 / 1}}));
  fs::permissions(target, fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_TRUE(FileFound(folder + "TOCSAL.MID"));
  EXPECT_TRUE(Paths()->RemoveFile(folder + "TOCSAL.MID"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "TOCSAL.MID")));
  ExpectOutsideUntouched(TKind::LinkToFile, "old target");
}

// A reader finds a pipe or a dangling link missing, at once; a link to a
// regular file reads as that file.
TEST_F(HostileName, ReadsTakeOnlyRegularFiles) {
  for (TKind kind : kKinds) {
    const std::string name = folder + "language.ll2";
    Make(kind, name);
    const bool readable = kind == TKind::LinkToFile;
    EXPECT_EQ(ReadableFileFound(name), readable) << KindName(kind);
    std::string content, error;
    EXPECT_EQ(LoadTextFile(name, content, error), readable) << KindName(kind);
    if (!readable) {
      EXPECT_EQ(error, "File not found") << KindName(kind);
    }
    TMemoryStream data;
    EXPECT_EQ(data.LoadFromFile(name), readable) << KindName(kind);
    EXPECT_THROW(TFileStream(name, fmOpenReadWrite), EFOpenError) << KindName(kind) << ": opened for writing";
    ExpectOutsideUntouched(kind, KindName(kind));
  }
}

// The instance lock's path taken by something that cannot be locked.
TEST_F(HostileName, ALockPathThatIsNoRegularFileIsNotLockable) {
  for (TKind kind : kKinds) {
    Make(kind, folder + "Tocsal");
    bool notLockable = false;
    EXPECT_LT(HoldLockFile(folder + "Tocsal", &notLockable), 0) << KindName(kind);
    EXPECT_TRUE(notLockable) << KindName(kind);
    ExpectOutsideUntouched(kind, KindName(kind));
  }
  fs::remove(folder + "Tocsal");
  fs::create_directory(folder + "Tocsal");
  bool notLockable = false;
  EXPECT_LT(HoldLockFile(folder + "Tocsal", &notLockable), 0);
  EXPECT_TRUE(notLockable) << "a folder";
  WriteFile(folder + "file", "x");
  EXPECT_LT(HoldLockFile(folder + "file/Tocsal", &notLockable), 0);
  EXPECT_TRUE(notLockable) << "a path through a file";
  const int held = HoldLockFile(folder + "free", &notLockable);
  EXPECT_GE(held, 0);
  EXPECT_FALSE(notLockable);
  bool second = true;
  EXPECT_LT(HoldLockFile(folder + "free", &second), 0);
  EXPECT_FALSE(second) << "held is not unlockable";
  ReleaseLockFile(held);
}

}  // namespace
