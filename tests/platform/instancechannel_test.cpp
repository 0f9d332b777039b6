// The word between two starts: later starts of the same user are heard by
// the running one, a burst of them together; the channel's socket lives
// in a folder that only this user can enter, so that another user can
// neither reach it nor take its place; what is no request goes unheard,
// and running out of descriptors does not make the listener spin.
#include "platform/instancechannel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/application.h"

namespace fs = std::filesystem;

namespace {

void PumpFor(int ms, const std::function<bool()>& done = {}) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms && !(done && done())) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A socket connected to (or bound at) a path; -1 when that fails.
int PathSocket(const std::string& path, bool bind) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  if ((bind ? ::bind(fd, raw, sizeof address) : ::connect(fd, raw, sizeof address)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Runs body in a child process as the user "nobody"; gives its exit status.
template <typename Body>
int AsAnotherUser(Body body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class InstanceChannelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Application()->Initialize("offscreen"); }

  void SetUp() override {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) savedRuntime_ = runtime;
    char folder[] = "/tmp/instance-channel-test.XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    root_ = folder;
    runtime_ = root_ + "/runtime";
    fallback_ = root_ + "/data/Active/Channel";
    fs::create_directories(root_ + "/data/Active");
    ::mkdir(runtime_.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override {
    if (savedRuntime_.empty()) ::unsetenv("XDG_RUNTIME_DIR");
    else ::setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  std::string Key(const char* what) const { return root_ + "/data/Active/" + what; }

  // Children made before this process listens (so that they do not ask
  // its listener directly), each asking for key once told to go.
  struct TAskers {
    std::vector<pid_t> pids;
    int go[2] = {-1, -1};
  };
  TAskers MakeAskers(int count, const std::string& key) {
    TAskers askers;
    EXPECT_EQ(::pipe(askers.go), 0);
    for (int i = 0; i < count; ++i) {
      pid_t pid = ::fork();
      if (pid == 0) {
        char byte;
        if (::read(askers.go[0], &byte, 1) != 1) ::_exit(3);
        ::_exit(AskRunningInstanceToShow(key, fallback_) ? 0 : 1);
      }
      askers.pids.push_back(pid);
    }
    return askers;
  }
  // Lets them ask and pumps the event loop until all have ended; their
  // exit statuses (0: answered).
  std::vector<int> RunAskers(TAskers& askers) {
    const std::string go(askers.pids.size(), 'g');
    EXPECT_EQ(::write(askers.go[1], go.data(), go.size()), ssize_t(go.size()));
    std::vector<int> statuses(askers.pids.size(), -1);
    std::size_t ended = 0;
    PumpFor(10000, [&] {
      for (std::size_t i = 0; i < askers.pids.size(); ++i) {
        int status = 0;
        if (statuses[i] == -1 && ::waitpid(askers.pids[i], &status, WNOHANG) == askers.pids[i]) {
          statuses[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 99;
          ++ended;
        }
      }
      return ended == askers.pids.size();
    });
    ::close(askers.go[0]);
    ::close(askers.go[1]);
    return statuses;
  }

  std::string savedRuntime_, root_, runtime_, fallback_;
};

TEST_F(InstanceChannelTest, LaterStartsAreHeardOnTheirOwnKeyAndABurstIsServedTogether) {
  constexpr int kBurst = 24;
  TAskers burst = MakeAskers(kBurst, Key("a"));
  TAskers other = MakeAskers(1, Key("b"));
  int heard = 0;
  ASSERT_TRUE(ListenForLaterStarts(Key("a"), fallback_, [&] { ++heard; }));
  // One listener per key: a second instance could not take the name.
  EXPECT_FALSE(ListenForLaterStarts(Key("a"), fallback_, [] {}));
  QElapsedTimer took;
  took.start();
  EXPECT_EQ(RunAskers(burst), std::vector<int>(kBurst, 0)) << "every start of the burst is answered";
  EXPECT_EQ(RunAskers(other), std::vector<int>{1}) << "nobody listens for another key";
  EXPECT_GE(heard, 1);
  // At most one call per 50 ms interval, and one more at its end.
  EXPECT_LE(heard, 2 + took.elapsed() / 50) << "the burst is served together, not once per start";
  EXPECT_LT(heard, kBurst);
  // A start of this very process asks its own listener.
  const int before = heard;
  EXPECT_TRUE(AskRunningInstanceToShow(Key("a"), fallback_));
  PumpFor(500, [&] { return heard > before; });
  EXPECT_EQ(heard, before + 1);
}

TEST_F(InstanceChannelTest, TheSocketLivesInAFolderOnlyThisUserCanEnter) {
  const bool root = ::getuid() == 0;
  struct Row {
    const char* name;
    const char* runtime;  // relative to the test's folder; null: unset
    mode_t mode;          // of that folder when made
    bool othersFolder;    // owned by nobody (root only)
    bool expectRuntime;   // else the fallback folder
  } rows[] = {
      {"a private runtime folder", "rt-private", 0700, false, true},
      {"a runtime folder others may enter", "rt-open", 0711, false, false},
      {"a runtime folder others may read", "rt-readable", 0750, false, false},
      {"another user's runtime folder", "rt-other", 0700, true, false},
      {"a runtime folder that is a file", "rt-file", 0, false, false},
      {"a relative runtime folder", "relative", 0700, false, false},
      {"no runtime folder", nullptr, 0, false, false},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.othersFolder && !root) continue;
    const std::string folder = row.runtime ? root_ + "/" + row.runtime : std::string();
    if (row.runtime && row.mode == 0) {
      std::ofstream(folder) << "x";
    } else if (row.runtime) {
      ASSERT_EQ(::mkdir(folder.c_str(), row.mode), 0);
      ::chmod(folder.c_str(), row.mode);
      if (row.othersFolder) {
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
      }
    }
    if (!row.runtime) {
      ::unsetenv("XDG_RUNTIME_DIR");
    } else {
      ::setenv("XDG_RUNTIME_DIR", std::string(row.runtime) == "relative" ? "relative" : folder.c_str(), 1);
    }
    const std::string key = Key(("k" + std::to_string(n++)).c_str());
    ASSERT_TRUE(ListenForLaterStarts(key, fallback_, [] {}));
    const std::string path = LaterStartChannelPath(key, fallback_);
    EXPECT_EQ(fs::path(path).parent_path().string(), row.expectRuntime ? folder : fallback_);
    struct stat socket {}, place {};
    EXPECT_EQ(::lstat(path.c_str(), &socket), 0);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    ASSERT_EQ(::stat(fs::path(path).parent_path().c_str(), &place), 0);
    EXPECT_EQ(place.st_mode & 0777, 0700u);
    EXPECT_EQ(place.st_uid, ::getuid());
  }
}

TEST_F(InstanceChannelTest, TheFallbackFolderIsNarrowedToThisUserAndNeverFollowedThroughALink) {
  ::unsetenv("XDG_RUNTIME_DIR");
  // Made by hand, open to others: the program's own folder is narrowed.
  ASSERT_EQ(::mkdir(fallback_.c_str(), 0755), 0);
  ::chmod(fallback_.c_str(), 0755);
  ASSERT_TRUE(ListenForLaterStarts(Key("own"), fallback_, [] {}));
  struct stat st {};
  ASSERT_EQ(::stat(fallback_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A link in its place could lead to a folder of anyone's.
  const std::string elsewhere = root_ + "/elsewhere";
  const std::string linked = root_ + "/data/Active/Linked";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  fs::create_directory_symlink(elsewhere, linked);
  EXPECT_FALSE(ListenForLaterStarts(Key("linked"), linked, [] {}));
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(InstanceChannelTest, AnotherUserCanNeitherReachNorTakeTheChannel) {
  if (::getuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  // The test's folder is private already; the channel's folder must be so
  // by itself, so the way to it is opened to everyone here.
  ::chmod(root_.c_str(), 0755);
  int heard = 0;
  ASSERT_TRUE(ListenForLaterStarts(Key("c"), fallback_, [&] { ++heard; }));
  const std::string path = LaterStartChannelPath(Key("c"), fallback_);
  EXPECT_EQ(AsAnotherUser([&] { return PathSocket(path, false) >= 0 ? 0 : 1; }), 1) << "another user connected";
  EXPECT_EQ(AsAnotherUser([&] {
              ::unlink(path.c_str());
              return PathSocket(path, true) >= 0 ? 0 : 1;
            }),
            1)
      << "another user took the channel's place";
  PumpFor(300);
  EXPECT_EQ(heard, 0);
  TAskers asker = MakeAskers(1, Key("c"));
  EXPECT_EQ(RunAskers(asker), std::vector<int>{0}) << "the channel still answers its user";
}

TEST_F(InstanceChannelTest, ASocketLeftByAKilledClockIsReplaced) {
  TAskers asker = MakeAskers(1, Key("stale"));
  const std::string path = runtime_ + "/" + LaterStartChannelName(Key("stale"));
  int stale = PathSocket(path, true);
  ASSERT_GE(stale, 0);
  ::close(stale);  // the socket's file stays, with nobody behind it
  int heard = 0;
  ASSERT_TRUE(ListenForLaterStarts(Key("stale"), fallback_, [&] { ++heard; }));
  EXPECT_EQ(RunAskers(asker), std::vector<int>{0});
  EXPECT_EQ(heard, 1);
}

TEST_F(InstanceChannelTest, WhatIsNoRequestIsNotHeardAndHoldsUpNobody) {
  int heard = 0;
  TAskers asker = MakeAskers(1, Key("d"));
  ASSERT_TRUE(ListenForLaterStarts(Key("d"), fallback_, [&] { ++heard; }));
  const std::string path = LaterStartChannelPath(Key("d"), fallback_);
  struct Row {
    const char* name;
    const char* says;
  } rows[] = {
      {"says nothing", ""},
      {"not our request", "hello\n"},
      {"our request without its end", "show"},
      {"more than any request", "show show show show show show show\n"},
  };
  std::vector<int> open;
  for (const Row& row : rows) {
    int fd = PathSocket(path, false);
    ASSERT_GE(fd, 0) << row.name;
    if (*row.says) ::send(fd, row.says, std::strlen(row.says), MSG_NOSIGNAL);
    open.push_back(fd);
  }
  // A real start meanwhile is answered while those still hang on.
  EXPECT_EQ(RunAskers(asker), std::vector<int>{0});
  EXPECT_EQ(heard, 1);
  PumpFor(800);
  for (std::size_t i = 0; i < open.size(); ++i) {
    char answer[8];
    EXPECT_LE(::recv(open[i], answer, sizeof answer, MSG_DONTWAIT), 0) << rows[i].name << " was answered";
    ::close(open[i]);
  }
  EXPECT_EQ(heard, 1);
}

TEST_F(InstanceChannelTest, OutOfDescriptorsTheListenerWaitsInsteadOfSpinning) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers look at an object they have not met before through a
  // pipe of their own; with every descriptor in use that look fails and they
  // report a sound object as a bad one. The plain suite runs this case.
  GTEST_SKIP() << "needs descriptors the sanitizers would take";
#endif
  int heard = 0;
  ASSERT_TRUE(ListenForLaterStarts(Key("e"), fallback_, [&] { ++heard; }));
  const std::string path = LaterStartChannelPath(Key("e"), fallback_);
  int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(client, 0);
  // No descriptor left for the listener to take the connection with.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  int highest = client;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) highest = std::max(highest, std::stoi(entry.path().filename().string()));
  rlimit low = saved;
  low.rlim_cur = rlim_t(highest + 1);
  // Every number below the limit in use, so that accept has none.
  std::vector<int> fillers;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) {
    if (fd > highest) {
      ::close(fd);
      break;
    }
    fillers.push_back(fd);
  }
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::send(client, "show\n", 5, MSG_NOSIGNAL);
  rusage before{}, after{};
  ::getrusage(RUSAGE_SELF, &before);
  {
    // A loop that sleeps while nothing happens: the pump above never does.
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  ::getrusage(RUSAGE_SELF, &after);
  auto cpuMs = [](const rusage& r) {
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000;
  };
  ::setrlimit(RLIMIT_NOFILE, &saved);
  for (int fd : fillers) ::close(fd);
  // A spinning loop would take the whole second.
  EXPECT_LT(cpuMs(after) - cpuMs(before), 500) << "the listener spun on the waiting connection";
  EXPECT_EQ(heard, 0);
  // With descriptors again the waiting start is heard.
  PumpFor(3000, [&] { return heard == 1; });
  EXPECT_EQ(heard, 1);
  ::close(client);
}

}  // namespace
