#include "tests/support/supporttest.h"

#include <gtest/gtest.h>

#include <filesystem>
#ifdef _WIN32
#include <map>

#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "tests/common/testhome.h"

namespace fs = std::filesystem;

namespace {

std::string home;

// Every test process gets its own home before anything asks for a folder:
// the desktop paths are read from these variables.
class TempHome : public ::testing::Environment {
 public:
  void SetUp() override { home = MakeTestHome("support"); }
  void TearDown() override { RemoveTestHome(home); }
};

[[maybe_unused]] ::testing::Environment* const tempHome = ::testing::AddGlobalTestEnvironment(new TempHome);

}  // namespace

const std::string& TestHome() { return home; }

#ifdef _WIN32
namespace {

// The helper's process and the write end of its input, by helper.
struct Child {
  HANDLE process = nullptr;
  HANDLE input = nullptr;
};
std::map<const HelperProcess*, Child> children;

}  // namespace

// Nothing on Windows writes past a read-only attribute the way root does.
bool RunningAsRoot() { return false; }

HelperProcess::HelperProcess(const std::vector<std::string>& args) {
  std::string command = std::string("\"") + SUPPORT_TEST_HELPER + "\"";
  for (const std::string& arg : args) command += " \"" + arg + "\"";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE childIn = nullptr, toChild = nullptr, fromChild = nullptr, childOut = nullptr;
  if (!CreatePipe(&childIn, &toChild, &inherit, 0) || !CreatePipe(&fromChild, &childOut, &inherit, 0)) return;
  SetHandleInformation(toChild, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(fromChild, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childIn;
  startup.hStdOutput = childOut;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  const bool started =
      CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
  CloseHandle(childIn);
  CloseHandle(childOut);
  if (!started) {
    CloseHandle(toChild);
    CloseHandle(fromChild);
    return;
  }
  CloseHandle(info.hThread);
  children[this] = Child{info.hProcess, toChild};
  pid_ = int(info.dwProcessId);
  char c = 0;
  DWORD n = 0;
  while (ReadFile(fromChild, &c, 1, &n, nullptr) && n == 1 && c != '\n')
    if (c != '\r') firstLine_ += c;
  CloseHandle(fromChild);
}

HelperProcess::~HelperProcess() { Finish(); }

void HelperProcess::Finish() {
  auto it = children.find(this);
  if (it == children.end()) return;
  if (it->second.input) CloseHandle(it->second.input);
  WaitForSingleObject(it->second.process, INFINITE);
  CloseHandle(it->second.process);
  children.erase(it);
  pid_ = -1;
}

void HelperProcess::Kill() {
  auto it = children.find(this);
  if (it != children.end()) TerminateProcess(it->second.process, 9);
  Finish();
}
#else
bool RunningAsRoot() { return ::geteuid() == 0; }

HelperProcess::HelperProcess(const std::vector<std::string>& args) {
  std::vector<std::string> all{SUPPORT_TEST_HELPER};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int toChild[2], fromChild[2];
  if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(toChild[0], 0);
    ::dup2(fromChild[1], 1);
    ::close(toChild[1]);
    ::close(fromChild[0]);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  input_ = toChild[1];
  char c;
  while (::read(fromChild[0], &c, 1) == 1 && c != '\n') firstLine_ += c;
  ::close(fromChild[0]);
}

HelperProcess::~HelperProcess() { Finish(); }

void HelperProcess::Finish() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void HelperProcess::Kill() {
  if (pid_ > 0) ::kill(pid_, SIGKILL);
  Finish();
}

#endif

bool Exists(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// The C library keeps the search path of every locale it loaded through
// LOCPATH (the decimal comma test builds one there); that is not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }
