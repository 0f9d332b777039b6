// Posted messages as Qt's posted events to one dispatcher object.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "platform/backend/messagedispatch.h"
#include "platform/messages.h"

namespace {

const QEvent::Type kPostedMessage = QEvent::Type(QEvent::registerEventType());

class PostedMessageEvent : public QEvent {
 public:
  explicit PostedMessageEvent(const TMessage& m) : QEvent(kPostedMessage), message(m) {}
  TMessage message;
};

class Dispatcher : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != kPostedMessage) return QObject::event(e);
    DeliverPostedMessage(static_cast<PostedMessageEvent*>(e)->message);
    return true;
  }
};

Dispatcher* TheDispatcher() {
  static Dispatcher* dispatcher = new Dispatcher;
  return dispatcher;
}

}  // namespace

// Posted messages are Qt's posted events: every event loop of the main
// thread, a nested one too, delivers them.
bool PostMessage(HWND wnd, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (!IsWindow(wnd) || !QCoreApplication::instance()) return false;
  QCoreApplication::postEvent(TheDispatcher(), new PostedMessageEvent(TMessage{wnd, msg, wParam, lParam, 0}));
  return true;
}
