// The settings file as the program reads and writes it: a main form with the
// clock made on it, over a private data root.
#include <gtest/gtest.h>
#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "clock/tocsal.h"
#include "clock/tocsalprobe.h"
#include "platform/application.h"
#include "platform/ticks.h"
#include "platform/winconst.h"
#include "shell/mainform.h"
#include "support/datafolders.h"
#include "tests/common/testfiles.h"
#include "tests/common/testhome.h"

namespace fs = std::filesystem;

namespace {

// Set once before the first test; the fixture builds the paths it clears from it.
std::string home;

class TempHome : public ::testing::Environment {
 public:
  void SetUp() override { home = StartWithTestHome("shell"); }
  void TearDown() override { RemoveTestHome(home); }
};

// Registered during static initialisation, so it is in place before the tests start. The framework
// owns and deletes the object, and nothing reads the variable.
[[maybe_unused]] ::testing::Environment* const tempHome = ::testing::AddGlobalTestEnvironment(new TempHome);

// The key names of the file's lines, in their order.
std::vector<std::string> KeysOf(const std::string& text) {
  std::vector<std::string> keys;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Lines without an equals sign, such as section headers, yield no key. Only the part before
    // the first sign is taken, so the carriage return left by getline falls away with the value.
    std::size_t eq = line.find('=');
    if (eq != std::string::npos) keys.push_back(line.substr(0, eq));
  }
  return keys;
}

// Compared with KeysOf as a whole vector, so the order counts as much as the names.
const std::vector<std::string> kKeys{"Size", "Mute", "Quarter", "EnhancedHands", "AllowDrag", "OnTop", "ChimeName",
                                     "DialName", "StyleName", "X", "Y", "SystemTray", "StartMinimised"};

// What a settings file left on the clock, the window and the tray.
struct Applied {
  // The values are filled in by position in kMissingKeys, State and the cases below. A new field
  // has to be added there, in PrintTo and in the comparison.
  int size;
  bool mute, quarter, enhanced, allowDrag, onTop;
  std::string chime, dial, style;
  // Taken from the running program, not from the file's flags: minimised is the application's
  // iconic state, and shown needs the form visible and not minimised.
  bool tray, minimised, shown;
};

// The test framework finds this by its name and argument type and uses it to print both sides of a
// failed comparison.
void PrintTo(const Applied& a, std::ostream* os) {
  *os << "size " << a.size << " mute " << a.mute << " quarter " << a.quarter << " enhanced " << a.enhanced
      << " drag " << a.allowDrag << " top " << a.onTop << " chime '" << a.chime << "' dial '" << a.dial
      << "' style '" << a.style << "' tray " << a.tray << " minimised " << a.minimised << " shown " << a.shown;
}

bool operator==(const Applied& a, const Applied& b) {
  // A field left out here would let a wrong value pass unnoticed.
  return a.size == b.size && a.mute == b.mute && a.quarter == b.quarter && a.enhanced == b.enhanced &&
         a.allowDrag == b.allowDrag && a.onTop == b.onTop && a.chime == b.chime && a.dial == b.dial &&
         a.style == b.style && a.tray == b.tray && a.minimised == b.minimised && a.shown == b.shown;
}

// Every key missing from an existing file.
const Applied kMissingKeys{100, false, false, false, false, false, "", "Gem", "Normal", false, false, true};

