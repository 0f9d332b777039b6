#pragma once
// A worker thread with the synchronous hand-over to the main thread.
// Created idle; Start runs Execute on the new thread. WaitFor, called on the
// main thread, keeps serving hand-overs while it waits, so a hand-over that
// is pending when the stop is asked for completes instead of deadlocking.
// The constructor throws std::system_error when the system has no wake-ups
// left.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class TThread {
 public:
  TThread();
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  void Start();
  // Asks Execute to end and ends a sleep at once.
  void Terminate();
  bool Terminated() const { return terminated_.load(); }
  // Main thread: waits for the end of Execute, serving hand-overs.
  void WaitFor();
  // Ends a current SleepFor early (the sleeper re-reads its state); a Wake
  // while nobody sleeps ends the next sleep at once.
  void Wake();
  bool Finished() const { return finished_.load(); }

 protected:
  virtual void Execute() = 0;
  // Runs call on the main thread and returns when it has run.
  void Synchronize(const std::function<void()>& call);
  // Sleeps up to ms milliseconds; returns early on Wake or Terminate.
  void SleepFor(std::uint32_t ms);
  // Synchronize, then sleep until more than ms() milliseconds of the tick
  // count have passed since call ended on the main thread. ms is asked on
  // the main thread right after call, so call may change it. Wake and
  // Terminate end only the sleep, never the wait for call. Gives the tick
  // count at which call ended. The main thread sets the sleep's deadline
  // without waking this thread, so both waits together cost this thread
  // one wake-up however long call takes.
  std::uint32_t SynchronizeThenSleep(const std::function<void()>& call, const std::function<std::uint32_t()>& ms);

 private:
  std::thread thread_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  // The wake and the timer of backend/threadwaits.h: Wake and Terminate
  // signal wake_; the main thread arms timer_ when a call of
  // SynchronizeThenSleep ends.
  int wake_ = -1;
  int timer_ = -1;
  // The hand-over of SynchronizeThenSleep, guarded by callLock_.
  std::mutex callLock_;
  std::condition_variable callChanged_;
  bool callEnded_ = false;
  bool wantsEndNotice_ = false;
  std::uint32_t callEndedTick_ = 0;
  std::uint32_t sleepMs_ = 0;
  const std::function<std::uint32_t()>* nextSleep_ = nullptr;
  static void CallEnded(void* thread);
};
