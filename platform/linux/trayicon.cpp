// The notification area's icons as QSystemTrayIcons (the icon table is
// common/trayicon.cpp's); the tray host's coming and going is heard on the
// session bus. Notices beside the icon are not shown.
#include "platform/trayicon.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QGuiApplication>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/backend/trayarea.h"
#include "platform/bitmap.h"
#include "platform/linux/coalescedcall.h"
#include "platform/winconst.h"

namespace {

struct Shown {
  std::unique_ptr<QSystemTrayIcon> icon;
  // A storm of clicks (a host's item calls) is passed on once a tick at
  // most, for each kind of click.
  std::map<std::intptr_t, std::unique_ptr<TCoalescedCall>> clicks;
};

std::map<std::uint32_t, Shown>& Icons() {
  static std::map<std::uint32_t, Shown>* icons = new std::map<std::uint32_t, Shown>;
  return *icons;
}

QIcon ToQIcon(const TBitmap& bitmap) {
  if (bitmap.Empty()) return QIcon();
  QImage view(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.RowBytes(), QImage::Format_BGR888);
  QImage image = view.convertToFormat(QImage::Format_ARGB32);
  if (bitmap.Transparent) {
    QRgb key = qRgb(GetRValue(bitmap.TransparentColor), GetGValue(bitmap.TransparentColor),
                    GetBValue(bitmap.TransparentColor));
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
    }
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(bitmap.PixelRatio);
  return QIcon(pixmap);
}

void Apply(QSystemTrayIcon& icon, const TrayAreaIcon& change) {
  if (change.pictureChanged) icon.setIcon(change.picture ? ToQIcon(*change.picture) : QIcon());
  if (change.tipChanged) icon.setToolTip(QString::fromStdString(change.tip));
}

bool IsSocket(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string folders = path;
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string folder = folders.substr(start, end - start);
    if (folder.empty()) folder = ".";
    if (::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// How long the StatusNotifier watcher on the session bus has to answer
// before it counts as no host.
constexpr int kHostCheckMs = 1000;

bool NoAnswer(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ErrorMessage) return false;
  const QDBusError::ErrorType type = QDBusError(reply).type();
  return type == QDBusError::NoReply || type == QDBusError::Timeout || type == QDBusError::TimedOut;
}

// The toolkit asks the watcher, once, whether a host shows items, and waits
// for each of its two calls as long as the bus lets it (25 s). Asked here
// first, on a connection of our own to the given address: a watcher that
// does not answer both within the time counts as no host.
bool WatcherSilent(const std::string& address) {
  const QString name = QStringLiteral("tocsal-host-check");
  bool silent = false;
  {
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), name);
    if (bus.isConnected()) {
      const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
      QElapsedTimer spent;
      spent.start();
      QDBusMessage introspect = QDBusMessage::createMethodCall(watcher, QStringLiteral("/StatusNotifierWatcher"),
                                                               QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                               QStringLiteral("Introspect"));
      QDBusMessage reply = bus.call(introspect, QDBus::Block, kHostCheckMs);
      silent = NoAnswer(reply);
      if (reply.type() == QDBusMessage::ReplyMessage) {
        QDBusMessage get = QDBusMessage::createMethodCall(watcher, QStringLiteral("/StatusNotifierWatcher"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << watcher << QStringLiteral("IsStatusNotifierHostRegistered");
        const int left = kHostCheckMs - int(spent.elapsed());
        silent = left <= 0 || NoAnswer(bus.call(get, QDBus::Block, left));
      }
    }
  }
  QDBusConnection::disconnectFromBus(name);
  return silent;
}

// The first icon makes the toolkit look for a StatusNotifier host on the
// session bus. Without a bus address, without a bus in the runtime folder
// and without dbus-launch, that look forks the whole process to run a
// dbus-launch that is not there (some 8 ms of the start); the address of
// the missing bus in the runtime folder fails at once with the same answer.
// The toolkit asks only once, so only the first icon is guarded; the
// variable goes again, so that programs the clock starts do not inherit it.
class NoBusToStart {
 public:
  NoBusToStart() {
    static bool asked = false;
    if (asked) return;
    asked = true;
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string bus = std::string(runtime && *runtime ? runtime : "/run/user/" + std::to_string(::getuid())) + "/bus";
    const bool given = address && *address;
    if (given || IsSocket(bus)) {
      // A silent watcher: the toolkit's look goes to the missing bus too, and
      // the icon is left to an XEmbed tray.
      if (!WatcherSilent(given ? std::string(address) : "unix:path=" + bus)) return;
      if (given) previous_ = address;
      set_ = ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus + ".none").c_str(), 1) == 0;
      return;
    }
    if (OnPath("dbus-launch")) return;
    set_ = ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1) == 0;
  }
  ~NoBusToStart() {
    if (!set_) return;
    if (previous_.empty()) ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else ::setenv("DBUS_SESSION_BUS_ADDRESS", previous_.c_str(), 1);
  }
  NoBusToStart(const NoBusToStart&) = delete;
  NoBusToStart& operator=(const NoBusToStart&) = delete;

 private:
  bool set_ = false;
  std::string previous_;
};