// Gives each test an empty data root, a form and a clock on it. Nothing is loaded yet: a test
// first writes the files it wants and then calls LoadSystemSettings, or does both through Load.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code error;
    // Removes what the previous test left, so that every test begins as a first run. The error is
    // collected only to keep a failure from throwing.
    fs::remove_all(home + "/.local/share/applications/Orvak Enterprises/System/Critical/Settings", error);
    fs::remove_all(home + "/.config/Orvak Enterprises", error);
    // The application object outlives a single test, and one that started minimised would leave it
    // iconic for the next.
    Application()->Restore();
    form = new TForm1;
    // The clock is built on the form and its criFiles, so the form has to exist first.
    Clock = new TTocsal(form, &form->criFiles);
    file = form->infofile();
    oldFile = WindowsFolder() + "Orvak Enterprises/Settings/Tocsal.INI";
    ASSERT_FALSE(file.empty());
  }
  void TearDown() override {
    // The clock goes before the form it was built on, and the application's pointer is cleared
    // before the form it may name is deleted.
    if (Clock) Clock->Release();
    Clock = nullptr;
    Application()->MainForm = nullptr;
    delete form;
  }
  // A fresh clock on a fresh form, as at the next start.
  void Restart() {
    // Only SetUp clears the folders, so the saved file survives. The application's iconic state
    // survives too; a test that checks it restores the application itself.
    TearDown();
    form = new TForm1;
    Clock = new TTocsal(form, &form->criFiles);
  }
  // Replaces the whole file but keeps the same clock. A second Load in one test therefore also
  // shows whether a missing key resets what the first one set.
  Applied Load(const std::string& content) {
    WriteFile(file, content);
    form->LoadSystemSettings();
    return State();
  }
  Applied State() {
    return Applied{Clock->FSize,          Clock->FMute,       Clock->FQuarter,    Clock->FEnhancedHands,
                   Clock->FAllowDrag,     Clock->IsOnTop(),   Clock->FChimeName,  Clock->FDialName,
                   Clock->FStyleName,     Clock->SystemTray(), Application()->Iconic(),
                   form->Visible() && !form->Minimized()};
  }
  TForm1* form = nullptr;
  std::string file;
  std::string oldFile;
};

TEST_F(SettingsTest, FirstRunKeepsTheClockDefaultsShownWithoutTrayNotOnTop) {
  form->LoadSystemSettings();
  // Without any file the clock's own defaults stand: dragging allowed and the Westminster chime.
  // An existing file that lacks those keys gives false and an empty name instead, as kMissingKeys
  // has it.
  EXPECT_EQ(State(), (Applied{100, false, false, false, true, false, "Westminster", "Gem", "Normal", false, false, true}));
  EXPECT_FALSE(fs::exists(oldFile));
}

struct FileCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  // A std::string, because some contents hold zero bytes.
  std::string content;
  Applied expected;
};

// Prints the name alone, which keeps the megabyte contents out of the test output.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

Applied With(std::function<void(Applied&)> change) {
  // Works on a copy of the missing-keys result, so that a case lists only what its file changes.
  Applied a = kMissingKeys;
  change(a);
  return a;
}

class SettingsFileTest : public SettingsTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SettingsFileTest, AppliesWhatTheFileSays) { EXPECT_EQ(Load(GetParam().content), GetParam().expected); }

std::string Big(std::size_t n, char c) { return std::string(n, c); }

