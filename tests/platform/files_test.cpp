// Files, file streams and the profile file, on whichever backend is built:
// what opens and what does not, reads, writes and seeks, names without
// letter case, listing, replacing and removing, the lock file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/streams.h"
#include "tests/common/testfiles.h"
#include "tests/common/testhome.h"

namespace fs = std::filesystem;

namespace {

// Checks the platform's file code against real files in a folder of its own. SetUp makes a fresh
// folder for each test with held.txt in it, seven bytes reading "content", and TearDown removes
// the folder again. The stream tests open their files in inner scopes, so that a stream is closed
// and its lock gone before ReadFile looks at what reached the disk. Read and Opens turn short
// reads and refused opens into plain values that a test can compare.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = MakeTestHome("files");
    folder_ = home_ + "/";
    name_ = folder_ + "held.txt";
    WriteFile(name_, "content");
  }
  void TearDown() override { RemoveTestHome(home_); }
  // The string is cut to the number of bytes the stream reports, so a short read shows as a
  // shorter string and the end of the file as an empty one.
  static std::string Read(TStream& stream, std::int64_t count) {
    std::string bytes(std::size_t(count), '\0');
    bytes.resize(std::size_t(stream.Read(bytes.data(), count)));
    return bytes;
  }
  // The probing stream is closed before the answer is returned, so one probe never blocks the
  // next. Only EFOpenError counts as a refusal; anything else fails the test. A probe with
  // fmCreate that succeeds empties the file.
  static bool Opens(const std::string& name, int mode, int share = fmShareDenyNone) {
    try {
      TFileStream stream(name, mode, share);
      return true;
    } catch (const EFOpenError&) {
      return false;
    }
  }
  std::string home_, folder_, name_;
};

TEST_F(Files, AFileStreamWritesSeeksReadsAndSizes) {
  const std::string name = folder_ + "new.bin";
  {
    TFileStream file(name, fmCreate);
    file.WriteBuffer("hello world", 11);
    EXPECT_EQ(file.Size(), 11);
    EXPECT_EQ(file.Position(), 11);
    EXPECT_EQ(file.Seek(0, soBeginning), 0);
    EXPECT_EQ(Read(file, 5), "hello");
    // The read of "hello" left the position at 5; one further skips the space and gives 6.
    EXPECT_EQ(file.Seek(1, soCurrent), 6);
    EXPECT_EQ(Read(file, 100), "world") << "a read at the end takes what is there";
    EXPECT_EQ(Read(file, 1), "");
    // Counted back from the end: 11 - 5 = 6, the start of "world".
    EXPECT_EQ(file.Seek(-5, soEnd), 6);
    EXPECT_EQ(file.Position(), 6) << "Size leaves the position";
    file.SetSize(5);
    EXPECT_EQ(file.Size(), 5);
    EXPECT_TRUE(file.Flush());
  }
  EXPECT_EQ(ReadFile(name), "hello");
  {
    TFileStream file(name, fmOpenWrite);
    // A new stream starts at position 0, so this byte replaces the "h" and the other four stay.
    file.WriteBuffer("J", 1);
  }
  EXPECT_EQ(ReadFile(name), "Jello") << "an open for writing keeps what it does not overwrite";
  {
    TFileStream file(name, fmOpenReadWrite);
    EXPECT_EQ(Read(file, 4), "Jell");
    // Reads and writes share one position: four bytes read leave it at 4, so the "y" lands on the
    // "o".
    file.WriteBuffer("y", 1);
  }
  EXPECT_EQ(ReadFile(name), "Jelly");
  { TFileStream file(name, fmCreate); }
  EXPECT_EQ(ReadFile(name), "") << "creating over a file truncates it";
}

// ReadBuffer, WriteBuffer and CopyFrom throw when fewer bytes move than
// asked for; CopyFrom with no count takes all of the source from its start.
TEST_F(Files, ShortMovesThrowAndCopyFromTakesTheWholeSource) {
  TFileStream reading(name_, fmOpenRead);
  char buffer[16];
  EXPECT_THROW(reading.ReadBuffer(buffer, 8), EStreamError) << "seven bytes there";
  EXPECT_THROW(reading.WriteBuffer("x", 1), EStreamError) << "opened for reading only";

  const std::string copy = folder_ + "copy.bin";
  TFileStream target(copy, fmCreate);
  // The length is given because the text holds a zero byte; without it the string would end after
  // "ab".
  TMemoryStream source(std::string("ab\0cd", 5));
  // With the source at its end, a copy that failed to go back to the start would move nothing
  // instead of 5 bytes.
  source.Seek(0, soEnd);
  EXPECT_EQ(target.CopyFrom(source, 0), 5);
  // A copy with a count starts at the current position: from 3 of 5 only two bytes remain, one
  // fewer than asked for.
  source.SetPosition(3);
  EXPECT_THROW(target.CopyFrom(source, 3), EStreamError) << "two bytes left";
  target.SetPosition(0);
  // Only the first five bytes are compared, so whatever the failed copy may have added behind them
  // does not matter here.
  EXPECT_EQ(Read(target, 5), std::string("ab\0cd", 5));
}

