// Posted messages and the worker thread's hand-over, on whichever backend
// is built.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/application.h"
#include "platform/mainthread.h"
#include "platform/messages.h"
#include "platform/thread.h"
#include "platform/ticks.h"
#include "platform/winconst.h"

namespace {

// A posted message waits for the main loop; a worker's hand-over runs on
// the main thread while it serves its loop.
TEST(Threads, PostedMessagesAndHandOversReachTheMainThread) {
  Application()->Initialize("offscreen");
  std::atomic<bool> onMain{false};
  std::atomic<int> delivered{0};
  HWND wnd = AllocateHWnd([&](TMessage& m) {
    if (m.Msg == WM_USER + 7) {
      onMain = IsMainThread();
      ++delivered;
    }
  });
  ASSERT_TRUE(PostMessage(wnd, WM_USER + 7, 0, 0));
  EXPECT_EQ(delivered, 0) << "posting never waits for the delivery";
  for (int i = 0; i < 200 && delivered == 0; ++i) {
    Application()->ProcessMessages();
    Sleep(5);
  }
  EXPECT_EQ(delivered, 1);
  EXPECT_TRUE(onMain);
  DeallocateHWnd(wnd);

  struct Worker : TThread {
    std::atomic<int> handedOver{0};
    void Execute() override {
      while (!Terminated()) {
        Synchronize([this] {
          if (IsMainThread()) ++handedOver;
        });
        SleepFor(5);
      }
    }
  } thread;
  thread.Start();
  for (int i = 0; i < 400 && thread.handedOver < 3; ++i) {
    Application()->ProcessMessages();
    Sleep(5);
  }
  thread.Terminate();
  thread.WaitFor();
  EXPECT_GE(thread.handedOver, 3);
}

}  // namespace