INSTANTIATE_TEST_SUITE_P(
    Values, SettingsFileTest,
    ::testing::Values(
        FileCase{"SizeAbove", "[Settings]\r\nSize=250\r\n", kMissingKeys},
        FileCase{"SizeBelow", "[Settings]\r\nSize=5\r\n", With([](Applied& a) { a.size = 20; })},
        FileCase{"SizeWord", "[Settings]\r\nSize=large\r\n", With([](Applied& a) { a.size = 20; })},
        FileCase{"SizeRounded", "[Settings]\r\nSize=64.5\r\n", With([](Applied& a) { a.size = 64; })},
        FileCase{"SizeMissing", "[Settings]\r\nMute=0\r\n", kMissingKeys},
        FileCase{"MuteWordTrue", "[Settings]\r\nMute=true\r\n", kMissingKeys},
        FileCase{"MuteOne", "[Settings]\r\nMute=1\r\n", With([](Applied& a) { a.mute = true; })},
        FileCase{"QuarterOne", "[Settings]\r\nQuarter=1\r\n", With([](Applied& a) { a.quarter = true; })},
        FileCase{"NoChimeNameNoAllowDrag", "[Settings]\r\nDialName=Roman\r\n",
                 With([](Applied& a) { a.dial = "Roman"; })},
        FileCase{"AllSet",
                 "[Settings]\r\nSize=60\r\nMute=1\r\nQuarter=1\r\nEnhancedHands=1\r\nAllowDrag=1\r\nOnTop=1\r\n"
                 "ChimeName=Air\r\nDialName=Antique\r\nStyleName=Ships Bells - Standard\r\nX=12\r\nY=34\r\n"
                 "SystemTray=1\r\nStartMinimised=1\r\n",
                 Applied{60, true, true, true, true, true, "Air", "Antique", "Ships Bells - Standard", true, true, false}},
        FileCase{"OtherLetterCase",
                 "[sETTINGS]\nsize=70\nMUTE=1\nchimename=Air\n  DialName  =  Roman  \nsystemtray=1\n",
                 With([](Applied& a) {
                   // Section and key names match in any letter case, and blanks around a name or
                   // value are dropped.
                   a.size = 70;
                   a.mute = true;
                   a.chime = "Air";
                   a.dial = "Roman";
                   a.tray = true;
                 })},
        FileCase{"KeysOfAnotherSectionIgnored", "[Other]\r\nSize=50\r\nMute=1\r\n[Settings]\r\nQuarter=1\r\n",
                 With([](Applied& a) { a.quarter = true; })},
        FileCase{"NoSection", "Size=50\r\nMute=1\r\nAllowDrag=1\r\n", kMissingKeys},
        FileCase{"BinaryBytes",
                 std::string("\x00\xff\xfe[\r\x01=\x02\n\x00[Settings\n\xef\xbb\xbf=\x00\x00\n", 25) + Big(4096, '\x00'),
                 kMissingKeys},
        FileCase{"BinaryValues",
                 std::string("[Settings]\nSize=\x00\x39\x39\nMute=\x01\nChimeName=\xff\xfe\nAllowDrag=1\n", 51),
                 With([](Applied& a) {
                   // A value that begins with a zero byte is no number and ends at 20. The byte
                   // 0x01 is not the character "1", so Mute stays off, while the chime name is
                   // taken byte for byte.
                   a.size = 20;
                   a.chime = "\xff\xfe";
                   a.allowDrag = true;
                 })},
        FileCase{"MegabyteLine", "[Settings]\nNote=" + Big(1 << 20, 'x') + "\nMute=1\n",
                 With([](Applied& a) { a.mute = true; })},
        FileCase{"MegabyteNumber", "[Settings]\nSize=" + Big(1 << 20, '9') + "\nQuarter=1\n",
                 With([](Applied& a) {
                   // A number of a million digits ends at 20 like a word, not at 100 like 250, and
                   // the line after it is still read.
                   a.size = 20;
                   a.quarter = true;
                 })},
        FileCase{"MegabyteWithoutLineEnd", "[Settings]\nMute=1\n" + Big(1 << 20, '['),
                 With([](Applied& a) { a.mute = true; })},
        // As editors save it: a byte order mark before the section.
        FileCase{"ByteOrderMark", "\xef\xbb\xbf[Settings]\r\nAllowDrag=1\r\n",
                 With([](Applied& a) { a.allowDrag = true; })},
        FileCase{"BothQuotes", "[Settings]\nChimeName=\"Air\"\nDialName='Roman'\nMute=\"1\"\n",
                 With([](Applied& a) {
                   // One matching pair of either kind is removed before the value is interpreted,
                   // so a quoted 1 still switches Mute on.
                   a.chime = "Air";
                   a.dial = "Roman";
                   a.mute = true;
                 })},
        FileCase{"OnlyOnePairOfQuotesGoes", "[Settings]\nChimeName=\"\"Air\"\"\nDialName=\"Roman'\nStyleName=\"\n",
                 With([](Applied& a) { a.chime = "\"Air\""; })}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, WithoutAllowDragTheWindowCannotBeDragged) {
  // The file exists but has no AllowDrag, which turns dragging off although the clock's default is
  // on.
  Load("[Settings]\r\nSize=100\r\n");
  Clock->WindowMouseDown(TMouseButton::mbLeft, {}, 10, 10);
  // The left press went straight to the clock's handler, so the flag shows whether it began a
  // drag.
  EXPECT_FALSE(Probe(Clock).FDragging);
  EXPECT_EQ(form->Cursor(), crDefault);
}

TEST_F(SettingsTest, AFileNamedInOtherLetterCaseIsReadAndSavedInto) {
  // Differs from the usual name only in its letter case.
  const std::string lower = fs::path(file).parent_path().string() + "/tocsal.ini";
  WriteFile(lower, "[Settings]\r\nSize=66\r\n");
  form->LoadSystemSettings();
  EXPECT_EQ(Clock->FSize, 66);
  form->SaveSystemSettings();
  EXPECT_FALSE(fs::exists(file)) << "a second settings file was made";
  // The file began with Size alone; the save must add the other keys to this same file.
  EXPECT_EQ(KeysOf(ReadFile(lower)), kKeys);
}

TEST_F(SettingsTest, AnOldFileAloneIsMovedAndReadInTheSameRun) {
  const std::string content = "[Settings]\r\nSize=55\r\nChimeName=Air\r\n";
  WriteFile(oldFile, content);
  form->LoadSystemSettings();
  EXPECT_FALSE(fs::exists(oldFile));
  // The content arrives byte for byte, so the load moves the file without rewriting it.
  EXPECT_EQ(ReadFile(file), content);
  EXPECT_EQ(Clock->FSize, 55);
  EXPECT_EQ(Clock->FChimeName, "Air");
}

TEST_F(SettingsTest, WithBothFilesTheOldOneIsLeftAlone) {
  // The two files hold different sizes, 55 and 77, so the clock's size tells which one was read.
  const std::string old = "[Settings]\r\nSize=55\r\n";
  WriteFile(oldFile, old);
  WriteFile(file, "[Settings]\r\nSize=77\r\n");
  form->LoadSystemSettings();
  EXPECT_EQ(ReadFile(oldFile), old);
  EXPECT_EQ(ReadFile(file), "[Settings]\r\nSize=77\r\n");
  EXPECT_EQ(Clock->FSize, 77);
}

TEST_F(SettingsTest, SavingTwiceWritesTheSameThirteenKeysInOrder) {
  form->LoadSystemSettings();
  form->SaveSystemSettings();
  const std::string first = ReadFile(file);
  // The section header and its line end are exactly 12 characters.
  EXPECT_EQ(first.substr(0, 12), "[Settings]\r\n");
  EXPECT_EQ(KeysOf(first), kKeys);
  form->SaveSystemSettings();
  // The same bytes again: a second save replaces the lines and adds none.
  EXPECT_EQ(ReadFile(file), first);
}

// The early strike is a key of our own: read as "1" only, written once it
// has been on, so that the file of a clock that never struck early keeps
// the thirteen keys.
TEST_F(SettingsTest, StrikeOnTheHourIsReadAndWrittenOnceUsed) {
  struct Row {
    const char* name;
    const char* file;
    // The value expected after loading that row's file.
    bool read;
  } rows[] = {{"absent", "[Settings]\r\nSize=100\r\n", false},
              {"on", "[Settings]\r\nStrikeOnTheHour=1\r\n", true},
              {"off", "[Settings]\r\nstrikeonthehour=0\r\n", false},
              {"a word", "[Settings]\r\nStrikeOnTheHour=yes\r\n", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Preset to the opposite, so that the row passes only if the load really sets the field, even
    // when the key is absent.
    Clock->FStrikeOnTheHour = !row.read;
    Load(row.file);
    EXPECT_EQ(Clock->FStrikeOnTheHour, row.read);
  }
  // Puts back a file without the key, so that the next save has to add it.
  Load("[Settings]\r\nSize=100\r\n");
  Clock->FStrikeOnTheHour = true;
  form->SaveSystemSettings();
  std::vector<std::string> keys = kKeys;
  keys.push_back("StrikeOnTheHour");
  EXPECT_EQ(KeysOf(ReadFile(file)), keys);
  EXPECT_NE(ReadFile(file).find("StrikeOnTheHour=1\r\n"), std::string::npos);
  // The file now has the key, so the save must write 0 and not leave it out.
  Clock->FStrikeOnTheHour = false;
  form->SaveSystemSettings();
  EXPECT_EQ(KeysOf(ReadFile(file)), keys) << "switched off, the key stays and says so";
  EXPECT_NE(ReadFile(file).find("StrikeOnTheHour=0\r\n"), std::string::npos);
  Restart();
  form->LoadSystemSettings();
  EXPECT_FALSE(Clock->FStrikeOnTheHour);
}

// Smooth edges are a key of our own as well: absent, the file keeps its
// thirteen keys; once on, the key stays.
TEST_F(SettingsTest, SmoothIsReadAndWrittenOnceUsed) {
  Load("[Settings]\r\nSmooth=1\r\n");
  EXPECT_TRUE(Clock->FSmooth);
  // The same clock had Smooth on a moment ago, so a missing key has to switch it off.
  Load("[Settings]\r\nSize=100\r\n");
  EXPECT_FALSE(Clock->FSmooth) << "absent means off";
  form->SaveSystemSettings();
  EXPECT_EQ(KeysOf(ReadFile(file)), kKeys);
  // From here the key gets into the file, after the thirteen others.
  Clock->SetSmooth(true);
  form->SaveSystemSettings();
  std::vector<std::string> keys = kKeys;
  keys.push_back("Smooth");
  EXPECT_EQ(KeysOf(ReadFile(file)), keys);
  Clock->SetSmooth(false);
  form->SaveSystemSettings();
  EXPECT_NE(ReadFile(file).find("Smooth=0\r\n"), std::string::npos) << "switched off, the key stays and says so";
  Restart();
  form->LoadSystemSettings();
  EXPECT_FALSE(Clock->FSmooth);
}

TEST_F(SettingsTest, WhatIsSavedIsReadBackAtTheNextStart) {
  form->LoadSystemSettings();
  // The values differ from the defaults wherever the result is compared, such as 60 for 100 and
  // dragging off for on, so a key that is lost on the way shows.
  Clock->SetSize(60);
  Clock->FMute = true;
  Clock->FQuarter = true;
  Clock->SetEnhancedHands(true);
  Clock->SetAllowDrag(false);
  Clock->SetOnTop(true);
  Clock->FChimeName = "Air";
  Clock->SetDial("Roman");
  Clock->SetStyle("Ships Bells - British Royal");
  form->SetLeft(12);
  form->SetTop(34);
  Clock->SetSystemTray(true);
  // Only stored here; it takes effect at the next load. That is why the state before saving is
  // compared by its size alone and not as a whole.
  Clock->FStartMinimised = true;
  const Applied saved = State();
  form->SaveSystemSettings();
  const std::string text = ReadFile(file);
  EXPECT_NE(text.find("ChimeName=Air\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("X=12\r\nY=34\r\n"), std::string::npos) << text;

  Restart();
  // Clears the iconic state, so that minimised in the result can come only from the file.
  Application()->Restore();
  form->LoadSystemSettings();
  Applied read = State();
  EXPECT_EQ(read, (Applied{60, true, true, true, false, true, "Air", "Roman", "Ships Bells - British Royal", true,
                           true, false}));
  EXPECT_EQ(saved.size, read.size);
  EXPECT_EQ(form->Left(), 12);
  EXPECT_EQ(form->Top(), 34);
}

TEST_F(SettingsTest, SavingKeepsOtherLinesAndSections) {
  // The section sits between two others, in small letters and with a key and a comment of its own,
  // so that a save that moves or rewrites foreign lines is noticed.
  WriteFile(file,
            "; kept comment\r\n[Other]\r\nName=Value\r\n\r\n[settings]\r\nsize=50\r\nExtra=kept\r\n"
            "; inside\r\n[Last]\r\nA=1\r\n");
  form->LoadSystemSettings();
  form->SaveSystemSettings();
  const std::string text = ReadFile(file);
  // Position 0 means nothing was put in front. The header keeps its spelling, while size=50 is
  // replaced in place by Size=50.
  EXPECT_EQ(text.find("; kept comment\r\n[Other]\r\nName=Value\r\n\r\n[settings]\r\nSize=50\r\nExtra=kept\r\n"), 0u)
      << text;
  EXPECT_NE(text.find("; inside\r\n"), std::string::npos) << text;
  // Keys the section lacked go in at its end, before the next header.
  EXPECT_NE(text.find("StartMinimised=0\r\n[Last]\r\nA=1\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("size=50"), std::string::npos) << "the old key line was not replaced";
  std::size_t settings = text.find("[settings]"), last = text.find("[Last]");
  // Cut down to the one section, since Name and A from the others would count as keys.
  std::vector<std::string> keys = KeysOf(text.substr(settings, last - settings));
  keys.erase(std::remove(keys.begin(), keys.end(), "Extra"), keys.end());
  EXPECT_EQ(keys, kKeys);
}

TEST_F(SettingsTest, AFileWithAByteOrderMarkIsSavedIntoItsSectionWithoutTheMarkOrQuotes) {
  WriteFile(file, "\xef\xbb\xbf[Settings]\r\nSize=50\r\nChimeName=\"Air\"\r\n");
  form->LoadSystemSettings();
  form->SaveSystemSettings();
  const std::string text = ReadFile(file);
  // Found at position 0, so the byte order mark is gone.
  EXPECT_EQ(text.find("[Settings]\r\nSize=50\r\nChimeName=Air\r\n"), 0u) << text;
  // Searching from 1 skips the header at the start; a second one would mean the save had not
  // recognised the section behind the mark.
  EXPECT_EQ(text.find("[Settings]", 1), std::string::npos) << text;
}

// The folder's entries besides the settings file: a failed save leaves none.
std::vector<std::string> Strays(const std::string& folder) {
  std::vector<std::string> names;
  // The folder has to exist, or the iterator throws.
  for (auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename() != "Tocsal.INI") names.push_back(entry.path().filename().string());
  return names;
}

TEST_F(SettingsTest, AFailedSaveOverADirectoryLeavesItAlone) {
  // A directory takes the settings file's own path, so the save cannot put a file there. The entry
  // inside keeps it from being removed as an empty directory.
  fs::create_directories(file);
  WriteFile(file + "/inside", "x");
  form->LoadSystemSettings();
  EXPECT_EQ(Clock->FSize, 100);
  form->SaveSystemSettings();
  EXPECT_TRUE(fs::is_directory(file));
  EXPECT_EQ(ReadFile(file + "/inside"), "x");
  EXPECT_TRUE(Strays(fs::path(file).parent_path().string()).empty());
}

#ifdef __linux__
// A folder's permissions and a small file system of our own: Linux only (a
// read-only attribute on a Windows folder does not stop writes into it).
TEST_F(SettingsTest, AFailedSaveInAReadOnlyFolderLeavesThePreviousFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; the full file system case covers it";
  const std::string before = "[Settings]\r\nSize=50\r\nExtra=kept\r\n";
  WriteFile(file, before);
  // Loaded while the folder is still writable; only the save is meant to fail.
  form->LoadSystemSettings();
  Clock->SetSize(80);
  const fs::path folder = fs::path(file).parent_path();
  // This stops new files in the folder but not writes into the existing one, so a save that
  // overwrote it in place would show in the comparison below.
  fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  form->SaveSystemSettings();
  // Given back before the checks, because the next SetUp has to delete the folder.
  fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(ReadFile(file), before);
  EXPECT_TRUE(Strays(folder.string()).empty());
}

// A private mount namespace for this thread with a tiny file system over the
// settings folder; empty when this process may not mount.
class FullFileSystem {
 public:
  explicit FullFileSystem(const std::string& folder) : folder_(folder) {
    // If a step fails, mounted_ stays false and the test skips itself. The new namespace stays
    // with the thread; the destructor undoes only the mount.
    if (::unshare(CLONE_NEWNS) != 0) return;
    // Mounts are made private first, so that the small file system does not spread to the rest of
    // the machine.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~FullFileSystem() {
    // Detaches even if something in the folder is still open.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  // Writes until the file system has no block left.
  void Fill() {
    std::ofstream filler(folder_ + "/filler", std::ios::binary);
    const std::string block(512, 'f');
    // The flush after each block makes a full disk show at once instead of hiding in the stream's
    // buffer. The small blocks use up the last remainder, and the file stays to hold the space.
    while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
    }
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};

TEST_F(SettingsTest, ASaveThatRunsOutOfSpaceLeavesThePreviousFile) {
  const std::string folder = fs::path(file).parent_path().string();
  // The mount hides the real folder, so the settings file is written after it. As a local object
  // it is unmounted before the fixture's TearDown.
  FullFileSystem small(folder);
  if (!small.Mounted()) GTEST_SKIP() << "this process may not mount a small file system (needs root)";
  const std::string before = "[Settings]\r\nSize=50\r\nExtra=kept\r\n";
  WriteFile(file, before);
  form->LoadSystemSettings();
  Clock->SetSize(80);
  // Filled only after the old file was written and read, so that just the save lacks space.
  small.Fill();
  form->SaveSystemSettings();
  EXPECT_EQ(ReadFile(file), before);
  std::vector<std::string> strays = Strays(folder);
  // The filler belongs to the test; anything else is left over from the save.
  strays.erase(std::remove(strays.begin(), strays.end(), "filler"), strays.end());
  EXPECT_TRUE(strays.empty()) << strays.front();
}
#endif

}  // namespace

TEST_F(SettingsTest, QuietHoursVolumeAndSilenceAreKeptOnlyWhileTheyDifferFromTheDefaults) {
  // A fixed time makes the saved end of the silence predictable.
  SetLocalTimeSource([] { return TLocalTime{2026, 12, 18, 14, 7, 20, 0}; });
  form->LoadSystemSettings();
  Clock->FVolume = 70;
  // Quiet hours are minutes since midnight: 22 * 60 is 1320 and is written as 22:00, and 450 as
  // 07:30.
  Clock->FQuietFrom = 22 * 60;
  Clock->FQuietTo = 7 * 60 + 30;
  Clock->FNightVolume = 30;
  // Sixty minutes from 14:07:20 end at 15:07:20. The file holds whole minutes, and the end is
  // expected rounded up to 15:08.
  Clock->SilenceForMinutes(60);
  form->SaveSystemSettings();
  const std::string text = ReadFile(file);
  EXPECT_NE(text.find("StartMinimised=0\r\nVolume=70\r\nQuietFrom=22:00\r\nQuietTo=07:30\r\nNightVolume=30\r\n"
                      "SilencedUntil=2026-12-18 15:08\r\n"),
            std::string::npos)
      << text;

  Restart();
  form->LoadSystemSettings();
  EXPECT_EQ(Clock->FVolume, 70);
  EXPECT_EQ(Clock->FNightVolume, 30);
  EXPECT_EQ(Clock->FQuietFrom, 22 * 60);
  EXPECT_EQ(Clock->FQuietTo, 7 * 60 + 30);
  EXPECT_TRUE(Clock->Silenced()) << "the silence outlasts the restart";

  // Once the silence has ended and the rest is back at the defaults, the
  // file holds the thirteen keys again.
  SetLocalTimeSource([] { return TLocalTime{2026, 12, 18, 15, 8, 0, 0}; });
  // At 15:08:00 exactly the silence is already over, so its end does not belong to it.
  EXPECT_FALSE(Clock->Silenced());
  form->SaveSystemSettings();
  EXPECT_EQ(ReadFile(file).find("SilencedUntil"), std::string::npos);
  Clock->SetDefaults();
  form->SaveSystemSettings();
  // Unlike StrikeOnTheHour and Smooth, these keys leave the file again once they are back at their
  // defaults.
  EXPECT_EQ(KeysOf(ReadFile(file)), kKeys);
  // The time source is shared by the whole program, so the fixed one must not stay for later
  // tests.
  SetLocalTimeSource({});
}

TEST_F(SettingsTest, DamagedQuietAndVolumeValuesFallBackToTheDefaults) {
  // Out of range, 250 is cut to 100, and a word as night volume gives 0. The hour 25 spoils the
  // whole quiet span, although its other end is valid.
  Load("[Settings]\r\nVolume=250\r\nNightVolume=x\r\nQuietFrom=25:00\r\nQuietTo=07:00\r\nSilencedUntil=soon\r\n");
  EXPECT_EQ(Clock->FVolume, 100);
  EXPECT_EQ(Clock->FNightVolume, 0);
  EXPECT_FALSE(Clock->QuietHoursSet());
  EXPECT_FALSE(Clock->Silenced());
  // A negative volume is raised to 0. Two equal ends count as no quiet hours, not as a whole day.
  Load("[Settings]\r\nVolume=-3\r\nQuietFrom=7:00\r\nQuietTo=7:00\r\n");
  EXPECT_EQ(Clock->FVolume, 0);
  EXPECT_FALSE(Clock->QuietHoursSet()) << "equal ends";
}
