// A worker thread's wake and timer as an eventfd and a timerfd, waited for
// with poll(2).
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <system_error>
#include <time.h>
#include <unistd.h>

#include "platform/backend/threadwaits.h"

// The wake is an eventfd, the timer a timerfd, both never blocking.
void OpenThreadWaits(int& wake, int& timer) {
  wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (wake < 0 || timer < 0) {
    // Saved first, since close may overwrite errno. Whichever descriptor did open is closed before
    // the throw.
    const int error = errno;
    if (wake >= 0) ::close(wake);
    if (timer >= 0) ::close(timer);
    throw std::system_error(error, std::generic_category(), "thread wake-up");
  }
}

void CloseThreadWaits(int wake, int timer) {
  ::close(wake);
  ::close(timer);
}

void SignalWake(int wake) {
  // An eventfd takes 8-byte numbers and adds them to its counter.
  std::uint64_t one = 1;
  (void)!::write(wake, &one, sizeof one);
}

bool TakeWake(int wake) {
  std::uint64_t count = 0;
  // The read takes the whole counter and resets it, so three signals make one wake. With none
  // pending it fails at once and gives false.
  return ::read(wake, &count, sizeof count) == sizeof count;
}

int WaitForWake(int wake, std::uint32_t ms) {
  pollfd wait{wake, POLLIN, 0};
  // An ms of 0xFFFFFFFF becomes -1, which poll takes as no time limit.
  const int result = ::poll(&wait, 1, int(ms));
  if (result > 0) {
    TakeWake(wake);
    return 1;
  }
  // A signal that interrupts the wait gives 0 just as a timeout does, so 0 may come before ms have
  // passed.
  return result < 0 && errno != EINTR ? -1 : 0;
}

TWoken WaitForTimerOrWake(int timer, int wake) {
  pollfd waits[2] = {{timer, POLLIN, 0}, {wake, POLLIN, 0}};
  if (::poll(waits, 2, -1) < 0) return TWoken::Nothing;  // EINTR
  // The wake goes first. A timer that ran out at the same moment stays unread, and the next call
  // reports it.
  if (waits[1].revents & POLLIN) {
    TakeWake(wake);
    return TWoken::Wake;
  }
  if (waits[0].revents & POLLIN) {
    // Until the expiry is read the descriptor stays readable, and each later poll would return at
    // once.
    std::uint64_t expirations;
    (void)!::read(timer, &expirations, sizeof expirations);
    return TWoken::Timer;
  }
  return TWoken::Nothing;
}

void ArmTimer(int timer, long long nanoseconds) {
  itimerspec when{};
  // The interval stays zero, so the timer fires once. 2500000000 becomes 2 s and 500000000 ns from
  // now.
  when.it_value.tv_sec = time_t(nanoseconds / 1000000000);
  when.it_value.tv_nsec = long(nanoseconds % 1000000000);
  // Zero would disarm the timer: a deadline already past still fires.
  if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
  ::timerfd_settime(timer, 0, &when, nullptr);
}

void DisarmTimer(int timer) {
  itimerspec off{};
  ::timerfd_settime(timer, 0, &off, nullptr);
  // The descriptor does not block, so this read returns at once when no expiry is left over.
  std::uint64_t stale;
  (void)!::read(timer, &stale, sizeof stale);
}

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000000 + now.tv_nsec;
}
