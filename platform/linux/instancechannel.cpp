// The later-start channel as a Unix stream socket in a folder only this
// user can enter (the runtime folder, else the fallback made private),
// reached through /proc/self/fd so that a long path fits; SO_PEERCRED
// checks the other end's user.
#include "platform/instancechannel.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "platform/guard.h"
#include "platform/linux/coalescedcall.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kRequest[] = "show\n";
constexpr char kAnswer[] = "ok\n";
// Longer than any request: more is no request of ours.
constexpr std::size_t kRequestLimit = 16;
constexpr int kBacklog = 64;
// A burst of later starts is served a few at a time, so that the clock's
// ticks and redraws go on between them, and brings the clock into view
// once a tick at most.
constexpr int kAcceptsPerWake = 16;
constexpr int kShowIntervalMs = 50;
// A connection that has not said its request by then is dropped; no more
// than this many wait at once.
constexpr auto kReadDeadline = std::chrono::milliseconds(500);
constexpr std::size_t kMaxWaiting = 16;
constexpr int kWaitingPollMs = 20;
// Out of descriptors, a waiting connection keeps the socket readable: it is
// left alone for this long instead of being tried again at once.
constexpr int kAcceptPauseMs = 1000;
// How long a later start tries to reach the running clock, and its first
// and longest pause between tries.
constexpr auto kAskFor = std::chrono::milliseconds(2000);
constexpr auto kFirstPause = std::chrono::milliseconds(10);
constexpr auto kLongestPause = std::chrono::milliseconds(400);

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

bool OnlyMine(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// The folder's descriptor when it is a folder only this user can enter.
int OpenPrivateFolder(const std::string& path, int extraFlags) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraFlags);
  if (fd >= 0 && !OnlyMine(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path;
}

struct TChannelFolder {
  int fd = -1;
  std::string path;
};

// The session's runtime folder when it is private to this user, else the
// program's own fallback folder, made (and narrowed to this user) when
// asked to.
TChannelFolder ChannelFolder(const std::string& fallbackFolder, bool make) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    int fd = OpenPrivateFolder(runtime, 0);
    if (fd >= 0) return {fd, runtime};
  }
  const std::string fallback = WithoutTrailingSlashes(fallbackFolder);
  if (fallback.empty()) return {};
  if (make) {
    ::mkdir(fallback.c_str(), 0700);
    // The program's own folder, but a link there could lead anywhere.
    FileDescriptor own(::open(fallback.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (own.Get() >= 0 && ::fstat(own.Get(), &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 077) != 0)
      ::fchmod(own.Get(), 0700);
  }
  int fd = OpenPrivateFolder(fallback, O_NOFOLLOW);
  if (fd < 0) return {};
  return {fd, fallback};
}

// The socket's address through the open folder: the folder's own path may
// be longer than a socket address can be, and it cannot be swapped for
// another folder between the check and the use.
sockaddr_un AddressIn(int folder, const std::string& name, socklen_t& length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const int n = std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/%s", folder, name.c_str());
  length = socklen_t(offsetof(sockaddr_un, sun_path) + std::size_t(n) + 1);
  return address;
}

bool SameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

void SayOnce(const std::string& text) {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr, "tocsal: later starts cannot bring this clock into view: %s\n", text.c_str());
}

