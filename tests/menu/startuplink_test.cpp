// The autostart entry the program keeps while it runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/mainform.h"
#include "support/datafolders.h"
#include "tests/common/testfiles.h"

namespace fs = std::filesystem;

namespace {

std::string Entry() { return StartupFolder() + "Tocsal.desktop"; }

std::string ValueOf(const std::string& entry, const std::string& key) {
  std::istringstream lines(entry);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "<missing>";
}

// A string value with its escapes undone.
std::string Unescaped(const std::string& value) {
  std::string unescaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      char next = value[++i];
      unescaped += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    } else {
      unescaped += value[i];
    }
  }
  return unescaped;
}

// Reads an Exec value back as the desktop does: the string escapes first,
// then the one quoted argument and its escapes.
std::string ExecArgument(const std::string& value) {
  const std::string unescaped = Unescaped(value);
  std::string argument;
  if (unescaped.size() < 2 || unescaped.front() != '"' || unescaped.back() != '"') return "<not quoted>";
  for (std::size_t i = 1; i + 1 < unescaped.size(); ++i) {
    if (unescaped[i] == '\\') ++i;
    else if (unescaped[i] == '%') ++i;
    argument += unescaped[i];
  }
  return argument;
}

bool Validates(const std::string& file) {
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) return true;
  return std::system(("desktop-file-validate '" + file + "' >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

TEST(StartupLink, TheStartWritesAValidEntryForTheProgram) {
  ASSERT_TRUE(fs::exists(Entry()));
  const std::string entry = ReadFile(Entry());
  EXPECT_EQ(ValueOf(entry, "Type"), "Application");
  EXPECT_EQ(ValueOf(entry, "Name"), "Tocsal");
  EXPECT_TRUE(Validates(Entry())) << entry;
}

TEST(StartupLink, NoPathCanBreakTheEntry) {
  const char* targets[] = {
      "/opt/tocsal/tocsal",
      "/home/ann/my clocks/tocsal",
      "/tmp/it's \"quoted\"/$HOME/`date`/100%/back\\slash/tocsal",
  };
  for (const char* target : targets) {
    SCOPED_TRACE(target);
    Form1->_StartupLink(target, "Tocsal", false);
    const std::string entry = ReadFile(Entry());
    EXPECT_EQ(ExecArgument(ValueOf(entry, "Exec")), target) << "a second write replaces the first";
    EXPECT_EQ(Unescaped(ValueOf(entry, "Path")), FolderOf(target));
    EXPECT_EQ(entry.find("\nExec=", entry.find("\nExec=") + 1), std::string::npos) << "one Exec line";
    EXPECT_TRUE(Validates(Entry())) << entry;
  }
}

TEST(StartupLink, RemoveTakesTheEntryAwayAndAnEmptyNameIsUntitled) {
  Form1->_StartupLink("/opt/tocsal/tocsal", "", false);
  EXPECT_TRUE(fs::exists(StartupFolder() + "untitled.desktop"));
  Form1->_StartupLink("/opt/tocsal/tocsal", "", true);
  EXPECT_FALSE(fs::exists(StartupFolder() + "untitled.desktop"));
  Form1->_StartupLink("/opt/tocsal/tocsal", "Tocsal", true);
  EXPECT_FALSE(fs::exists(Entry()));
  Form1->_StartupLink("/opt/tocsal/tocsal", "Tocsal", true);
  EXPECT_FALSE(fs::exists(Entry())) << "removing a missing entry is harmless";
}

// A start finds the entry of the last start: left as it is, not written
// again; any other content is replaced whole.
TEST(StartupLink, ACurrentEntryIsKeptAndAnyOtherReplaced) {
  const std::string target = "/opt/tocsal/tocsal";
  Form1->_StartupLink(target, "Tocsal", false);
  const std::string written = ReadFile(Entry());
  // An old time stamp shows whether the next start wrote the file again.
  const timespec old[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Entry().c_str(), old, 0), 0);
  Form1->_StartupLink(target, "Tocsal", false);
  struct stat st {};
  ASSERT_EQ(::stat(Entry().c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1000000) << "the same entry is not written again";
  EXPECT_EQ(ReadFile(Entry()), written);

  for (const std::string changed : {written + "X-Extra=1\n", written.substr(0, written.size() - 1), std::string()}) {
    { std::ofstream(Entry(), std::ios::trunc) << changed; }
    Form1->_StartupLink(target, "Tocsal", false);
    EXPECT_EQ(ReadFile(Entry()), written);
  }
  Form1->_StartupLink("/opt/other/tocsal", "Tocsal", false);
  EXPECT_EQ(ExecArgument(ValueOf(ReadFile(Entry()), "Exec")), "/opt/other/tocsal");
}
