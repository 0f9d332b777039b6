// The session's end through QSessionManager and the application's quit.
// When the connection to the X server breaks, Qt would end the process
// with exit(), whose static destructors then run under the worker threads
// (and hang): its warning of the broken connection runs onEnd instead, and
// then _exit(1).
#include "platform/session.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QString>

#include <cstdio>
#include <unistd.h>

#include "platform/application.h"
#include "platform/mainthread.h"

namespace {

std::function<bool()> queryHandler;
std::function<bool()> endHandler;
bool endDelivered = false;

bool DeliverEnd() {
  if (!endHandler) return false;
  endDelivered = true;
  std::function<bool()> handler = endHandler;
  return handler();
}

// Sees the quit event that the session manager's "die" and every toolkit
// quit send to the application object, before the toolkit closes windows.
class QuitFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit) return false;
    try {
      return DeliverEnd();
    } catch (...) {
      return false;
    }
  }
};

QtMessageHandler previousMessageHandler = nullptr;
bool displayLost = false;

// The xcb platform (and Xlib's I/O error handler) warn with this text right
// before they call exit(1) on a broken connection: the last moment at which
// the program can still end in order.
void MessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (previousMessageHandler) previousMessageHandler(type, context, message);
  if (type != QtWarningMsg || !message.startsWith(QLatin1String("The X11 connection broke"))) return;
  std::fflush(nullptr);
  // A second warning while the end runs (the end itself touching the dead
  // connection) ends at once.
  if (!displayLost && IsMainThread()) {
    displayLost = true;
    try {
      DeliverEnd();
    } catch (...) {
    }
  }
  std::fflush(nullptr);
  ::_exit(1);
}

}  // namespace

void InstallSessionEndHandlers(std::function<bool()> onQuery, std::function<bool()> onEnd) {
  queryHandler = std::move(onQuery);
  endHandler = std::move(onEnd);
  static bool connected = false;
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (connected || !app) return;
  connected = true;
  app->installEventFilter(new QuitFilter);
  previousMessageHandler = qInstallMessageHandler(MessageHandler);
  QObject::connect(app, &QGuiApplication::commitDataRequest, [](QSessionManager& manager) {
    bool mayEnd = true;
    try {
      if (queryHandler) mayEnd = queryHandler();
    } catch (...) {
    }
    if (!mayEnd && manager.allowsInteraction()) manager.cancel();
  });
  QObject::connect(app, &QCoreApplication::aboutToQuit, [] {
    if (endDelivered || Application()->Terminated()) return;
    try {
      DeliverEnd();
    } catch (...) {
    }
  });
}
