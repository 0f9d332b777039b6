#include "platform/instancechannel.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <cerrno>
#include <cstddef>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

sockaddr_un AddressFor(const std::string& key, socklen_t& length) {
  const std::string name = LaterStartChannelName(key);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path[0] stays 0: the abstract namespace.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return address;
}

bool SameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

void Serve(int listener, const std::function<void()>& onStart) {
  for (;;) {
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    // The connection is the request; nothing is read from it, and only
    // this user's starts are heard.
    bool asked = SameUser(fd);
    ::close(fd);
    if (asked && onStart) onStart();
  }
}

}  // namespace

// The user and a hash of the key, so that every data root has a channel of
// its own and the name stays short.
std::string LaterStartChannelName(const std::string& key) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
  char name[64];
  int n = std::snprintf(name, sizeof name, "tocsal-%u-%016llx", unsigned(::getuid()),
                        static_cast<unsigned long long>(hash));
  return std::string(name, std::size_t(n));
}

bool ListenForLaterStarts(const std::string& key, std::function<void()> onStart) {
  // Without an event loop nobody would answer.
  if (!QCoreApplication::instance()) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  socklen_t length = 0;
  sockaddr_un address = AddressFor(key, length);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return false;
  }
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
  QObject::connect(notifier, &QSocketNotifier::activated, [fd, onStart = std::move(onStart)] { Serve(fd, onStart); });
  return true;
}

bool AskRunningInstanceToShow(const std::string& key) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  socklen_t length = 0;
  sockaddr_un address = AddressFor(key, length);
  // A local connect completes at once or fails; only a full backlog is
  // tried again, for half a second at most.
  int result = -1;
  for (int attempt = 0; attempt < 5; ++attempt) {
    result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), length);
    if (result == 0 || errno != EAGAIN) break;
    ::usleep(100000);
  }
  // The listener must be this user's too: another user could have taken
  // the name first, and then it learns nothing but that we called.
  bool asked = result == 0 && SameUser(fd);
  ::close(fd);
  return asked;
}
