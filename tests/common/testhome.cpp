#include "tests/common/testhome.h"

#include <stdlib.h>

#include <cstdlib>

#include <filesystem>
#include <random>
#include <stdexcept>

#include "platform/application.h"
#ifdef _WIN32
#include "platform/win32/specialfolders.h"
#endif

namespace fs = std::filesystem;

#ifdef _WIN32
namespace {

std::string MakeUniqueFolder(const std::string& prefix) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = prefix + std::to_string(random() % 1000000);
    std::error_code error;
    if (fs::create_directory(path, error)) return path;
  }
  throw std::runtime_error("cannot make a test home like " + prefix);
}

}  // namespace

void SetTestEnv(const char* name, const std::string& value) { ::_putenv_s(name, value.c_str()); }
void UnsetTestEnv(const char* name) { ::_putenv_s(name, ""); }

std::string MakeTestHome(const std::string& name) {
  // With "/" throughout, as the tests join their paths.
  std::string home = MakeUniqueFolder((fs::temp_directory_path() / ("tocsal-" + name + "-")).generic_string());
  SetTestEnv("HOME", home);
  SetTestEnv("USERPROFILE", home);
  SetSpecialFolderRoot(home);
  // For the helper processes a test starts (UseTestHomeOfParent).
  SetTestEnv("TOCSAL_TEST_HOME", home);
  return home;
}
void UseTestHomeOfParent() {
  if (const char* home = std::getenv("TOCSAL_TEST_HOME")) SetSpecialFolderRoot(home);
}
#else
void UseTestHomeOfParent() {}

void SetTestEnv(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }
void UnsetTestEnv(const char* name) { ::unsetenv(name); }

std::string MakeTestHome(const std::string& name) {
  std::string pattern = (fs::temp_directory_path() / ("tocsal-" + name + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a test home like " + pattern);
  ::setenv("HOME", pattern.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
  return pattern;
}
#endif

std::string StartWithTestHome(const std::string& name) {
  std::string home = MakeTestHome(name);
  Application()->Initialize("offscreen");
  return home;
}

void RemoveTestHome(const std::string& home) {
  if (home.empty()) return;
  std::error_code error;
  for (auto& entry : fs::recursive_directory_iterator(home, error))
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
  fs::remove_all(home, error);
}

const std::string& ProcessTestHome(const std::string& name) {
  struct Home {
    std::string path;
    ~Home() { RemoveTestHome(path); }
  };
  static Home home{StartWithTestHome(name)};
  return home.path;
}
