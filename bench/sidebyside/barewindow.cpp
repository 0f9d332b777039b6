// The yardstick for the side-by-side table: the least a Qt 6 widget program
// of the clock's size does when it repaints once a second. Qt is used
// directly here on purpose: this is not Tocsal, it is what Tocsal is
// compared with.
//   bench_barewindow [--tick MS [--thread]] [--floor]
// --floor is the cheapest Qt program of the clock's size and shape:
// frameless, cut to an ellipse, repainted once a second on the second.
// --tick wakes every MS milliseconds and repaints when the second has
// changed: the floor of a program that must look at the time that often.
// --thread has a thread sleep to each deadline and hand the tick to the
// main thread instead of a timer of the main loop: the floor of a tick
// that comes from a thread of its own.
#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QRegion>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

class BareWindow final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Something that changes each second, so that each repaint is real.
    const int second = QTime::currentTime().second();
    painter.fillRect(second * width() / 60, 0, width() / 60 + 1, height(), Qt::black);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow window;
  window.setWindowTitle("barewindow");
  window.resize(234, 234);
  window.show();
  int tick = 0;
  bool thread = false;
  bool floor = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tick") == 0 && i + 1 < argc) tick = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--thread") == 0) thread = true;
    if (std::strcmp(argv[i], "--floor") == 0) floor = true;
  }
  if (floor) {
    window.hide();
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setMask(QRegion(1, 1, 232, 232, QRegion::Ellipse));
    window.show();
  }
  QTimer timer;
  int shown = -1;
  auto onTick = [&] {
    const int second = QTime::currentTime().second();
    if (second != shown) {
      shown = second;
      window.update();
    }
  };
  // A single shot aimed at 2 ms past each coming second.
  auto aim = [&] { timer.start(1002 - int(QDateTime::currentMSecsSinceEpoch() % 1000)); };
  std::atomic<bool> stop{false};
  std::thread ticker;
  if (tick > 0 && thread) {
    ticker = std::thread([&] {
      auto next = std::chrono::steady_clock::now();
      while (!stop) {
        next += std::chrono::milliseconds(tick);
        std::this_thread::sleep_until(next);
        QMetaObject::invokeMethod(&window, onTick, Qt::QueuedConnection);
      }
    });
  } else if (tick > 0) {
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &window, onTick);
    timer.start(tick);
  } else if (floor) {
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &window, [&] {
      window.update();
      aim();
    });
    aim();
  } else {
    QObject::connect(&timer, &QTimer::timeout, &window, qOverload<>(&QWidget::update));
    timer.start(1000);
  }
  const int result = app.exec();
  stop = true;
  if (ticker.joinable()) ticker.join();
  return result;
}