class TListener {
 public:
  TListener(int fd, std::function<void()> onStart) : fd_(fd), show_(kShowIntervalMs, std::move(onStart)) {
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] { Guard([this] { AcceptSome(); }); });
    poll_ = new QTimer;
    poll_->setInterval(kWaitingPollMs);
    QObject::connect(poll_, &QTimer::timeout, [this] { Guard([this] { ReadWaiting(); }); });
  }

  void Show() { show_.Request(); }

 private:
  struct TWaiting {
    int fd;
    Clock::time_point deadline;
    std::string said;
  };

  void AcceptSome() {
    for (int i = 0; i < kAcceptsPerWake; ++i) {
      int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd >= 0) {
        Take(fd);
        continue;
      }
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) PauseAccepting();
      return;
    }
  }

  void PauseAccepting() {
    notifier_->setEnabled(false);
    QTimer::singleShot(kAcceptPauseMs, notifier_, [this] { notifier_->setEnabled(true); });
  }

  // Only this user's starts are heard; each says its request and is
  // answered once it has been heard.
  void Take(int fd) {
    if (!SameUser(fd)) {
      ::close(fd);
      return;
    }
    if (waiting_.size() >= kMaxWaiting) {
      ::close(waiting_.front().fd);
      waiting_.pop_front();
    }
    waiting_.push_back({fd, Clock::now() + kReadDeadline, {}});
    if (Done(waiting_.back())) {
      ::close(waiting_.back().fd);
      waiting_.pop_back();
    }
    if (!waiting_.empty() && !poll_->isActive()) poll_->start();
  }

  void ReadWaiting() {
    const Clock::time_point now = Clock::now();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
      if (Done(*it) || now >= it->deadline) {
        ::close(it->fd);
        it = waiting_.erase(it);
      } else {
        ++it;
      }
    }
    if (waiting_.empty()) poll_->stop();
  }

  // Reads what the connection has said so far; true when it is finished
  // with (answered, or not one of our requests).
  bool Done(TWaiting& waiting) {
    char buffer[kRequestLimit];
    for (;;) {
      const ssize_t n = ::recv(waiting.fd, buffer, kRequestLimit - waiting.said.size(), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
      if (n == 0) return true;
      waiting.said.append(buffer, std::size_t(n));
      if (waiting.said.find('\n') != std::string::npos) {
        if (waiting.said == kRequest) {
          ::send(waiting.fd, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
          Show();
        }
        return true;
      }
      if (waiting.said.size() >= kRequestLimit) return true;
    }
  }

  int fd_;
  TCoalescedCall show_;
  QSocketNotifier* notifier_ = nullptr;
  QTimer* poll_ = nullptr;
  std::deque<TWaiting> waiting_;
};

// The listeners of this process by key: a start of this very process asks
// its own listener directly (nobody would answer while it waits).
std::map<std::string, TListener*>& Listeners() {
  static auto* listeners = new std::map<std::string, TListener*>;
  return *listeners;
}

// One try: true when the running clock answered our request. Waits for the
// answer until the deadline; a clock that is busy answers late.
bool AskOnce(const std::string& key, const std::string& fallbackFolder, Clock::time_point deadline) {
  TChannelFolder folder = ChannelFolder(fallbackFolder, false);
  if (folder.fd < 0) return false;
  FileDescriptor folderFd(folder.fd);
  FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.Get() < 0) return false;
  socklen_t length = 0;
  sockaddr_un address = AddressIn(folder.fd, LaterStartChannelName(key), length);
  if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0) return false;
  // The folder is ours alone, and the listener must be ours too.
  if (!SameUser(fd.Get())) return false;
  if (::send(fd.Get(), kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) != ssize_t(sizeof kRequest - 1)) return false;
  std::string answer;
  while (answer.size() < sizeof kAnswer - 1) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd.Get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, int(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[8];
    const ssize_t n = ::recv(fd.Get(), buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    answer.append(buffer, std::size_t(n));
  }
  return answer == kAnswer;
}

}  // namespace

// A hash of the key, so that every data root has a channel of its own and
// the name stays short.
std::string LaterStartChannelName(const std::string& key) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
  char name[64];
  int n = std::snprintf(name, sizeof name, "tocsal-%016llx", static_cast<unsigned long long>(hash));
  return std::string(name, std::size_t(n));
}

std::string LaterStartChannelPath(const std::string& key, const std::string& fallbackFolder) {
  TChannelFolder folder = ChannelFolder(fallbackFolder, false);
  if (folder.fd < 0) return {};
  ::close(folder.fd);
  return folder.path + "/" + LaterStartChannelName(key);
}

bool ListenForLaterStarts(const std::string& key, const std::string& fallbackFolder, std::function<void()> onStart) {
  // Without an event loop nobody would answer.
  if (!QCoreApplication::instance()) return false;
  if (Listeners().count(key)) return false;
  TChannelFolder folder = ChannelFolder(fallbackFolder, true);
  if (folder.fd < 0) {
    SayOnce("no folder private to this user for its socket (XDG_RUNTIME_DIR is not one, and " +
            (fallbackFolder.empty() ? std::string("there is no fallback") : fallbackFolder + " cannot be made one") + ")");
    return false;
  }
  FileDescriptor folderFd(folder.fd);
  const std::string name = LaterStartChannelName(key);
  FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.Get() < 0) {
    SayOnce(std::string("no socket: ") + std::strerror(errno));
    return false;
  }
  // The instance lock is ours: a socket there is left by a clock that was
  // killed, and nobody listens on it.
  ::unlinkat(folder.fd, name.c_str(), 0);
  socklen_t length = 0;
  sockaddr_un address = AddressIn(folder.fd, name, length);
  if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd.Get(), kBacklog) != 0) {
    SayOnce("cannot listen on " + folder.path + "/" + name + ": " + std::strerror(errno));
    return false;
  }
  Listeners()[key] = new TListener(fd.Release(), std::move(onStart));
  return true;
}

bool AskRunningInstanceToShow(const std::string& key, const std::string& fallbackFolder) {
  auto own = Listeners().find(key);
  if (own != Listeners().end()) {
    own->second->Show();
    return true;
  }
  const Clock::time_point deadline = Clock::now() + kAskFor;
  auto pause = std::chrono::duration_cast<Clock::duration>(kFirstPause);
  for (;;) {
    if (AskOnce(key, fallbackFolder, deadline)) return true;
    if (Clock::now() + pause >= deadline) return false;
    std::this_thread::sleep_for(pause);
    pause = std::min<Clock::duration>(pause * 2, kLongestPause);
  }
}