// A whole file into memory and back, zero bytes and all; a failed load
// keeps what the stream held.
TEST_F(Files, MemoryStreamsLoadAndSaveWholeFiles) {
  const std::string bytes("MThd\0\0\0\6", 8), name = folder_ + "TOCSAL.MID";
  ASSERT_TRUE(TMemoryStream(bytes).SaveToFile(name));
  EXPECT_EQ(ReadFile(name), bytes);
  TMemoryStream loaded("old");
  ASSERT_TRUE(loaded.LoadFromFile(name));
  EXPECT_EQ(loaded.DataString(), bytes);
  EXPECT_EQ(loaded.Position(), 0);
  fs::create_directories(SystemPath(folder_ + "folder"));
  EXPECT_FALSE(loaded.LoadFromFile(folder_ + "missing.mid"));
  // POSIX lets a folder be opened for reading, so a successful open alone does not prove that
  // there is a file to load.
  EXPECT_FALSE(loaded.LoadFromFile(folder_ + "folder"));
  EXPECT_EQ(loaded.DataString(), bytes);
  EXPECT_FALSE(loaded.SaveToFile(folder_ + "none/TOCSAL.MID"));
}

TEST_F(Files, WhatIsNoFileToOpenThrowsEFOpenError) {
  fs::create_directories(SystemPath(folder_ + "folder"));
  const struct {
    const char* name;
    std::string path;
    int mode;
  } rows[] = {
      {"missing, to read", folder_ + "missing.txt", fmOpenRead},
      {"missing, to write", folder_ + "missing.txt", fmOpenReadWrite},
      {"a folder, to read", folder_ + "folder", fmOpenRead},
      {"a folder, to create", folder_ + "folder", fmCreate},
      {"in a missing folder", folder_ + "none/new.txt", fmCreate},
      {"below a file", name_ + "/new.txt", fmCreate},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_THROW(TFileStream(row.path, row.mode), EFOpenError);
  }
  // Guards the read-write row above: only fmCreate may bring a file into being.
  EXPECT_FALSE(fs::exists(SystemPath(folder_ + "missing.txt"))) << "an open of a missing file makes none";
  EXPECT_TRUE(fs::is_directory(SystemPath(folder_ + "folder")));
}

// An exclusive open holds the file against every other that asks for a
// lock, and a create that cannot have its lock leaves the file intact.
TEST_F(Files, AnExclusiveOpenKeepsOtherLockingOpensOut) {
  {
    // Holder and probes live in one process, so the lock has to belong to the open file and not to
    // the process; classic fcntl record locks would let all of these opens through.
    TFileStream holder(name_, fmOpenRead, fmShareExclusive);
    EXPECT_TRUE(FileLockedElsewhere(name_));
    EXPECT_FALSE(Opens(name_, fmOpenRead, fmShareExclusive));
    EXPECT_FALSE(Opens(name_, fmOpenRead, fmShareDenyWrite));
    // The lock must be had before the file is truncated. Truncating first would empty a file that
    // someone else holds, which the check for "content" below would show.
    EXPECT_FALSE(Opens(name_, fmCreate, fmShareExclusive));
  }
  EXPECT_EQ(ReadFile(name_), "content");
  EXPECT_FALSE(FileLockedElsewhere(name_));
  {
    TFileStream reader(name_, fmOpenRead, fmShareDenyWrite);
    EXPECT_TRUE(Opens(name_, fmOpenRead, fmShareDenyWrite)) << "readers share";
  }
  EXPECT_TRUE(Opens(name_, fmCreate, fmShareExclusive));
  EXPECT_EQ(ReadFile(name_), "") << "free again, the create truncates";
}