void Forward(std::uint32_t id, QSystemTrayIcon::ActivationReason reason) {
  auto it = Icons().find(id);
  if (it == Icons().end()) return;
  std::intptr_t mouse = 0;
  switch (reason) {
    case QSystemTrayIcon::Trigger: mouse = WM_LBUTTONDOWN; break;
    case QSystemTrayIcon::Context: mouse = WM_RBUTTONDOWN; break;
    case QSystemTrayIcon::DoubleClick: mouse = WM_LBUTTONDBLCLK; break;
    default: return;
  }
  std::unique_ptr<TCoalescedCall>& click = it->second.clicks[mouse];
  if (!click) click = std::make_unique<TCoalescedCall>(50, [id, mouse] { TrayAreaClicked(id, mouse); });
  click->Request();
}

}  // namespace

bool AddTrayAreaIcon(std::uint32_t id, const TrayAreaIcon& icon) {
  Shown& shown = Icons()[id];
  {
    NoBusToStart noBus;
    shown.icon = std::make_unique<QSystemTrayIcon>();
  }
  QObject::connect(shown.icon.get(), &QSystemTrayIcon::activated,
                   [id](QSystemTrayIcon::ActivationReason reason) { Forward(id, reason); });
  Apply(*shown.icon, icon);
  // Shown even without a notification area: Qt embeds it when one starts.
  shown.icon->show();
  return QSystemTrayIcon::isSystemTrayAvailable();
}

// Notices are not shown here.
bool ChangeTrayAreaIcon(std::uint32_t id, const TrayAreaIcon& icon) {
  auto it = Icons().find(id);
  if (it == Icons().end()) return false;
  Apply(*it->second.icon, icon);
  return true;
}

void RemoveTrayAreaIcon(std::uint32_t id) { Icons().erase(id); }

bool NotifyAreaAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void WatchNotifyArea(std::function<void()> changed) {
  static std::function<void()> handler;
  handler = std::move(changed);
  static bool connected = false;
  if (connected || !QGuiApplication::instance()) return;
  // The xcb platform announces a tray manager that starts or goes on its
  // native interface; the toolkit's own icons re-dock on the same signal.
  auto* native = reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
  if (!native) return;
  // Relayed through a zero timer, so that the handler runs after the
  // toolkit's icons have docked (or lost their tray).
  auto* relay = new QTimer(qApp);
  relay->setSingleShot(true);
  relay->setInterval(0);
  QObject::connect(relay, &QTimer::timeout, [] {
    if (handler) handler();
  });
  connected = bool(QObject::connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), relay, SLOT(start())));
}

// The installed theme icon, drawn at every size, where the desktop has it;
// the program's own picture otherwise.
void SetApplicationWindowIcon(const TBitmap& icon) {
  const QIcon themed = QIcon::fromTheme(QGuiApplication::desktopFileName());
  QApplication::setWindowIcon(!themed.isNull() && !themed.availableSizes().isEmpty() ? themed : ToQIcon(icon));
}
