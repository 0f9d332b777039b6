// The word between two starts: a later start of the same user is heard by
// the running one; another user is neither heard nor told anything.
#include "platform/instancechannel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/application.h"

namespace {

void PumpFor(int ms, const std::function<bool()>& done = {}) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms && !(done && done())) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

std::string Key(const char* what) { return "/tmp/instance-channel-test-" + std::to_string(::getpid()) + what; }

// A socket on the abstract name (bound and listening, or connected).
int AbstractSocket(const std::string& name, bool listen) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  const bool ok = listen ? ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd, 4) == 0
                         : ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
  if (!ok) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Runs body in a child process as the user "nobody"; gives the child's pid.
template <typename Body>
pid_t AsAnotherUser(Body body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(body());
  }
  return pid;
}

class InstanceChannelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Application()->Initialize("offscreen"); }
};

TEST_F(InstanceChannelTest, ALaterStartOfTheSameUserIsHeardOnItsOwnKeyOnly) {
  int heard = 0;
  ASSERT_TRUE(ListenForLaterStarts(Key("a"), [&] { ++heard; }));
  // One listener per key: a second instance could not take the name.
  EXPECT_FALSE(ListenForLaterStarts(Key("a"), [] {}));
  EXPECT_FALSE(AskRunningInstanceToShow(Key("b")));
  EXPECT_TRUE(AskRunningInstanceToShow(Key("a")));
  EXPECT_TRUE(AskRunningInstanceToShow(Key("a")));
  PumpFor(2000, [&] { return heard == 2; });
  EXPECT_EQ(heard, 2);
}

TEST_F(InstanceChannelTest, AnotherUserIsNeitherHeardNorTold) {
  if (::getuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  int heard = 0;
  const std::string name = LaterStartChannelName(Key("c"));
  ASSERT_TRUE(ListenForLaterStarts(Key("c"), [&] { ++heard; }));
  // Another user connects to our name: the connection is dropped unheard.
  pid_t caller = AsAnotherUser([&] { return AbstractSocket(name, false) >= 0 ? 0 : 1; });
  int status = 0;
  ASSERT_EQ(::waitpid(caller, &status, 0), caller);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user could not connect at all";
  PumpFor(500);
  EXPECT_EQ(heard, 0);

  // Another user holding the name a start would call: the start tells it
  // nothing and reports that no instance of ours answered.
  const std::string taken = LaterStartChannelName(Key("d"));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t squatter = AsAnotherUser([&] {
    int fd = AbstractSocket(taken, true);
    char byte = fd >= 0 ? 'y' : 'n';
    (void)!::write(ready[1], &byte, 1);
    ::pause();
    return 0;
  });
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  EXPECT_FALSE(AskRunningInstanceToShow(Key("d")));
  ::kill(squatter, SIGKILL);
  ::waitpid(squatter, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