TEST_F(Files, InfoTellsFilesFromFoldersAndNothing) {
  fs::create_directories(SystemPath(folder_ + "folder"));
  TFileInfo info;
  EXPECT_FALSE(GetFileInfo(folder_ + "missing.txt", info));
  EXPECT_FALSE(GetEntryInfo(folder_ + "missing.txt", info));
  ASSERT_TRUE(GetFileInfo(name_, info));
  EXPECT_FALSE(info.Directory);
  EXPECT_EQ(info.Size, 7);
  // Five seconds cover the time since SetUp wrote the file; a local time taken for UTC would
  // usually be off by an hour or more.
  EXPECT_LE(std::abs(double(info.LastWrite - std::time(nullptr))), 5.0) << "seconds since 1970, UTC";
  ASSERT_TRUE(GetEntryInfo(name_, info));
  EXPECT_EQ(info.Size, 7);
  // GetFileInfo succeeds for folders too, so its result alone does not tell a file from a folder;
  // Directory does, or RegularFileAt.
  ASSERT_TRUE(GetFileInfo(folder_ + "folder", info));
  EXPECT_TRUE(info.Directory);
  EXPECT_TRUE(RegularFileAt(name_));
  EXPECT_FALSE(RegularFileAt(folder_ + "folder"));
  EXPECT_FALSE(RegularFileAt(folder_ + "missing.txt"));

  const std::time_t when = 1500000000;  // July 2017
  ASSERT_TRUE(SetFileLastWrite(name_, when));
  ASSERT_TRUE(GetFileInfo(name_, info));
  EXPECT_EQ(info.LastWrite, when);
}

// The last component matches without letter case, an exact match first;
// either separator may be used.
TEST_F(Files, NamesMatchWithoutLetterCaseAndEitherSeparator) {
  EXPECT_TRUE(SameFile(name_, folder_ + "HELD.TXT"));
  EXPECT_FALSE(SameFile(name_, folder_ + "other.txt"));
  WriteFile(folder_ + "sub/Data.ini", "data");
  // The folder is spelt as it is on disk, since only the last component is matched without letter
  // case.
  TFileStream file(folder_ + "sub\\DATA.INI", fmOpenRead);
  EXPECT_EQ(Read(file, 10), "data");
}

