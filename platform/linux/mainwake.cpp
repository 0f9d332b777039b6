// The main thread's wake-up as an eventfd watched by a QSocketNotifier,
// which every event loop of the main thread, a nested one too, serves.
#include <QSocketNotifier>
#include <atomic>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/backend/mainwake.h"

namespace {

// Counted up by each wake; the notifier sees it in any loop of the main
// thread.
std::atomic<int> wakeFd{-1};
QSocketNotifier* notifier = nullptr;

void DrainWakeups() {
  // One read takes the whole count of an eventfd and resets it.
  std::uint64_t count;
  (void)!::read(wakeFd.load(), &count, sizeof count);
}

}  // namespace

void InitMainThreadWake() {
  if (wakeFd.load() < 0) wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (!notifier && wakeFd.load() >= 0) {
    notifier = new QSocketNotifier(wakeFd.load(), QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
      DrainWakeups();
      RunMainThreadCalls();
    });
  }
}

void WakeMainThread() {
  const int fd = wakeFd.load();
  if (fd < 0) return;
  std::uint64_t one = 1;
  (void)!::write(fd, &one, sizeof one);
}
