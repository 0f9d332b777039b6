// TApplication on Qt: the QApplication on the platform plug-in asked for
// ("xcb" for the program), its event loop, and the hidden application
// window as a handle of messages.h with the taskbar entry of the main form.
#include "platform/application.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <utility>

#include "platform/form.h"
#include "platform/mainthread.h"
#include "platform/trayicon.h"
#include "platform/winconst.h"

namespace {

// While the application object is built: the toolkit's messages wait here,
// so that a display that cannot be opened gives one plain line instead of
// the toolkit's warnings and its abort (and core dump).
QtMessageHandler previousHandler = nullptr;
std::vector<std::pair<QtMsgType, QString>>* heldMessages = nullptr;
std::string tryingPlatform;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (heldMessages) heldMessages->emplace_back(type, message);
    else if (previousHandler) previousHandler(type, context, message);
    return;
  }
  if (tryingPlatform == "xcb") {
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) std::fprintf(stderr, "tocsal: cannot open a display: DISPLAY is not set\n");
    else std::fprintf(stderr, "tocsal: cannot open display \"%s\"\n", display.constData());
  } else {
    std::fprintf(stderr, "tocsal: cannot start the %s platform\n", tryingPlatform.c_str());
  }
  std::fflush(stderr);
  ::_exit(1);
}

void CatchMissingDisplay(const std::string& platform) {
  tryingPlatform = platform;
  heldMessages = new std::vector<std::pair<QtMsgType, QString>>;
  previousHandler = qInstallMessageHandler(HoldMessage);
}

// The display is there: the held messages go out as they would have.
void DisplayFound() {
  qInstallMessageHandler(previousHandler);
  std::vector<std::pair<QtMsgType, QString>>* held = heldMessages;
  heldMessages = nullptr;
  for (const auto& [type, text] : *held) {
    const QByteArray bytes = text.toLocal8Bit();
    if (type == QtWarningMsg || type == QtCriticalMsg) qWarning("%s", bytes.constData());
    else qInfo("%s", bytes.constData());
  }
  delete held;
}

}  // namespace

TApplication* Application() {
  static TApplication* application = new TApplication;
  return application;
}

void TApplication::Initialize(const char* platform) {
  if (!QCoreApplication::instance()) {
    static int argc = 3;
    static char name[] = "tocsal";
    static char option[] = "-platform";
    static std::string plugin;
    plugin = platform ? platform : "xcb";
    static char* argv[] = {name, option, plugin.data(), nullptr};
    // Qt's own event dispatcher instead of the glib one: each of the clock's
    // twenty wake-ups a second costs less without glib's prepare, check and
    // dispatch rounds. And the window's pictures over the X socket rather
    // than through shared memory: a shared-memory put asks the server for a
    // completion event, which wakes Qt's X reader and then the main thread
    // once a second; the clock's few kilobytes a second cost less than that.
    // Qt reads both while it builds the application object; children we
    // start (the browser) do not inherit them.
    const bool chosen = qEnvironmentVariableIsSet("QT_NO_GLIB");
    const bool shmChosen = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (!chosen) qputenv("QT_NO_GLIB", "1");
    if (!shmChosen) qputenv("QT_XCB_NO_MITSHM", "1");
    CatchMissingDisplay(plugin);
    new QApplication(argc, argv);
    if (!chosen) qunsetenv("QT_NO_GLIB");
    if (!shmChosen) qunsetenv("QT_XCB_NO_MITSHM");
    DisplayFound();
  }
  // The window class and the launcher's name, so that taskbars and window
  // lists match the window to its launcher and icon.
  QCoreApplication::setApplicationName(QString::fromStdString(DesktopId));
  QGuiApplication::setDesktopFileName(QString::fromStdString(DesktopId));
  QApplication::setQuitOnLastWindowClosed(false);
  InitMainThreadCalls();
  if (!handle_) handle_ = AllocateHWnd([this](TMessage& m) { DefaultWndProc(m); });
  WatchNotifyArea([this] { ApplyTaskbarEntry(); });
  SetPostedMessageHook([this](TMessage& message, bool& handled) {
    // A copy: the hook may replace itself while it runs.
    TMessageHook hook = OnMessage;
    if (hook) hook(message, handled);
  });
}

int TApplication::Run() {
  if (terminated_) return 0;
  return QApplication::exec();
}

void TApplication::Terminate() {
  terminated_ = true;
  QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// The taskbar entry is the clock window's own, kept by ApplyTaskbarEntry.
void TApplication::FollowTaskbarButton() {}

void TApplication::ApplyTaskbarEntry() {
  if (!MainForm) return;
  MainForm->SetSkipTaskbar(TrayTakesTheTaskbarEntry());
  // A minimised clock moves between the tray and the taskbar; one that was
  // never shown (the start) stays as it is.
  const bool hiddenByMinimize =
      std::find(hiddenByMinimize_.begin(), hiddenByMinimize_.end(), MainForm) != hiddenByMinimize_.end();
  if (iconic_ && (hiddenByMinimize || (MainForm->Visible() && MainForm->Minimized()))) MinimiseMainForm();
}

int ScreenWidth() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().width() : 0;
}

int ScreenHeight() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().height() : 0;
}

double ScreenPixelRatio() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : 1.0;
}

TPoint CursorPos() {
  QPoint p = QCursor::pos();
  return TPoint{p.x(), p.y()};
}