// Files only, long names only: the system's own match on Windows also sees
// b.midi by its short name.
TEST_F(Files, FindFilesListsTheFilesWhoseNamesMatch) {
  WriteFile(folder_ + "list/a.mid", "x");
  WriteFile(folder_ + "list/b.midi", "x");
  WriteFile(folder_ + "list/Tocsal.MID", "x");
  // A folder whose name fits the patterns, to show that it is left out.
  fs::create_directories(SystemPath(folder_ + "list/c.mid"));
  // The order of a listing is not promised, so it is sorted here by byte value, which puts the
  // capital "T" before the small "a".
  auto sorted = [](std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::string list = folder_ + "list";
  EXPECT_EQ(sorted(FindFiles(list, "*.MID")), (std::vector<std::string>{"Tocsal.MID", "a.mid"}));
  // The question mark stands for exactly one character, so Tocsal.MID is out, and a slash at the
  // end of the folder changes nothing.
  EXPECT_EQ(FindFiles(list + "/", "?.mid"), std::vector<std::string>{"a.mid"});
  EXPECT_EQ(sorted(FindFiles(list, "*")), (std::vector<std::string>{"Tocsal.MID", "a.mid", "b.midi"}));
  EXPECT_EQ(FindFiles(folder_ + "none", "*"), std::vector<std::string>{});
}

TEST_F(Files, DeleteRenameCopyAndMakeFolders) {
  const std::string other = folder_ + "other.txt", copy = folder_ + "copy.txt";
  WriteFile(other, "other");
  ASSERT_TRUE(RenameFileTo(other, name_));
  EXPECT_EQ(ReadFile(name_), "other") << "the target is replaced";
  EXPECT_FALSE(fs::exists(SystemPath(other)));
  EXPECT_FALSE(RenameFileTo(other, copy)) << "nothing to rename";

  // Fourteen bytes under a copy of five: without truncation the target would read "othernd
  // longer".
  WriteFile(copy, "old and longer");
  ASSERT_TRUE(CopyFileTo(name_, copy));
  EXPECT_EQ(ReadFile(copy), "other");
  EXPECT_EQ(ReadFile(name_), "other");
  EXPECT_FALSE(CopyFileTo(folder_ + "missing.txt", copy));
  // A missing source must be noticed before the target is opened for writing, or the old copy
  // would be lost.
  EXPECT_EQ(ReadFile(copy), "other");
  const std::string locked = folder_ + "locked.txt";
  ASSERT_TRUE(SetFileReadOnly(name_, true));
  ASSERT_TRUE(CopyFileTo(name_, locked));
  TFileInfo info;
  ASSERT_TRUE(GetFileInfo(locked, info));
  EXPECT_TRUE(info.ReadOnly) << "the copy keeps the write bit's state";
  // Windows does not delete read-only files, so both are made writable again before TearDown
  // clears the folder.
  EXPECT_TRUE(SetFileReadOnly(name_, false) && SetFileReadOnly(locked, false));

  ASSERT_TRUE(CreateFolder(folder_ + "made"));
  EXPECT_TRUE(fs::is_directory(SystemPath(folder_ + "made")));
  EXPECT_FALSE(DeleteFileAt(folder_ + "made")) << "a folder is no file";
  EXPECT_TRUE(fs::is_directory(SystemPath(folder_ + "made")));
  EXPECT_TRUE(DeleteFileAt(copy));
  EXPECT_FALSE(fs::exists(SystemPath(copy)));
  EXPECT_FALSE(DeleteFileAt(copy)) << "nothing left to delete";
}

TEST_F(Files, TheLockFileIsHeldUntilReleased) {
  const std::string name = folder_ + "instance.lock";
  const int held = HoldLockFile(name);
  ASSERT_GE(held, 0);
  // A second hold is refused even within the same process, and -1 is the answer for it.
  EXPECT_EQ(HoldLockFile(name), -1);
  ReleaseLockFile(held);
  // Releasing the same number twice must do no harm; the lock can still be taken afterwards.
  ReleaseLockFile(held);
  const int again = HoldLockFile(name);
  EXPECT_GE(again, 0);
  ReleaseLockFile(again);
}

// The profile file is written whole in CR LF lines, its names compared
// without letter case; where no new file can be made nothing changes.
TEST_F(Files, TheProfileFileIsReplacedWholeOrNotAtAll) {
  const std::string ini = folder_ + "profile/Tocsal.INI";
  WriteFile(ini, "[Settings]\r\nSize=50\r\n");
  TIniFile file(ini);
  // The key is found despite its case and its line replaced: it takes the new spelling "size",
  // while the section's heading keeps the old one.
  file.WriteString("settings", "size", "80");
  // No such key yet, so it is added at the end of the section already there, not under a second
  // heading.
  file.WriteString("SETTINGS", "Dial", "Gem");
  ASSERT_TRUE(file.UpdateFile());
  EXPECT_EQ(ReadFile(ini), "[Settings]\r\nsize=80\r\nDial=Gem\r\n");
  // A second object reads the file anew, so the value comes from the disk and not from the first
  // one's memory.
  EXPECT_EQ(TIniFile(ini).ReadString("settings", "SIZE", ""), "80");

  TIniFile nowhere(folder_ + "none/Tocsal.INI");
  nowhere.WriteString("Settings", "Size", "90");
  EXPECT_FALSE(nowhere.UpdateFile());
  EXPECT_FALSE(fs::exists(SystemPath(folder_ + "none")));
  // Counts the folder's entries: a temporary file left over from the update would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(SystemPath(folder_ + "profile")), fs::directory_iterator()), 1)
      << "no stray file beside the new one";
}

TEST_F(Files, ProfileNamesIgnoreTheCaseOfAsciiLettersOnly) {
  const std::string ini = folder_ + "case.ini";
  // The bytes C4 and E4 differ by 0x20, just as "A" and "a" do, so a comparison that ignored that
  // bit in every byte would wrongly take them for equal.
  WriteFile(ini, "[\xC4rger]\r\nKey=1\r\n[Abc]\r\nK\xE4y=2\r\n");
  TIniFile file(ini);
  EXPECT_TRUE(file.SectionExists("\xC4RGER"));
  EXPECT_FALSE(file.SectionExists("\xE4rger")) << "a byte beyond ASCII is compared as it is";
  // "K" and "Y" are ASCII and match in either case, while E4 is the same byte on both sides; the
  // next line changes only that byte and gets the default.
  EXPECT_EQ(file.ReadString("aBC", "K\xE4Y", "none"), "2");
  EXPECT_EQ(file.ReadString("abc", "K\xC4y", "none"), "none");
}

}  // namespace
