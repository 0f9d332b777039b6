// Termination signals through a self-pipe: the handler only writes a byte;
// a QSocketNotifier on the other end runs onSignal in the main loop.
#include "platform/signals.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// Turns SIGTERM, SIGHUP and SIGINT into calls made from the event loop, where ordinary code may
// run. The pipe is made once and kept; a negative read end means there is none yet.
int pipeEnds[2] = {-1, -1};
std::function<void(int)> handler;

// Runs in signal context, where write() is permitted. The non-blocking pipe drops the byte when
// full instead of stalling.
extern "C" void OnSignal(int signal) {
  unsigned char byte = static_cast<unsigned char>(signal);
  (void)!::write(pipeEnds[1], &byte, 1);
}

sigset_t TerminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&set, sig);
  return set;
}

}  // namespace

void HoldTerminationSignals() {
  // The mask belongs to the calling thread, and threads it starts later inherit it.
  sigset_t set = TerminationSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void ReleaseTerminationSignals() {
  sigset_t set = TerminationSignals();
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void InstallTerminationSignals(std::function<void(int signal)> onSignal) {
  handler = std::move(onSignal);
  if (pipeEnds[0] < 0) {
    // On failure the signals keep their earlier disposition.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
      unsigned char byte = 0;
      // Empties the pipe, one call per byte: SIGTERM arrives as 15.
      while (::read(pipeEnds[0], &byte, 1) == 1)
        if (handler) handler(byte);
    });
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &action, nullptr);
}
